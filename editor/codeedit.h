// The code editor widget: one per open text document. It owns the editing
// core (buffer, caret, selection, undo, and the command logic, which works
// without a widget) and shows it: fonts and metrics, the margin with line
// numbers and marks, coloured text, selection, caret, scroll bars, keys and
// mouse. Every command is a virtual slot reached by key, by the main window's
// actions or by name.
#pragma once

#include "editor/codeeditbufferposition.h"
#include "editor/codeeditcore.h"
#include "editor/codeeditoptions.h"
#include "editor/codeeditviewport.h"
#include "editor/codemodel.h"
#include "editor/suggestion.h"
#include "editor/printinterface.h"
#include "editor/spotlightinterface.h"
#include "editor/urlinterface.h"
#include "foundation/findparameters.h"
#include "gui/edit.h"
#include "gui/zorvanlineargradient.h"
#include "editortools/bookmarkeditor.h"
#include "gui/zorvanslider.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QHash>
#include <QRegularExpression>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class CodeEditFindDialog;
class ZorvanPopupMenu;
class CodeEditScrollBar;
class QFile;
class QIODevice;
class QMimeData;
class QFrame;
class QTextCodec;
class BuildLog;
class PropertyValue;
class DebuggerInterface;
class SyntaxCheck;
class SyntaxChecker;
struct SyntaxCheckResult;
class WidgetStrip;
class SuggestionPopup;
class ZorvanAction;
class ZorvanPopupMenu;


class CodeEdit : public QWidget,
                 public Edit,
                 public PrintInterface,
                 public BookmarkEditor,
                 public SpotlightInterface,
                 public URLInterface,
                 private CodeEditViewport
{
    Q_OBJECT
    Q_INTERFACES(Edit PrintInterface)
    Q_PROPERTY(bool readOnly READ readOnly)
    Q_PROPERTY(bool modified READ modified)
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)
    Q_PROPERTY(bool canEdit READ canEdit)
    Q_PROPERTY(bool canCheckSyntax READ canCheckSyntax)
    Q_PROPERTY(bool canTidyDocument READ canTidyDocument)
    Q_PROPERTY(bool isSaved READ isSaved)
    Q_PROPERTY(bool canToggleBreakpointEnable READ canToggleBreakpointEnable)
    Q_PROPERTY(int topLine READ topLine WRITE setTopLine)
    Q_PROPERTY(int leftColumn READ leftColumn WRITE setLeftColumn)
    Q_PROPERTY(bool selecting READ selecting)

