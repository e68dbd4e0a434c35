// The code editor's language services beside completion: going to a
// definition or declaration, finding references, the ranges the
// preprocessor skips, the diagnostic pop-up and the build's marks, the
// syntax check, and the small commands that hand text to help, the browser,
// scripts and projects.
#include "editor/codeedit.h"

#include "editor/codeeditparser.h"
#include "editor/codemodel.h"
#include "editor/debugwindowinterface.h"
#include "editor/syntaxchecker.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/symbolinfo.h"
#include "foundation/productidentity.h"
#include "gui/images/imagecatalogue.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// One pop-up serves all editors. The guarded pointer turns null if the parent window destroys the
// strip first.
QPointer<WidgetStrip> s_diagnosticPopup;

// Values of m_referencedFor, which says whose answer m_referenced is waiting for; 0 means
// nobody's. A newer request of the other sort changes the value, and the older poll stops by
// itself.
constexpr int goToPoll = 1;
constexpr int referencesPoll = 2;
constexpr int macroDefinitionKind = 501;
// States reported by sourceIndexState; without a debug window interface the state is taken as 0,
// neither of these.
constexpr int indexing = 1;
constexpr int indexed = 2;

// The question's buttons: "Yes" answers 3; "No" answers 4, and is the
// answer given without asking when the option is off.
constexpr int yesButton = 0x103;
constexpr int noButtonWhenNotAsked = 0x1204;
constexpr int yesAnswer = 3;

// Splits "text [option]" into the text before " [" and the option.
void splitOption(const QString &text, QString *label, QString *option)
{
    *label = text;
    // Cleared first, so a text without an option leaves the whole text as the label and no option.
    option->clear();
    if (!text.endsWith(QLatin1Char(']')))
        return;
    // The last bracket is taken, so earlier ones stay in the label: "a[0] is unused [-Wunused]"
    // gives "a[0] is unused" and "-Wunused".
    const qsizetype open = text.lastIndexOf(QLatin1Char('['));
    if (open < 0)
        return;
    *option = text.mid(open + 1, text.size() - open - 2);
    QString before = text.left(open);
    if (before.endsWith(QLatin1Char(' ')))
        before.chop(1);
    *label = before;
}

// Every severity other than a note or a warning gets the error picture.
const QPixmap *severityPixmap(int severity)
{
    if (severity == Bookmark::Note)
        return infoPixmap();
    if (severity == Bookmark::Warning)
        return warningPixmap();
    return errorPixmap();
}

