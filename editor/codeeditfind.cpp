// The code editor's search side: the one find routine every find command
// goes through, replace and mark all, and going to a line, a text on a line
// or the next function.
#include "editor/codeedit.h"
#include "editor/codeeditguard.h"

#include "editortools/bookmarkswindow.h"
#include "editortools/codeeditfinddialog.h"
#include "editortools/historymanager.h"
#include "foundation/textsearch.h"
#include "gui/colorpickers.h"
#include "gui/inputdialog.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

using CodeeditfindTransaction = CodeEditGuard;

constexpr int gotoOpenFlags =
    CodeEditCore::CentreCaret | CodeEditCore::Deselect | CodeEditCore::DropColumnBlock;
constexpr int historyLimit = 10;

// What the last find dialog searched with. The find commands fall back on
// it for each text and option the host keeps no environment option for, so
// Find Next still finds what was typed after the dialog closed.
FindParameters &lastFindDialogSearch()
{
    // One object serves all editors in the program. It is handed out by reference because
    // findCommandParameters assigns to it, while environmentFindOptions only reads it.
    static FindParameters parameters;
    return parameters;
}

// Starts from what the settings object supplies, then patches in the last dialog search for each
// setting that has no option behind it. Without a settings object everything here comes from the
// last search.
FindParameters environmentFindOptions()
{
    FindParameters parameters;
    if (environmentSettings)
        environmentSettings->findOptions(parameters);
    const FindParameters &last = lastFindDialogSearch();
    // The argument is a pointer to member, so one test serves all the options. An option counts as
    // missing when there is no settings object at all or when its pointer in that object is null.
    const auto missing = [](EnvironmentPropertyValue *EnvironmentSettings::*option) {
        return !environmentSettings || !(environmentSettings->*option);
    };
    if (missing(&EnvironmentSettings::findHistory))
        parameters.findText = last.findText;
    if (missing(&EnvironmentSettings::replaceHistory))
        parameters.replaceText = last.replaceText;
    const struct
    {
        EnvironmentPropertyValue *EnvironmentSettings::*option;
        int flag;
    } shownOptions[] = {
        {&EnvironmentSettings::findWholeWord, FindParameters::WholeWord},
        {&EnvironmentSettings::findMatchCase, FindParameters::MatchCase},
        {&EnvironmentSettings::findRegularExpression, FindParameters::RegularExpression},
    };
    // Copies a single bit at a time: the flag is cleared in the result and then taken from the
    // last search. If only findMatchCase is missing, MatchCase comes from the dialog, while
    // WholeWord and RegularExpression keep their environment values.
    for (const auto &shown : shownOptions)
        if (missing(shown.option))
            parameters.flags = (parameters.flags & ~shown.flag) | (last.flags & shown.flag);
    return parameters;
}

// The parameters of a find command: the open find dialog's (what it shows),
// else the environment's.
FindParameters findCommandParameters(const CodeEdit &editor)
{
    if (const CodeEditFindDialog *dialog = editor.currentFindDialog()) {
        // The dialog's parameters are stored before they are returned. Each command run while the
        // dialog is open therefore refreshes the memory that environmentFindOptions reads once the
        // dialog has gone.
        lastFindDialogSearch() = dialog->parameters();
        return lastFindDialogSearch();
    }
    return environmentFindOptions();
}

// Escaping makes characters such as dots and brackets match themselves, so text taken from a
// document can serve as an occurrence pattern.
QRegularExpression literalPattern(const QString &text)
{
    return QRegularExpression(QRegularExpression::escape(text));
}

} // namespace

// ---------------------------------------------------------------------------
// Find

