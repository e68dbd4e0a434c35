/*
 * Turns key, mouse, wheel, drag and macro input into edits of the text that m_core holds, and
 * paints that text row by row. Key presses and replayed macro steps are looked up in tables of
 * slot names and called by name, while mouse handlers set the caret and anchors inside m_core
 * transactions. Signals of m_core lead back here to scroll ranges, highlights and timers. Options,
 * language records, the editor list and the focused editor are shared between editors through
 * shared(). Font metrics must be built before rows, columns or the gutter are measured.
 */
#include "editor/codeedit.h"
#include "editor/spellchecker.h"
#include "editor/suggestionpopup.h"

#include "editor/codeeditparser.h"
#include "editor/codeeditscrollbar.h"
#include "editor/editorcolorscheme.h"
#include "editor/keyboardmacro.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvanslider.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "mainwindow/zorvanwindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// State common to the editors of the process. A change made here reaches an editor's own m_options
// only when applyOptions runs for it, so code that changes an option for one editor writes both
// places.
struct SharedEditors
{
    QList<CodeEdit *> editors;
    CodeEdit *current = nullptr;
    bool textDragAndDrop = false;
    int cutWithoutSelection = 0;
    int copyWithoutSelection = 0;
    // The options' defaults until the environment's are read (a host
    // without environment settings keeps them).
    CodeEditOptions environment = CodeEditOptions::fromEnvironment();
    QMap<int, CodeEditLanguageSettings> languages;
};

// The state is built on the first call, so reading the environment's options happens then and not
// during static initialisation, when other globals might not exist yet.
SharedEditors &shared()
{
    static SharedEditors s;
    return s;
}

// A new editor and every changed setting replace the language records, so
// no editor holds on to one: each finds its record by language when it needs it.
void reloadFromEnvironment()
{
    shared().environment = CodeEditOptions::fromEnvironment();
    // The old records go in as the argument and the result replaces the whole map. An iterator or
    // reference into the map taken before this call must not be used after it.
    shared().languages = CodeEditLanguageSettings::fromEnvironment(shared().languages);
}

// These bits lie above Qt's key codes, so a key and its modifiers fit into one int without
// colliding. The key map is filled and searched with the same three bits.
constexpr int shiftBit = 0x02000000;
constexpr int ctrlBit = 0x04000000;
constexpr int altBit = 0x08000000;
// The period of the drag timer, and also the shortest pause between two scroll steps while a drag
// hovers over the top row.
constexpr int mouseTickMs = 50;
constexpr int defaultPointSize = 10;
// Between a line number and the text (the last 2 pixels the text's colour).
constexpr int lineNumberPadding = 5;
constexpr char16_t middleDot = 0x00B7;
const QColor bookmarkFill(QStringLiteral("#00FFFF"));
const QColor breakpointFill(QStringLiteral("#FFC0C0"));
const QColor markedLineFill(224, 224, 255);
const QColor wavyFallback(0xC0, 0x00, 0x00);

// The key map: a key with its modifier bits to the slot it runs.
const QHash<int, const char *> &keyMap()
{
    // Built once, on the first key press that needs it. The values are string literals, so the
    // pointers stay valid, and looking up an unbound combination gives null.
    static const QHash<int, const char *> map = [] {
        QHash<int, const char *> m;
        auto bind = [&m](int key, const char *alone, const char *shift, const char *ctrl,
                         const char *ctrlShift, const char *alt, const char *altShift) {
            // The two arrays are paired by index: for Key_Left, index 3 joins Ctrl and Shift with
            // "wordLeftExtend". A null name inserts nothing, so that combination stays unbound and
            // keyPressEvent goes on to treat it as text or to ignore it.
            const int combos[] = {0, shiftBit, ctrlBit, ctrlBit | shiftBit, altBit, altBit | shiftBit};
            const char *names[] = {alone, shift, ctrl, ctrlShift, alt, altShift};
            for (int i = 0; i < 6; ++i) {
                if (names[i])
                    m.insert(key | combos[i], names[i]);
            }
        };
        bind(Qt::Key_Left, "charLeft", "charLeftExtend", "wordLeft", "wordLeftExtend", nullptr, nullptr);
        bind(Qt::Key_Right, "charRight", "charRightExtend", "wordRight", "wordRightExtend", nullptr,
             nullptr);
        bind(Qt::Key_Up, "lineUp", "lineUpExtend", "lineScrollDown", nullptr, "lineUpChunk", nullptr);
        bind(Qt::Key_Down, "lineDown", "lineDownExtend", "lineScrollUp", nullptr, "lineDownChunk",
             nullptr);
        bind(Qt::Key_Home, "lineStartToggle", "lineStartToggleExtend", "documentStart",
             "documentStartExtend", "topOfWindow", "topOfWindowExtend");
        bind(Qt::Key_End, "lineEnd", "lineEndExtend", "documentEnd", "documentEndExtend",
             "bottomOfWindow", "bottomOfWindowExtend");
        bind(Qt::Key_PageUp, "pageUp", "pageUpExtend", nullptr, nullptr, nullptr, nullptr);
        bind(Qt::Key_PageDown, "pageDown", "pageDownExtend", nullptr, nullptr, nullptr, nullptr);
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
            bind(key, "enter", "insertLineBelow", "breakLine", "insertLineAbove", nullptr, nullptr);
        bind(Qt::Key_Insert, "overwriteToggle", nullptr, nullptr, nullptr, nullptr, nullptr);
        bind(Qt::Key_Backspace, "deleteBack", "deleteBack", "deleteWordLeft", nullptr, nullptr, nullptr);
        bind(Qt::Key_Delete, "deleteForward", nullptr, "deleteWordRight", nullptr, nullptr, nullptr);
        // Shift+Tab usually arrives from Qt as Key_Backtab with Shift still set, so backtab is
        // bound under both keys, and under Key_Backtab with and without Shift.
        bind(Qt::Key_Tab, "tab", "backtab", nullptr, nullptr, nullptr, nullptr);
        bind(Qt::Key_Backtab, "backtab", "backtab", nullptr, nullptr, nullptr, nullptr);
        return m;
    }();
    return map;
}

// The playback table: a recorded code to the slot that replays it.
const QHash<int, const char *> &macroSlots()
{
    // Codes without an entry, such as 23 to 29 and 116, look up as null and are skipped in
    // playback. The names must match slots without arguments exactly; renaming a slot without
    // changing its name here makes the step do nothing, with no compile error.
    static const QHash<int, const char *> table = {
        {7, "deleteBack"},        {8, "deleteForward"},       {9, "deleteWordLeft"},
        {10, "deleteWordRight"},  {11, "cut"},                {12, "cutAppend"},
        {13, "cutLines"},         {14, "cutLinesAppend"},     {15, "cutMarked"},
        {16, "cutMarkedAppend"},  {17, "copy"},               {18, "copyAppend"},
        {19, "copyLines"},        {20, "copyLinesAppend"},    {21, "copyMarked"},
        {22, "copyMarkedAppend"}, {30, "paste"},              {31, "pasteAsString"},
        {32, "pasteAsComment"},   {33, "pasteAsHTML"},        {34, "pasteAll"},
        {35, "convertToString"},  {36, "convertToHTML"},      {37, "topOfWindow"},
        {38, "topOfWindowExtend"}, {39, "bottomOfWindow"},    {40, "bottomOfWindowExtend"},
        {41, "undo"},             {42, "redo"},               {43, "undoAll"},
        {44, "redoAll"},          {45, "enter"},              {46, "breakLine"},
        {47, "downLine"},         {48, "charLeft"},           {49, "charLeftExtend"},
        {50, "charLeftBlockExtend"}, {51, "charRight"},       {52, "charRightExtend"},
        {53, "charRightBlockExtend"}, {54, "wordLeft"},       {55, "wordLeftExtend"},
        {56, "wordRight"},        {57, "wordRightExtend"},    {58, "lineUp"},
        {59, "lineUpExtend"},     {60, "lineUpBlockExtend"},  {61, "lineUpChunk"},
        {62, "lineDown"},         {63, "lineDownExtend"},     {64, "lineDownBlockExtend"},
        {65, "lineDownChunk"},    {66, "lineStartToggle"},    {67, "lineStartToggleExtend"},
        {68, "lineEnd"},          {69, "lineEndExtend"},      {70, "lineIndent"},
        {71, "lineOutdent"},      {72, "lineNextEnd"},        {73, "commentSelection"},
        {74, "uncommentSelection"}, {75, "toggleCommentSelection"}, {76, "sortAscending"},
        {77, "sortDescending"},   {78, "pageUp"},             {79, "pageUpExtend"},
        {80, "pageDown"},         {81, "pageDownExtend"},     {82, "documentStart"},
        {83, "documentStartExtend"}, {84, "documentEndExtend"}, {85, "documentEnd"},
        {86, "selectAll"},        {87, "selectLine"},         {88, "selectWord"},
        {89, "tab"},              {90, "backtab"},            {91, "tabify"},
        {92, "untabify"},         {93, "uppercase"},          {94, "lowercase"},
        {95, "uppercaseHex"},     {96, "switchcase"},         {97, "alignLeft"},
        {98, "alignRight"},       {99, "center"},             {100, "insertLineAbove"},
        {101, "insertLineBelow"}, {102, "bookmarkToggle"},    {103, "bookmarkNext"},
        {104, "bookmarkPrev"},    {105, "bookmarkFirst"},     {106, "bookmarkLast"},
        {107, "bookmarkClearAll"}, {108, "overwriteToggle"},  {109, "matchDelimiter"},
        {110, "matchDelimiterExtend"}, {111, "deleteLine"},   {112, "deleteWord"},
        {113, "deleteStartOfLine"}, {114, "deleteEndOfLine"}, {115, "deleteSentence"},
        {117, "transposeLines"},  {118, "transposeWords"},
    };
    return table;
}