// A symbol of the output file named as asked, with a source file: by the
// unique name, else the link name, else the word.
std::unique_ptr<SymbolInfo> findSymbol(OutputFileInfo *info, const QStringList &names)
{
    // One slot for each name, in order of preference, each keeping the first symbol that matches.
    // A hit on the first name ends the walk; otherwise the whole table is read, since a better
    // match may still follow a weaker one.
    std::array<std::unique_ptr<SymbolInfo>, 3> found;
    info->rewindSymbols();
    while (std::unique_ptr<SymbolInfo> symbol = info->nextSymbol()) {
        if (symbol->sourceFile().isEmpty())
            continue;
        const QString name = symbol->name();
        for (int i = 0; i < int(names.size()) && i < 3; ++i) {
            if (!names.at(i).isEmpty() && name == names.at(i) && !found[std::size_t(i)]) {
                // A symbol goes into one slot only, that of the first name it fits; it has been
                // moved away, so the inner loop must end here.
                found[std::size_t(i)] = std::move(symbol);
                break;
            }
        }
        if (found[0])
            break;
    }
    // Slots are tried in order of preference. The move is needed because the pointer is held by
    // the array and cannot be copied.
    for (auto &symbol : found)
        if (symbol)
            return std::move(symbol);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Definitions, declarations and references

void CodeEdit::goToDefinition()
{
    goToEntity(true);
}

void CodeEdit::goToDeclaration()
{
    goToEntity(false);
}

// Without a selection, a caret on an include line opens the included file at once. Otherwise the
// code model is asked, and this returns before the answer is there; pollGetCursorReferenced does
// the rest.
void CodeEdit::goToEntity(bool definition)
{
    QString word;
    if (selecting() && !(blockMode() && selectionStart().column == selectionEnd().column))
        word = selectedText();
    if (word.isEmpty()) {
        const int line = caret().line;
        // The binary search needs the include list ordered by line, counted from 0 as the caret's
        // line is. The caret may stand anywhere on the line.
        const auto it = std::lower_bound(m_includeList.cbegin(), m_includeList.cend(), line,
                                         [](const ListEntry &e, int l) { return e.line < l; });
        if (it != m_includeList.cend() && it->line == line) {
            goToTarget(Bookmark(Path(it->name), 1, 1), QString());
            return;
        }
    }
    word = getCaretWordOrSelection();
    if (word.isEmpty() || !codeModel || codeModel->isBusy() || !isCParsed())
        return;
    // The poll runs in later turns of the event loop, when the caret may have moved, so the word
    // and the wish are kept now.
    m_wantDefinition = definition;
    m_gotoWord = word;
    m_referencedFor = goToPoll;
    const CodeEditBufferPosition at = caret();
    // The code model counts lines and columns from 1. The unsaved buffers go along so that the
    // answer can fit the text being edited, and the answer is to arrive in m_referenced.
    codeModel->requestCursorReferenced(m_path.toString(), at.line + 1, at.column + 1,
                                       unsavedParserBuffers(), parserArguments(), definition,
                                       &m_referenced);
    QTimer::singleShot(0, this, &CodeEdit::pollGetCursorReferenced);
}

// Looks once per turn of the event loop and arms itself again while the answer is pending, so the
// window stays responsive. The target then comes from the code model, else from the finished index
// or the output file's symbols.
void CodeEdit::pollGetCursorReferenced()
{
    if (m_referencedFor != goToPoll)
        return;
    if (!codeModel) {
        m_referencedFor = 0;
        m_referenced.reset();
        return;
    }
    if (!codeModel->cursorReferencedReady()) {
        QTimer::singleShot(0, this, &CodeEdit::pollGetCursorReferenced);
        return;
    }
    // Taken out of the member, which is then empty; the branch for an unfinished index must put it
    // back before polling again.
    std::unique_ptr<ReferencedEntity> r = std::move(m_referenced);
    DebugWindowInterface *windows = DebugWindowInterface::installed();
    const int indexState = windows ? windows->sourceIndexState() : 0;
    Bookmark target;
    bool found = false;
    // Accepted only if it is of the sort asked for: a declaration found when the definition is
    // wanted leads on to the other sources. A macro definition is also taken when its spelling is
    // the word asked for.
    if (r
        && (r->isDefinition == m_wantDefinition
            || (m_wantDefinition && r->kind == macroDefinitionKind && r->spelling == m_gotoWord))) {
        target = Bookmark(Path(r->fileName), r->line, r->column);
        found = !r->fileName.isEmpty() && r->line != -1;
    } else if (m_wantDefinition && r) {
        // A finished index is asked alone; the output file's symbols are searched only when there
        // is no finished index.
        if (indexState == indexed) {
            found = windows->sourceBrowserLocation(r->uniqueName, r->spelling, m_gotoWord, &target);
        } else if (OutputFileInfo *info = mainWindow ? mainWindow->activeOutputFileInfo(false)
                                                     : nullptr) {
            if (std::unique_ptr<SymbolInfo> symbol
                = findSymbol(info, {r->uniqueName, r->linkName, m_gotoWord})) {
                const Path file = mainWindow->locateSourceFile(Path(symbol->sourceFile()), true);
                target = Bookmark(file, symbol->line());
                found = !file.isEmpty() && symbol->line() != -1;
            }
        }
    }
    // A target that could not be opened is treated like a symbol that was not found.
    if (found && goToTarget(target, m_gotoWord)) {
        m_referencedFor = 0;
        return;
    }
    if (indexState == indexing) {
        // The index may know the symbol once it is complete.
        m_referenced = std::move(r);
        QTimer::singleShot(0, this, &CodeEdit::pollGetCursorReferenced);
        return;
    }
    m_referencedFor = 0;
    // With a finished index there is nothing left to offer, so the failure is only reported;
    // otherwise the user is asked about indexing.
    if (indexState == indexed) {
        symbolNotFound(m_gotoWord);
        return;
    }
    // The user may turn the question off with its "show this dialog next
    // time" box; it is then answered "No" at once.
    PropertyValue *ask = environmentSettings ? environmentSettings->editorOptions.askToIndexProject
                                             : nullptr;
    // The word is escaped because the question may be shown as rich text, where the <int> of a
    // template name would be read as a tag.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Question, this, QString::fromUtf8(applicationTitle()),
        QStringLiteral("Can't find symbol"),
        QStringLiteral("Can't find the symbol '%1' do you want to index the project?")
            .arg(m_gotoWord.toHtmlEscaped()),
        yesButton, noButtonWhenNotAsked, 0, ask);
    if (answer == yesAnswer && windows)
        windows->showSourceBrowser();
}