bool CodeEdit::find(CodeEditBufferPosition start, const QString &text,
                    const FindParameters &parameters)
{
    // Searches line by line from the start and selects the first match. Since matching sees one
    // line's text at a time, a match can't span lines. The start line is visited a second time
    // after wrapping, to cover the part on the other side of the start column.
    CodeeditfindTransaction transaction(m_core, 0, CodeEditCore::KindMacro, CodeEditCore::RepaintAll);
    const bool backwards = parameters.flags & FindParameters::Backwards;
    const bool report = parameters.flags & FindParameters::Report;
    const bool wrap = parameters.flags & FindParameters::Wrap;
    const int lineCount = m_core.buffer().lineCount();
    int column = start.column;
    // With a selection, the search starts one column beside the selection's first column, not at
    // its end, so the current match isn't found again but an overlapping one can be. For a
    // selection beginning at column 4, a forward search starts at 5 and a backward one at 3.
    // StartAtPosition turns this off and uses the caller's column.
    if (!(parameters.flags & FindParameters::StartAtPosition) && selecting())
        column = m_core.selectionFirst().column + (backwards ? -1 : 1);
    // The upper bound is lineCount, not lineCount - 1, so a start below the last line is kept as
    // one past the end. The loop then skips the lookup for that position and steps on to a real
    // line.
    int line = std::clamp(start.line, 0, lineCount);
    if (report)
        emit message(QStringLiteral("Ready"));
    const QRegularExpression pattern = regExpFromFindString(text, parameters);
    // Kept for replaceNext, which matches the selected text against it again to fill in captures.
    // Both this and the highlight are set before the empty buffer returns, so they change even
    // when nothing is found.
    m_lastFindPattern = pattern;
    setOccurrencePattern(pattern, parameters.flags & FindParameters::WholeWord);
    if (lineCount == 0)
        return false;
    const int startLine = line;
    bool wrapped = false;
    for (;;) {
        if (line < lineCount) {
            QString matched;
            const int index = searchWithFindFlags(pattern, m_core.lineTextRef(line), column,
                                                  parameters, &matched);
            if (index >= 0) {
                m_core.setSelection({line, index}, {line, index + int(matched.size())}, true);
                return true;
            }
        }
        if (wrapped && line == startLine)
            break;
        if (!backwards) {
            ++line;
            column = 0;
            if (line >= lineCount) {
                // A start past the last line is never met again: one turn
                // over the document is the whole search.
                if (!wrap)
                    return false;
                if (wrapped)
                    break;
                wrapped = true;
                line = 0;
                if (report)
                    emit note(QStringLiteral("Passed the end of file"));
            }
        } else {
            --line;
            // Going backwards, a newly entered line is searched from its far end. The largest int
            // stands for that end without asking for the line's length.
            column = std::numeric_limits<int>::max();
            if (line < 0) {
                if (!wrap)
                    return false;
                // As in the forward case, a start one past the last line is never equal to a
                // visited line, so meeting the document's edge a second time has to end the
                // search.
                if (wrapped)
                    break;
                wrapped = true;
                line = lineCount - 1;
                if (report)
                    emit note(QStringLiteral("Passed the start of file"));
            }
        }
    }
    // Reached only by a wrapping search that has been all the way round. Without Wrap the function
    // returns false at the document's edge and emits no error, even if Report is set.
    if (report)
        emit error(QStringLiteral("Can't find '%1'").arg(text));
    return false;
}

// In the main window's find mode the find command opens the find bar.
void CodeEdit::find()
{
    if (mainWindow && mainWindow->findMode())
        findIncremental();
    else
        findDialog();
}

// Runs the modal find dialog (replaceMode: the replace dialog) over this
// editor; its commands come back through the find slots.
void CodeEdit::runFindDialog(bool replaceMode)
{
    CodeEditFindDialog dialog(this, replaceMode, this, "find-dialog", true,
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                  | Qt::WindowCloseButtonHint);
    // Must be set before exec(), since the dialog's signals run the find slots while exec() is
    // still on the stack, and those slots take their parameters from the current dialog.
    m_findDialog = &dialog;
    // The find slots have overloads with parameters too. qOverload<> picks the one without
    // arguments, which reads the dialog's state at the moment of the click.
    connect(&dialog, &CodeEditFindDialog::findNext, this, qOverload<>(&CodeEdit::findNext));
    connect(&dialog, &CodeEditFindDialog::findPrev, this, qOverload<>(&CodeEdit::findPrev));
    connect(&dialog, &CodeEditFindDialog::replace, this, &CodeEdit::replaceNext);
    connect(&dialog, &CodeEditFindDialog::markAll, this, qOverload<>(&CodeEdit::markAll));
    connect(&dialog, &CodeEditFindDialog::replaceAll, this, qOverload<>(&CodeEdit::replaceAll));
    dialog.activateWindow();
    dialog.exec();
    // The dialog is a local object and is destroyed on return, so the pointer has to be cleared
    // here or later find commands would read a dead dialog.
    m_findDialog = nullptr;
}

void CodeEdit::findDialog()
{
    runFindDialog(false);
}

void CodeEdit::replace()
{
    runFindDialog(true);
}