// Runs a slot without arguments by name; false when this editor has none
// (a command a later part of the editor brings).
bool invokeSlot(QObject *object, const char *name)
{
    // The slot is looked for first because invokeMethod would print a warning for a missing one.
    // The direct connection runs the slot before this returns, which keyPressEvent relies on when
    // it resets the repeat count right afterwards.
    const QByteArray signature = QByteArray(name) + "()";
    if (object->metaObject()->indexOfSlot(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(object, name, Qt::DirectConnection);
}

// Counts decimal digits by dividing: 1000 becomes 100, 10, 1 and gives 4. Anything below 10 gives
// 1, zero included, so the result is at least one digit.
int digitCount(int n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// The colour may be invalid when the scheme leaves the entry unset; much of the painting code then
// takes a palette colour or skips the fill.
QColor styleColour(int entry)
{
    return currentColorScheme().style(entry).foreground;
}

// The style and modifier bits a coloured text's switches select, followed
// as the text is read.
struct RunStyle
{
    int style = 0;
    int modifiers = 0;

    // A code below styleCount selects a style entry and leaves the modifiers alone. Otherwise the
    // low byte is the operation and the high byte the bits: 0x0225 ends in '%' and switches bit
    // 0x02 on, 0x0226 ends in '&' and switches it off. Other codes change nothing.
    void apply(char16_t code)
    {
        if (code < CodeEditParser::styleCount)
            style = code;
        else if ((code & 0xFF) == '%')
            modifiers |= code >> 8;
        else if ((code & 0xFF) == '&')
            modifiers &= ~(code >> 8);
    }
    bool wavy() const { return modifiers & 0x01; }
    // The font variant: the entry's own bits with bold and italic added.
    int variant() const
    {
        // The result is an index from 0 to 7 into m_fonts, m_metrics and the shaped-run caches:
        // bit 1 is bold, 2 italic, 4 underline. An entry with flags 1 and the modifier 0x04 gives
        // 1 | 2 = 3, bold italic.
        return (currentColorScheme().style(style).flags & 7) | (modifiers & 0x02 ? 1 : 0)
            | (modifiers & 0x04 ? 2 : 0);
    }
};

// Calls f(character, font variant) for each shown character of a coloured
// text, until it returns false.
template<typename F> void forEachCharacter(const QString &coloured, F f)
{
    RunStyle run;
    for (qsizetype i = 0; i < coloured.size(); ++i) {
        // A switch takes two positions, the switch character and its code, and neither has a width
        // on screen. A switch character at the very end has no code and is dropped.
        if (coloured.at(i).unicode() == CodeEditParser::switchChar) {
            if (i + 1 < coloured.size())
                run.apply(coloured.at(i + 1).unicode());
            ++i;
            continue;
        }
        if (!f(coloured.at(i), run.variant()))
            return;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CodeEdit::CodeEdit(QWidget *parent, Qt::WindowFlags flags, int kind)
    : QWidget(parent, flags), m_kind(kind)
{
    setObjectName(QStringLiteral("$code-edit"));
    shared().editors.append(this);
    SpellChecker::loadDictionaries();
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the widget before a paint event with this attribute, so the paint code has
    // to fill the background of the rows itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // An empty name means that no scheme has been loaded yet. Later editors find one in place and
    // do not parse it again here.
    if (currentColorScheme().name.isEmpty())
        currentColorScheme() = parseColorScheme(shared().environment.editorColorScheme);
    setFont(defaultFont(defaultPointSize));
    // Must follow setFont, whose font it derives the variants from, and come before anything that
    // lays out or resizes, because those divide by the line height it computes.
    buildFonts();
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    m_core.setViewport(this);

    m_vbar = new CodeEditScrollBar(Qt::Vertical, this);
    m_hbar = new CodeEditScrollBar(Qt::Horizontal, this);
    m_hbar->setPageStep(50);
    m_corner = new QFrame(this);
    m_corner->setAutoFillBackground(true);
    // A move of the bar by the user scrolls the text. In the other direction storeTopLine and
    // storeLeftColumn block the bar's signals, so the two do not call each other in a circle.
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) { setTopLine(v); });
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) { setLeftColumn(v); });

    m_suggestionTimer.setSingleShot(true);
    connect(&m_suggestionTimer, &QTimer::timeout, this, &CodeEdit::findSuggestions);
    connect(&m_completionPollTimer, &QTimer::timeout, this, &CodeEdit::pollCodeCompletion);
    new CodeEditTip(this);
    installTemplateRunner();

    m_blinkTimer.setSingleShot(true);
    connect(&m_blinkTimer, &QTimer::timeout, this, &CodeEdit::blinkSlot);
    m_mouseTimer.setInterval(mouseTickMs);
    connect(&m_mouseTimer, &QTimer::timeout, this, &CodeEdit::mouseTick);

    connect(&m_core, &CodeEditCore::finished, this, &CodeEdit::finished);
    m_recoveryTimer.setSingleShot(true);
    connect(&m_recoveryTimer, &QTimer::timeout, this, &CodeEdit::autoRecoveryTimeout);
    connect(&m_core, &CodeEditCore::editClosed, this, &CodeEdit::updateAutoRecovery);
    // Counts closed edits, so that a value remembered earlier shows whether the text has changed
    // since.
    connect(&m_core, &CodeEditCore::editClosed, this, [this] { ++m_textVersion; });
    connect(&m_core, &CodeEditCore::editClosed, this, &CodeEdit::refreshDelimiterMatch);
    // A diagnostic's stretches are of the text it was given for.
    connect(&m_core, &CodeEditCore::textEdited, this, [this] {
        if (!m_diagnosticRanges.isEmpty()) {
            m_diagnosticRanges.clear();
            update(viewRect());
        }
    });
    connect(&m_core, &CodeEditCore::message, this, &CodeEdit::message);
    connect(&m_core, &CodeEditCore::readOnlyFileEdit, this, &CodeEdit::readOnlyFileEdit);
    connect(&m_core, &CodeEditCore::numberOfLinesChanged, this, &CodeEdit::numberOfLinesChanged);
    connect(&m_core, &CodeEditCore::linesEdited, this, [this](const LineChange &change) {
        // A move changes no line count, yet the breakpoints' lines moved.
        if (change.delta() == 0)
            invalidateBreakpoints();
        emit linesEdited(change);
    });
    connect(&m_core, &CodeEditCore::numberOfColumnsChanged, this,
            &CodeEdit::numberOfColumnsChanged);
    // The editor listens to its own signals here: a change of the line or column count forwarded
    // from m_core ends in a new scroll bar range.
    connect(this, &CodeEdit::numberOfLinesChanged, this, &CodeEdit::linesChanged);
    connect(this, &CodeEdit::numberOfColumnsChanged, this, &CodeEdit::columnsChanged);
    connect(&m_core, &CodeEditCore::selectionChanged, this, &CodeEdit::updateOccurrencePattern);
    connect(&m_core, &CodeEditCore::skippedRangesRefreshDue, this,
            &CodeEdit::skippedRangesRefreshTimeout);
    connect(this, &CodeEdit::numberOfLinesChanged, this, &CodeEdit::setNumberOfLinesChanged);

    layoutScrollBars();
    // A host may have no environment settings; then there is nothing to listen to and the shared
    // defaults are applied as they are.
    if (environmentSettings) {
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &CodeEdit::settingChanged);
        reloadFromEnvironment();
    }
    // Comes last, since it reaches into the scroll bars, the core and the fonts, which have to
    // exist by then.
    applyOptions(shared().environment);
}

CodeEdit::~CodeEdit()
{
    delete m_textSizePopup.data();
    // The find bar is a child: it goes first, while this is still an editor
    // that its closing can tell.
    delete m_incrementalFinder.data();
    // Leaving the list keeps loops over the shared editors, such as the one in toggleColumnGuide,
    // from reaching a destroyed object.
    shared().editors.removeOne(this);
    if (shared().current == this)
        shared().current = nullptr;
    // The core is a member and outlives this destructor's body, so its link to the widget is cut
    // while the widget is still whole.
    m_core.setViewport(nullptr);
}

CodeEdit *CodeEdit::currentCodeEdit()
{
    // Null while no editor has the focus: focusInEvent sets the pointer, and focusOutEvent and the
    // destructor clear it.
    return shared().current;
}

void CodeEdit::setCurrentCodeEdit(CodeEdit *editor)
{
    shared().current = editor;
}

const QList<CodeEdit *> &CodeEdit::openEditors()
{
    // This is the live list, not a copy. Creating or destroying an editor changes it, so a loop
    // that may do either needs a copy of its own.
    return shared().editors;
}

CodeEditOptions &CodeEdit::environmentOptions()
{
    return shared().environment;
}

QMap<int, CodeEditLanguageSettings> &CodeEdit::languageSettings()
{
    return shared().languages;
}

// ---------------------------------------------------------------------------
// Options

void CodeEdit::settingChanged(const QString &key)
{
    // Remembered before caretOff, which clears m_focused. The caret is taken off first so that its
    // row is repainted with the metrics it was drawn with; fonts and line height may change before
    // it comes back.
    const bool focused = m_focused;
    caretOff();
    if (environmentSettings)
        reloadFromEnvironment();
    applyOptions(shared().environment);
    // The delimiter match is looked up again only for the two options that affect it. An empty key
    // names no option and leaves the shown match alone.
    if (environmentSettings && !key.isEmpty()
        && (key == optionName(environmentSettings->editorOptions.delimiterHighlighting)
            || key == optionName(environmentSettings->editorOptions.delimiterHighlightOffScreen))) {
        m_match.shown = false;
        if (m_options.delimiterHighlighting != 0)
            checkDelimiterAtCaret();
    }
    if (focused)
        caretOn();
    layoutScrollBars();
    update(viewRect());
}

void CodeEdit::applyOptions(const CodeEditOptions &options)
{
    // These comparisons need the old options, so they come before m_options is overwritten.
    const bool highlightChanged = options.highlightSelectedText != m_options.highlightSelectedText;
    const bool marginChanged = options.showMargin != m_options.showMargin;
    m_options = options;
    m_options.insertCaretStyle = options.insertCaretStyle;
    m_core.setOptions({options.editReadOnlyFiles, options.caretBeyondLineEnd});

    // When the parser reports that it completed the scheme, the result is turned back into a list
    // and stored, so that the shared option and the scheme in use agree.
    bool completed = false;
    const EditorColorScheme scheme = parseColorScheme(options.editorColorScheme, &completed);
    currentColorScheme() = scheme;
    if (completed) {
        shared().environment.editorColorScheme = colorSchemeToStringList(scheme);
        CodeEditOptions::storeColorScheme(shared().environment.editorColorScheme);
    }

    // A text size the user set in this editor outranks the environment's font until
    // restoreTextSize lifts the override. An empty font option leaves the default font in place.
    if (!m_textSizeOverride) {
        QFont font = defaultFont(defaultPointSize);
        if (!options.editorFont.isEmpty())
            font.fromString(options.editorFont);
        setEditorFont(font);
    }
    // A width of zero removes the icon column; paintRow then shows bookmarks and breakpoints as
    // coloured rows instead of icons.
    m_iconWidth = options.showMargin ? iconColumnWidth : 0;
    if (marginChanged)
        update(viewRect());
    if (highlightChanged && selecting()) {
        if (options.highlightSelectedText)
            updateOccurrencePattern();
        else
            setOccurrencePattern(QRegularExpression(), false);
    }
    const int skippedAlpha = m_skippedAlpha;
    // Turns percent into an alpha value: 55 gives 55 * 255 / 100 = 140. With shading off the alpha
    // is 255, which draws skipped lines like the others. The old value is kept above to tell
    // whether the ranges must be fetched again.
    m_skippedAlpha = options.shadeSkippedRanges ? options.skippedRangeOpacity * 255 / 100 : 255;
    // The margins are static in the core, so they hold for every editor at once, and the last
    // editor to apply its options sets them.
    CodeEditCore::setMarginsEnabled(options.scrollMarginsEnabled);
    CodeEditCore::setLeftMargin(options.leftScrollMargin);
    CodeEditCore::setRightMargin(options.rightScrollMargin);
    CodeEditCore::setTopMargin(options.topScrollMargin);
    CodeEditCore::setBottomMargin(options.bottomScrollMargin);
    // A view that numbers by address keeps doing so; the option chooses only between the other
    // modes.
    if (m_lineNumbering != addressNumbering && m_lineNumbering != options.lineNumbering) {
        m_lineNumbering = options.lineNumbering;
        update(viewRect());
    }
    shared().textDragAndDrop = options.textDragAndDrop;
    shared().cutWithoutSelection = options.cutWithoutSelection;
    shared().copyWithoutSelection = options.copyWithoutSelection;
    // Read, changed in one field and written back, because the remaining fields come from the
    // language's record and would be lost with a fresh value.
    CodeEditCore::Indentation indentation = m_core.indentation();
    indentation.indentPreprocessorLines = options.indentPreprocessorLines;
    m_core.setIndentation(indentation);
    CodeEditCore::setTypingUndoGrouping(options.typingUndoGrouping);
    setCursor(options.textPointer ? Qt::IBeamCursor : Qt::ArrowCursor);
    applyLanguageSettings();
    // Shading switched or changed: the ranges are asked for again (or dropped).
    if (m_skippedAlpha != skippedAlpha)
        getSkippedRanges();
}

void CodeEdit::applyLanguageSettings()
{
    // Looked up by the file's path without inserting anything. A language without a record leaves
    // the editor's present tab size, indentation and guides as they are.
    const auto it
        = shared().languages.constFind(CodeEditLanguageSettings::languageOf(m_path.toString()));
    if (it == shared().languages.cend())
        return;
    const CodeEditLanguageSettings &language = it.value();
    // A stored tab size of zero or less becomes 1, so that expanding a tab advances by at least
    // one column.
    m_core.setTabSize(std::max(language.tabSize, 1));
    m_core.setUseTabs(language.useTabs != 0);
    CodeEditCore::Indentation indentation = m_core.indentation();
    indentation.autoIndent = language.autoIndent;
    indentation.indentSize = language.indentSize;
    indentation.indentOpeningBrace = language.indentOpeningBrace;
    indentation.indentClosingBrace = language.indentClosingBrace;
    indentation.lookBackLines = language.lookBackLines;
    m_core.setIndentation(indentation);
    // The buffer may have no parser, for instance for a kind of file that has none; the strings
    // then have nowhere to go.
    if (CodeEditParser *parser = m_core.buffer().parser())
        parser->strings = language.strings;
    m_columnGuides = CodeEditOptions::parseColumnGuides(language.columnGuides);
}

void CodeEdit::setFileName(const QString &path, bool named)
{
    m_path = Path(path);
    m_named = named;
    setWindowTitle(QFileInfo(path).fileName());
    // The parser is set before applyLanguageSettings below, which finds the record by the new path
    // and hands the language's strings to the parser in place at that moment. In the other order
    // the strings would go to the old parser.
    m_core.buffer().setParser(CodeEditParser::parserForFile(path));
    m_core.buffer().setNeedsSweep(true);
    update(viewRect());
    applyLanguageSettings();
}

void CodeEdit::setSyntaxHighlight(int index)
{
    m_core.buffer().setParser(CodeEditParser::parserByIndex(index));
    m_core.buffer().setNeedsSweep(true);
    update(viewRect());
}

void CodeEdit::setTabSize(int size)
{
    m_core.setTabSize(size);
    update(viewRect());
}

void CodeEdit::increaseTabSize()
{
    // The commands move between 2 and 16 in steps of one; setTabSize itself does not hold to that
    // range.
    if (tabSize() < 16)
        setTabSize(tabSize() + 1);
}

void CodeEdit::decreaseTabSize()
{
    if (tabSize() > 2)
        setTabSize(tabSize() - 1);
}

void CodeEdit::viewWhitespace()
{
    // The switch is changed in this editor, in the shared options and in the store. Other open
    // editors keep their own value until options are applied to them.
    m_options.showWhitespace = !m_options.showWhitespace;
    shared().environment.showWhitespace = m_options.showWhitespace;
    CodeEditOptions::storeShowWhitespace(m_options.showWhitespace);
    update(viewRect());
}

void CodeEdit::linesChanged()
{
    updateVerticalRange();
}

void CodeEdit::columnsChanged()
{
    updateHorizontalRange();
}

// ---------------------------------------------------------------------------
// Document