// Tells whether an editor was opened for the target. Callers use false to go on looking or to
// report the symbol as missing.
bool CodeEdit::goToTarget(const Bookmark &target, const QString &word)
{
    if (!mainWindow)
        return false;
    // The IDE window records a waypoint first, so Browse Back returns here;
    // a plain main window just opens the file there.
    CodeEdit *opened = mainWindow->goToBookmarkWithSnapback(target);
    if (!opened)
        return false;
    // An editor other than this one is told which file led to it; a jump within the same file must
    // not make the file its own includer.
    if (opened != this)
        opened->setIncludingFile(m_path.toString());
    // The word is matched literally: unescaped, the + of operator+ would be a repeat sign. A jump
    // to an include passes no word and leaves the pattern alone.
    if (!word.isEmpty())
        opened->setOccurrencePattern(QRegularExpression(QRegularExpression::escape(word)), true);
    return true;
}

// The message travels as a warning placed at the caret, so the main window can show it as it does
// other located messages; without one this editor shows the pop-up itself.
void CodeEdit::symbolNotFound(const QString &word)
{
    const CodeEditBufferPosition at = caret();
    const Bookmark warning(m_path, at.line + 1, at.column + 1,
                           QStringLiteral("Symbol '%1' not found").arg(word), Bookmark::Warning);
    if (mainWindow)
        mainWindow->locateBookmark(warning);
    else
        showDiagnostic(warning);
}

// Sends the same request as goToEntity but marks it for its own poll. The word is kept only for
// the message when nothing is found.
void CodeEdit::findReferences()
{
    if (!codeModel || codeModel->isBusy() || !isCParsed())
        return;
    m_referencesWord = getCaretWordOrSelection();
    m_referencedFor = referencesPoll;
    const CodeEditBufferPosition at = caret();
    codeModel->requestCursorReferenced(m_path.toString(), at.line + 1, at.column + 1,
                                       unsavedParserBuffers(), parserArguments(), false,
                                       &m_referenced);
    QTimer::singleShot(0, this, &CodeEdit::pollGetCursorReferencedForFindReferences);
}

void CodeEdit::pollGetCursorReferencedForFindReferences()
{
    if (m_referencedFor != referencesPoll)
        return;
    // Waits only while there is a code model; if it is gone, the poll goes on with whatever
    // m_referenced holds.
    if (codeModel && !codeModel->cursorReferencedReady()) {
        QTimer::singleShot(0, this, &CodeEdit::pollGetCursorReferencedForFindReferences);
        return;
    }
    m_referencedFor = 0;
    const std::unique_ptr<ReferencedEntity> r = std::move(m_referenced);
    // Both names are needed to search for references. An entity without them is reported as not
    // found.
    if (r && !r->spelling.isEmpty() && !r->uniqueName.isEmpty()) {
        if (DebugWindowInterface *windows = DebugWindowInterface::installed())
            windows->findReferences(r->uniqueName, r->spelling);
        return;
    }
    symbolNotFound(m_referencesWord);
}