void CodeEdit::findNext()
{
    FindParameters parameters = findCommandParameters(*this);
    // A find dialog or the environment may have left either flag set. Clearing Backwards fixes the
    // direction, and clearing StartAtPosition lets find() step off the current selection instead
    // of finding the same match again.
    parameters.flags &= ~(FindParameters::Backwards | FindParameters::StartAtPosition);
    parameters.flags |= FindParameters::Report | FindParameters::Wrap;
    CodeeditfindTransaction transaction(m_core, CodeEditCore::CentreCaret, CodeEditCore::KindMacro);
    find(caret(), parameters.findText, parameters);
}

void CodeEdit::findPrev()
{
    FindParameters parameters = findCommandParameters(*this);
    parameters.flags &= ~FindParameters::StartAtPosition;
    parameters.flags |= FindParameters::Report | FindParameters::Wrap | FindParameters::Backwards;
    CodeeditfindTransaction transaction(m_core, CodeEditCore::CentreCaret, CodeEditCore::KindMacro);
    find(caret(), parameters.findText, parameters);
}

namespace {

void findSelected(CodeEdit &editor, bool backwards)
{
    // With nothing selected, the word at the caret is selected and used as the text. If that
    // yields no selection either, the command ends without a message.
    if (!editor.selecting())
        editor.selectWord(true);
    if (!editor.selecting())
        return;
    // Taken before the search, because find() moves the selection to the match it hits. The same
    // text is still needed afterwards for the history.
    const QString text = editor.selectedText();
    FindParameters parameters;
    // The flags are built from nothing, so the options in the dialog or the environment have no
    // say: case always counts, and the text isn't marked as a regular expression.
    parameters.flags = FindParameters::MatchCase | FindParameters::Report | FindParameters::Wrap
        | (backwards ? FindParameters::Backwards : 0);
    {
        CodeeditfindTransaction transaction(editor.core(), CodeEditCore::CentreCaret,
                                CodeEditCore::KindMacro);
        editor.find(editor.caret(), text, parameters);
    }
    // Added whether or not the search found another occurrence. An environment without a find
    // history just skips this step.
    if (environmentSettings && environmentSettings->findHistory)
        environmentSettings->findHistory->addToHistory(text);
}

} // namespace

void CodeEdit::findNextSelected()
{
    findSelected(*this, false);
}

void CodeEdit::findPrevSelected()
{
    findSelected(*this, true);
}

void CodeEdit::replaceNext()
{
    FindParameters parameters = findCommandParameters(*this);
    parameters.flags |= FindParameters::Report | FindParameters::Wrap;
    // Replaces whatever is selected, without checking that it is a match, and then looks for the
    // next one. With no selection the command only searches, so a first call finds and a second
    // call replaces.
    if (selectionStart().isValid() && selectionEnd().isValid()) {
        const QString old = selectedText();
        QString replacement = parameters.replaceText;
        if (parameters.flags & FindParameters::RegularExpression) {
            // Captures come from matching the selected text against the pattern of the last
            // find(). If it doesn't match, the replacement goes in as typed, with its capture
            // references left unexpanded.
            const QRegularExpressionMatch match = m_lastFindPattern.match(old);
            if (match.hasMatch())
                expandCaptures(match, replacement);
        }
        const CodeEditBufferPosition at = m_core.selectionFirst();
        CodeeditfindTransaction transaction(m_core, 0, CodeEditCore::KindMacro);
        m_core.replaceText(at, old, replacement);
        // Dropping the selection makes the find() below start at the caret's own column. With a
        // selection still there, it would start one column beside the selection's beginning and
        // could search the text just inserted.
        m_core.deselect();
    }
    CodeeditfindTransaction transaction(m_core, 0, CodeEditCore::KindMacro, CodeEditCore::RepaintAll);
    find(caret(), parameters.findText, parameters);
}

namespace {

// The range replace all and mark all work on: the selection while the find
// dialog asks to stay within it, else the whole document.
struct SearchRange
{
    CodeEditBufferPosition first;
    CodeEditBufferPosition last;
    bool inSelection = false;
};

SearchRange searchRange(CodeEdit &editor)
{
    CodeEditCore &core = editor.core();
    CodeEditFindDialog *dialog = editor.currentFindDialog();
    if (dialog && dialog->replaceInSelection() && core.anchorStart().isValid()
        && core.anchorEnd().isValid())
        return {core.selectionFirst(), core.selectionLast(), true};
    const int last = std::max(core.buffer().lineCount() - 1, 0);
    return {{0, 0}, {last, core.lineLength(last)}, false};
}

} // namespace

void CodeEdit::replaceAll()
{
    replaceAll(findCommandParameters(*this));
}