QString CodeEdit::text() const
{
    // Newlines stand between lines and not after the last: the lines "a" and "b" give "a\nb", and
    // a single empty line gives an empty string. setText splits the same way, so a text survives
    // the round trip.
    const CodeEditBuffer &b = m_core.buffer();
    QString out;
    for (int i = 0; i < b.lineCount(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n');
        out += b.lineAt(i)->text();
    }
    return out;
}

void CodeEdit::setText(const QString &text)
{
    setText(text.split(QLatin1Char('\n')));
}

void CodeEdit::setText(const QStringList &lines)
{
    CodeEditBuffer &b = m_core.buffer();
    // The lines go straight into the buffer and not through an edit of the core, so the version is
    // raised here by hand.
    ++m_textVersion;
    b.clear();
    for (const QString &line : lines)
        b.append(line);
    // The caret and the rows need a line to stand on.
    if (b.lineCount() == 0)
        b.append(QString());
    // Anchors and caret may lie beyond the end of the new text, so both are reset before the
    // ranges are computed and the view is repainted.
    m_core.setAnchors(CodeEditBufferPosition::none(), CodeEditBufferPosition::none());
    m_core.setCaret({0, 0});
    linesChanged();
    columnsChanged();
    update(viewRect());
}

// Returns a block from malloc that the caller has to free with std::free. Each line ends in a
// newline, the last too: "ab" and "c" become "ab\nc\n", with a length of 5 and 6 bytes allocated
// for the closing zero. On failure the result is null and the length 0.
char *CodeEdit::toAsciiBuffer(int *length) const
{
    const CodeEditBuffer &b = m_core.buffer();
    qsizetype total = 0;
    for (int i = 0; i < b.lineCount(); ++i)
        total += b.lineAt(i)->text().size() + 1;
    char *out = static_cast<char *>(std::malloc(std::size_t(total) + 1));
    if (!out) {
        if (length)
            *length = 0;
        return nullptr;
    }
    char *p = out;
    for (int i = 0; i < b.lineCount(); ++i) {
        // One byte is written for each UTF-16 unit, which keeps the output within the size counted
        // above. A character outside ASCII becomes '?', and one made of two units becomes two of
        // them.
        for (const QChar c : b.lineAt(i)->text())
            *p++ = c.unicode() < 0x80 ? char(c.unicode()) : '?';
        *p++ = '\n';
    }
    *p = '\0';
    if (length)
        *length = int(total);
    return out;
}

QString CodeEdit::lineText(int line) const
{
    // A line for which the buffer has no record gives an empty string, so a caller cannot tell it
    // from an empty line.
    const CodeEditLine *record = m_core.buffer().lineAt(line);
    return record ? record->text() : QString();
}

void CodeEdit::setBookmark(int line, int fill)
{
    CodeEditLine *record = line >= 0 ? m_core.buffer().getLine(line) : nullptr;
    if (!record)
        return;
    // The mark and its colour bits are cleared together first, so that a new colour does not mix
    // with the old one. A fill of 0 stops there and so removes the bookmark.
    int flags = record->flags() & ~(CodeEditLine::Bookmark | CodeEditLine::BookmarkColourMask);
    if (fill != 0) {
        flags |= CodeEditLine::Bookmark
            | ((fill << CodeEditLine::BookmarkColourShift) & CodeEditLine::BookmarkColourMask);
    }
    record->setFlags(flags);
    updateLine(line);
}

void CodeEdit::setReadOnlyMode(ModState mode, bool force)
{
    // Locked is left only with force; without it the call changes nothing and emits nothing.
    if (m_core.readOnlyMode() == CodeEditCore::Locked && !force)
        return;
    m_core.setReadOnlyMode(mode);
    emit finished();
}

// Loading and saving live in codeeditfile.cpp, the command states in
// codeeditinterface.cpp.

// Every way an editor closes asks about unsaved edits here: File > Close,
// the window commands and the group's close all reach it through
// QWidget::close() and closeEvent(). A caller that settled the edits itself
// (closing a solution asks once for all) resets the modified state first, so
// nothing is asked twice; `force` does not skip the question.
bool CodeEdit::close(bool)
{
    // Entered again while a close is under way, the question has been settled already and only the
    // widget's own close remains.
    if (m_closing)
        return QWidget::close();
    // A negative answer keeps the editor open. Zero resets the modified state, so that a later
    // close does not ask about the same edits again. A positive answer goes straight on to
    // closing.
    const int answer = checkSave();
    if (answer < 0)
        return false;
    if (answer == 0)
        resetModified();
    m_closing = true;
    if (QWidget::close())
        return true;
    // Something else refused the close: the editor stays and may be asked
    // again.
    m_closing = false;
    return false;
}

void CodeEdit::closeEvent(QCloseEvent *event)
{
    // The close that set m_closing has already asked, so the event is accepted without a second
    // question. A close event that comes from elsewhere goes through close() and is refused if
    // that is.
    if (m_closing) {
        event->accept();
        return;
    }
    if (close(true))
        event->accept();
    else
        event->ignore();
}

void CodeEdit::playKeyboardMacro()
{
    // Playing while a macro is being recorded or played would feed the macro into itself, so it
    // starts only from the idle state.
    if (keyboardMacroState != KeyboardMacroIdle)
        return;
    // A copy, since a replayed command could change the global list while the loop runs over it.
    const QList<KeyboardMacroStep> steps = keyboardMacroSteps;
    for (const KeyboardMacroStep &step : steps) {
        switch (step.code) {
        case 0:
            break;
        case 132:
        case 133: {
            // Typed text is replayed in the mode it was recorded in, 132 inserting and 133
            // overwriting. The mode is shared by the editors, so the user's own setting is put
            // back after each such step.
            const bool overwriting = step.code == 133;
            const bool was = CodeEditCore::overwrite();
            m_core.setOverwrite(overwriting);
            m_core.typeText(step.text);
            m_core.setOverwrite(was);
            break;
        }
        default:
            // A code without a slot here belongs to a command this editor
            // does not have; the step is skipped.
            if (const char *name = macroSlots().value(step.code))
                invokeSlot(this, name);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Keys

int CodeEdit::editorDeletionHold = 0;

bool CodeEdit::event(QEvent *event)
{
    // Delivered directly, so that QWidget does not take Tab for a change of focus before the key
    // map sees it. Returning the accepted state lets an ignored key travel on to the parent.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        keyPressEvent(key);
        return key->isAccepted();
    }
    // While the hold count is above zero the deletion is put off, not dropped: returning true
    // consumes this event, and the timer asks again until the hold is gone.
    if (event->type() == QEvent::DeferredDelete && editorDeletionHold > 0) {
        // Asked again from the next turn of the loop: a delete posted while
        // this one is being delivered would be merged into it.
        QTimer::singleShot(0, this, &QObject::deleteLater);
        return true;
    }
    return QWidget::event(event);
}

bool CodeEdit::focusNextPrevChild(bool)
{
    // Refusing here keeps the focus in the editor when Qt tries to move it to a neighbouring
    // widget.
    return false;
}

void CodeEdit::keyPressEvent(QKeyEvent *event)
{
    // An event without a key code is swallowed so that it neither types nor reaches the main
    // window.
    if (event->key() == 0) {
        event->accept();
        return;
    }
    diagnosticKey(event, true);
    // Noted before suggestionKey, which may close the pop-up. The later steps need to know whether
    // it was open when the key went down.
    const bool popupAtStart = suggestionPopup() != nullptr;
    if (popupAtStart && suggestionKey(event)) {
        event->accept();
        return;
    }
    // The key closed the pop-up; a delete still asks for suggestions again.
    m_popupAtKeyPress = popupAtStart;
    const auto keyDone = qScopeGuard([this] { m_popupAtKeyPress = false; });
    // A lookup still waiting belongs to the text before this key. It is started anew further down
    // if the key types something.
    if (!event->text().isEmpty())
        m_suggestionTimer.stop();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Only Shift, Ctrl and Alt enter the combination. The keypad flag is left out, so an arrow key
    // on the keypad finds the same command as the ordinary one.
    int combination = event->key();
    if (mods & Qt::ShiftModifier)
        combination |= shiftBit;
    if (mods & Qt::ControlModifier)
        combination |= ctrlBit;
    if (mods & Qt::AltModifier)
        combination |= altBit;
    // Escape drops a block selection of several lines and then falls through. Having no binding
    // and being no text, it is ignored at the end, so the window around the editor still receives
    // it.
    if (event->key() == Qt::Key_Escape && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        && m_core.multiLineBlockSelection()) {
        m_core.setAnchors(CodeEditBufferPosition::none(), CodeEditBufferPosition::none());
        m_core.setSelectionMode(CodeEditCore::StreamSelection);
        updateOccurrencePattern();
        update(viewRect());
    }
    if (const char *slot = keyMap().value(combination)) {
        // The command runs with a typed repeat count ("3", then Right moves
        // three characters); whatever it left unused goes with it.
        invokeSlot(this, slot);
        m_core.setArgument(0);
        event->accept();
        if (selecting())
            update(viewRect());
        return;
    }
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const QString text = event->text();
    // A digit extends a repeat count only when one has been started: with a count of 3, typing 4
    // gives 3 * 10 + 4 = 34. Without one, the digit is typed as text.
    const bool digit = text.size() == 1 && text.at(0).isDigit() && !ctrl && !alt;
    if (m_core.argument() > 0 && digit) {
        m_core.setArgument(m_core.argument() * 10 + text.at(0).digitValue());
        event->accept();
        return;
    }
    const bool ctrlShiftSpace =
        event->key() == Qt::Key_Space && ctrl && (mods & Qt::ShiftModifier) && !alt;
    // Ctrl alone or Alt alone is a shortcut of the main window's; both (AltGr)
    // type. Control characters without a binding (Escape) are not text.
    const bool typed = !text.isEmpty() && ctrl == alt && event->key() <= 0xFFFFFF
        && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
    // Ignoring the event is what lets shortcuts of the main window work while the editor has the
    // focus.
    if (!ctrlShiftSpace && !typed) {
        event->ignore();
        return;
    }
    typeText(ctrlShiftSpace ? QString(QChar(middleDot)) : text);
    if (m_options.suggestWhileTyping || popupAtStart)
        restartSuggestionTimer();
    event->accept();
    if (selecting())
        update(viewRect());
}

void CodeEdit::deleteBack()
{
    // Worked out before the deletion, which may close the pop-up that the condition looks at.
    // While a macro is recorded no lookup is started.
    const bool lookUpAgain = keyboardMacroState != KeyboardMacroRecording
        && (m_options.suggestWhileTyping || m_popupAtKeyPress || suggestionPopup());
    m_core.deleteBack();
    if (lookUpAgain)
        restartSuggestionTimer();
}

void CodeEdit::keyReleaseEvent(QKeyEvent *event)
{
    // Control held made the pop-up see-through.
    if (event->key() == Qt::Key_Control)
        if (QWidget *popup = suggestionPopup())
            popup->setWindowOpacity(1.0);
    // The release is ignored in the end, so that widgets further up can react to it as well.
    diagnosticKey(event, false);
    event->ignore();
}

void CodeEdit::typeText(const QString &text)
{
    // The pointer comes back with the next mouse move, which sets a cursor again.
    if (m_options.hidePointerWhileTyping)
        setCursor(Qt::BlankCursor);
    m_core.typeText(text);
    // Only the last character is checked, the one now before the caret when several arrive at
    // once. back() requires the text not to be empty.
    if (m_options.delimiterHighlighting != 0 && !text.isEmpty())
        checkDelimiterMatch(text.back());
}

void CodeEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text enters the document; text still being composed is not shown in the
    // editor.
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}

QVariant CodeEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Measuring a column may have to colour the line first, which is not const, although nothing
    // in the text changes.
    auto *self = const_cast<CodeEdit *>(this);
    const CodeEditBufferPosition caretPos = caret();
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        const int x = gutterWidth() + self->columnX(m_core.displayPosition(caretPos));
        return QRect(x, (caretPos.line - m_topLine) * m_lineHeight, 2, m_lineHeight);
    }
    case Qt::ImFont:
        return m_fonts[0];
    case Qt::ImCursorPosition:
        return caretPos.column;
    // Input methods are told the caret's line as the surrounding text, so an anchor on another
    // line has no position in it; the caret's own column is given instead, which reads as no
    // selection.
    case Qt::ImAnchorPosition:
        return selecting() && m_core.anchorStart().line == caretPos.line
            ? m_core.anchorStart().column
            : caretPos.column;
    case Qt::ImSurroundingText:
        return m_core.buffer().lineText(caretPos.line);
    case Qt::ImCurrentSelection:
        return selecting() ? m_core.buffer().text(m_core.selectionFirst(), m_core.selectionLast())
                           : QString();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---------------------------------------------------------------------------
// Focus, size

void CodeEdit::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Set before editorFocused is emitted, so that a receiver asking for the current editor gets
    // this one.
    shared().current = this;
    caretOn();
    update(viewRect());
    emit editorFocused();
}

void CodeEdit::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (QWidget *popup = QApplication::activePopupWidget(); popup && isAncestorOf(popup))
        return;
    // A drag that selects text cannot go on without the focus. The timer has to stop too, or it
    // would keep moving the selection.
    if (m_dragState >= DragChars && m_dragState <= DragLines) {
        m_mouseTimer.stop();
        m_dragState = NoDrag;
    }
    caretOff();
    closePopups();
    focusLost();
    update(viewRect());
    // Cleared only while it still names this editor, so that one which has taken over meanwhile is
    // not forgotten.
    if (shared().current == this)
        shared().current = nullptr;
}

void CodeEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int hbar = m_options.showHorizontalScrollBar ? m_hbar->sizeHint().height() : 0;
    const int vbar = m_options.showVerticalScrollBar ? m_vbar->sizeHint().width() : 0;
    // Counts whole rows: a height of 600 with a bar of 16 and rows of 18 gives 584 / 18 = 32. The
    // remaining 8 pixels show part of one more row, which painting and repaintLines include.
    m_visibleLines = std::max((height() - hbar) / m_lineHeight, 0);
    m_visibleColumns = std::max((width() - vbar - gutterWidth()) / std::max(m_charWidth, 1), 0);
    layoutScrollBars();
}