// ---------------------------------------------------------------------------
// Skipped ranges

bool CodeEdit::hasSkippedRangesParser() const
{
    // The main window decides when there is one; a lone editor goes by the language of its file.
    if (mainWindow)
        return mainWindow->hasSkippedRanges(const_cast<CodeEdit *>(this));
    const int language = CodeEditLanguageSettings::languageOf(m_path.toString());
    return language == CodeEditLanguageSettings::CFamily
        || language == CodeEditLanguageSettings::Assembly;
}

void CodeEdit::scheduleSkippedRangesRefresh()
{
    m_core.restartSkippedRangesRefresh();
}

bool CodeEdit::skippedRangesRefreshPending() const
{
    return m_core.skippedRangesRefreshPending();
}

void CodeEdit::skippedRangesRefreshTimeout()
{
    getSkippedRanges();
}

// The whole program has one request at a time, and skippedRangesRequester names its owner by the
// address of the editor's core. The steps are: give up, leave a running request of our own alone,
// wait for another's, or send a new one.
void CodeEdit::getSkippedRanges()
{
    const void *self = &m_core;
    // When the ranges are not wanted or cannot be had, only a request of this editor is cancelled,
    // never another's, and ranges still shown are removed.
    if (!hasSkippedRangesParser() || m_skippedAlpha >= 255 || !codeModel) {
        if (CodeModel::skippedRangesRequester == self) {
            if (codeModel)
                codeModel->cancelSkippedRanges();
            CodeModel::skippedRangesRequester = nullptr;
        }
        if (!m_skippedRanges.isEmpty())
            setSkippedRanges({});
        return;
    }
    // This editor's own request is followed by its polls.
    if (CodeModel::skippedRangesRequester == self)
        return;
    if (CodeModel::skippedRangesRequester || codeModel->isBusy()) {
        // One request in the whole program: try again next turn (once, however
        // often this editor asked meanwhile).
        if (!m_skippedRangesRetry) {
            m_skippedRangesRetry = true;
            QTimer::singleShot(0, this, [this] {
                // Reset before asking again, so that a program still busy can book the next try.
                m_skippedRangesRetry = false;
                getSkippedRanges();
            });
        }
        return;
    }
    // Results gather in the pending lists, apart from those in use. The shading goes at once, but
    // the old include and function lists keep serving until the new ones arrive.
    m_pendingSkippedRanges.clear();
    m_pendingIncludes.clear();
    m_pendingFunctions.clear();
    setSkippedRanges({});
    codeModel->requestSkippedRanges(unsavedParserBuffers(), parserArguments(), m_path.toString(),
                                    m_core.buffer().lineCount(), &m_pendingSkippedRanges,
                                    &m_pendingIncludes, &m_pendingFunctions);
    CodeModel::skippedRangesRequester = self;
    QTimer::singleShot(0, this, &CodeEdit::pollSkippedRanges);
}

// Follows this editor's own request only: an edit that cancelled it, or a
// newer request, ends the polling.
void CodeEdit::pollSkippedRanges()
{
    if (CodeModel::skippedRangesRequester != &m_core || !codeModel)
        return;
    if (!codeModel->skippedRangesReady()) {
        QTimer::singleShot(0, this, &CodeEdit::pollSkippedRanges);
        return;
    }
    // Released first, so that another editor waiting its turn can send its request.
    CodeModel::skippedRangesRequester = nullptr;
    m_includeList = std::move(m_pendingIncludes);
    m_functionList = std::move(m_pendingFunctions);
    setSkippedRanges(std::move(m_pendingSkippedRanges));
    // A list that was moved from has no promised content; clearing makes it surely empty.
    m_pendingIncludes.clear();
    m_pendingFunctions.clear();
    m_pendingSkippedRanges.clear();
}