void CodeEdit::replaceAll(const FindParameters &parameters)
{
    // All the early returns stand before beginTransaction, so no return can leave the transaction
    // open. An empty search text, an invalid expression and an empty pattern are turned away
    // without a message.
    const QRegularExpression pattern = regExpFromFindParameters(parameters);
    if (parameters.findText.isEmpty() || !pattern.isValid() || pattern.pattern().isEmpty())
        return;
    SearchRange range = searchRange(*this);
    // Block mode matters only for a search kept inside the selection. Each line is then searched
    // from blockLeft and bounded on the right by the last column, instead of only the first and
    // last lines being cut.
    const bool block = blockMode() && range.inSelection;
    const bool wholeWords = parameters.flags & FindParameters::WholeWord;
    const bool expand = parameters.flags & FindParameters::RegularExpression;
    int blockLeft = 0;
    if (block) {
        blockLeft = range.first.line == range.last.line
            ? std::min(range.first.column, range.last.column)
            : range.first.column;
    }
    int count = 0;
    // Opened and closed by hand, not with the guard used elsewhere, because the closing flags
    // depend on whether the range was a selection.
    m_core.beginTransaction(0, CodeEditCore::KindMacro);
    for (int line = range.first.line;
         line <= range.last.line && line < m_core.buffer().lineCount(); ++line) {
        int column = line == range.first.line ? range.first.column : (block ? blockLeft : 0);
        // Worked out once per pass of the outer loop and still right after line breaks are
        // inserted, since the current line and range.last.line then move down by the same number.
        const bool limited = block || line == range.last.line;
        for (;;) {
            QString matched;
            QRegularExpressionMatch match;
            const int index = searchRegExp(pattern, m_core.lineTextRef(line), column, true,
                                           wholeWords, &matched, &match);
            if (index < 0)
                break;
            const int matchEnd = index + int(matched.size());
            // Matches are found from left to right, so once one ends past the limit the later ones
            // on this line do too, and the line is finished.
            if (limited && matchEnd > range.last.column)
                break;
            QString replacement = parameters.replaceText;
            if (expand)
                expandCaptures(match, replacement);
            if (!m_core.checkEditable()) {
                // A refused edit leaves the text alone. Moving past the match lets the loop go on
                // to the next one instead of finding this one again, and it isn't counted.
                column = matchEnd;
                continue;
            }
            m_core.replaceText({line, index}, matched, replacement);
            ++count;
            // A replacement with line breaks moves the rest of the range down.
            const int breaks = int(replacement.count(QLatin1Char('\n')));
            // The end column moves only when the edit is on the last line. Replacing 3 characters
            // by 5 shifts an end of 20 to 22. With a line break, if the match ended at 12 and the
            // caret now stands at 3, the end becomes 20 + 3 - 12 = 11, keeping the 8 characters
            // after the match in range.
            if (line == range.last.line) {
                range.last.line += breaks;
                range.last.column += breaks == 0
                    ? int(replacement.size() - matched.size())
                    : m_core.caret().column - matchEnd;
            } else {
                range.last.line += breaks;
            }
            // The search resumes at the caret, behind the inserted text. That text is therefore
            // not searched again, and replacing "a" with "aa" comes to an end.
            line = m_core.caret().line;
            column = m_core.caret().column;
        }
    }
    if (range.inSelection) {
        // range.last was adjusted with every replacement, so the restored selection covers the
        // changed text. A further replace all within the selection works on the same stretch.
        m_core.setSelection(range.first, range.last, false);
        m_core.endTransaction(CodeEditCore::RepaintAll);
    } else {
        m_core.endTransaction(CodeEditCore::RepaintAll | CodeEditCore::Deselect
                              | CodeEditCore::DropColumnBlock);
    }
    emit message(count == 1 ? QStringLiteral("1 occurrence has been replaced.")
                            : QStringLiteral("%1 occurrences have been replaced.").arg(count));
}

void CodeEdit::markAll()
{
    markAll(findCommandParameters(*this));
}