// ---------------------------------------------------------------------------
// Fonts, metrics, scroll bars

void CodeEdit::setEditorFont(const QFont &requested)
{
    QFont font = requested;
    // The option is a threshold in points. With 10, a font of 9 points is drawn without
    // antialiasing and one of 10 as the system prefers; 0 asks for antialiasing at any size.
    const int aa = m_options.antialiasFontSize;
    if (aa == 0)
        font.setStyleStrategy(QFont::PreferAntialias);
    else if (font.pointSize() < aa)
        font.setStyleStrategy(QFont::NoAntialias);
    else
        font.setStyleStrategy(QFont::PreferDefault);
    setFont(font);
    // The line height must be the new font's before the visible lines are counted and the scroll
    // bars are laid out.
    buildFonts();
    const int hbar = m_options.showHorizontalScrollBar && m_hbar ? m_hbar->sizeHint().height() : 0;
    m_visibleLines = std::max((height() - hbar) / m_lineHeight, 0);
    if (m_vbar)
        layoutScrollBars();
    update(viewRect());
    // Moves an open slider along. Its signal leads through setFontSize back to here, but a slider
    // already at the value emits nothing, which ends the circle.
    if (m_textSizePopup)
        m_textSizePopup->slider()->setValue(font.pointSize());
}

void CodeEdit::buildFonts()
{
    const QFont base = font();
    m_metrics.clear();
    // The index is built from bits, 1 for bold, 2 for italic and 4 for underline, in agreement
    // with RunStyle::variant. Index 3, for example, is bold italic.
    for (int i = 0; i < 8; ++i) {
        QFont f = base;
        f.setWeight(i & 1 ? QFont::Bold : QFont::Normal);
        f.setItalic(i & 2);
        f.setUnderline(i & 4);
        m_fonts[std::size_t(i)] = f;
        m_metrics.emplace_back(f);
    }
    m_lineHeight = 1;
    m_ascent = 0;
    // Rows are as high as the tallest of the plain, bold, italic and underlined fonts, so that
    // mixed styles share one row height and baseline. Starting from 1 keeps the divisions by the
    // line height valid.
    for (int i : {0, 1, 2, 4}) {
        m_lineHeight = std::max(m_lineHeight, m_metrics[std::size_t(i)].lineSpacing());
        m_ascent = std::max(m_ascent, m_metrics[std::size_t(i)].ascent());
    }
    m_charWidth = std::max(m_metrics[0].horizontalAdvance(QLatin1Char(' ')), 1);
    for (int i = 0; i < 8; ++i) {
        // Cached runs were shaped with the previous fonts and would be drawn in them if they
        // stayed.
        m_shaped[std::size_t(i)].clear();
        m_staticAscent[std::size_t(i)] = m_metrics[std::size_t(i)].ascent();
    }
    m_lineNumberFont = base;
    m_lineNumberFont.setPointSizeF(base.pointSizeF() * 0.9);
    m_digitWidth = QFontMetrics(m_lineNumberFont).horizontalAdvance(QLatin1Char('0'));
    const QString pitch = m_options.editorFontPitch;
    if (pitch == QLatin1String("Fixed Pitch")) {
        m_fixedPitch = true;
    } else if (pitch == QLatin1String("Auto") || pitch.isEmpty()) {
        // Counts as fixed only if a space is equally wide in the plain, bold, italic and
        // underlined fonts and the font reports itself as fixed. Then columnX and positionAt can
        // multiply and divide instead of measuring each character.
        bool same = true;
        for (int i : {1, 2, 4})
            same = same && m_metrics[std::size_t(i)].horizontalAdvance(QLatin1Char(' ')) == m_charWidth;
        m_fixedPitch = same && QFontInfo(base).fixedPitch();
    } else {
        m_fixedPitch = false;
    }
}

int CodeEdit::gutterWidth() const
{
    if (!m_options.showMargin)
        return 0;
    // Without numbers only the icon column remains.
    if (m_lineNumbering == 0)
        return m_iconWidth;
    // The numbers stand right-aligned between the icon column and the
    // padding, so the widest starts where the icon column ends.
    if (m_lineNumbering == addressNumbering)
        return m_iconWidth + 8 * m_digitWidth + lineNumberPadding;
    // Wide enough for the last line's number, never fewer than 3 digits.
    const int digits = std::max(3, digitCount(std::max(m_core.buffer().lineCount(), 1)));
    // With an icon column of 16 and digits 7 wide, 120 lines give 16 + 3 * 7 + 5 = 42. The
    // thousandth line needs a fourth digit and widens the gutter to 49, so the text area narrows.
    return m_iconWidth + digits * m_digitWidth + lineNumberPadding;
}

int CodeEdit::textAreaWidth() const
{
    int w = width() - gutterWidth();
    if (m_options.showVerticalScrollBar && m_vbar && m_vbar->isVisible())
        w -= m_vbar->width();
    return w;
}

QRect CodeEdit::viewRect() const
{
    // Leaves out the scroll bars, which paint themselves. isVisibleTo also answers properly while
    // the window has not been shown yet.
    QRect r = rect();
    if (m_vbar && m_vbar->isVisibleTo(this))
        r.setRight(m_vbar->x() - 1);
    if (m_hbar && m_hbar->isVisibleTo(this))
        r.setBottom(m_hbar->y() - 1);
    return r;
}

void CodeEdit::layoutScrollBars()
{
    // Called while the constructor is still at work, there may be no bars yet.
    if (!m_vbar)
        return;
    const bool h = m_options.showHorizontalScrollBar;
    const bool v = m_options.showVerticalScrollBar;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (h) {
        m_hbar->setGeometry(0, height() - extent, width() - (v ? extent : 0), extent);
        m_hbar->setPageStep(std::max(m_visibleLines, 1));
        m_hbar->show();
    } else {
        m_hbar->hide();
    }
    if (v) {
        m_vbar->setGeometry(width() - extent, 0, extent, height() - (h ? extent : 0));
        m_vbar->setPageStep(std::max(m_visibleLines, 1));
        m_vbar->show();
    } else {
        m_vbar->hide();
    }
    // The corner covers the square that the two bars leave free and is shown only when both are.
    m_corner->setGeometry(width() - extent, height() - extent, extent, extent);
    m_corner->setVisible(h && v);
    updateVerticalRange();
    updateHorizontalRange();
}

void CodeEdit::updateVerticalRange()
{
    // The last top line puts the end of the text at the bottom of the view: 100 lines with 30
    // visible give 70, and a text shorter than the view gives 0.
    const int maximum = std::max(m_core.buffer().lineCount() - m_visibleLines, 0);
    if (m_vbar && m_vbar->maximum() != maximum) {
        // Lowering the maximum may pull the bar's value down and so scroll the view from within
        // this update; the blocker keeps that signal back.
        const QSignalBlocker block(m_vbar);
        m_vbar->setMaximum(maximum);
    }
    // The gutter grows with the line count's digits.
    m_visibleColumns = std::max((width() - (m_options.showVerticalScrollBar ? m_vbar->width() : 0)
                                 - gutterWidth())
                                    / std::max(m_charWidth, 1),
                                0);
}

void CodeEdit::updateHorizontalRange()
{
    if (!m_hbar)
        return;
    // The range reaches the longest line plus the right margin: 120 columns, a margin of 5 and 80
    // visible ones give 45. It does not fall below the present left column, so a line becoming
    // shorter does not make the bar jump.
    int maximum = std::max(m_leftColumn, CodeEditCore::rightMargin()
                                             + m_core.buffer().longestLineLength()
                                             - m_visibleColumns);
    if (m_options.caretBeyondLineEnd)
        maximum = std::max(maximum, m_core.displayPosition(caret()).column - m_visibleColumns);
    // A configured width only enlarges the range: 200 columns with 80 visible allow scrolling to
    // column 120, unless the text already reaches further.
    if (m_options.horizontalScrollWidth != 0
        && m_options.horizontalScrollWidth > maximum + m_visibleColumns)
        maximum = m_options.horizontalScrollWidth - m_visibleColumns;
    const QSignalBlocker block(m_hbar);
    m_hbar->setMaximum(std::max(maximum, 0));
}

void CodeEdit::storeTopLine(int line)
{
    m_topLine = line;
    if (m_vbar) {
        // The view has moved already; without the blocker the bar's signal would call setTopLine
        // again.
        const QSignalBlocker block(m_vbar);
        m_vbar->setValue(line);
    }
}

void CodeEdit::storeLeftColumn(int column)
{
    m_leftColumn = std::max(column, 0);
    // The range comes before the value, because the bar cuts a value that lies beyond its maximum.
    updateHorizontalRange();
    const QSignalBlocker block(m_hbar);
    m_hbar->setValue(m_leftColumn);
}

void CodeEdit::setLeftColumn(int column)
{
    column = std::max(column, 0);
    if (column == m_leftColumn)
        return;
    storeLeftColumn(column);
    update(viewRect());
}

void CodeEdit::repaintLines(int first, int last)
{
    if (last < m_topLine || first > m_topLine + m_visibleLines)
        return;
    const int from = std::max(first, m_topLine) - m_topLine;
    const int to = std::min(last, m_topLine + m_visibleLines) - m_topLine;
    update(QRect(0, from * m_lineHeight, width(), (to - from + 1) * m_lineHeight)
               .intersected(viewRect()));
}

void CodeEdit::updateLine(int line)
{
    repaintLines(line, line);
}

void CodeEdit::updateCaret()
{
    // A block selection over several lines shows a caret on each of its rows, so a change of the
    // caret concerns them all.
    if (m_core.multiLineBlockSelection()) {
        repaintLines(std::min(selectionStart().line, selectionEnd().line),
                     std::max(selectionStart().line, selectionEnd().line));
    } else {
        updateLine(caret().line);
    }
}

void CodeEdit::setExecutionLine(int line)
{
    // Both rows are repainted: the old one loses its fill and icon, and the new one gains them.
    const int old = m_executionLine;
    m_executionLine = line;
    updateLine(old);
    updateLine(line);
}

void CodeEdit::setLineNumberingModeDirect(int mode)
{
    // Changes this view alone and stores nothing, unlike setLineNumberingMode, which also writes
    // the choice to the shared options and the store.
    m_lineNumbering = mode;
    update(viewRect());
}

void CodeEdit::setLineNumberingMode(int mode)
{
    m_options.lineNumbering = mode;
    shared().environment.lineNumbering = mode;
    CodeEditOptions::storeLineNumbering(mode);
    if (m_lineNumbering != addressNumbering)
        setLineNumberingModeDirect(mode);
}

void CodeEdit::toggleColumnGuide()
{
    const int language = CodeEditLanguageSettings::languageOf(m_path.toString());
    const auto record = shared().languages.find(language);
    if (record == shared().languages.end())
        return;
    QList<int> guides = CodeEditOptions::parseColumnGuides(record->columnGuides);
    const int column = caret().column;
    // removeOne reports whether the column was in the list, so the same command takes away a guide
    // at the caret or adds one.
    if (!guides.removeOne(column))
        guides.append(column);
    QStringList numbers;
    for (int c : std::as_const(guides))
        numbers << QString::number(c);
    const QString text = numbers.join(QLatin1Char(','));
    // Written to the record first, so that the new list holds in this session even in a host that
    // stores nothing.
    record->columnGuides = text;
    // Storing tells every editor when the host keeps the option, and they
    // read the records anew: record is not used past this point.
    CodeEditLanguageSettings::storeColumnGuides(language, text);
    // Without the option nothing tells them; the language's editors show
    // one list either way.
    for (CodeEdit *editor : std::as_const(shared().editors)) {
        if (CodeEditLanguageSettings::languageOf(editor->m_path.toString()) != language)
            continue;
        editor->m_columnGuides = guides;
        editor->update(editor->viewRect());
    }
}

void CodeEdit::setDelimiterMatch(const DelimiterMatch &match)
{
    m_match = match;
    update(viewRect());
}

void CodeEdit::setOccurrencePattern(const QRegularExpression &pattern, bool wholeWord)
{
    m_occurrence = pattern;
    m_occurrenceWholeWord = wholeWord;
    update(viewRect());
}

void CodeEdit::updateOccurrencePattern()
{
    // The selection sets the pattern only with highlightSelectedText, and
    // never while a find dialog or the find bar shows its own search: what a
    // find or mark all highlighted stays until the next one.
    if (!m_options.highlightSelectedText || m_findDialog || m_incrementalFinder)
        return;
    // paintRow matches the pattern against one line at a time, so a selection across lines could
    // not be found. It removes an existing pattern instead.
    if (!selecting() || m_core.anchorStart().line != m_core.anchorEnd().line) {
        if (!m_occurrence.pattern().isEmpty())
            setOccurrencePattern(QRegularExpression(), false);
        return;
    }
    const QString text = m_core.buffer().text(m_core.selectionFirst(), m_core.selectionLast());
    // Escaped, so that selected text such as "a[i]" is searched literally and not read as an
    // expression.
    setOccurrencePattern(QRegularExpression(QRegularExpression::escape(text)), false);
}

void CodeEdit::setSkippedRanges(const QList<QPair<int, int>> &ranges)
{
    m_skippedRanges = ranges;
    update(viewRect());
}

bool CodeEdit::lineSkipped(int line) const
{
    for (const auto &r : m_skippedRanges) {
        if (r.first < line + 1 && line + 1 < r.second)
            return true;
    }
    return false;
}