void CodeEdit::setNumberOfLinesChanged(int line, int change)
{
    if (change == 0 || m_skippedRanges.isEmpty())
        return;
    // Lines from line on move by change; removed lines (line up to
    // line - change) close up onto the line before them.
    const auto moved = [line, change](int n) {
        if (n < line)
            return n;
        if (change > 0 || n >= line - change)
            return n + change;
        return line - 1;
    };
    QList<QPair<int, int>> ranges;
    ranges.reserve(m_skippedRanges.size());
    for (const auto &range : std::as_const(m_skippedRanges)) {
        const QPair<int, int> shifted(moved(range.first), moved(range.second));
        // A range with no line left between its bounds shades nothing.
        if (shifted.second - shifted.first >= 2)
            ranges.append(shifted);
    }
    setSkippedRanges(ranges);
}

// ---------------------------------------------------------------------------
// Diagnostics

WidgetStrip *CodeEdit::diagnosticPopup()
{
    return s_diagnosticPopup.data();
}

// The pointer is cleared before the strip is hidden, so code reached from hiding it finds no
// pop-up. Deletion is put off, which allows closing it while one of its own events is handled.
void CodeEdit::closeDiagnosticPopup()
{
    if (!s_diagnosticPopup)
        return;
    WidgetStrip *popup = s_diagnosticPopup.data();
    s_diagnosticPopup = nullptr;
    popup->hide();
    popup->deleteLater();
}

void CodeEdit::setDiagnosticRanges(const QList<SourceRange> &ranges)
{
    QList<QPair<CodeEditBufferPosition, CodeEditBufferPosition>> marked;
    const int lines = m_core.buffer().lineCount();
    for (const SourceRange &range : ranges) {
        // A range that starts beyond the text is skipped, while one that only ends beyond it is
        // cut below to the end of the last line.
        if (!range.isValid() || range.startLine > lines || marked.size() >= Bookmark::maxRanges)
            continue;
        // The ranges count bytes of the lines' UTF-8 text, as compilers and
        // the code model do; the end is exclusive: the character holding the
        // last byte, and one.
        const CodeEditBufferPosition start(
            range.startLine - 1,
            characterColumnOfByteColumn(lineText(range.startLine - 1), range.startColumn) - 1);
        // Worked example: in "aéb" the é takes bytes 2 and 3, so its range is columns 2 to 4. Byte
        // 3 lies in character 2, plus one gives 3, and the marked stretch runs from 1 to 2 counted
        // from 0.
        const int endColumn = range.endColumn > 1
            ? characterColumnOfByteColumn(lineText(range.endLine - 1), range.endColumn - 1) + 1
            : range.endColumn;
        CodeEditBufferPosition end(range.endLine - 1, std::max(endColumn - 1, 0));
        if (end.line >= lines)
            end = CodeEditBufferPosition(lines - 1, m_core.lineLength(lines - 1));
        marked.append({start, end});
    }
    // An unchanged set of marks causes no repaint.
    if (marked == m_diagnosticRanges)
        return;
    m_diagnosticRanges = std::move(marked);
    update(viewRect());
}

