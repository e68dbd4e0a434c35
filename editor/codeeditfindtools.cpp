// The code editor's openers of the editor tools' find choosers: the
// incremental find bar, the function and include choosers as popups and
// inside the go-to menus, and the match counts the bar shows.
#include "editor/codeedit.h"

#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "editor/keyboardmacro.h"
#include "editortools/codeeditfindincrementaldialog.h"
#include "editortools/codeeditfindmethoddialog.h"
#include "foundation/textsearch.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/menutitle.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/texticonlabel.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/windowactionlookup.h"

namespace {

// A width before font scaling: it passes through scaledToFont wherever it is used. chooserOffset
// includes it, so the gap beside the chooser is 380 - 350 = 30, and a chooser 420 wide is moved
// left by 450.
constexpr int chooserWidth = 350;
// The main window's commands that open the two choosers.
constexpr const char *goToMethodAction = "EditGoToMethod";
constexpr const char *goToIncludeAction = "EditGoToInclude";
constexpr int chooserOffset = 380;

// Top-right corner of the editor, moved left by the chooser's width (which
// its font gave it) and the gap beside it, in global coordinates.
QPoint chooserPlace(const QWidget *editor, const QWidget *chooser)
{
    return editor->mapToGlobal(editor->rect().topRight())
            - QPoint(chooser->width() + chooserOffset - chooserWidth, 0);
}

} // namespace

int CodeEdit::countFindMatches()
{
    // An empty pattern means that no occurrences are highlighted. It is handled here because an
    // empty expression would match at every position.
    if (m_core.buffer().lineCount() == 0 || m_occurrence.pattern().isEmpty())
        return 0;
    return countMatchesBefore(m_core.buffer().lineCount());
}

// The matches on the lines before `end`, walked in order rather than looked
// up line by line.
int CodeEdit::countMatchesBefore(int end)
{
    CodeEditBuffer &buffer = m_core.buffer();
    int count = 0;
    int line = 0;
    // getNextLine() takes no position, so the buffer itself remembers where the walk is. Nothing
    // inside this loop may start another walk over the same buffer.
    for (const CodeEditLine *l = buffer.getFirstLine(); l && line < end;
         l = buffer.getNextLine(), ++line)
        count += countMatches(m_occurrence, l->text(), 0, true, m_occurrenceWholeWord);
    return count;
}

// Gives the selected match its number, counted from 1, by counting the matches before it. The
// selection is taken to be a match on the caret's line. With 3 matches on the lines above and 1
// earlier on this line, the result is 5; without a selection it is 0.
int CodeEdit::currentFindMatchNumber()
{
    if (m_occurrence.pattern().isEmpty() || !hasSelection())
        return 0;
    // The caret may stand below the last line. It is then held at the line count, so all lines are
    // counted and the lookup of a partial line is skipped.
    const int caretLine = std::min(caret().line, m_core.buffer().lineCount());
    int number = countMatchesBefore(caretLine);
    const CodeEditBufferPosition first = std::min(selectionStart(), selectionEnd());
    if (caretLine < m_core.buffer().lineCount()) {
        const QString before = m_core.lineTextRef(caretLine).left(first.column);
        number += countMatches(m_occurrence, before, 0, true, m_occurrenceWholeWord);
    }
    return number + 1;
}

void CodeEdit::findIncremental()
{
    if (keyboardMacroState == KeyboardMacroRecording)
        return;
    // A bar still open from an earlier call is closed first, since m_incrementalFinder holds just
    // one.
    if (m_incrementalFinder)
        m_incrementalFinder->close();
    auto *bar = new CodeEditFindIncrementalDialog(this, this);
    m_incrementalFinder = bar;
    connect(bar, &QObject::destroyed, this, &CodeEdit::findIncrementalDialogClosed);
    // The width has to be set before the move, as chooserPlace reads the bar's width to work out
    // its position.
    bar->setFixedWidth(scaledToFont(chooserWidth, bar));
    bar->move(chooserPlace(this, bar));
    // Selecting the word at the caret gives the bar something to start with. A selection over
    // several lines isn't passed on, and the bar then opens without a preset text.
    if (!hasSelection())
        selectWord();
    if (!selectionSpansLines()) {
        const QString text = getCaretWordOrSelection();
        if (!text.isEmpty())
            bar->setFindText(text);
    }
    bar->show();
    bar->setFocus();
}

QWidget *CodeEdit::createListChooser(bool functions, QWidget *parent, Qt::WindowFlags flags,
                                     bool popup)
{
    // The return type is only QWidget, but openChooser and fillChooserMenu cast the result back to
    // CodeEditFindMethodDialog without a check. Returning another class here would break both.
    return new CodeEditFindMethodDialog(functions, this,
                                        functions ? m_functionList : m_includeList, parent,
                                        functions ? "find-method" : "find-include", flags, popup);
}