// ---------------------------------------------------------------------------
// Caret

int CodeEdit::caretStyle() const
{
    return CodeEditCore::overwrite() ? m_options.overwriteCaretStyle : m_options.insertCaretStyle;
}

void CodeEdit::caretOn()
{
    m_focused = true;
    // The system's flash time covers a whole cycle, on and off, so each phase lasts half of it. A
    // time of zero or less means that the caret does not blink.
    const int flash = QApplication::cursorFlashTime() / 2;
    if ((caretStyle() & CodeEditOptions::caretBlinking) && flash > 0) {
        m_blinkTimer.start(flash);
        m_caretShown = !m_caretShown;
    } else {
        m_caretShown = true;
    }
    updateCaret();
}

void CodeEdit::blinkSlot()
{
    if (!m_focused)
        return;
    const int flash = QApplication::cursorFlashTime() / 2;
    // The timer is started again for each phase, so a flash time changed in the system is taken up
    // at the next blink.
    if (flash > 0)
        m_blinkTimer.start(flash);
    m_caretShown = !m_caretShown;
    updateCaret();
}

void CodeEdit::caretOff()
{
    m_focused = false;
    m_blinkTimer.stop();
    if (m_caretShown) {
        // Marked as hidden before the repaint is asked for, so that the row is drawn without it. A
        // caret that is already in its dark phase needs no repaint.
        m_caretShown = false;
        updateCaret();
    }
}

// ---------------------------------------------------------------------------
// Geometry

int CodeEdit::columnX(CodeEditBufferPosition display, int *width)
{
    // Gives the x of a display column, counted from the text's left edge without the gutter.
    // Scrolling is subtracted, so the result is negative for a column out of view on the left. In
    // a fixed pitch font, column 12 with left column 4 and a width of 8 gives 64.
    const int column = std::max(display.column, 0);
    if (m_fixedPitch) {
        if (width)
            *width = m_charWidth;
        return (column - m_leftColumn) * m_charWidth;
    }
    const QString *coloured =
        m_core.buffer().colouredLine(display.line, tabSize(), m_options.showWhitespace);
    int x = 0;
    int seen = 0;
    if (width)
        *width = m_charWidth;
    if (coloured) {
        forEachCharacter(*coloured, [&](QChar c, int variant) {
            const int w = m_metrics[std::size_t(variant)].horizontalAdvance(c);
            if (seen == column) {
                // The character at the column: its width, not its place.
                if (width)
                    *width = w;
                return false;
            }
            x += w;
            ++seen;
            return true;
        });
    }
    // A column beyond the line's end lies as many spaces further on as are missing. Scrolling is
    // measured in plain spaces here as well, so that all rows shift by the same distance.
    x += (column - seen) * m_charWidth;
    return x - m_leftColumn * m_charWidth;
}

CodeEditBufferPosition CodeEdit::positionAt(const QPoint &point)
{
    // Above the widget the distance is increased by 16, which makes a drag past the top edge
    // scroll faster. With rows 16 high, y = -1 becomes -17 and, rounded down, two lines above the
    // top line.
    int y = point.y();
    if (y < 0)
        y -= 16;
    const int line = (y >= 0 ? y / m_lineHeight : (y - m_lineHeight + 1) / m_lineHeight) + m_topLine;
    const int gutter = gutterWidth();
    int column;
    if (m_fixedPitch) {
        // Adding half a character rounds to the nearer gap. With a gutter of 40 and a width of 8,
        // x = 43 gives 6 and column 0, while x = 45 gives 8 and column 1. The other form of the
        // division rounds down for negative values too.
        const int x = point.x() + m_charWidth / 2 - gutter - 1;
        column = (x >= 0 ? x / m_charWidth : (x - m_charWidth + 1) / m_charWidth) + m_leftColumn;
    } else {
        const int target = point.x() - gutter + m_leftColumn * m_charWidth;
        const QString *coloured =
            m_core.buffer().colouredLine(line, tabSize(), m_options.showWhitespace);
        int x = 0;
        column = 0;
        bool found = false;
        if (coloured) {
            forEachCharacter(*coloured, [&](QChar c, int variant) {
                const int w = m_metrics[std::size_t(variant)].horizontalAdvance(c);
                if (target < x + w) {
                    // The right half of a character puts the caret after it.
                    column += target >= x + w / 2 ? 1 : 0;
                    found = true;
                    return false;
                }
                x += w;
                ++column;
                return true;
            });
        }
        // Right of the text the distance is divided into spaces, rounded to the nearest, so that a
        // caret beyond the line's end can be placed.
        if (!found && target > x)
            column += (target - x + m_charWidth / 2) / m_charWidth;
    }
    // Display columns count expanded tabs, and characterPosition turns them into an index into the
    // line. A negative line is not cut here; mouseTick and dropEvent do that themselves.
    return m_core.characterPosition({line, std::max(column, 0)});
}

// ---------------------------------------------------------------------------
// Painting

void CodeEdit::paintEvent(QPaintEvent *event)
{
    // Done before the painter exists and before any row is read, because fetching may change the
    // buffer.
    if (m_core.buffer().lineCount() < m_topLine + m_visibleLines)
        fetchMoreLines();
    QPainter painter(this);
    const QRect rect = event->rect();
    const int gutter = gutterWidth();
    if (gutter > 0 && rect.left() < gutter) {
        painter.fillRect(QRect(0, rect.top(), gutter - 2, rect.height()), palette().button());
        painter.fillRect(QRect(gutter - 2, rect.top(), 2, rect.height()), palette().base());
    }
    const int first = m_topLine + std::max(rect.top(), 0) / m_lineHeight;
    // One row more than the whole visible ones is included, for the row cut off at the bottom.
    const int last = std::min(m_topLine + m_visibleLines, m_topLine + rect.bottom() / m_lineHeight);
    for (int line = first; line <= last; ++line)
        paintRow(painter, line, rect);

    const QColor guide = styleColour(EditorColorScheme::ColumnGuide);
    if (!m_columnGuides.isEmpty()) {
        painter.setPen(guide.isValid() ? guide : palette().color(QPalette::Mid));
        for (int c : std::as_const(m_columnGuides)) {
            // A guide scrolled off to the left would fall into the gutter and is skipped.
            const int x = gutter + (c - m_leftColumn) * m_charWidth;
            if (x >= gutter)
                painter.drawLine(x, rect.top(), x, rect.bottom());
        }
    }
    if (m_match.shown && m_match.colour.isValid() && m_match.firstDisplay.isValid()
        && m_match.secondDisplay.isValid()) {
        // Either end may be scrolled out of view, and the clip keeps the connecting line off the
        // gutter.
        painter.setClipRect(QRect(gutter, 0, width() - gutter, height()));
        painter.setPen(m_match.colour);
        int w1 = m_charWidth;
        int w2 = m_charWidth;
        // The line runs from the middle of one delimiter to the middle of the other. On one row it
        // is level along the top. Over several rows it starts below the first: with the second
        // further right it goes down and then across, otherwise across first and then down.
        const int x1 = gutter + columnX(m_match.firstDisplay, &w1) + w1 / 2;
        const int x2 = gutter + columnX(m_match.secondDisplay, &w2) + w2 / 2;
        const int row1 = (m_match.firstDisplay.line - m_topLine) * m_lineHeight;
        const int row2 = (m_match.secondDisplay.line - m_topLine) * m_lineHeight;
        const int y1 = m_match.firstDisplay.line == m_match.secondDisplay.line ? row1
                                                                               : row1 + m_lineHeight;
        const int y2 = row2;
        if (x1 < x2) {
            painter.drawLine(x1, y1, x1, y2);
            painter.drawLine(x1, y2, x2, y2);
        } else {
            painter.drawLine(x1, y1, x2, y1);
            painter.drawLine(x2, y1, x2, y2);
        }
        painter.setClipping(false);
    }
}