void CodeEdit::markAll(const FindParameters &parameters)
{
    const QRegularExpression pattern = regExpFromFindParameters(parameters);
    if (parameters.findText.isEmpty() || !pattern.isValid() || pattern.pattern().isEmpty())
        return;
    const SearchRange range = searchRange(*this);
    const bool wholeWords = parameters.flags & FindParameters::WholeWord;
    // Every match is highlighted, not only the marked lines.
    setOccurrencePattern(pattern, wholeWords);
    BookmarksWindow *window = BookmarksWindow::instance();
    // Without a bookmarks window the fill comes from this editor's own options. Zero is raised to
    // 1 from either source, so the bookmark calls below never get a fill of 0.
    int fill = window ? window->defaultFill() : PaletteStrip::decode(m_options.defaultBookmarkColor);
    if (fill == 0)
        fill = 1;
    int count = 0;
    {
        CodeeditfindTransaction transaction(m_core, 0, CodeEditCore::KindMacro, CodeEditCore::RepaintAll);
        for (int line = range.first.line;
             line <= range.last.line && line < m_core.buffer().lineCount(); ++line) {
            QString matched;
            const int column = line == range.first.line ? range.first.column : 0;
            // One search per line is enough, as a line is marked once at most. A line with three
            // matches adds one to the count.
            const int index = searchRegExp(pattern, m_core.lineTextRef(line), column, true,
                                           wholeWords, &matched);
            if (index < 0)
                continue;
            // If the first match on the last line ends past the range, any later one does as well,
            // so the line can be skipped without looking further.
            if (line == range.last.line && index + matched.size() > range.last.column)
                continue;
            ++count;
            if (window)
                window->setBookmark(m_path, line, -1, 0, fill);
            else
                setBookmark(line, fill);
        }
    }
    emit message(count == 1 ? QStringLiteral("1 occurrence has been marked.")
                            : QStringLiteral("%1 occurrences have been marked.").arg(count));
}

void CodeEdit::markAllSelected()
{
    bool isWord = false;
    const QString text = getCaretWordOrSelection(&isWord);
    if (text.isEmpty())
        return;
    FindParameters parameters;
    parameters.findText = text;
    // A word picked up at the caret is matched as a whole word, so "in" doesn't mark "int". A
    // selection may be part of a word and is matched wherever it occurs.
    parameters.flags = FindParameters::MatchCase | (isWord ? FindParameters::WholeWord : 0);
    markAll(parameters);
}

// ---------------------------------------------------------------------------
// Go to

void CodeEdit::gotoLine()
{
    bool ok = false;
    // The dialog speaks in line numbers counted from 1, hence the + 1 on the caret's line. The
    // highest number accepted is one more than the number of lines.
    const int value = InputDialog::getInteger(this, QStringLiteral("Go To Line"),
                                              QStringLiteral("Enter line number"),
                                              caret().line + 1, 1, numberOfLines() + 1, 1, &ok);
    if (ok)
        gotoLine(value);
}

void CodeEdit::gotoLine(int line, int column)
{
    CodeeditfindTransaction transaction(m_core, gotoOpenFlags, CodeEditCore::KindMacro);
    m_core.setCaret({std::max(line - 1, 0), std::max(column - 1, 0)});
    // A negative column asks for the first non-blank character. The line is read back from the
    // caret set just above, so that call has to come first.
    if (column < 0)
        m_core.setCaret({m_core.caret().line, m_core.firstNonBlank(m_core.caret().line)});
}

namespace {

// Where text stands on the 1-based line or, failing that, the line after it:
// the 0-based line and column, or a negative column when on neither.
CodeEditBufferPosition textOnLine(CodeEditCore &core, int line, const QString &text)
{
    for (int l = line - 1; l <= line && l < core.buffer().lineCount(); ++l) {
        if (l < 0)
            continue;
        const int at = int(core.lineTextRef(l).indexOf(text));
        if (at >= 0)
            return {l, at};
    }
    return {line - 1, -1};
}

} // namespace

void CodeEdit::gotoLine(int line, const QString &text)
{
    gotoLine(line, -1, text);
}

void CodeEdit::gotoLine(int line, int column, const QString &text)
{
    if (text.isEmpty()) {
        gotoLine(line, column);
        return;
    }
    CodeEditBufferPosition target(line - 1, column);
    // Only a negative column makes the text decide the position. With a column given, the text
    // isn't looked up and serves just as the occurrence highlight. If the lookup fails, the caret
    // goes to the line alone and the highlight stays as it was.
    if (column < 0) {
        target = textOnLine(m_core, line, text);
        if (target.column < 0) {
            gotoLine(line);
            return;
        }
    }
    CodeeditfindTransaction transaction(m_core, gotoOpenFlags, CodeEditCore::KindMacro);
    m_core.setCaret(target);
    setOccurrencePattern(literalPattern(text), false);
}