namespace {

void openChooser(CodeEdit *editor, QWidget *chooser)
{
    // The popup choosers aren't stored anywhere, so closing has to delete them. Otherwise each use
    // would leave one more child on the editor.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFixedWidth(scaledToFont(chooserWidth, chooser));
    chooser->move(chooserPlace(editor, chooser));
    chooser->show();
    chooser->activateWindow();
    chooser->setFocus();
    static_cast<CodeEditFindMethodDialog *>(chooser)->refreshMatches(true);
}

// Clears the menu and puts a chooser of the list into it.
void fillChooserMenu(CodeEdit *editor, ZorvanPopupMenu *menu, bool functions)
{
    // Runs each time the menu is about to show, so the chooser is built from the current list.
    // Clearing first removes the chooser and the tip of the previous showing.
    menu->clear();
    auto *chooser = static_cast<CodeEditFindMethodDialog *>(
        editor->createListChooser(functions, menu, {}, false));
    chooser->layout()->setContentsMargins(1, 1, 1, 1);
    chooser->setMinimumWidth(scaledToFont(chooserWidth, chooser));
    auto *action = new QTx::SingleWidgetAction(chooser, menu);
    menu->addAction(action);
    // The chooser sits inside the menu, so closing it alone would leave the menu open around it.
    // The focus proxy likewise sends the keyboard focus given to the menu on to the chooser.
    QObject::connect(action, &QTx::SingleWidgetAction::widgetClosed, menu, &QMenu::close);
    menu->setFocusProxy(chooser);
    chooser->refreshMatches(true);
    // The main window's command for the same chooser, when it has a key.
    QAction *command = mainWindowAction(functions ? goToMethodAction : goToIncludeAction);
    const QKeySequence keys = command ? command->shortcut() : QKeySequence();
    // The tip names the shortcut, so without a command or a key for it the menu holds only the
    // chooser.
    if (keys.isEmpty())
        return;
    menu->addAction(new MenuTitleAction(QObject::tr("Tip"), menu));
    auto *tip = new TextIconLabel(menu, "chooser-tip");
    if (const QPixmap *info = infoPixmap())
        tip->setSegmentPixmap(0, *info);
    tip->setSegmentText(0, QObject::tr(" You can access this quickly using ")
                               + keys.toString(QKeySequence::NativeText));
    menu->addAction(new QTx::SingleWidgetAction(tip, menu));
}

} // namespace

void CodeEdit::findMethod()
{
    // While a keyboard macro is being recorded the chooser doesn't open, as with the incremental
    // find bar and the include chooser.
    if (keyboardMacroState == KeyboardMacroRecording)
        return;
    openChooser(this, createListChooser(true, this, Qt::Popup | Qt::FramelessWindowHint, true));
}

void CodeEdit::findInclude()
{
    if (keyboardMacroState == KeyboardMacroRecording)
        return;
    openChooser(this, createListChooser(false, this, Qt::Popup | Qt::FramelessWindowHint, true));
}

ZorvanPopupMenu *CodeEdit::gotoFunctionMenu()
{
    // The menu is created on first request and kept, so callers get the same object each time. It
    // starts out empty and is filled from aboutToShow, which is why that connection is made only
    // here, once.
    if (!m_gotoFunctionMenu) {
        m_gotoFunctionMenu = new ZorvanPopupMenu(this, "goto-function-menu");
        connect(m_gotoFunctionMenu, &QMenu::aboutToShow, this,
                &CodeEdit::gotoFunctionMenuAboutToShow);
    }
    return m_gotoFunctionMenu;
}

ZorvanPopupMenu *CodeEdit::includeFilesMenu()
{
    if (!m_includeFilesMenu) {
        m_includeFilesMenu = new ZorvanPopupMenu(this, "include-files-menu");
        connect(m_includeFilesMenu, &QMenu::aboutToShow, this,
                &CodeEdit::includeFilesMenuAboutToShow);
    }
    return m_includeFilesMenu;
}

void CodeEdit::gotoFunctionMenuAboutToShow()
{
    fillChooserMenu(this, gotoFunctionMenu(), true);
}

void CodeEdit::includeFilesMenuAboutToShow()
{
    // includeFilesMenu() already exists when this runs, as its own signal led here, so the call
    // just returns it. The false selects the include list and the matching command for the tip.
    fillChooserMenu(this, includeFilesMenu(), false);
}