void CodeEdit::paintRow(QPainter &painter, int line, const QRect &rect)
{
    // Later layers cover earlier ones: background, numbers, caret line, bookmark and breakpoint
    // fills, execution line, icons, occurrences, selection and text, diagnostic marks, caret.
    // Moving a step changes what hides what.
    const int y = (line - m_topLine) * m_lineHeight;
    const QRect rowRect(0, y, width(), m_lineHeight);
    if (!rowRect.intersects(rect))
        return;
    CodeEditBuffer &buffer = m_core.buffer();
    const int gutter = gutterWidth();
    const CodeEditLine *record = buffer.lineAt(line);
    const bool skipped = record && lineSkipped(line);
    const QRect textRow(gutter, y, width() - gutter, m_lineHeight);
    const QColor background = styleColour(EditorColorScheme::TextBackground);
    painter.fillRect(textRow, background.isValid() ? background : palette().color(QPalette::Base));
    if (gutter > 0)
        painter.fillRect(QRect(0, y, gutter - 2, m_lineHeight), palette().button());

    const CodeEditBufferPosition caretPos = caret();
    // Line numbers.
    if (record && m_lineNumbering != 0 && m_options.showMargin) {
        painter.setFont(m_lineNumberFont);
        if (m_lineNumbering == addressNumbering) {
            const qint64 address = lineAddress(line);
            if (address >= 0) {
                painter.setPen(styleColour(EditorColorScheme::AddressNumbers));
                painter.drawText(gutter - lineNumberPadding - 8 * m_digitWidth, y + m_ascent,
                                 QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper());
            }
        } else {
            bool current = line == caretPos.line;
            if (selecting()) {
                CodeEditBufferPosition a = m_core.anchorStart();
                if (a.column == 0 && caretPos < a)
                    a.line -= 1;
                current = current || line == a.line;
            }
            const int n = line + 1;
            const int every = m_lineNumbering == 3 ? 5 : m_lineNumbering == 4 ? 10 : 1;
            if (current || (m_lineNumbering >= 2 && n % every == 0)) {
                const QColor c = styleColour(current ? EditorColorScheme::CurrentLineNumber
                                                     : EditorColorScheme::LineNumbers);
                painter.setPen(c.isValid() ? c
                                           : palette().color(current ? QPalette::Shadow : QPalette::Dark));
                // Digits are all as wide as '0' in the fonts editors use.
                const QString number = QString::number(n);
                const int w = int(number.size()) * m_digitWidth;
                painter.drawText(gutter - lineNumberPadding - w, y + m_ascent, number);
            }
        }
    }

    const QString *coloured = buffer.colouredLine(line, tabSize(), m_options.showWhitespace);
    const QString empty;
    const QString &text = coloured ? *coloured : empty;

    if (line == caretPos.line && !selecting() && m_options.highlightCaretLine)
        painter.fillRect(textRow, styleColour(EditorColorScheme::CaretLine));
    // The code 0x0825 is '%' with the bit 0x08. It marks a whole row when the coloured line begins
    // with it, whatever the switches further on say.
    if (text.size() >= 2 && text.at(0).unicode() == CodeEditParser::switchChar
        && text.at(1).unicode() == 0x0825)
        painter.fillRect(textRow, markedLineFill);
    // A cached state counts only for the generation it was asked in: a
    // breakpoint deleted or changed elsewhere raises the generation, and its
    // line asks again.
    int breakpoint = -1;
    if (record) {
        const int cached = record->flags();
        if ((cached & CodeEditLine::BreakpointCached)
            && record->breakpointGeneration() == m_breakpointGeneration) {
            breakpoint = (cached & CodeEditLine::BreakpointStateMask) >> 8;
        } else {
            // A negative answer is not cached, so such a line is asked about again at the next
            // paint. Otherwise the state goes into three bits from bit 8 on, together with the
            // generation it belongs to.
            breakpoint = breakpointState(line);
            if (breakpoint >= 0) {
                CodeEditLine *writable = buffer.getLine(line);
                writable->setFlags((writable->flags() & ~CodeEditLine::BreakpointStateMask)
                                   | CodeEditLine::BreakpointCached | ((breakpoint & 7) << 8));
                writable->setBreakpointGeneration(m_breakpointGeneration);
            }
        }
    }
    const int flags = record ? record->flags() : 0;
    // Without an icon column the marks would be invisible, so they become fills of the row. A
    // breakpoint is drawn after a bookmark and covers it.
    if (m_iconWidth == 0 || fillsMarkedLines()) {
        if (flags & CodeEditLine::Bookmark)
            painter.fillRect(textRow, bookmarkFill);
        if (breakpoint == 2)
            painter.fillRect(textRow, breakpointFill);
    }
    if (line == m_executionLine) {
        const QColor c = styleColour(m_focused ? EditorColorScheme::ExecutionLineFocused
                                               : EditorColorScheme::ExecutionLine);
        if (c.isValid())
            painter.fillRect(textRow, c);
    }
    if (m_iconWidth > 0 && record) {
        // Centred in the icon column; later icons are drawn over earlier ones.
        auto icon = [&](const QPixmap *pixmap) {
            if (pixmap && !pixmap->isNull()) {
                const QSize size = pixmap->deviceIndependentSize().toSize();
                painter.drawPixmap((m_iconWidth - size.width()) / 2,
                                   y + (m_lineHeight - size.height()) / 2, *pixmap);
            }
        };
        const int fill = (flags & CodeEditLine::BookmarkColourMask) >> CodeEditLine::BookmarkColourShift;
        if ((flags & CodeEditLine::Bookmark) && fill != 0)
            icon(fillIcon(fill));
        const bool tracepoint = flags & CodeEditLine::BreakpointExtra;
        switch (breakpoint) {
        case 2:
            icon(tracepoint ? tracepointPixmap() : breakpointPixmap());
            break;
        case 3:
            icon(tracepoint ? tracepointHollowPixmap() : breakpointHollowPixmap());
            break;
        case 4:
            icon(tracepoint ? tracepointUnknownPixmap() : breakpointUnknownPixmap());
            break;
        // State 0 draws the marker for a line of code, which is left out when the view numbers by
        // address.
        case 0:
            if (m_lineNumbering != addressNumbering)
                icon(codeLineMarkerPixmap());
            break;
        default:
            break;
        }
        // An error takes precedence: a line with both marks shows only the error icon.
        if (m_options.showDiagnosticIcons) {
            if (flags & CodeEditLine::ErrorMark)
                icon(errorPixmap());
            else if (flags & CodeEditLine::WarningMark)
                icon(warningPixmap());
        }
        if (line == m_executionLine)
            icon(executionPointPixmap());
    }

    // From here on drawing may start left of the text area when the view is scrolled; the clip
    // keeps it off the gutter until it is lifted at the end.
    painter.setClipRect(textRow.intersected(rect));
    // Occurrences.
    const QColor occurrence = styleColour(EditorColorScheme::Occurrence);
    if (record && occurrence.isValid() && m_occurrence.isValid() && !m_occurrence.pattern().isEmpty()) {
        const QString &plain = record->text();
        for (auto it = m_occurrence.globalMatch(plain); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A pattern such as "a*" also matches nothing at all, and an empty match has no width
            // to fill.
            if (m.capturedLength() == 0)
                continue;
            if (m_occurrenceWholeWord) {
                const qsizetype s = m.capturedStart();
                const qsizetype e = m.capturedEnd();
                auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
                // A match is dropped when a letter, digit or underscore touches it on either side:
                // "cat" is not marked within "concat", but is in "cat.x".
                if ((s > 0 && word(plain.at(s - 1))) || (e < plain.size() && word(plain.at(e))))
                    continue;
            }
            const int x1 = columnX(m_core.displayPosition({line, int(m.capturedStart())}));
            const int x2 = columnX(m_core.displayPosition({line, int(m.capturedEnd())}));
            painter.fillRect(QRect(gutter + x1, y, x2 - x1, m_lineHeight), occurrence);
        }
    }

    // Selection, delimiter boxes and text.
    bool selectedRow = false;
    QRect selected;
    if (selecting()) {
        const int s = std::min(m_core.anchorStart().line, m_core.anchorEnd().line);
        const int e = std::max(m_core.anchorStart().line, m_core.anchorEnd().line);
        if (line >= s && line <= e) {
            selectedRow = true;
            int x1;
            int x2;
            // A block covers the same display columns on each of its rows, measured per row
            // because proportional text differs in width. A stream selection fills from its start
            // to the right edge, whole rows in between, and on the last row up to its end.
            if (blockMode()) {
                const int c1 = std::min(m_core.anchorStartDisplay().column, m_core.anchorEndDisplay().column);
                const int c2 = std::max(m_core.anchorStartDisplay().column, m_core.anchorEndDisplay().column);
                x1 = columnX({line, c1});
                x2 = columnX({line, c2});
            } else {
                const CodeEditBufferPosition a = m_core.selectionFirst();
                const CodeEditBufferPosition b = m_core.selectionLast();
                x1 = line == a.line ? columnX(m_core.displayPosition(a)) : -m_leftColumn * m_charWidth;
                x2 = line == b.line ? columnX(m_core.displayPosition(b)) : textAreaWidth();
            }
            selected = QRect(gutter + x1, y, x2 - x1, m_lineHeight);
        }
    }
    const QColor selection = styleColour(EditorColorScheme::Selection);
    // With a selection colour the row is painted in two passes, backgrounds beneath the selection
    // and text above it, so that the fill does not cover the letters.
    if (selectedRow && selection.isValid()) {
        paintDelimiterBoxes(painter, line, y, true, false);
        paintRuns(painter, text, y, rect, skipped, true, false);
        painter.fillRect(selected, selection);
        paintDelimiterBoxes(painter, line, y, false, true);
        paintRuns(painter, text, y, rect, skipped, false, true);
    } else if (selectedRow) {
        paintRuns(painter, text, y, rect, skipped, true, true);
        // Without a selection colour the finished row is inverted: combining white with the pixels
        // by exclusive or turns each colour into its opposite. The normal mode has to return
        // before anything else is drawn.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(selected, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintDelimiterBoxes(painter, line, y, false, true);
    } else {
        paintDelimiterBoxes(painter, line, y, true, true);
        paintRuns(painter, text, y, rect, skipped, true, true);
    }
    paintDiagnosticRanges(painter, line, y);

    // Caret.
    const bool caretRow = m_focused && m_caretShown && line == caretPos.line;
    const bool blockRow = m_focused && m_caretShown && m_core.multiLineBlockSelection()
        && line != caretPos.line
        && line >= std::min(selectionStart().line, selectionEnd().line)
        && line <= std::max(selectionStart().line, selectionEnd().line);
    // The drop caret is shown even without the focus, since the drag may come from another window.
    // It and the extra carets of a block are drawn in a dotted pattern to set them apart from the
    // real one.
    if (caretRow || blockRow || (m_dropCaret && line == caretPos.line)) {
        const CodeEditBufferPosition display = m_core.displayPosition(caretPos);
        int cellWidth = m_charWidth;
        const int x = gutter + columnX({line, display.column}, &cellWidth);
        const int shape = caretStyle() & CodeEditOptions::caretShapeMask;
        QColor colour = styleColour(shape == CodeEditOptions::BlockCaret ? EditorColorScheme::BlockCaret
                                                                           : EditorColorScheme::Caret);
        if (!colour.isValid())
            colour = palette().color(QPalette::Text);
        const QBrush brush(colour, m_dropCaret || blockRow ? Qt::Dense4Pattern : Qt::SolidPattern);
        if (m_dropCaret || shape == CodeEditOptions::VerticalCaret)
            painter.fillRect(QRect(x, y, 2, m_lineHeight), brush);
        else if (shape == CodeEditOptions::BlockCaret)
            painter.fillRect(QRect(x, y, cellWidth, m_lineHeight), brush);
        else
            painter.fillRect(QRect(x, y + m_lineHeight - 2, cellWidth, 2), brush);
    }
    painter.setClipping(false);
}

void CodeEdit::paintRuns(QPainter &painter, const QString &coloured, int y, const QRect &rect,
                         bool skipped, bool backgrounds, bool text)
{
    const EditorColorScheme &scheme = currentColorScheme();
    int x = gutterWidth() - m_leftColumn * m_charWidth;
    RunStyle style;
    const qsizetype size = coloured.size();
    const QChar *data = coloured.constData();
    qsizetype i = 0;
    // Walks the text in runs between switches and stops once past the right edge. For "ab", a
    // switch and "cd", the first run is 0 to 2, the code at index 3 is applied, and the next run
    // starts at 4.
    while (i <= size && x <= rect.right()) {
        qsizetype j = i;
        while (j < size && data[j].unicode() != CodeEditParser::switchChar)
            ++j;
        if (j > i) {
            const EditorStyle &entry = scheme.style(style.style);
            const int variant = style.variant();
            const QStringView run(data + i, j - i);
            const int w = m_fixedPitch ? int(run.size()) * m_charWidth
                                       : m_metrics[std::size_t(variant)].horizontalAdvance(run.toString());
            // A run left of the painted area is not drawn, but its width still counts, as the runs
            // after it start from there.
            if (x + w > rect.left()) {
                if (backgrounds && entry.background.isValid())
                    painter.fillRect(QRect(x, y, w, m_lineHeight), entry.background);
                if (text) {
                    QColor pen = entry.foreground.isValid() ? entry.foreground
                                                            : palette().color(QPalette::Text);
                    if (skipped)
                        pen.setAlpha(m_skippedAlpha);
                    if (style.wavy()) {
                        const QColor wave = scheme.style(EditorColorScheme::WavyUnderline).foreground;
                        painter.setPen(wave.isValid() ? wave : wavyFallback);
                        // The wave repeats every four pixels, at 1, 2, 3 and 2 pixels above the
                        // bottom of the row.
                        static constexpr int pattern[] = {-1, -2, -3, -2};
                        for (int k = 0; k < w; ++k)
                            painter.drawPoint(x + k, y + m_lineHeight + pattern[k % 4]);
                    }
                    painter.setPen(pen);
                    painter.setFont(m_fonts[std::size_t(variant)]);
                    // Static text is placed by its top and not by its baseline. With a row ascent
                    // of 14 and a variant ascent of 12 it is drawn 2 pixels lower, which puts all
                    // variants on one baseline.
                    painter.drawStaticText(x, y + m_ascent - m_staticAscent[std::size_t(variant)],
                                           shapedRun(variant, run));
                }
            }
            x += w;
        }
        if (j >= size)
            break;
        if (j + 1 < size)
            style.apply(data[j + 1].unicode());
        i = j + 2;
    }
    painter.setFont(font());
}

// Shaping a run costs far more than drawing it; the runs of the rows on
// screen (and the many rows that share their texts) are shaped once.
const QStaticText &CodeEdit::shapedRun(int variant, QStringView run)
{
    ShapedRuns &cache = m_shaped[std::size_t(variant)];
    auto it = cache.find(run.toString());
    if (it != cache.end())
        return it.value();
    // A full cache is emptied as a whole, without keeping track of use. The reference returned is
    // therefore good only until the next call; paintRuns uses it at once.
    if (cache.size() >= maxShapedRuns)
        cache.clear();
    QStaticText shaped(run.toString());
    shaped.setTextFormat(Qt::PlainText);
    shaped.setPerformanceHint(QStaticText::AggressiveCaching);
    shaped.prepare(QTransform(), m_fonts[std::size_t(variant)]);
    return cache.insert(run.toString(), shaped).value();
}

void CodeEdit::paintDelimiterBoxes(QPainter &painter, int line, int y, bool backgrounds,
                                   bool outlines)
{
    if (!m_match.shown)
        return;
    const int gutter = gutterWidth();
    const CodeEditBufferPosition caretPos = caret();
    const QColor fill = styleColour(EditorColorScheme::DelimiterBoxBackground);
    auto box = [&](CodeEditBufferPosition pos, CodeEditBufferPosition display, bool first) {
        if (display.line != line)
            return;
        // The delimiter at the caret gets no box, so that the caret stays easy to see.
        if (caretPos == pos)
            return;
        // In a pair such as "()" the two cells touch, and one box is enough.
        if (!first && m_match.first.line == m_match.second.line
            && m_match.second.column == m_match.first.column + 1)
            return;
        int w = m_charWidth;
        const int x = gutter + columnX(display, &w);
        const QRect cell(x, y + 2, w - 1, m_lineHeight - 3);
        if (backgrounds && fill.isValid())
            painter.fillRect(cell, fill);
        if (outlines && m_match.colour.isValid()) {
            painter.setPen(m_match.colour);
            painter.drawRect(cell);
            // A short stroke joins the box to the line that paintEvent draws: at the top for a
            // pair on one row, otherwise below the first delimiter and above the second.
            const int cx = x + w / 2;
            if (first && m_match.first.line == m_match.second.line)
                painter.drawLine(cx, y, cx, y + 3);
            else if (first)
                painter.drawLine(cx, y + m_lineHeight - 3, cx, y + m_lineHeight);
            else
                painter.drawLine(cx, y, cx, y + 3);
        }
    };
    box(m_match.first, m_match.firstDisplay, true);
    box(m_match.second, m_match.secondDisplay, false);
}

void CodeEdit::paintDiagnosticRanges(QPainter &painter, int line, int y)
{
    if (m_diagnosticRanges.isEmpty() || line >= m_core.buffer().lineCount())
        return;
    QColor colour = styleColour(EditorColorScheme::DelimiterMatch);
    if (!colour.isValid())
        colour = palette().color(QPalette::Highlight);
    const int gutter = gutterWidth();
    const int length = int(m_core.lineTextRef(line).size());
    for (const auto &range : std::as_const(m_diagnosticRanges)) {
        if (line < range.first.line || line > range.second.line)
            continue;
        const int from = line == range.first.line ? std::min(range.first.column, length) : 0;
        const int to = line == range.second.line ? std::min(range.second.column, length) : length;
        int w = m_charWidth;
        const int x1 = gutter + columnX(m_core.displayPosition({line, from}), &w);
        // An empty stretch still marks the character it stands before.
        const int x2 = to > from ? gutter + columnX(m_core.displayPosition({line, to})) : x1 + w;
        painter.fillRect(QRect(x1, y + m_lineHeight - 2, std::max(x2 - x1, 1), 2), colour);
    }
}

// ---------------------------------------------------------------------------
// Mouse

namespace {

// The main-window action a click option names: the action's name in the
// window's action holder (its object name).
const char *actionNameFor(const QString &command)
{
    // Null for any other command, including the two that open a menu, which runClickAction handles
    // before it looks for an action.
    static const QHash<QString, const char *> names = {
        {QStringLiteral("Paste"), "EditPaste"},
        {QStringLiteral("Go To Definition"), "EditGoToDefinition"},
        {QStringLiteral("Find References"), "EditFindReferences"},
        {QStringLiteral("Find in Solution"), "EditFindInSolution"},
        {QStringLiteral("Find Help"), "HelpFindHelp"},
    };
    return names.value(command);
}

} // namespace