void CodeEdit::showDiagnostic(const Bookmark &diagnostic)
{
    // The stretches of a diagnostic of this file are marked even when the
    // pop-up is off.
    if (Path(diagnostic.location()) == m_path)
        setDiagnosticRanges(diagnostic.ranges());
    // The old pop-up goes even when the new diagnostic will not get one, so it never outlives the
    // message it belongs to.
    closeDiagnosticPopup();
    if (!m_options.showDiagnosticPopups || diagnostic.severity() <= Bookmark::FindResult)
        return;
    closeSuggestionPopup();

    QWidget *parent = mainWindow ? static_cast<QWidget *>(mainWindow) : window();
    // The window flags, the attribute and the focus policy together keep the keyboard in the
    // editor, so typing goes on while the pop-up is up.
    auto *popup = new WidgetStrip(parent, "DiagnosticPopup",
                                  Qt::Tool | Qt::FramelessWindowHint
                                      | Qt::X11BypassWindowManagerHint
                                      | Qt::WindowDoesNotAcceptFocus);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setFocusPolicy(Qt::NoFocus);
    popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    popup->setLineWidth(1);
    popup->layout()->setContentsMargins(3, 3, 3, 3);
    QBoxLayout *row = popup->currentRow();
    row->setSpacing(3);

    QString text;
    QString option;
    splitOption(diagnostic.title(), &text, &option);
    auto *icon = new QLabel(popup);
    icon->setObjectName(QStringLiteral("DiagnosticIcon"));
    if (const QPixmap *pixmap = severityPixmap(diagnostic.severity()))
        icon->setPixmap(*pixmap);
    row->addWidget(icon);
    auto *label = new QLabel(text, popup);
    label->setObjectName(QStringLiteral("DiagnosticText"));
    // Diagnostics often quote names such as vector<int>, which automatic detection could take for
    // markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(m_options.boldDiagnosticPopupText);
    label->setFont(font);
    row->addWidget(label);
    if (!option.isEmpty()) {
        auto *button = new QToolButton(popup);
        button->setObjectName(QStringLiteral("tool-no-background"));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setText(option);
        button->setToolTip(QString());
        QFont small = popup->font();
        // A font sized in pixels reports a point size of -1 and is left at its size.
        if (small.pointSizeF() > 0)
            small.setPointSizeF(small.pointSizeF() * 0.9);
        button->setFont(small);
        row->addWidget(button);
    }
    row->addSpacing(5);

    const CodeEditBufferPosition at = caret();
    const int x = gutterWidth() + columnX(m_core.displayPosition(at));
    const int rowTop = (at.line - m_topLine) * m_lineHeight;
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(x + 20, rowTop - 32)));
    s_diagnosticPopup = popup;
    popup->show();
    setFocus();
}