void CodeEdit::gotoLineAndSelect(int line, const QString &text)
{
    if (text.isEmpty()) {
        gotoLine(line);
        return;
    }
    const CodeEditBufferPosition target = textOnLine(m_core, line, text);
    if (target.column < 0) {
        gotoLine(line);
        return;
    }
    CodeeditfindTransaction transaction(m_core, gotoOpenFlags, CodeEditCore::KindMacro);
    // Selects the text itself where gotoLine with a text would highlight its occurrences. The end
    // is the start column plus the text's length: 5 characters at column 8 select 8 to 13.
    m_core.setSelection(target, {target.line, target.column + int(text.size())}, true);
}

void CodeEdit::putCursorOn(const QString &text)
{
    const int line = caret().line;
    if (text.isEmpty() || line < 0 || line >= numberOfLines())
        return;
    CodeEditBufferPosition target(line, int(m_core.lineTextRef(line).indexOf(text)));
    // The text may stand on the caret's line or on the one above, tried in that order. On the
    // first line there is none above, and if neither has it the caret stays put.
    if (target.column < 0 && line > 0)
        target = {line - 1, int(m_core.lineTextRef(line - 1).indexOf(text))};
    if (target.column < 0)
        return;
    // Text starting with a letter or digit becomes the occurrence highlight. For anything else,
    // such as a bracket, the caret moves but the present highlight is left alone.
    const bool pattern = text.at(0).isLetterOrNumber();
    placeCaretQuietly(target, pattern ? literalPattern(text) : QRegularExpression(), pattern);
}

void CodeEdit::putCursorOn(int position, int length)
{
    const int line = caret().line;
    if (line < 0 || line >= numberOfLines())
        return;
    // mid() stops at the end of the line, so a length reaching past it is cut short. When nothing
    // is left, an empty pattern is passed with setPattern true, which takes the old highlight
    // away.
    const QString highlighted = m_core.lineTextRef(line).mid(std::max(position, 0),
                                                             std::max(length, 0));
    placeCaretQuietly({line, std::max(position, 0)},
                      highlighted.isEmpty() ? QRegularExpression() : literalPattern(highlighted),
                      true);
}

// The caret moves without blinking on the way; the pattern replaces the
// occurrence highlight when asked to.
void CodeEdit::placeCaretQuietly(CodeEditBufferPosition position,
                                 const QRegularExpression &pattern, bool setPattern)
{
    const bool focused = m_focused;
    if (focused)
        caretOff();
    {
        // The inner block ends the guard's life before caretOn() runs, so the caret is shown again
        // only after the move is complete.
        CodeeditfindTransaction transaction(m_core, gotoOpenFlags, CodeEditCore::KindMacro);
        m_core.setCaret(position);
        if (setPattern)
            setOccurrencePattern(pattern, false);
    }
    if (focused)
        caretOn();
}

void CodeEdit::findNextFunction()
{
    const int line = caret().line;
    for (const ListEntry &entry : std::as_const(m_functionList)) {
        // Takes the first entry below the caret, so the list must be in ascending line order for
        // this to be the nearest function. Entries count lines from 0 and gotoLine from 1, hence
        // the + 1.
        if (entry.line > line) {
            gotoLine(entry.line + 1);
            return;
        }
    }
    emit message(QStringLiteral("No next procedure"));
}

void CodeEdit::findPrevFunction()
{
    const int line = caret().line;
    for (auto it = m_functionList.crbegin(); it != m_functionList.crend(); ++it) {
        if (it->line < line) {
            gotoLine(it->line + 1);
            return;
        }
    }
    emit message(QStringLiteral("No next procedure"));
}

// ---------------------------------------------------------------------------
// Spotlight and location

void CodeEdit::spotlightFind(const QString &text, HistoryManager *results)
{
    if (!m_named || m_path.isEmpty() || !results)
        return;
    const QString name = QFileInfo(m_path.toString()).fileName();
    // Only the file name is compared, not its folder, and case is ignored. An empty search text is
    // contained in every name, so it lists each named editor.
    if (!name.toLower().contains(text.toLower()))
        return;
    const QString native = QDir::toNativeSeparators(m_path.toString());
    Bookmark result(native, -1, -1, native);
    result.setCategory(QStringLiteral("Open Editors"));
    results->visit(result);
}

Bookmark CodeEdit::location() const
{
    const int line = caret().line;
    // The bookmark's line counts from 1, and the line's text goes along without its indentation.
    return Bookmark(m_path, line + 1, -1, lineText(line).trimmed());
}