QString CodeEdit::clickCommand(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) const
{
    // Each combination has to match exactly: Ctrl and Shift together with the left button select
    // no option and give an empty string, as does a plain left click, which is left for placing
    // the caret.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const CodeEditOptions &o = m_options;
    if (button == Qt::LeftButton) {
        if (mods == Qt::ControlModifier)
            return o.ctrlLeftClickAction;
        if (mods == Qt::AltModifier)
            return o.altLeftClickAction;
    } else if (button == Qt::RightButton) {
        if (mods == Qt::ShiftModifier)
            return o.shiftRightClickAction;
        if (mods == Qt::ControlModifier)
            return o.ctrlRightClickAction;
        if (mods == Qt::AltModifier)
            return o.altRightClickAction;
    } else if (button == Qt::MiddleButton) {
        if (mods == Qt::NoModifier)
            return o.middleClickAction;
        if (mods == Qt::ShiftModifier)
            return o.shiftMiddleClickAction;
        if (mods == Qt::ControlModifier)
            return o.ctrlMiddleClickAction;
        if (mods == Qt::AltModifier)
            return o.altMiddleClickAction;
    }
    return QString();
}

QAction *CodeEdit::mouseActionFor(const QString &command)
{
    const char *name = actionNameFor(command);
    if (!name)
        return nullptr;
    // An editor in a window of another kind has no such actions, and the click then keeps its
    // ordinary meaning.
    ZorvanWindow *main = qobject_cast<ZorvanWindow *>(window());
    return main ? main->findChild<QAction *>(QLatin1String(name)) : nullptr;
}

// Runs the click's command; false when none is configured (or the main
// window has no such action), so the click behaves normally.
bool CodeEdit::runClickAction(const QString &command, const QPoint &globalPos)
{
    if (command.isEmpty() || command == QLatin1String("Default"))
        return false;
    // The two chooser menus open where the click was; the click's own
    // release must not pick an entry, so they do not run modally here.
    if (command == QLatin1String("Go To Method")) {
        gotoFunctionMenu()->popup(globalPos);
        return true;
    }
    if (command == QLatin1String("Go To Include")) {
        includeFilesMenu()->popup(globalPos);
        return true;
    }
    QAction *action = mouseActionFor(command);
    if (!action)
        return false;
    action->activate(QAction::Trigger);
    return true;
}

Qt::DropAction CodeEdit::execTextDrag(QMimeData *data)
{
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drag ends. A drop on this same editor runs dropEvent from inside this call,
    // before mousePressEvent goes on.
    return drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void CodeEdit::mousePressEvent(QMouseEvent *event)
{
    m_mousePoint = event->position().toPoint();
    const CodeEditBufferPosition position = positionAt(m_mousePoint);
    const Qt::KeyboardModifiers mods = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString command = clickCommand(event->button(), mods);
    if (event->button() == Qt::LeftButton) {
        m_pressInMargin = false;
        // The action has to exist before the click is given up to it; otherwise the click falls
        // through and works as usual. Commands without an action name open a menu and need no such
        // test.
        if ((mods == Qt::ControlModifier || mods == Qt::AltModifier) && !command.isEmpty()
            && command != QLatin1String("Default") && (actionNameFor(command) ? mouseActionFor(command) != nullptr : true)) {
            {
                CodeEditCore &c = m_core;
                // The caret goes to the clicked place first, because the command acts on what is
                // at the caret.
                c.beginTransaction(CodeEditCore::KeepScroll, CodeEditCore::KindMacro);
                c.setCaret(position);
                c.endTransaction(CodeEditCore::KeepScroll);
            }
            event->accept();
            runClickAction(command, event->globalPosition().toPoint());
            return;
        }
        if (m_mousePoint.x() < gutterWidth()) {
            m_pressInMargin = true;
            marginClicked(event);
            return;
        }
        if (shared().textDragAndDrop && insideSelection(position)) {
            m_dragState = DragText;
            // Kept because dragMoveEvent moves the caret while the drag hovers over this editor.
            const CodeEditBufferPosition saved = caret();
            auto *data = new QMimeData;
            data->setText(m_core.buffer().text(m_core.selectionFirst(), m_core.selectionLast()));
            const Qt::DropAction result = execTextDrag(data);
            // A drop in this editor has moved the text itself and reset m_dragState. If the state
            // is still DragText, the text went elsewhere, and for a move it is deleted here.
            if (result == Qt::MoveAction && m_dragState == DragText) {
                m_core.beginTransaction(0, 4);
                m_core.setCaret(saved);
                m_core.deleteSelection();
                m_core.endTransaction(0);
            }
            if (m_dragState == DragText) {
                m_core.deselect();
                m_dragState = NoDrag;
            }
            return;
        }
        if (mods == Qt::ControlModifier) {
            mouseDoubleClickEvent(event);
            return;
        }
        m_core.beginTransaction(CodeEditCore::KeepScroll, CodeEditCore::KindMacro);
        m_dragState = DragChars;
        m_movedSincePress = false;
        if (mods & Qt::ShiftModifier) {
            // With no selection yet, the caret's old place becomes the fixed end, so a Shift+click
            // selects from there to the click.
            if (!selecting())
                m_core.setAnchors(caret(), caret());
            m_core.setCaret(position);
            m_core.endTransaction(CodeEditCore::SelectionFollowsCaret);
        } else {
            if (m_core.multiLineBlockSelection())
                m_core.setSelectionMode(CodeEditCore::StreamSelection);
            m_core.setAnchors(CodeEditBufferPosition::none(), CodeEditBufferPosition::none());
            m_core.setSelectionMode((mods & Qt::AltModifier) ? CodeEditCore::BlockSelection
                                                             : CodeEditCore::StreamSelection);
            m_core.setCaret(position);
            // Only the start anchor is set, and the end stays open until the mouse moves.
            // mouseReleaseEvent recognises this state as a click without a drag and clears it.
            m_core.setAnchors(caret(), CodeEditBufferPosition::none());
            m_mouseTimer.start();
            m_core.endTransaction(CodeEditCore::RepaintAll);
        }
        return;
    }
    // Right and middle: the caret always goes to the mouse.
    m_core.beginTransaction(CodeEditCore::KeepScroll, CodeEditCore::KindMacro);
    m_core.setCaret(position);
    m_core.endTransaction(CodeEditCore::KeepScroll);
    if (runClickAction(command, event->globalPosition().toPoint())) {
        // The context menu event that belongs to this click is still to come and is swallowed
        // once.
        if (event->button() == Qt::RightButton)
            m_suppressContextMenu = true;
        event->accept();
    }
}

void CodeEdit::mouseMoveEvent(QMouseEvent *event)
{
    m_mousePoint = event->position().toPoint();
    m_movedSincePress = true;
    if (m_mousePoint.x() < gutterWidth() || !rect().contains(m_mousePoint)) {
        setCursor(Qt::ArrowCursor);
    } else {
        const bool overDraggable = shared().textDragAndDrop && m_dragState == NoDrag
            && insideSelection(positionAt(m_mousePoint));
        setCursor(overDraggable || !m_options.textPointer ? Qt::ArrowCursor : Qt::IBeamCursor);
        if (event->modifiers() == Qt::ControlModifier)
            hoverWithControl(m_mousePoint);
    }
    // Relies on the character, word and line drags standing next to each other in the enumeration;
    // dragging text lies outside this range.
    if (m_dragState < DragChars || m_dragState > DragLines)
        return;
    const int line = positionAt(m_mousePoint).line;
    // Between the scroll margins the selection follows each move at once. Outside them the view
    // has to scroll, and that is left to the timer, so that its speed depends on time and not on
    // how often the mouse reports.
    const int top = m_topLine + (CodeEditCore::marginsEnabled() ? CodeEditCore::topMargin() : 0);
    const int end = m_topLine + m_visibleLines
        - (CodeEditCore::marginsEnabled() ? CodeEditCore::bottomMargin() : 0);
    if (m_visibleLines < 1)
        setTopLine(line - (CodeEditCore::marginsEnabled() ? CodeEditCore::topMargin() : 0));
    else if (line >= top && line < end)
        mouseTick();
}

void CodeEdit::mouseTick()
{
    if (!m_movedSincePress || m_dragState < DragChars || m_dragState > DragLines)
        return;
    CodeEditBufferPosition position = positionAt(m_mousePoint);
    // Above or left of the text the position is negative and is brought back to the first line or
    // column.
    position.line = std::max(position.line, 0);
    position.column = std::max(position.column, 0);
    const CodeEditBufferPosition oldA = m_core.anchorStart();
    const CodeEditBufferPosition oldB = m_core.anchorEnd();
    m_core.beginTransaction();
    if (m_dragState == DragChars) {
        m_core.setCaret(position);
        m_core.setAnchors(m_core.anchorStart(), caret());
    } else if (m_dragState == DragWords) {
        const CodeEditBufferPosition wordStart = std::min(m_wordRange.start, m_wordRange.end);
        const CodeEditBufferPosition wordEnd = std::max(m_wordRange.start, m_wordRange.end);
        const QString &text = m_core.lineTextRef(position.line);
        // The word first clicked stays selected while whole words are added. In "alpha beta gamma"
        // with "beta" chosen, dragging into "gamma" runs on to column 16 and selects 6 to 16;
        // dragging into "alpha" goes back to 0 and selects up to 10.
        if (position < wordStart) {
            int c = std::min(position.column, int(text.size()));
            while (c > 0 && CodeEditCore::isIdentifierChar(text.at(c - 1)))
                --c;
            m_core.setCaret({position.line, c});
            m_core.setAnchors(caret(), wordEnd);
        } else if (wordEnd < position) {
            int c = std::min(position.column, int(text.size()));
            while (c < text.size() && CodeEditCore::isIdentifierChar(text.at(c)))
                ++c;
            m_core.setCaret({position.line, c});
            m_core.setAnchors(wordStart, caret());
        } else {
            m_core.setCaret(wordEnd);
            m_core.setAnchors(wordStart, wordEnd);
        }
    } else {
        m_core.setCaret(position);
        const int anchorLine = std::min(m_wordRange.start.line, m_wordRange.end.line);
        if (caret().line < anchorLine) {
            m_core.setAnchors({anchorLine, m_core.lineLength(anchorLine)}, {caret().line, 0});
        } else {
            m_core.setAnchors({anchorLine, 0}, {caret().line + 1, 0});
        }
    }
    updateOccurrencePattern();
    // The timer also fires while the mouse rests; the full repaint is asked for only when the
    // anchors have really moved.
    const bool changed = m_core.anchorStart() != oldA || m_core.anchorEnd() != oldB;
    m_core.endTransaction(changed ? CodeEditCore::RepaintAll : 0);
}

void CodeEdit::mouseReleaseEvent(QMouseEvent *event)
{
    m_mousePoint = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_pressInMargin && hasSelection()) {
        // A drag that returned to where it began leaves an empty selection, which is removed.
        if (m_core.anchorStart() == m_core.anchorEnd()) {
            m_core.setAnchors(CodeEditBufferPosition::none(), CodeEditBufferPosition::none());
            update(viewRect());
        } else if (selecting()) {
            if (m_options.copyOnMouseSelection)
                QApplication::clipboard()->setText(
                    m_core.buffer().text(m_core.selectionFirst(), m_core.selectionLast()));
            if (m_options.showActionStrip)
                openActionStrip(event->globalPosition().toPoint());
        }
    } else if (!m_pressInMargin && !m_core.anchorEnd().isValid() && m_core.anchorStart().isValid()) {
        // A click without a drag leaves no selection.
        m_core.setAnchors(CodeEditBufferPosition::none(), CodeEditBufferPosition::none());
    }
    if (m_dragState >= DragChars && m_dragState <= DragLines) {
        m_mouseTimer.stop();
        m_dragState = NoDrag;
    }
}

void CodeEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_mousePoint = event->position().toPoint();
    if (m_mousePoint.x() < gutterWidth()) {
        marginClicked(event);
        return;
    }
    const CodeEditBufferPosition position = positionAt(m_mousePoint);
    m_core.beginTransaction();
    m_core.setCaret(position);
    const QString &text = m_core.lineTextRef(caret().line);
    const int column = caret().column;
    // On a blank or beyond the end of the line there is no word, so the line is selected and
    // dragging goes on by lines. Elsewhere it is the identifier around the position, or the single
    // character if it belongs to none, such as the '+' in "a + b".
    if (column >= text.size() || text.at(column).isSpace()) {
        m_core.selectLine();
        m_dragState = DragLines;
    } else {
        int from = column;
        int to = column + 1;
        if (CodeEditCore::isIdentifierChar(text.at(column))) {
            while (from > 0 && CodeEditCore::isIdentifierChar(text.at(from - 1)))
                --from;
            while (to < text.size() && CodeEditCore::isIdentifierChar(text.at(to)))
                ++to;
        }
        m_core.setSelection({caret().line, from}, {caret().line, to}, true);
        m_dragState = DragWords;
    }
    // mouseTick measures the rest of the drag from this range, so it is taken after the selection
    // has been made.
    m_wordRange = {m_core.anchorStart(), m_core.anchorEnd()};
    m_movedSincePress = false;
    m_mouseTimer.start();
    m_core.endTransaction(CodeEditCore::RepaintAll);
}

void CodeEdit::enterEvent(QEnterEvent *event)
{
    m_mouseInside = true;
    QWidget::enterEvent(event);
}

void CodeEdit::leaveEvent(QEvent *event)
{
    m_mouseInside = false;
    QWidget::leaveEvent(event);
}

void CodeEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (m_suppressContextMenu) {
        m_suppressContextMenu = false;
        return;
    }
    if (event->pos().x() < gutterWidth())
        marginContextMenu(event);
    else
        textContextMenu(event);
}

void CodeEdit::wheelEvent(QWheelEvent *event)
{
    closePopups();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    const QPoint angle = event->angleDelta();
    const bool horizontal = angle.x() != 0 && angle.y() == 0;
    const int delta = horizontal ? angle.x() : angle.y();
    // Alt turns the wheel into paging, unless the left button is held for a selection.
    if ((mods & Qt::AltModifier) && !leftHeld && !horizontal) {
        if (delta < 0)
            pageDown();
        else if (delta > 0)
            pageUp();
        event->accept();
        return;
    }
    if (!(mods & Qt::ControlModifier)) {
        if (((mods & Qt::ShiftModifier) && !leftHeld) || (horizontal && !(mods & Qt::AltModifier))) {
            // One notch of the wheel is 120 units and moves one column here.
            setLeftColumn(m_leftColumn - delta / 120);
        } else if (!(mods & ~Qt::AltModifier) && !(event->buttons() & ~Qt::LeftButton)) {
            int perNotch = QApplication::wheelScrollLines();
            if (perNotch <= 0)
                perNotch = 3;
            if (perNotch >= 1000) {
                // The system asks for a page per notch.
                if (delta < 0)
                    pageDown();
                else if (delta > 0)
                    pageUp();
            } else {
                // Fine wheels send parts of a notch, so what is left over is kept for the next
                // event. At 3 lines per notch, 60 units give 1.5, which scrolls 1 line; that uses
                // up 40 units, and 20 remain.
                m_wheelRemainder += delta;
                const int n = int(double(m_wheelRemainder) / 120.0 * perNotch);
                if (n != 0) {
                    m_wheelRemainder -= int(double(n) / perNotch * 120.0);
                    scrollWindow(-n);
                }
            }
        }
        event->accept();
        return;
    }
    if (m_options.ctrlWheelTextSize) {
        // The pop-up opens before the size changes, because applyTextSize treats a change as
        // temporary while the pop-up exists.
        showTextSizePopup(event->globalPosition().toPoint());
        if (delta < 0)
            decreaseTextSize();
        else if (delta > 0)
            increaseTextSize();
        event->accept();
        return;
    }
    event->ignore();
}

// ---------------------------------------------------------------------------
// Drag and drop

void CodeEdit::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Links are tested first, since such data often carries text as well, and files are meant to
    // be opened and not inserted.
    if (data->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    if (!data->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The flag keeps a repeated enter from saving the caret again after the drag has moved it.
    if (shared().textDragAndDrop && !m_dropCaret) {
        m_savedCaret = caret();
        m_dropCaret = true;
        caretOn();
        m_mouseTimer.start();
    }
}

void CodeEdit::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    if (!shared().textDragAndDrop || !data->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const CodeEditBufferPosition position = positionAt(event->position().toPoint());
    m_core.beginTransaction();
    m_core.setCaret(position);
    // Hovering over the top row scrolls one line back, at most once in 50 ms; without that pause
    // each small move of the mouse would scroll.
    if (position.line == m_topLine && m_topLine > 0
        && (!m_lastAutoScroll.isValid() || m_lastAutoScroll.elapsed() > mouseTickMs)) {
        scrollDown();
        m_lastAutoScroll.restart();
    }
    m_core.endTransaction();
}

void CodeEdit::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (m_dropCaret) {
        m_mouseTimer.stop();
        m_dropCaret = false;
        caretOn();
    }
    event->accept();
}

void CodeEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasUrls()) {
        ZorvanWindow *main = qobject_cast<ZorvanWindow *>(window());
        for (const QUrl &url : data->urls()) {
            // Only local files can be opened, and only inside a main window; other links are
            // accepted but have no effect.
            if (url.isLocalFile() && main)
                main->openTextFile(Path(url.toLocalFile()), 0);
        }
        event->acceptProposedAction();
        return;
    }
    if (!shared().textDragAndDrop || !data->hasText()) {
        event->ignore();
        return;
    }
    if (m_dropCaret) {
        m_mouseTimer.stop();
        m_dropCaret = false;
    }
    const QString text = data->text();
    CodeEditBufferPosition drop = positionAt(event->position().toPoint());
    drop.line = std::max(drop.line, 0);
    drop.column = std::max(drop.column, 0);
    const bool fromHere = m_dragState != NoDrag;
    if (fromHere) {
        m_dragState = NoDrag;
        // Text dropped onto itself stays where it is, and the selection goes, as after a click.
        if (insideSelection(drop)) {
            m_core.deselect();
            event->acceptProposedAction();
            m_savedCaret = CodeEditBufferPosition::none();
            return;
        }
        const bool move = event->dropAction() == Qt::MoveAction;
        const CodeEditBufferPosition first = m_core.selectionFirst();
        const CodeEditBufferPosition last = m_core.selectionLast();
        // Whole lines dropped at the start of a line are moved lines, as
        // Move Line moves them: their breakpoints, bookmarks and messages go
        // with them, and Undo puts them back as one step.
        if (move && m_core.selectionMode() == CodeEditCore::StreamSelection && first.column == 0
            && last.column == 0 && last.line > first.line && drop.column == 0) {
            m_core.beginTransaction(0, 4);
            // Dropped right behind themselves, the lines are already in place and nothing moves. A
            // negative landing means that the core refused the move.
            const int landing = drop.line == last.line
                ? first.line
                : m_core.moveLinesBefore(first.line, last.line, drop.line);
            if (landing >= 0) {
                m_core.setCaret({landing, 0});
                m_core.setAnchors(caret(), CodeEditBufferPosition::none());
                m_core.setCaret({landing + (last.line - first.line), 0});
            }
            m_core.endTransaction(CodeEditCore::SelectionFollowsCaret);
            event->acceptProposedAction();
            m_savedCaret = CodeEditBufferPosition::none();
            caretOn();
            return;
        }
        // Whole lines dropped within a line: the lines move as lines, so that
        // their marks go with them, and the drop line's text is split around
        // them (its head before the first, its tail after the last).
        if (move && m_core.selectionMode() == CodeEditCore::StreamSelection && first.column == 0
            && last.column == 0 && last.line > first.line && dropWholeLinesWithin(drop)) {
            event->acceptProposedAction();
            m_savedCaret = CodeEditBufferPosition::none();
            caretOn();
            return;
        }
        m_core.beginTransaction(0, move ? 4 : 5);
        if (move) {
            // The removal shifts what lies behind it. With (2, 3) to (4, 5) selected, a drop at
            // (4, 9) becomes (2, 3 + 9 - 5) = (2, 7), and one at (8, 1) becomes (6, 1). A drop
            // before the selection keeps its place.
            if (first < drop) {
                if (drop.line == last.line) {
                    // After the removal the drop's line joins the start's:
                    // its column is measured from the end of the selection.
                    drop = {first.line, first.column + (drop.column - last.column)};
                } else {
                    drop.line -= last.line - first.line;
                }
            }
            m_core.deleteSelection();
        }
        m_core.setCaret(drop);
        // The anchor set before the insertion and SelectionFollowsCaret at the end leave the
        // inserted text selected.
        m_core.setAnchors(caret(), CodeEditBufferPosition::none());
        m_core.insertAtCaret(text);
        m_core.endTransaction(CodeEditCore::SelectionFollowsCaret);
    } else {
        // Text from elsewhere is only inserted; there is nothing to remove here, and it is not
        // selected afterwards.
        m_core.beginTransaction(0, 2);
        m_core.setCaret(drop);
        m_core.insertAtCaret(text);
        m_core.endTransaction();
    }
    event->acceptProposedAction();
    m_savedCaret = CodeEditBufferPosition::none();
    caretOn();
}

bool CodeEdit::dropWholeLinesWithin(CodeEditBufferPosition drop)
{
    const int first = m_core.selectionFirst().line;
    const int end = m_core.selectionLast().line; // the line after the last one dragged
    const int count = end - first;
    const int lastLine = numberOfLines() - 1;
    const QString target = lineText(drop.line);
    // A drop beyond the end of the line splits it at its end, so the tail is empty and the head is
    // the whole line.
    const int split = std::min<int>(drop.column, int(target.size()));
    const auto hasCode = [](QStringView text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
    };
    const QString head = target.left(split);
    const QString tail = target.mid(split);
    // Dropped after the line's code: the lines follow the line, the first
    // joined to its end, so that the line keeps its marks with its code.
    // Else they go before it, the last one ending where its tail starts.
    const bool afterCode = !hasCode(tail) && hasCode(head)
        && (drop.line + 1 == first || drop.line + 1 <= lastLine);
    m_core.beginTransaction(0, 4);
    int landing = -1;
    CodeEditBufferPosition from;
    if (afterCode) {
        landing = drop.line + 1 == first ? first
                                         : m_core.moveLinesBefore(first, end, drop.line + 1);
        if (landing >= 0) {
            const int joined = landing - 1;
            // The tail (blank) goes on a line of its own after the dropped
            // lines; then the first dropped line joins the drop line at the
            // drop point (beyond the text's end: padded to it).
            const int lastDropped = landing + count - 1;
            // The edits go from the bottom up, so that each one leaves the positions of those
            // still to come unchanged.
            m_core.insertText({ lastDropped, int(lineText(lastDropped).size()) },
                              QLatin1Char('\n') + tail);
            if (!tail.isEmpty())
                m_core.deleteText({ joined, split }, { joined, int(target.size()) });
            m_core.deleteText({ joined, drop.column }, { landing, 0 });
            from = { joined, drop.column };
        }
    } else {
        landing = drop.line == end ? first : m_core.moveLinesBefore(first, end, drop.line);
        if (landing >= 0) {
            // The head leaves the drop line, now after the dropped lines,
            // for the start of the first of them.
            if (!head.isEmpty()) {
                const int tailLine = landing + count;
                m_core.deleteText({ tailLine, 0 }, { tailLine, split });
                m_core.insertText({ landing, 0 }, head);
            }
            from = { landing, split };
        }
    }
    if (landing >= 0) {
        m_core.setCaret(from);
        m_core.setAnchors(caret(), CodeEditBufferPosition::none());
        // Selects from the joint to the start of the line after the dropped ones, which is where
        // the tail begins.
        m_core.setCaret({ from.line + count, 0 });
    }
    m_core.endTransaction(CodeEditCore::SelectionFollowsCaret);
    // The transaction has been closed either way. On false nothing was moved, and dropEvent goes
    // on to move the selection as plain text.
    return landing >= 0;
}

// ---------------------------------------------------------------------------
// Text size

void CodeEdit::applyTextSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    m_textSizeOverride = true;
    setEditorFont(f);
    // While the pop-up exists the size is a trial that saveTextSize makes permanent. Without it
    // the new font is stored at once.
    if (!m_textSizePopup) {
        shared().environment.editorFont = f.toString();
        CodeEditOptions::storeEditorFont(f.toString());
    }
}

void CodeEdit::increaseTextSize()
{
    if (font().pointSize() < maxTextSize)
        applyTextSize(font().pointSize() + 1);
}

void CodeEdit::decreaseTextSize()
{
    if (font().pointSize() > minTextSize)
        applyTextSize(font().pointSize() - 1);
}

void CodeEdit::setFontSize(int points)
{
    // The shortcut commands stop at the limits themselves; a size given from outside is brought
    // into the range here.
    applyTextSize(std::clamp(points, int(minTextSize), int(maxTextSize)));
}

void CodeEdit::saveTextSize()
{
    if (!m_textSizePopup)
        return;
    // Stores the font as it is now shown; closing the pop-up comes after that.
    shared().environment.editorFont = font().toString();
    CodeEditOptions::storeEditorFont(font().toString());
    m_textSizePopup->close();
}

void CodeEdit::restoreTextSize()
{
    // Starts from the default font, so an empty stored option gives the default and not the size
    // being tried.
    QFont f = defaultFont(defaultPointSize);
    if (!shared().environment.editorFont.isEmpty())
        f.fromString(shared().environment.editorFont);
    setEditorFont(f);
    // Cleared last: setEditorFont may move the slider, whose signal runs applyTextSize, and that
    // sets the override again.
    m_textSizeOverride = false;
}

void CodeEdit::showTextSizePopup(const QPoint &globalPos)
{
    if (!m_textSizePopup) {
        m_textSizePopup = new ZorvanSlider(this, "TextSizePopup", Qt::Popup);
        QSlider *slider = m_textSizePopup->slider();
        slider->setMinimumSize(scaledToFont(QSize(100, 20), slider));
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(minTextSize, maxTextSize);
        slider->setPageStep(3);
        // Set before the signal is connected, so that showing the present size does not count as a
        // change by the user.
        slider->setValue(font().pointSize());
        connect(slider, &QSlider::valueChanged, this, &CodeEdit::setFontSize);
        auto *save = new QToolButton(m_textSizePopup);
        save->setAutoRaise(true);
        save->setToolTip(QStringLiteral("Make text size change permanent"));
        m_textSizePopup->addSeparator();
        m_textSizePopup->currentRow()->addWidget(save);
        connect(save, &QToolButton::clicked, this, &CodeEdit::saveTextSize);
    }
    // Placed a little to the right of the pointer and above it, so that it does not open right
    // under the mouse.
    m_textSizePopup->move(globalPos + QPoint(10, -40));
    m_textSizePopup->show();
}