// Holding Ctrl fades the pop-up so that the text beneath can be read, and letting go restores it.
// A press with Alt or Meta closes it.
void CodeEdit::diagnosticKey(QKeyEvent *event, bool pressed)
{
    WidgetStrip *popup = s_diagnosticPopup.data();
    if (!popup)
        return;
    if (event->key() == Qt::Key_Control) {
        popup->setWindowOpacity(pressed ? 0.15 : 1.0);
        return;
    }
    if (pressed && (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        closeDiagnosticPopup();
}

// With a build log, the marking is left to markBuildResults. Without one, just the error and
// warning bits are taken off each line, leaving its other flags, and the view is repainted only if
// a line changed.
void CodeEdit::refreshDiagnosticMarks()
{
    closeDiagnosticPopup();
    if (mainBuildLog) {
        markBuildResults(mainBuildLog, 0);
        return;
    }
    bool changed = false;
    CodeEditBuffer &buffer = m_core.buffer();
    constexpr int marks = CodeEditLine::ErrorMark | CodeEditLine::WarningMark;
    for (int line = 0; line < buffer.lineCount(); ++line) {
        CodeEditLine *record = buffer.getLine(line);
        if (record->flags() & marks) {
            record->setFlags(record->flags() & ~marks);
            changed = true;
        }
    }
    if (changed)
        update(viewRect());
}

// ---------------------------------------------------------------------------
// Syntax check

SyntaxChecker *CodeEdit::syntaxChecker() const
{
    // A document without a name has no checker. A named one gets the checker registered for its
    // file, else the shared project checker, so a non-null result does not yet mean the file can
    // be checked; canCheck decides that.
    if (!m_named)
        return nullptr;
    if (SyntaxChecker *registered = SyntaxChecker::checkerForFile(m_path.toString()))
        return registered;
    return &ProjectSyntaxChecker::projectOnly();
}

bool CodeEdit::canCheckSyntax() const
{
    const SyntaxChecker *checker = syntaxChecker();
    return checker && checker->canCheck(m_path.toString());
}

// Checks the editor's present text, saved or not. m_syntaxCheck marks a running check, and a
// further call does nothing until it has finished.
void CodeEdit::checkSyntax()
{
    SyntaxChecker *checker = syntaxChecker();
    if (!checker || m_syntaxCheck || !checker->canCheck(m_path.toString()))
        return;
    SyntaxCheck *check = checker->start(getAllLines().join(QLatin1Char('\n')), m_path.toString(),
                                        this);
    m_syntaxCheck = check;
    // Connected after the check has started, so start must not emit finished before it returns, or
    // the result would be missed.
    connect(check, &SyntaxCheck::finished, this, [this, check](const SyntaxCheckResult &result) {
        // The result of a check that is no longer the current one is ignored. The member is
        // cleared before the result is handled, so a new check may start from there.
        if (m_syntaxCheck != check)
            return;
        m_syntaxCheck = nullptr;
        check->deleteLater();
        syntaxCheckFinished(result);
    });
}

void CodeEdit::syntaxCheckFinished(const SyntaxCheckResult &result)
{
    if (result.ok) {
        setDiagnosticRanges({});
        emit message(QStringLiteral("No syntax errors detected"));
        return;
    }
    emit error(QStringLiteral("Syntax error: %1").arg(result.message));
    // A result without a line gives the message only.
    if (result.line >= 1) {
        // The text may have become shorter while the check ran, so the line is held to the last
        // one. The column counts bytes and is turned into characters, at least 1.
        const int line = std::min(result.line, m_core.buffer().lineCount());
        gotoLine(line, std::max(characterColumnOfByteColumn(lineText(line - 1), result.column), 1));
        setDiagnosticRanges(result.ranges);
    }
}

// ---------------------------------------------------------------------------
// Small commands

void CodeEdit::help()
{
    emit help(getCaretWordOrSelection());
}

void CodeEdit::executeQuery(const QString &query)
{
    // Without a selection, or with a block of no width, the word at the caret is selected and
    // used; if there is none, nothing is opened.
    if (!selecting() || (blockMode() && selectionStart().column == selectionEnd().column))
        selectWord(true);
    if (!selecting())
        return;
    QString url = query;
    // The selection is percent-encoded so that it stays a single value in the address: "a b&c"
    // becomes "a%20b%26c". The encoded bytes are plain ASCII, so reading them as Latin-1 loses
    // nothing.
    url.replace(QLatin1String("%1"), QString::fromLatin1(QUrl::toPercentEncoding(selectedText())));
    if (mainWindow)
        mainWindow->externalBrowserShowURL(url);
}

void CodeEdit::runScript()
{
    // The script is handed over as the editor's present text together with its path, so unsaved
    // edits take part in the run.
    if (mainWindow)
        mainWindow->runScript(m_path, getAllLines().join(QLatin1Char('\n')));
}

void CodeEdit::addFileToProject(const QString &project)
{
    if (!projectWindow || !projectSystem || !m_named)
        return;
    ProjectElement *element = ProjectSystem::findProject(projectSystem->solution(), project);
    // The file is added under the project's row in the tree; a project that is not found, or has
    // no such row, ends the command quietly.
    auto *target = element ? dynamic_cast<ProjectItem *>(element->listItem) : nullptr;
    if (!target)
        return;
    // The new row becomes the project window's current one.
    ProjectItem *added = projectWindow->addFileToProject(target, m_path.toString(), false);
    if (!added)
        return;
    // A missing setting counts as switched on, so the new row is then scrolled into view.
    const EnvironmentPropertyValue *reveal =
        environmentSettings ? environmentSettings->projectTree.ensureSelectionVisible : nullptr;
    if (!reveal || reveal->toBool())
        projectWindow->tree()->ensureItemVisible(added);
}