public:
    // The delimiter pair shown boxed, as the painter reads it.
    struct DelimiterMatch
    {
        bool shown = false;
        QColor colour;
        CodeEditBufferPosition first = CodeEditBufferPosition::none();
        CodeEditBufferPosition second = CodeEditBufferPosition::none();
        CodeEditBufferPosition firstDisplay = CodeEditBufferPosition::none();
        CodeEditBufferPosition secondDisplay = CodeEditBufferPosition::none();
    };
    enum DragState : int { NoDrag = 0, DragChars = 1, DragWords = 2, DragLines = 3, DragText = 4 };
    // The line-number mode an editor of addresses uses; settings never set it.
    static constexpr int addressNumbering = 5;
    static constexpr int iconColumnWidth = 30;
    static constexpr int minTextSize = 6;
    static constexpr int maxTextSize = 36;

    explicit CodeEdit(QWidget *parent = nullptr, Qt::WindowFlags flags = {}, int kind = 0);
    ~CodeEdit() override;

    CodeEditCore &core() { return m_core; }
    const CodeEditCore &core() const { return m_core; }
    CodeEditBuffer &buffer() { return m_core.buffer(); }

    // Process-wide.
    static CodeEdit *currentCodeEdit();
    // Focus sets it; the host may name one itself.
    static void setCurrentCodeEdit(CodeEdit *editor);
    static const QList<CodeEdit *> &openEditors();
    // The environment's option values that every editor applies; the host
    // fills them and calls settingChanged.
    static CodeEditOptions &environmentOptions();
    // The language records the host keeps, by language; a language without
    // one leaves the editor's settings alone.
    static QMap<int, CodeEditLanguageSettings> &languageSettings();

    // While above 0 (the host raises it around work that still reads an
    // editor), a deferred delete of an editor is put off.
    static int editorDeletionHold;

    bool isKind(int kind) const { return kind == m_kind; }
    bool isClosing() const { return m_closing; }
    const CodeEditOptions &options() const { return m_options; }

    // Document.
    QString text() const;
    // Every line in ASCII (others as '?') with a '\n' after each and a
    // terminating zero; malloc'ed, the caller frees it. length excludes the
    // zero.
    char *toAsciiBuffer(int *length) const;
    bool caretAtStart() const { return m_core.caret() == CodeEditBufferPosition(0, 0); }
    bool insideSelection(CodeEditBufferPosition position) const
    {
        return m_core.insideSelection(position);
    }
    virtual void setFileName(const QString &path, bool named = true);
    bool isNamed() const { return m_named; }

    // Files: the encoding, mark and line ending the next save writes.
    // An empty name or "Default" leaves the encoding to the next load.
    bool load(const Path &path, const QString &codecName);
    QString codecName() const { return m_codecName; }
    int byteOrderMark() const { return m_byteOrderMark; }
    int lineEnding() const { return m_lineEnding; }
    int defaultLineEnding() const { return m_options.defaultLineEnding; }
    static QStringList textCodecNames(bool withDefault = false, bool withGroups = false);
    // The codec a save writes with.
    QTextCodec *textCodec() const;
    // False when a line cannot be encoded and the user (when asked) does not
    // want to save anyway.
    bool checkEncoding(bool ask);
    // The document as a save writes it; false when the device refused bytes.
    bool writeText(QIODevice &device);
    // The conversions before a save, the writer, and the flush; false when
    // the file refused bytes. The file stays open (the caller renames it).
    bool writeToFile(QIODevice &file);
    QStringList getAllLines() const;
    void setText(const QStringList &lines);
    // Replaces the lines by the list, touching only lines that differ.
    void setLines(const QStringList &lines, bool undoable);
    // Counts the document as modified until the next save or reset.
    void setModified();

    // Auto-recovery. The folder under the user's data root that keeps the
    // copies, and the copy of one file.
    static QString autoRecoveryFolder();
    static QString autoRecoveryFileName(const Path &file);
    bool autoRecoveryTimerActive() const { return m_recoveryTimer.isActive(); }

    // A word as the menu's entries name it: simplified, cut to 20
    // characters and "...", in quotes (empty stays empty).
    static QString menuDisplayName(const QString &text);
    bool ownsRecoveryCopy() const;
    void updateAutoRecovery();
    virtual void applyLanguageSettings();
    QList<int> columnGuides() const { return m_columnGuides; }

    // Caret and selection.
    CodeEditBufferPosition caret() const { return m_core.caret(); }
    virtual void setCaret(CodeEditBufferPosition position, bool unclamped = false)
    {
        m_core.setCaret(position, unclamped);
    }
    void setCaretColumn(int column, bool unclamped = false) { setCaret({caret().line, column}, unclamped); }
    bool selecting() const { return m_core.selecting(); }
    CodeEditBufferPosition selectionStart() const { return m_core.anchorStart(); }
    CodeEditBufferPosition selectionEnd() const { return m_core.anchorEnd(); }
    bool hasSelection() const { return m_core.anchorStart().isValid() && m_core.anchorEnd().isValid(); }
    bool blockMode() const { return m_core.selectionMode() == CodeEditCore::BlockSelection; }
    bool selectionSpansLines() const { return selecting() && selectionStart().line != selectionEnd().line; }
    bool hasUsableSelection() const { return selecting(); }
    void setSelection(CodeEditBufferPosition first, CodeEditBufferPosition second,
                      bool leaveBlockMode = true)
    {
        m_core.setSelection(first, second, leaveBlockMode);
    }
    void deselect() { m_core.deselect(); }
    virtual void selectWord(bool nearest) { m_core.selectWord(nearest); }
    QString wordAtCaret() const { return m_core.wordAtCaret(); }
    virtual QString getCaretWordOrSelection(bool *isWord = nullptr)
    {
        return m_core.getCaretWordOrSelection(isWord);
    }

    // View.
    int topLine() const override { return m_topLine; }
    int leftColumn() const override { return m_leftColumn; }
    int visibleLines() const override { return m_visibleLines; }
    int visibleColumns() const override { return m_visibleColumns; }
    int lineHeight() const { return m_lineHeight; }
    int charWidth() const { return m_charWidth; }
    bool fixedPitch() const { return m_fixedPitch; }
    int gutterWidth() const;
    int lineNumberingMode() const { return m_lineNumbering; }
    // The line the debugger stopped at; -1 for none.
    int executionLine() const { return m_executionLine; }
    void setExecutionLine(int line);
    void setLineNumberingModeDirect(int mode);
    int tabSize() const { return m_core.tabSize(); }
    const QFont &fontVariant(int i) const { return m_fonts[std::size_t(i & 7)]; }
    // The x pixel of a display position relative to the text area's left
    // edge and the left column; width gets the character's width there.
    int columnX(CodeEditBufferPosition display, int *width = nullptr);
    // The buffer position under a point of the widget.
    CodeEditBufferPosition positionAt(const QPoint &point);
    int textAreaWidth() const;
    // The widget less its scroll bars: what a repaint of the view covers.
    QRect viewRect() const;
    virtual void setEditorFont(const QFont &font);
    CodeEditScrollBar *verticalScrollBar() const { return m_vbar; }
    CodeEditScrollBar *horizontalScrollBar() const { return m_hbar; }
    const DelimiterMatch &delimiterMatch() const { return m_match; }
    void setDelimiterMatch(const DelimiterMatch &match);
    // The pattern occurrences are highlighted with; invalid or empty for none.
    void setOccurrencePattern(const QRegularExpression &pattern, bool wholeWord);
    void updateOccurrencePattern();
    int skippedTextAlpha() const { return m_skippedAlpha; }
    void setSkippedRanges(const QList<QPair<int, int>> &ranges);
    bool caretShown() const { return m_caretShown; }
    bool caretFocused() const { return m_focused; }
    int caretStyle() const;
    void updateCaret();
    void updateLine(int line);
    int wheelRemainder() const { return m_wheelRemainder; }
    int dragState() const { return m_dragState; }
    bool textSizeOverridden() const { return m_textSizeOverride; }
    ZorvanSlider *textSizePopup() const { return m_textSizePopup; }
    virtual void showTextSizePopup(const QPoint &globalPos);

    // Per-line debugger state: 0 a code line without breakpoint (while
    // debugging), 1 none, 2 enabled, 3 disabled, 4 unsettled. The cached
    // form asks breakpointStateQuery once per line until invalidated.
    virtual int breakpointState(int line);
    int breakpointState(int line, bool *tracepoint);
    virtual int breakpointStateQuery(int line, bool *tracepoint);
    void invalidateBreakpoints();
    // The line's code address, -1 when the debugger reports none.
    virtual qint64 lineAddress(int line);
    virtual bool isCodeLine();
    // A breakpoint straight in the debugger, not in the breakpoint window.
    virtual bool breakpointAtCaret();
    // The engine and the debug context; null and false without a main
    // window.
    virtual DebuggerInterface *debugger() const;
    virtual bool hasDebugContext() const;
    Path debugFileName() const;
    // Receivers of the tip signals answer through this; the text gathered
    // for the tip being asked for.
    void appendTipText(const QString &text);
    const QString &tipText() const { return m_tipText; }
    // The tip over a point of the widget: margin, data or code-model tip.
    virtual void tipAt(const QPoint &point);
    // The member-access chain around the column; start gets its column.
    static QString tipExpression(const QString &text, int column, int *start = nullptr);

    // Completion. The one pop-up of the process, or null.
    static SuggestionPopup *suggestionPopup();
    static void closeSuggestionPopup();
    // Whether the C code model reads this editor's text.
    bool isCParsed();
    QList<CodeModelBuffer> unsavedParserBuffers();
    // What the code model parses this file with (the main window knows the
    // project's options); none without a main window.
    QStringList parserArguments();
    bool completionPending() const { return m_completionPollTimer.isActive(); }
    const QList<Suggestion> &suggestions() const { return m_suggestions; }
    const QList<Signature> &signatures() const { return m_signatures; }
    QString completionPrefix() const { return m_completionPrefix; }
    bool memberContext() const { return m_memberContext; }
    // Diagnostics shown at the caret by the next presentation.
    QList<Bookmark> &caretDiagnostics() { return m_caretDiagnostics; }
    void collateTemplateSuggestions();
    // Underlines the source ranges a diagnostic records (the delimiter
    // boxes go off); a diagnostic without ranges takes the underlines away.
    void showDiagnosticRanges(const Bookmark &diagnostic);
    // Replaces the typed prefix by the expansion; true when the caret stands
    // in a fresh argument list, so completion should be asked again.
    bool expandTemplate(const Suggestion &suggestion);
    // Hands the GUI builder's templates menu the expander.
    static void installTemplateRunner();

    // The source formatter: its command (program, style, file, and the
    // selected lines), the style text built from the formatting options and
    // the extra entries, and one option's entry.
    QStringList formatterCommand();
    static QString formatterStyle(const QString &extraOptions);
    static void appendFormatterStyleEntry(const PropertyValue &option, const QString &name,
                                          QString &text);
    // The log the formatter's errors go to (the formatter tool's); null
    // shows them nowhere.
    static void setFormatterLog(BuildLog *log);
    static BuildLog *formatterLog();
    // An XML text indented again; ok false (and nothing) when it does not
    // parse.
    static QString tidyXml(const QString &text, bool *ok);

    // Language services. The skipped ranges the code model reported
    // (1-based bounds; the lines strictly between are inactive).
    const QList<QPair<int, int>> &skippedRanges() const { return m_skippedRanges; }
    // Starts (or restarts) the one-second wait before the ranges are asked
    // for again.
    void scheduleSkippedRangesRefresh();
    bool skippedRangesRefreshPending() const;
    // The pop-up for a diagnostic at the caret (a note or worse, when the
    // option is on); the one pop-up of the process, or null.
    void showDiagnostic(const Bookmark &diagnostic);
    static WidgetStrip *diagnosticPopup();
    static void closeDiagnosticPopup();
    // Sets the error and warning marks of the lines from the main build
    // log's diagnostics of this file.
    virtual void refreshDiagnosticMarks();
    // Go to the definition (true) or declaration of the entity at the caret.
    virtual void goToEntity(bool definition);
    // The checker registered for the file's extension; without one, the
    // project's compiler (ProjectSyntaxChecker::projectOnly); null for an
    // editor without a file name.
    SyntaxChecker *syntaxChecker() const;
    bool syntaxCheckRunning() const { return m_syntaxCheck != nullptr; }
    // The diagnostic stretches underlined, as buffer positions (start and
    // the position just past the end), clipped to the text; an edit takes
    // them away.
    const QList<QPair<CodeEditBufferPosition, CodeEditBufferPosition>> &diagnosticRanges() const
    {
        return m_diagnosticRanges;
    }
    void setDiagnosticRanges(const QList<SourceRange> &ranges);

    // Keystroke playback of the recorded steps.
    virtual void playKeyboardMacro();

    // The clipboard operations behind the commands.
    void putOnClipboard(const QString &text, bool append, bool block);
    void copyText(bool append);
    void cutText(bool append);
    void copyLineText(bool append);
    void cutLineText(bool append);
    void copyMarkedText(bool append);
    void cutMarkedText(bool append);
    // Widens the selection to whole lines, whichever way it was made.
    void extendSelectionToLines();
    void pasteString(const QString &text, int macroCode);
    void pasteInsert(const QString &text);
    // Pastes a text the main window hands over: no macro step, the selection
    // stays.
    void pasteText(const QString &text);

    // Marks the line and tells the bookmarks window (fill 0 unmarks).
    virtual void bookmarkLine(int line, int fill);
    virtual void clearLineBookmark(int line);
    // Copies the bookmarks window's marks of this file into the lines.
    virtual void syncBookmarks();
    // Marks the lines the log's errors and warnings name in this file, from
    // the result at index from on; from 0 first drops the marks of an
    // earlier log.
    virtual void markBuildResults(const BuildLog *log, int from);
    // The breakpoint setter the margin clicks use; the debugger fills it.
    virtual void setBreakpointState(int line, int state);
    // The delimiter nearest the caret and its partner: start before an
    // opening or after a closing one, end after or before the partner.
    virtual bool findMatchingDelimiter(CodeEditBufferPosition &start,
                                       CodeEditBufferPosition &end, bool limitToPage);
    // Boxes the delimiter nearest the caret and its partner within a page
    // when c (the typed character or the one at the caret) is a delimiter
    // of the parser; shows nothing without a partner.
    void checkDelimiterMatch(QChar c);
    int defaultBookmarkFill() const;
    ZorvanPopupMenu *gotoBookmarkMenu();
    ZorvanPopupMenu *gotoBreakpointMenu();
    // The Go To Function and Include Files menus, each holding a chooser.
    ZorvanPopupMenu *gotoFunctionMenu();
    ZorvanPopupMenu *includeFilesMenu();
    // The chooser of the function or include list, made for a menu or a
    // popup; its parent owns it.
    QWidget *createListChooser(bool functions, QWidget *parent, Qt::WindowFlags flags,
                               bool popup);
    QWidget *incrementalFinder() const { return m_incrementalFinder; }
    // Every match of the highlight pattern in the buffer, and the number of
    // the selected one among them (from 1; 0 without a selection).
    // (The count walks the buffer's sequential cursor.)
    int countFindMatches();
    int currentFindMatchNumber();
    const QRegularExpression &occurrencePattern() const { return m_occurrence; }
    bool occurrenceWholeWord() const { return m_occurrenceWholeWord; }
    // The file a go-to (to an include or a definition) opened this one
    // from; empty when none.
    const QString &includingFile() const { return m_includingFile; }
    void setIncludingFile(const QString &path) { m_includingFile = path; }

    // The unit steps of the case commands, each replaceable by a derived
    // editor: the selection's, the caret character's and the caret word's.
    virtual void uppercaseSelection();
    virtual void lowercaseSelection();
    virtual void uppercaseHexSelection();
    virtual void switchCaseSelection();
    virtual void camelCaseSelection();
    virtual void splitCaseSelection();
    virtual void uppercaseChar();
    virtual void lowercaseChar();
    virtual void switchCaseChar();
    virtual void uppercaseWord();
    virtual void lowercaseWord();
    virtual void switchCaseWord();
    // The character at the caret; null at or after the line's end.
    QChar charAtCaret() const;
    void replaceCharAtCaret(QChar c);
    void surroundWithTag(const QString &tag);

    // Editing operations the commands share.
    void deleteSelection() { m_core.deleteSelection(); }
    void deleteIndentation(int line) { m_core.deleteIndentation(line); }
    void indentLine(int line) { m_core.indentLine(line); }
    void outdentLine(int line) { m_core.outdentLine(line); }
    void smartIndent(bool afterEnter) { m_core.smartIndent(afterEnter); }
    QString selectedText() const { return m_core.selectedText(); }
    QString blockText(CodeEditBufferPosition first, CodeEditBufferPosition second) const
    {
        return m_core.blockText(first, second);
    }
    void replaceSelection(const QString &text) { m_core.replaceSelection(text); }

    // Find state: the pattern of the last search, the open find dialog, and
    // the function and include lists the code model fills (0-based lines).
    using ListEntry = CodeModelListEntry;
    const QRegularExpression &lastFindPattern() const { return m_lastFindPattern; }
    CodeEditFindDialog *currentFindDialog() const { return m_findDialog; }
    QList<ListEntry> &functionList() { return m_functionList; }
    QList<ListEntry> &includeList() { return m_includeList; }

    // URLInterface: the caret line, 1-based, titled with its text.
    Bookmark location() const override;

    // BookmarkEditor.
    Path path() const override { return m_path; }
    int caretLine() const override { return caret().line; }
    int caretColumn() const override { return caret().column; }
    QString lineText(int line) const override;
    void setBookmark(int line, int fill) override;

    // Edit.
    int sizeOnDisk() override { return m_sizeOnDisk; }
    int numberOfLines() override { return m_core.buffer().lineCount(); }
    Path fileName() const override { return m_path; }
    void setReadOnlyMode(ModState mode, bool force) override;
    bool load(const Path &path) override;
    bool modified() override { return m_core.isModified(); }
    bool readOnly() override { return m_core.isReadOnly(); }
    void resetModified() override;
    bool canEdit() override;
    bool close(bool force) override;
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    bool isCommandEnabled(int command) override;
    QString statusText() override;
    bool canUndo() const { return m_core.canUndo(); }
    bool canRedo() const { return m_core.canRedo(); }
    bool canCheckSyntax() const;
    bool canTidyDocument() const;
    bool isSaved() const { return m_named && m_path.exists(); }
    bool canToggleBreakpointEnable();

    // PrintInterface.
    void setupPrintFonts(PrintContext &context) override;
    int beginPrintLayout(const PrintPageLayout &layout) override;
    int pageCount() override;
    int printPage(int page) override;
    void endPrint() override { }
    int linesPerPage() const { return m_linesPerPage; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QSize sizeHint() const override { return {400, 300}; }

signals:
    void finished();
    void editorFocused();
    void error(const QString &text);
    void message(const QString &text);
    void note(const QString &text);
    void dataTipRequested(CodeEdit *edit, int line, const QString &expression);
    void marginTipRequested(CodeEdit *edit, int line);
    void renamed(Edit *edit);
    void saved(Edit *edit);
    void numberOfLinesChanged(int first, int change);
    // Where each line's text went (CodeEditCore::linesEdited).
    void linesEdited(const LineChange &change);
    void numberOfColumnsChanged(int longest, int change);
    void readOnlyFileEdit();
    void help(const QString &word);
    void textCut(const QString &text);
    void textCopied(const QString &text);

public slots:
    // Files. A host's File menu runs these by name on the focused widget.
    bool save() override;
    virtual bool saveAs();
    virtual bool saveAs(const Path &path);
    virtual bool saveCopyAs();
    virtual bool saveCopyAs(const Path &path);
    virtual bool saveAndClose();
    virtual void setTextCodecByIndex(int index);
    virtual void setLineEndingCR();
    virtual void setLineEndingLF();
    virtual void setLineEndingCRLF();
    virtual void toggleReadOnly();
    virtual void setText(const QString &text);
    virtual void clear();
    virtual void autoRecoveryTimeout();
    // The purge of expired copies; returns the days the option keeps them.
    virtual int removeExpiredAutoRecoveryFiles();
    virtual void compareToDisk();
    virtual void insertFile();
    virtual void sourceFormat();
    virtual void setFormatterStyle(int index);
    virtual void tidyDocument();
    // Every save runs the white-space steps (deleteTrailingWhitespace,
    // tabify, untabify) before it writes; they are with the line commands.

    // Options.
    virtual void settingChanged(const QString &key = QString());
    virtual void setMarginsEnabled(bool on) { CodeEditCore::setMarginsEnabled(on); }
    virtual void setTopMargin(int lines) { CodeEditCore::setTopMargin(lines); }
    virtual void setBottomMargin(int lines) { CodeEditCore::setBottomMargin(lines); }
    virtual void setLeftMargin(int columns) { CodeEditCore::setLeftMargin(columns); }
    virtual void setRightMargin(int columns) { CodeEditCore::setRightMargin(columns); }
    virtual void setTabSize(int size);
    virtual void increaseTabSize();
    virtual void decreaseTabSize();
    virtual void viewWhitespace();
    virtual void linesChanged();
    virtual void columnsChanged();
    virtual void setSyntaxHighlight(int index);

    // Rendering.
    virtual void caretOn();
    virtual void caretOff();
    virtual void blinkSlot();
    virtual void setTopLine(int line) { m_core.setTopLine(line); }
    virtual void setLeftColumn(int column);
    virtual void setLineNumberingMode(int mode);
    virtual void toggleColumnGuide();

    // Mouse and text size.
    virtual void mouseTick();
    virtual void increaseTextSize();
    virtual void decreaseTextSize();
    virtual void setFontSize(int points);
    virtual void saveTextSize();
    virtual void restoreTextSize();

    // Undo and overwrite.
    virtual void undo() { m_core.undo(); }
    virtual void redo() { m_core.redo(); }
    virtual void undoAll() { m_core.undoAll(); }
    virtual void redoAll() { m_core.redoAll(); }
    virtual void overwriteToggle() { m_core.overwriteToggle(); }
    virtual void setOverwrite(bool on) { m_core.setOverwrite(on); }

    // Caret movement and selection.
    virtual void charLeft() { m_core.charLeft(); }
    virtual void charLeftExtend() { m_core.charLeftExtend(); }
    virtual void charLeftBlockExtend() { m_core.charLeftBlockExtend(); }
    virtual void charLeftNoWrap() { m_core.charLeftNoWrap(); }
    virtual void charRight() { m_core.charRight(); }
    virtual void charRightExtend() { m_core.charRightExtend(); }
    virtual void charRightBlockExtend() { m_core.charRightBlockExtend(); }
    virtual void charRightNoWrap() { m_core.charRightNoWrap(); }
    virtual void wordLeft() { m_core.wordLeft(); }
    virtual void wordLeftExtend() { m_core.wordLeftExtend(); }
    virtual void wordLeftEnd() { m_core.wordLeftEnd(); }
    virtual void wordLeftEndExtend() { m_core.wordLeftEndExtend(); }
    virtual void wordRight() { m_core.wordRight(); }
    virtual void wordRightExtend() { m_core.wordRightExtend(); }
    virtual void wordRightEnd() { m_core.wordRightEnd(); }
    virtual void wordRightEndExtend() { m_core.wordRightEndExtend(); }
    virtual void lineUp() { m_core.lineUp(); }
    virtual void lineUpExtend() { m_core.lineUpExtend(); }
    virtual void lineUpBlockExtend() { m_core.lineUpBlockExtend(); }
    virtual void lineUpChunk() { m_core.lineUpChunk(); }
    virtual void lineDown() { m_core.lineDown(); }
    virtual void lineDownExtend() { m_core.lineDownExtend(); }
    virtual void lineDownBlockExtend() { m_core.lineDownBlockExtend(); }
    virtual void lineDownChunk() { m_core.lineDownChunk(); }
    virtual void lineStartToggle() { m_core.lineStartToggle(); }
    virtual void lineStartToggleExtend() { m_core.lineStartToggleExtend(); }
    virtual void lineStart() { m_core.lineStart(); }
    virtual void lineStartFirstNonSpace() { m_core.lineStartFirstNonSpace(); }
    virtual void lineEnd() { m_core.lineEnd(); }
    virtual void lineEndExtend() { m_core.lineEndExtend(); }
    virtual void lineNextEnd() { m_core.lineNextEnd(); }
    virtual void pageUp() { m_core.pageUp(); }
    virtual void pageUpExtend() { m_core.pageUpExtend(); }
    virtual void pageDown() { m_core.pageDown(); }
    virtual void pageDownExtend() { m_core.pageDownExtend(); }
    virtual void documentStart() { m_core.documentStart(); }
    virtual void documentStartExtend() { m_core.documentStartExtend(); }
    virtual void documentEnd() { m_core.documentEnd(); }
    virtual void documentEndExtend() { m_core.documentEndExtend(); }
    virtual void topOfWindow() { m_core.topOfWindow(); }
    virtual void topOfWindowExtend() { m_core.topOfWindowExtend(); }
    virtual void bottomOfWindow() { m_core.bottomOfWindow(); }
    virtual void bottomOfWindowExtend() { m_core.bottomOfWindowExtend(); }
    virtual void selectAll() { m_core.selectAll(); }
    virtual void selectLine() { m_core.selectLine(); }
    virtual void selectWord() { selectWord(true); }
    virtual void selectBlock() { m_core.selectBlock(); }
    virtual void swapAnchors() { m_core.swapAnchors(); }
    virtual void textStart() { m_core.textStart(); }

    // Caret placement and scrolling.
    virtual void scrollWindow(int lines) { m_core.scrollWindow(lines); }
    virtual void scrollUp() { m_core.scrollUp(); }
    virtual void scrollDown() { m_core.scrollDown(); }
    virtual void scrollTop() { m_core.scrollTop(); }
    virtual void scrollMiddle() { m_core.scrollMiddle(); }
    virtual void scrollBottom() { m_core.scrollBottom(); }
    virtual void lineScrollUp() { m_core.lineScrollUp(); }
    virtual void lineScrollDown() { m_core.lineScrollDown(); }
    virtual void downLine() { m_core.downLine(); }
    virtual void limitCursor() { m_core.limitCursor(); }
    virtual bool testCaretVisible(CodeEditBufferPosition position, bool centre, bool testOnly)
    {
        return m_core.testCaretVisible(position, centre, testOnly);
    }
    virtual bool testCaretVisible(CodeEditBufferPosition position, bool centre)
    {
        return testCaretVisible(position, centre, false);
    }
    virtual bool testCaretVisible(CodeEditBufferPosition position)
    {
        return testCaretVisible(position, false, false);
    }
    virtual void ensureCaretVisible(bool centre) { m_core.ensureCaretVisible(centre); }
    virtual void ensureCaretVisible() { ensureCaretVisible(false); }
    virtual void moveCaretYToVisibleArea() { m_core.moveCaretYToVisibleArea(); }

    // Repeat counts.
    virtual void setArgument0() { setArgument(0); }
    virtual void setArgument1() { setArgument(1); }
    virtual void setArgument2() { setArgument(2); }
    virtual void setArgument3() { setArgument(3); }
    virtual void setArgument4() { setArgument(4); }
    virtual void setArgument5() { setArgument(5); }
    virtual void setArgument6() { setArgument(6); }
    virtual void setArgument7() { setArgument(7); }
    virtual void setArgument8() { setArgument(8); }
    virtual void setArgument9() { setArgument(9); }

    // Code templates and completion.
    virtual QList<CodeTemplate> codeTemplates();
    virtual void showSuggestions();
    virtual void findSuggestions();
    virtual void pollCodeCompletion();
    virtual void collateSuggestions();
    virtual void presentSuggestions();

    // Line and character editing; the logic is the core's.
    // Also looks the suggestions up again while they are on offer.
    virtual void deleteBack();
    virtual void deleteForward() { m_core.deleteForward(); }
    virtual void del() { m_core.del(); }
    virtual void deleteLine() { m_core.deleteLine(); }
    virtual void deleteStartOfLine() { m_core.deleteStartOfLine(); }
    virtual void deleteEndOfLine() { m_core.deleteEndOfLine(); }
    virtual void deleteSentence() { m_core.deleteSentence(); }
    virtual void enter() { m_core.enter(); }
    virtual void breakLine() { m_core.breakLine(); }
    virtual void insertLineAbove() { m_core.insertLineAbove(); }
    virtual void insertLineBelow() { m_core.insertLineBelow(); }
    virtual void insertHardTab() { m_core.insertHardTab(); }
    virtual void joinLines() { m_core.joinLines(); }
    virtual void joinLinesWithoutSpace() { m_core.joinLinesWithoutSpace(); }
    virtual void duplicateLine() { m_core.duplicateLine(); }
    virtual void transposeLines() { m_core.transposeLines(); }
    virtual void transposeWords() { m_core.transposeWords(); }
    virtual void moveSelectedLineUp() { m_core.moveSelectedLineUp(); }
    virtual void moveSelectedLineDown() { m_core.moveSelectedLineDown(); }
    virtual void lineIndent() { m_core.lineIndent(); }
    virtual void lineOutdent() { m_core.lineOutdent(); }
    virtual void tab() { m_core.tab(); }
    virtual void backtab() { m_core.backtab(); }
    virtual void tabify() { m_core.tabify(); }
    virtual void untabify() { m_core.untabify(); }
    virtual void tabify(int first, int last) { m_core.tabify(first, last); }
    virtual void untabify(int first, int last) { m_core.untabify(first, last); }
    virtual void deleteTrailingWhitespace() { m_core.deleteTrailingWhitespace(); }
    virtual void deleteWord() { m_core.deleteWord(); }
    virtual void deleteWordLeft() { m_core.deleteWordLeft(); }
    virtual void deleteWordRight() { m_core.deleteWordRight(); }
    virtual void commentSelection() { m_core.commentSelection(); }
    virtual void uncommentSelection() { m_core.uncommentSelection(); }
    virtual void toggleCommentSelection() { m_core.toggleCommentSelection(); }
    virtual void sortAscending() { m_core.sortAscending(); }
    virtual void sortDescending() { m_core.sortDescending(); }

    // Letter case and identifier style of the selection or the caret word.
    virtual void uppercase();
    virtual void lowercase();
    virtual void uppercaseHex();
    virtual void switchcase();
    virtual void camelcase();
    virtual void splitcase();
    virtual void cast(const QString &type);
    // Lining text up and splitting it into columns.
    virtual void alignLeft();
    virtual void alignRight();
    virtual void center();
    virtual void columnize();
    virtual void columnTidy();
    // Text to string literals, comments and markup.
    virtual QString makeString(const QString &text);
    virtual QString makeComment(const QString &text);
    virtual QString makeHTML(const QString &text);
    virtual void pasteAsString();
    virtual void pasteAsComment();
    virtual void pasteAsHTML();
    virtual void pasteAll();
    virtual void convertToString();
    virtual void convertToHTML();
    virtual void surround(const QString &left, const QString &right);
    virtual void bold() { surroundWithTag(QStringLiteral("b")); }
    virtual void italic() { surroundWithTag(QStringLiteral("i")); }
    virtual void underline() { surroundWithTag(QStringLiteral("u")); }
    virtual void superscript() { surroundWithTag(QStringLiteral("sup")); }
    virtual void subscript() { surroundWithTag(QStringLiteral("sub")); }
    virtual void bulletList() { surroundWithTag(QStringLiteral("ul")); }
    virtual void numberedList() { surroundWithTag(QStringLiteral("ol")); }
    virtual void listItem() { surroundWithTag(QStringLiteral("li")); }
    virtual void heading1() { surroundWithTag(QStringLiteral("h1")); }
    virtual void heading2() { surroundWithTag(QStringLiteral("h2")); }
    virtual void heading3() { surroundWithTag(QStringLiteral("h3")); }
    virtual void heading4() { surroundWithTag(QStringLiteral("h4")); }
    virtual void heading5() { surroundWithTag(QStringLiteral("h5")); }
    virtual void heading6() { surroundWithTag(QStringLiteral("h6")); }
    virtual void horizontalLine();

    // Cut, copy and paste; the appending variants add to the clipboard's text.
    virtual void cut();
    virtual void cutAppend();
    virtual void cutLines();
    virtual void cutLinesAppend();
    virtual void cutMarked();
    virtual void cutMarkedAppend();
    virtual void copy();
    virtual void copyAppend();
    virtual void copyLines();
    virtual void copyLinesAppend();
    virtual void copyMarked();
    virtual void copyMarkedAppend();
    virtual void paste();
    virtual void cycleClipboardRing();

    // Find, replace and mark all.
    virtual bool find(CodeEditBufferPosition start, const QString &text,
                      const FindParameters &parameters);
    virtual void find();
    virtual void findDialog();
    virtual void replace();
    // The incremental find bar over the editor's top-right corner; it
    // opens with the selection (within one line) or the caret word.
    virtual void findIncremental();
    virtual void findIncrementalDialogClosed() { m_incrementalFinder = nullptr; }
    // The function and include choosers as popups over the editor.
    virtual void findMethod();
    virtual void findInclude();
    // Fill the Go To Function and Include Files menus with a chooser.
    virtual void gotoFunctionMenuAboutToShow();
    virtual void includeFilesMenuAboutToShow();

    virtual void findNext();
    virtual void findPrev();
    virtual void findNextSelected();
    virtual void findPrevSelected();
    virtual void replaceNext();
    virtual void replaceAll();
    virtual void replaceAll(const FindParameters &parameters);
    virtual void markAll();
    virtual void markAll(const FindParameters &parameters);
    virtual void markAllSelected();
    // SpotlightInterface: this editor's file when its name holds the text.
    void spotlightFind(const QString &text, HistoryManager *results) override;

    // Go to a line, a text on it, a function.
    virtual void gotoLine();
    virtual void gotoLine(int line) { gotoLine(line, -1); }
    virtual void gotoLine(int line, int column);
    virtual void gotoLine(int line, const QString &text);
    virtual void gotoLine(int line, int column, const QString &text);
    virtual void gotoLineAndSelect(int line, const QString &text);
    // The caret onto a text of its line (else of the line above); a text
    // that starts with a letter or digit becomes the occurrence pattern.
    virtual void putCursorOn(const QString &text);
    // The caret onto a column of its line, the length of text from there
    // the occurrence pattern.
    virtual void putCursorOn(int position, int length);
    virtual void findNextFunction();
    virtual void findPrevFunction();

    // Bookmarks: toggling the caret line's mark, stepping between marks.
    virtual void bookmarkToggle(ZorvanLinearGradient::Fill fill);
    virtual void bookmarkToggle();
    // A colour name from the margin's palette, or "Clear", for the line the
    // last Alt-click chose.
    virtual void setBookmark(const QString &name);
    virtual void bookmarkNext();
    virtual void bookmarkPrev();
    virtual void bookmarkFirst();
    virtual void bookmarkLast();
    virtual void bookmarkClearAll();
    virtual void gotoBookmarkMenuAboutToShow();
    virtual void gotoBreakpointMenuAboutToShow();
    // Shows the highlighted menu entry's line in the middle of the view.
    virtual void preview(int line);

    // Delimiter matching.
    virtual void matchDelimiter();
    virtual void matchDelimiterExtend();
    virtual void tieBraces(const QList<CodeEditSelection> &braces);

    // Hooks of the debugger and the disassembly view.
    virtual void print() { }
    virtual void gotoFunction() { }
    virtual void toggleBreakpoint();
    virtual void toggleBreakpointEnable();
    virtual void deleteBreakpoint();
    virtual void editBreakpoint();
    virtual void setExpressionBreakpoint();
    virtual void addToWatch();
    virtual void removeFromWatch();
    virtual void quickWatch();
    virtual void locateMemory();
    virtual void locateDisassembly();
    virtual void pollCursorEvaluateCompleted();

    // Language services: definitions, references, skipped ranges, the
    // syntax check, and texts handed to help and the browser.
    virtual void goToDefinition();
    virtual void goToDeclaration();
    virtual void pollGetCursorReferenced();
    virtual void findReferences();
    virtual void pollGetCursorReferencedForFindReferences();
    virtual void getSkippedRanges();
    virtual void skippedRangesRefreshTimeout();
    // Moves the skipped ranges after lines were inserted (change > 0) or
    // removed at the 1-based line.
    virtual void setNumberOfLinesChanged(int line, int change);
    virtual void checkSyntax();
    virtual void help();
    // Opens the query (its "%1" replaced by the percent-encoded selection or
    // caret word) in the external browser.
    virtual void executeQuery(const QString &query);
    // Hands the whole text, saved or not, and the file name to the main
    // window's script runner.
    virtual void runScript();
    // Adds this editor's file to the active solution's project of that name.
    virtual void addFileToProject(const QString &project);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Moves the selected whole lines to the drop point within a line as one
    // step; false when nothing moved.
    bool dropWholeLinesWithin(CodeEditBufferPosition drop);
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Paints one row of line at its place; the rectangle limits the runs.
    virtual void paintRow(QPainter &painter, int line, const QRect &rect);
    // Draws a row's coloured runs: their backgrounds, their text, or both.
    void paintRuns(QPainter &painter, const QString &coloured, int y, const QRect &rect,
                   bool skipped, bool backgrounds, bool text);
    void paintDelimiterBoxes(QPainter &painter, int line, int y, bool backgrounds, bool outlines);
    // Called when the buffer holds fewer lines than the window shows.
    virtual void fetchMoreLines() { }
    // Whether bookmark and breakpoint lines are filled beside their icons.
    virtual bool fillsMarkedLines() const { return false; }

    // The main-window action a click kind runs; null for none.
    virtual QAction *mouseActionFor(const QString &command);
    // Presses in the margin; the bookmark and breakpoint commands fill it in.
    virtual void marginClicked(QMouseEvent *event);
    virtual void marginContextMenu(QContextMenuEvent *event);
    virtual void openActionStrip(const QPoint &globalPos);
    // Runs the drag of the selected text and answers how it ended (the drop
    // into this editor happens inside).
    virtual Qt::DropAction execTextDrag(QMimeData *data);
    // Ctrl held over the text.
    virtual void hoverWithControl(const QPoint &point) { }
    virtual void focusLost() { }
    // Popups the debugger and completion show; none here.
    virtual void closePopups() { closeSuggestionPopup(); }

    virtual void applyOptions(const CodeEditOptions &options);

    // The context menu over the text: built anew each time, then run
    // (through the chooser when one is installed). named collects the main
    // window's actions given the word as their name, cleared afterwards.
    virtual void textContextMenu(QContextMenuEvent *event);
    virtual void buildContextMenu(ZorvanPopupMenu *menu, QList<ZorvanAction *> *named);
    ZorvanPopupMenu *optionsMenu(QWidget *parent);
    // Whether the code model serves this editor (its navigation entries);
    // whether the host has a debugger (the breakpoint entry).
    virtual bool codeModelUsable() const;
    virtual bool hasDebuggerInterface() const;

private:
    void refreshDelimiterMatch();
    static void runContextMenu(ZorvanPopupMenu *menu, const QPoint &globalPosition);
    void placeCaretQuietly(CodeEditBufferPosition position, const QRegularExpression &pattern,
                           bool setPattern);
    void checkDelimiterAtCaret();
    // CodeEditViewport: the core's window on the widget.
    void storeTopLine(int line) override;
    void storeLeftColumn(int column) override;
    void repaintAll() override { update(viewRect()); }
    void repaintLines(int first, int last) override;
    void restartCaretBlink() override { caretOn(); }

    void buildFonts();
    const QStaticText &shapedRun(int variant, QStringView run);
    void layoutScrollBars();
    void updateVerticalRange();
    void updateHorizontalRange();
    bool runClickAction(const QString &command, const QPoint &globalPos);
    QString clickCommand(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) const;
    void typeText(const QString &text);
    void applyTextSize(int points);
    bool lineSkipped(int line) const;
    void goToMark(int line, bool keepSelection);
    void runFindDialog(bool replaceMode);
    // A status message, unless a transaction is open.
    void say(const QString &text);
    void setArgument(int digit);
    void restartSuggestionTimer();
    // Keys while the completion pop-up is open; true when it took the key.
    bool suggestionKey(QKeyEvent *event);

    // Files (the load, the saves and the recovery copies).
    bool writeDocument(const QString &path, bool rotate, QString *error);
    bool saveTo(const Path &path, bool rotate, bool rename, bool copy);
    bool runSaveDialog(const QString &caption, bool confirmOverwrite, QString *chosen);
    void offerRecoveryCopy(const Path &file, QTextCodec *codec);
    // namedAs: the copy's name, for a killed write's temporary file. False
    // when it could not be moved aside.
    bool keepUncheckedCopyAside(const Path &file, const QString &copy, const QString &namedAs = QString());
    // False when a leftover with text in it stays where it is.
    bool takeKilledCopyWrites(const Path &file, const QString &copy);
    void closeRecoveryCopy(bool remove);
    void afterWrite();

    CodeEditCore m_core;
    int m_kind = 0;
    Path m_path;
    bool m_named = false;
    QString m_codecName;
    int m_byteOrderMark = 0;
    int m_lineEnding = 3;
    int m_sizeOnDisk = -1;
    int m_lastWrittenSize = 0;
    qint64 m_lastWrittenBytes = -1;
    // The characters of the stream selection the status text last counted,
    // kept until the selection or the text changes.
    struct SelectionCount
    {
        CodeEditBufferPosition first = CodeEditBufferPosition::none();
        CodeEditBufferPosition last = CodeEditBufferPosition::none();
        std::uint64_t textVersion = 0;
        qint64 characters = -1;
        QString text;
    };
    SelectionCount m_selectionCount;
    std::uint64_t m_textVersion = 1;
    // Printing.
    PrintContext m_printContext;
    std::array<QFont, 8> m_printFonts;
    int m_printLineSpacing = 1;
    int m_printAscent = 0;
    PrintPageLayout m_printLayout;
    int m_linesPerPage = 1;
    std::unique_ptr<QFile> m_recoveryFile;
    // Serial of the newest undo step when the copy was last written; 0 for
    // none (an empty history).
    std::uint64_t m_recoveryMark = 0;
    bool m_recoveryMarkSet = false;
    bool m_lastModifiedState = false;
    QTimer m_recoveryTimer;
    bool m_closing = false;
    CodeEditOptions m_options;
    QList<int> m_columnGuides;

    // View.
    int m_topLine = 0;
    int m_leftColumn = 0;
    int m_visibleLines = 0;
    int m_visibleColumns = 0;
    std::array<QFont, 8> m_fonts;
    std::vector<QFontMetrics> m_metrics;
    // Shaped run texts per font variant, dropped whole when full.
    using ShapedRuns = QHash<QString, QStaticText>;
    static constexpr int maxShapedRuns = 4096;
    std::array<ShapedRuns, 8> m_shaped;
    // A static text is placed by its top, not its baseline.
    std::array<int, 8> m_staticAscent {};
    QFont m_lineNumberFont;
    int m_digitWidth = 8;
    int m_lineHeight = 16;
    int m_ascent = 12;
    int m_charWidth = 8;
    bool m_fixedPitch = true;
    int m_iconWidth = iconColumnWidth;
    int m_lineNumbering = 0;
    int m_executionLine = -1;
    int m_skippedAlpha = 255;
    QList<QPair<int, int>> m_skippedRanges;
    DelimiterMatch m_match;
    // The suggestion pop-up was open when the key being handled arrived.
    bool m_popupAtKeyPress = false;
    QRegularExpression m_occurrence;
    bool m_occurrenceWholeWord = false;
    CodeEditScrollBar *m_vbar = nullptr;
    CodeEditScrollBar *m_hbar = nullptr;
    QFrame *m_corner = nullptr;

    // Caret.
    bool m_caretShown = false;
    bool m_focused = false;
    bool m_dropCaret = false;
    QTimer m_blinkTimer;

    // Mouse.
    QPoint m_mousePoint;
    int m_dragState = NoDrag;
    bool m_movedSincePress = false;
    bool m_pressInMargin = false;
    bool m_mouseInside = false;
    bool m_suppressContextMenu = false;
    CodeEditSelection m_wordRange;
    CodeEditBufferPosition m_savedCaret = CodeEditBufferPosition::none();
    QElapsedTimer m_lastAutoScroll;
    int m_wheelRemainder = 0;
    bool m_textSizeOverride = false;
    QPointer<ZorvanSlider> m_textSizePopup;
    QTimer m_mouseTimer;

    // Find.
    QRegularExpression m_lastFindPattern;
    // Set only while the modal dialog runs.
    CodeEditFindDialog *m_findDialog = nullptr;
    QPointer<QWidget> m_incrementalFinder;
    QList<ListEntry> m_functionList;
    QList<ListEntry> m_includeList;
    QString m_includingFile;
    int countMatchesBefore(int end);
    // Children, made on first use.
    ZorvanPopupMenu *m_gotoBookmarkMenu = nullptr;
    ZorvanPopupMenu *m_gotoBreakpointMenu = nullptr;
    ZorvanPopupMenu *m_gotoFunctionMenu = nullptr;
    ZorvanPopupMenu *m_includeFilesMenu = nullptr;

    // Completion.
    CodeEditBufferPosition m_requestPosition;
    QString m_completionPrefix;
    bool m_memberContext = false;
    QList<CompletionResult> m_completionResults;
    QList<Suggestion> m_suggestions;
    QList<Signature> m_signatures;
    QList<Bookmark> m_caretDiagnostics;
    QTimer m_suggestionTimer;
    QTimer m_completionPollTimer;

    // Language services: the pending go-to (wanted kind and word), the
    // find-references word, the answer they share and the running syntax
    // check.
    bool m_wantDefinition = false;
    QString m_gotoWord;
    QString m_referencesWord;
    std::unique_ptr<ReferencedEntity> m_referenced;
    SyntaxCheck *m_syntaxCheck = nullptr;
    QList<QPair<CodeEditBufferPosition, CodeEditBufferPosition>> m_diagnosticRanges;
    void paintDiagnosticRanges(QPainter &painter, int line, int y);
    // Which poll the shared answer is for: 0 none, 1 a go-to, 2 references.
    int m_referencedFor = 0;
    // What a skipped-ranges request fills while it is pending; taken over
    // when the model is ready, so the painter never reads lists the model
    // is still writing.
    QList<QPair<int, int>> m_pendingSkippedRanges;
    QList<ListEntry> m_pendingIncludes;
    QList<ListEntry> m_pendingFunctions;
    bool m_skippedRangesRetry = false;
    bool hasSkippedRangesParser() const;
    void pollSkippedRanges();
    bool goToTarget(const Bookmark &target, const QString &word);
    void symbolNotFound(const QString &word);
    void syntaxCheckFinished(const SyntaxCheckResult &result);
    // Keys while the diagnostic pop-up is open.
    void diagnosticKey(QKeyEvent *event, bool pressed);

    // Debugging: the generation the lines' cached breakpoint states must
    // carry, the pending tip text and the hover request.
    quint16 m_breakpointGeneration = 1;
    QString m_tipText;
    QPoint m_hoverPoint;
    QRect m_hoverRect;
    QString m_hoverText;
};

// Hands the editor's tool-tip events to CodeEdit::tipAt.
class CodeEditTip : public QObject
{
    Q_OBJECT
public:
    explicit CodeEditTip(CodeEdit *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CodeEdit *m_editor;
};
