/*
 * Stores a log as lines with their colour codes still in the text, and paints, scrolls, searches
 * and selects it in fixed character cells. Appended text passes through append, appendLines and
 * appendToCurrentLine, which act on returns, backspaces and erase codes before storing. Changes
 * run between beginUpdate and endUpdate; the outermost close does the trimming, cursor move,
 * layout and repaint that the collected flags ask for. Layout sets the visible lines and columns
 * that scrolling and painting rely on. Positions are indexes into the stored text; visualWidth
 * turns them into screen columns and positionAt goes from pixels back to indexes.
 */
#include "gui/textlog/textlogwidget.h"
#include "gui/textlog/textlogwidget_p.h"

#include "foundation/textsearch.h"
#include "gui/lists/fixedwidthfont.h"
#include "gui/popupmenuchooser.h"
#include "gui/textlog/sharededitcommands.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanclipboard.h"
#include "gui/zorvanpopupmenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

constexpr QChar Escape(27);
// Pixels kept free left of and above the text. Layout, painting and positionAt must use the same
// value, or clicks miss the characters.
constexpr int TextlogwidgetMargin = 2;

TextLogWidget::FindDialogFactory s_findDialogFactory = nullptr;
// When set, contextMenuEvent asks it for an item id and does not run the menu. The pointers here
// are process-wide and not deleted by this code.
PopupMenuChooser *s_menuChooser = nullptr;
SharedEditCommands *s_sharedCommands = nullptr;

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isCodeChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(';');
}

// The end of the digits and ";" of an escape sequence whose "[" is at index
// `bracket`: the index of the final character (the text's length when none).
int codeRunEnd(const QString &text, int bracket)
{
    // For an escape, "[", "1;31" and "m" at the start of a text, the bracket is at 1 and the
    // result is 6, the index of the "m".
    int j = bracket + 1;
    const int length = int(text.size());
    while (j < length && isCodeChar(text.at(j)))
        ++j;
    return j;
}

bool startsCode(const QString &text, int i)
{
    // An escape that ends the text, or has no "[" after it, is no code and counts as an ordinary
    // character.
    return text.at(i) == Escape && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[');
}

// Applies the ";"-separated parameters between `from` and `to`.
unsigned char applyParameters(const QString &text, int from, int to, unsigned char attribute,
                              bool *anyRecognised)
{
    int start = from;
    // Runs up to and including `to`, so that the last parameter, which has no ";" after it, is
    // applied too.
    for (int j = from; j <= to; ++j) {
        if (j < to && text.at(j) != QLatin1Char(';'))
            continue;
        bool ok = false;
        // An empty parameter, or a number too large for int, counts as 0 and so resets the
        // attribute; a code with no parameters at all is therefore a reset.
        int number = j > start ? QStringView(text).mid(start, j - start).toInt(&ok) : 0;
        if (!ok)
            number = 0;
        bool recognised = false;
        attribute = TextLogWidget::applyCode(number, attribute, &recognised);
        if (recognised && anyRecognised)
            *anyRecognised = true;
        start = j + 1;
    }
    return attribute;
}

} // namespace

void SharedEditCommands::install(SharedEditCommands *commands)
{
    s_sharedCommands = commands;
}

SharedEditCommands *SharedEditCommands::installed()
{
    return s_sharedCommands;
}

void TextLogWidget::setFindDialogFactory(FindDialogFactory factory)
{
    s_findDialogFactory = factory;
}

TextLogWidget::FindDialogFactory TextLogWidget::findDialogFactory()
{
    return s_findDialogFactory;
}

void setTextLogMenuChooser(PopupMenuChooser *chooser)
{
    s_menuChooser = chooser;
}

TextLogWidget::TextLogWidget(QWidget *parent, const char *name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Qt does not clear the ground before painting, so paintEvent has to fill every pixel it is
    // asked for, margins included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    connect(&m_blinkTimer, &QTimer::timeout, this, &TextLogWidget::blinkCursor);
    connect(&m_mouseTimer, &QTimer::timeout, this, &TextLogWidget::mouseTick);

    const int extent = scrollBarExtent();
    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    m_verticalBar->setCursor(Qt::ArrowCursor);
    m_verticalBar->setFixedWidth(extent);
    m_verticalBar->setMinimum(0);
    m_verticalBar->hide();
    connect(m_verticalBar, &QScrollBar::valueChanged, this,
            &TextLogWidget::vScrollBarValueChanged);
    m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_horizontalBar->setCursor(Qt::ArrowCursor);
    m_horizontalBar->setFixedHeight(extent);
    // Starting values only; layoutScrollBars later sets the maximum and the page step from the
    // text.
    m_horizontalBar->setRange(0, 1000);
    m_horizontalBar->setPageStep(50);
    m_horizontalBar->hide();
    connect(m_horizontalBar, &QScrollBar::valueChanged, this,
            &TextLogWidget::hScrollBarValueChanged);
    // Actions come from the person only (arrows, page clicks, drags).
    connect(m_horizontalBar, &QScrollBar::actionTriggered, this,
            [this] { m_userScrolledColumns = true; });
    // Covers the square between the two bars when both are shown.
    m_cornerBox = new QFrame(this);
    m_cornerBox->setCursor(Qt::ArrowCursor);
    m_cornerBox->setFixedSize(extent, extent);
    m_cornerBox->setAutoFillBackground(true);
    m_cornerBox->hide();

    m_cursorStyle = UnderlineCursor;
    // Entries 1 to 6 are the normal colours and 9 to 14 their bold forms. Entries 0, 7, 8 and 15
    // stay invalid, so that attributeColour takes the widget's palette for them.
    m_colours[1] = QColor(205, 0, 0);
    m_colours[2] = QColor(0, 205, 0);
    m_colours[3] = QColor(205, 205, 0);
    m_colours[4] = QColor(0, 0, 205);
    m_colours[5] = QColor(Qt::darkMagenta);
    m_colours[6] = QColor(Qt::darkCyan);
    m_colours[9] = QColor(Qt::red);
    m_colours[10] = QColor(Qt::green);
    m_colours[11] = QColor(Qt::yellow);
    m_colours[12] = QColor(Qt::blue);
    m_colours[13] = QColor(Qt::magenta);
    m_colours[14] = QColor(Qt::cyan);
    // Construction: the virtual is this class's own. The empty log is laid
    // out when it is first resized, shown or written to.
    m_constructing = true;
    TextLogWidget::clear();
    m_constructing = false;
}

TextLogWidget::~TextLogWidget() = default;

int TextLogWidget::scrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// ---- store -----------------------------------------------------------------

QString TextLogWidget::lineText(int line) const
{
    // Callers may ask for lines outside the log, as positionAt does for a pointer above or below
    // the text, and get an empty one.
    if (line < 0 || line >= lineCount())
        return QString();
    return m_lines[size_t(line)].text;
}

unsigned char TextLogWidget::lineStartAttribute(int line) const
{
    if (line < 0 || line >= lineCount())
        return ResetAttribute;
    return m_lines[size_t(line)].startAttribute;
}

// m_widthCounts holds, for each width, how many stored lines have it, so that the widest line can
// be found after a removal without measuring the log again. Whoever changes a line's width takes
// the old one out and counts the new one.
void TextLogWidget::countWidth(int width)
{
    if (size_t(width) >= m_widthCounts.size())
        m_widthCounts.resize(size_t(width) + 1 + m_widthCounts.size() / 2);
    ++m_widthCounts[size_t(width)];
    m_largestCounted = std::max(m_largestCounted, width);
}

void TextLogWidget::uncountWidth(int width)
{
    // Must be a width that was counted before, or the counts no longer match the lines.
    --m_widthCounts[size_t(width)];
}

int TextLogWidget::largestWidth()
{
    // Only walks down past widths that have gone since the last call.
    while (m_largestCounted > 0 && m_widthCounts[size_t(m_largestCounted)] == 0)
        --m_largestCounted;
    return m_largestCounted;
}

void TextLogWidget::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    // Zero means no limit, so nothing has to be trimmed or laid out.
    if (lines != 0) {
        beginUpdate();
        endUpdate(Trim | LayOut);
    }
}

void TextLogWidget::beginUpdate()
{
    // Only the outermost bracket starts with empty flags; inner ones add to those already
    // collected.
    if (m_updateDepth == 0)
        m_pendingFlags = 0;
    ++m_updateDepth;
}

// Drops the oldest lines above the limit and shifts what refers to line numbers by the same
// amount. Called by endUpdate before it looks at the other flags, since it raises some of them
// itself.
void TextLogWidget::trim()
{
    const int n = lineCount();
    if (m_maximumLines <= 0 || n <= m_maximumLines)
        return;
    const int r = n - m_maximumLines;
    const auto moveUp = [r](TextPosition &p) {
        p.line -= r;
        if (p.line < 0)
            p = TextPosition();
    };
    moveUp(m_selectionFrom);
    moveUp(m_selectionTo);
    // A drag in progress keeps selecting the same text.
    moveUp(m_anchorFirst);
    moveUp(m_anchorLast);
    // A view scrolled up moves with its text, so that the same lines stay in sight; a view at the
    // end keeps its top line, as the end stays at the same number.
    if (!m_atEnd) {
        setTopLine(std::max(0, m_topLine - r));
        // Raised after setTopLine: moving the bar comes back through vScrollBarValueChanged, whose
        // beginUpdate empties the flags at depth 0.
        m_pendingFlags |= LayOut;
    }
    for (int i = 0; i < r; ++i) {
        const int width = m_lines.front().width;
        uncountWidth(width);
        // m_widest is the largest width plus one, so this line may have been the widest; the
        // counts decide once the lines are gone.
        if (width + 1 == m_widest)
            m_pendingFlags |= RecomputeWidest;
        m_lines.pop_front();
    }
    m_pendingFlags |= CursorToEnd;
}

void TextLogWidget::endUpdate(int flags)
{
    // An inner close only leaves its flags for the outermost one. The order below matters:
    // trimming raises further flags, the widest line must be known before the layout, and the
    // layout sets the visible lines and columns that ensureCursorVisible needs.
    m_pendingFlags |= flags;
    const int depth = m_updateDepth--;
    if (depth != 1) {
        if (m_updateDepth < 0)
            m_updateDepth = 0; // an unmatched close must not wedge later brackets
        return;
    }
    if (m_pendingFlags & Trim)
        trim();
    if (m_pendingFlags & CursorToEnd)
        m_cursor = TextPosition{lineCount() - 1, int(m_lines.back().text.size())};
    if (m_pendingFlags & ClearSelection) {
        m_selectionFrom = m_selectionTo = TextPosition();
        stopSelection();
    }
    if (m_pendingFlags & RecomputeWidest)
        m_widest = largestWidth() + 1;
    if (m_pendingFlags & LayOut) {
        // Until the first resize, with no font chosen yet, the layout is put off, because it would
        // have to load the font.
        if (m_fontPending && !m_laidOut)
            m_layoutDeferred = true;
        else
            layoutScrollBars();
    }
    if (m_pendingFlags & ShowCursor)
        ensureCursorVisible();
    // RepaintNow paints before returning; otherwise Qt merges several updates into one later
    // paint.
    if (m_pendingFlags & RepaintNow)
        repaint(contentsRect());
    else
        update();
}

void TextLogWidget::append(const QString &text)
{
    // Listeners get the text as it came, before returns and erase codes are acted on.
    if (!text.isEmpty())
        emit textAppended(text);
    if (text.isEmpty())
        return;
    // The first piece continues the last line and each further piece starts a new one: "a" +
    // newline + "b" adds "a" to the current line and puts "b" on the next. A newline at the end
    // leaves an empty last line.
    appendLines(text.split(QLatin1Char('\n')));
}

void TextLogWidget::appendLines(const QStringList &pieces)
{
    if (pieces.isEmpty())
        return;
    // Decided before the text is added, since adding lines changes where the end is. A person who
    // has scrolled up is not pulled down: the cursor moves to the end but the view stays.
    const int flags = (m_followOutput && m_atEnd) ? (CursorToEnd | ShowCursor) : CursorToEnd;
    beginUpdate();
    appendToCurrentLine(pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        appendLine(pieces.at(i));
    endUpdate(flags);
}

void TextLogWidget::appendLine(const QString &text)
{
    beginUpdate();
    unsigned char attribute = ResetAttribute;
    // Colours set on one line stay in force on the next, so the new line starts with what the
    // previous one ends with. Storing this lets painting begin at any line without reading those
    // before it.
    if (!m_lines.empty())
        attribute = scanAttributes(m_lines.back().text, m_lines.back().startAttribute);
    m_lines.push_back(Line{QString(), 0, attribute});
    countWidth(0);
    // A return directly before the line end erases nothing, so text with return and newline as its
    // line ending keeps its lines.
    m_pendingReturn = false;
    appendToCurrentLine(text);
    endUpdate(Trim | LayOut);
}

void TextLogWidget::appendToCurrentLine(const QString &text)
{
    // A return at the end of earlier text takes effect only now that something follows it: the
    // line is emptied but keeps its colours. A progress display thus stays readable until its next
    // value arrives.
    if (m_pendingReturn && !text.isEmpty()) {
        Line &line = m_lines.back();
        uncountWidth(line.width);
        line.startAttribute = scanAttributes(line.text, line.startAttribute);
        line.text.clear();
        line.width = 0;
        countWidth(0);
        m_pendingReturn = false;
    }
    // The stored text holds no carriage return or backspace, and an erase
    // code is four characters, so only the new text and the three characters
    // before it can hold something to act on.
    QString s = std::move(m_lines.back().text);
    m_lines.back().text = QString();
    // A code may be split between two calls: with an escape and "[" already stored and "2K"
    // arriving, the scan starts early enough to see the four characters together.
    int i = std::max(0, int(s.size()) - 3);
    s.append(text);
    int base = 0; // everything before it is dropped
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == Escape && i + 3 < s.size() && s.at(i + 1) == QLatin1Char('[')
            && (s.at(i + 2) == QLatin1Char('1') || s.at(i + 2) == QLatin1Char('2'))
            && (s.at(i + 3) == QLatin1Char('J') || s.at(i + 3) == QLatin1Char('K'))) {
            // Read before clear(), which would lose the line's start attribute. The colours set by
            // the erased text stay in force for what follows.
            const unsigned char attribute
                = scanAttributes(s.mid(base, i - base), m_lines.back().startAttribute);
            if (s.at(i + 3) == QLatin1Char('J')) {
                // The store is replaced: the rest of this text goes to the
                // new empty line, never to the deleted one.
                clear();
            }
            m_lines.back().startAttribute = attribute;
            base = i + 4;
            i = base;
        } else if (c == QChar(8)) {
            if (i > base) {
                // The backspace and the character before it both go: "ab", backspace, "c" becomes
                // "ac". At `base` there is nothing left to erase, so only the backspace itself is
                // dropped.
                s.remove(i - 1, 2);
                --i;
            } else {
                s.remove(i, 1);
            }
        } else if (c == QChar(13)) {
            // Several returns in a row act as one. At the very end of the text they are cut off
            // and remembered in m_pendingReturn; followed by text they drop what came before, so
            // "10%", return, "20%" is stored as "20%".
            int j = i + 1;
            while (j < s.size() && s.at(j) == QChar(13))
                ++j;
            if (j == s.size()) {
                s.truncate(i);
                m_pendingReturn = true;
                break;
            }
            // The rewritten text goes, its colour codes stay in force, as
            // on a terminal.
            m_lines.back().startAttribute
                = scanAttributes(s.mid(base, i - base), m_lines.back().startAttribute);
            base = i + 1;
            i = base;
        } else {
            ++i;
        }
    }
    // The dropped part is cut once here, so that indexes stay valid during the scan and a text
    // with many returns is not moved again and again.
    if (base > 0)
        s.remove(0, base);
    Line &line = m_lines.back();
    uncountWidth(line.width);
    line.text = std::move(s);
    line.width = visualWidth(line.text, int(line.text.size()));
    countWidth(line.width);
    // Here the widest value only grows; it shrinks in clear() or when trim() removes the widest
    // line.
    if (m_widest < line.width + 1) {
        beginUpdate();
        m_widest = line.width + 1;
        endUpdate(LayOut);
    }
}

// Stores the text as given: returns and erase codes are not acted on, and the widest line, the
// layout and the repaint are left to the caller. Only the width counts are kept right.
void TextLogWidget::setLastLineText(const QString &text)
{
    Line &line = m_lines.back();
    uncountWidth(line.width);
    line.text = text;
    line.width = visualWidth(line.text, int(line.text.size()));
    countWidth(line.width);
}

void TextLogWidget::setCursorColumn(int column)
{
    m_cursor.column = column;
}

// The attribute is one byte: bits 0 to 2 hold the foreground, bits 3 to 5 the background, 0x40 is
// bold and 0x80 underline. So 31 puts 1 into the low bits and 44 puts 4 into the next three
// (0x20). Other numbers leave the byte unchanged and are reported as not recognised.
unsigned char TextLogWidget::applyCode(int number, unsigned char attribute, bool *recognised)
{
    bool known = true;
    if (number == 0)
        attribute = ResetAttribute;
    else if (number == 1)
        attribute |= 0x40;
    else if (number == 22)
        attribute &= ~0x40;
    else if (number == 4)
        attribute |= 0x80;
    else if (number == 24)
        attribute &= ~0x80;
    else if (number >= 30 && number <= 37)
        attribute = (attribute & ~0x07) | (number - 30);
    else if (number >= 40 && number <= 47)
        attribute = (attribute & ~0x38) | ((number - 40) << 3);
    else
        known = false;
    if (recognised)
        *recognised = known;
    return attribute;
}

// Gives the attribute in force after the text, starting from the one before it. Only codes ending
// in "m" count; others, and a code cut off by the end of the text, are passed over.
unsigned char TextLogWidget::scanAttributes(const QString &text, unsigned char attribute)
{
    const int length = int(text.size());
    for (int i = 0; i < length; ++i) {
        if (!startsCode(text, i))
            continue;
        const int end = codeRunEnd(text, i + 1);
        if (end < length && text.at(end) == QLatin1Char('m'))
            attribute = applyParameters(text, i + 2, end, attribute, nullptr);
        i = end; // past the final character with the loop's step
    }
    return attribute;
}

// Screen columns taken by the first n characters of the stored text. Codes take none, and a tab
// runs to the next tab stop: with a tab width of 8, a tab at column 3 adds 5.
int TextLogWidget::visualWidth(const QString &text, int n) const
{
    n = std::min(n, int(text.size()));
    int columns = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QChar(9)) {
            columns += m_tabWidth - columns % m_tabWidth;
        } else if (startsCode(text, i)) {
            i = codeRunEnd(text, i + 1); // the final character, skipped by the step
        } else {
            ++columns;
        }
    }
    return columns;
}

TextPosition TextLogWidget::visualPosition(TextPosition position) const
{
    return TextPosition{position.line, visualWidth(lineText(position.line), position.column)};
}

void TextLogWidget::setSelectionPoint(SelectionEnd which, TextPosition position)
{
    // Brings a position into the log: a column is held within its line, and a line past the last
    // becomes the end of the text. Callers rely on this when they pass "line + 1, column 0" to
    // include a whole last line.
    if (position.line < 0)
        position = TextPosition();
    else if (position.line < lineCount())
        position.column = std::clamp(position.column, 0,
                                     int(m_lines[size_t(position.line)].text.size()));
    else
        position = TextPosition{lineCount() - 1, int(m_lines.back().text.size())};
    (which == From ? m_selectionFrom : m_selectionTo) = position;
}

// Expects start at or before end; the end column is not included. Lines are joined with a newline
// and keep their colour codes.
QString TextLogWidget::textBetween(TextPosition start, TextPosition end) const
{
    if (start.line == end.line) {
        if (start.column == end.column)
            return QString();
        return lineText(start.line).mid(start.column, end.column - start.column);
    }
    QString result = lineText(start.line).mid(start.column);
    for (int line = start.line + 1; line < end.line; ++line)
        result += QLatin1Char('\n') + lineText(line);
    result += QLatin1Char('\n') + lineText(end.line).left(end.column);
    return result;
}

void TextLogWidget::removeEscapeCodes(QString &text)
{
    QString out;
    out.reserve(text.size());
    const int length = int(text.size());
    for (int i = 0; i < length; ++i) {
        if (startsCode(text, i)) {
            // Skips the final character as well, whatever it is; a code that never ends takes the
            // rest of the text with it.
            i = codeRunEnd(text, i + 1);
            continue;
        }
        out.append(text.at(i));
    }
    text = out;
}

QString TextLogWidget::shownText(const QString &line)
{
    QString plain = line;
    removeEscapeCodes(plain);
    // Returns at the end have nothing after them and are ignored; of the rest, only what follows
    // the last return is shown. "10%", return, "20%", return gives "20%".
    qsizetype end = plain.size();
    while (end > 0 && plain.at(end - 1) == QChar(13))
        --end;
    const qsizetype lastReturn = plain.lastIndexOf(QChar(13), end - 1);
    return plain.mid(lastReturn + 1, end - lastReturn - 1);
}

void TextLogWidget::copy()
{
    if (!hasSelection())
        return;
    // A drag upwards leaves the "to" end before the "from" end, so the two are put in order first.
    QString text = textBetween(std::min(m_selectionFrom, m_selectionTo),
                               std::max(m_selectionFrom, m_selectionTo));
    if (!m_copyAsStored)
        removeEscapeCodes(text);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    ZorvanClipboard::instance()->setBlock(false);
}

void TextLogWidget::selectAll()
{
    beginUpdate();
    m_selectionFrom = m_selectionTo = TextPosition();
    setSelectionPoint(From, TextPosition{0, 0});
    setSelectionPoint(To, TextPosition{lineCount() - 1, int(m_lines.back().text.size())});
    endUpdate(0);
}

void TextLogWidget::paste()
{
    if (m_canPaste)
        insertText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

// Empty here, so paste() by itself does not change the log.
void TextLogWidget::insertText(const QString &)
{
}

void TextLogWidget::clear()
{
    beginUpdate();
    m_lines.clear();
    m_widthCounts.clear();
    m_largestCounted = 0;
    m_cursor = TextPosition();
    m_topLine = 0;
    m_leftColumn = 0;
    m_userScrolledColumns = false;
    m_widest = 0;
    m_atEnd = true;
    m_pendingReturn = false;
    // The log is never without a line: other code reads m_lines.back() unchecked. The width counts
    // are emptied before this, since the new line is counted at once, and with no earlier line it
    // starts with the reset attribute.
    appendLine(QString());
    endUpdate(LayOut | ClearSelection);
}

void TextLogWidget::find()
{
    if (!s_findDialogFactory)
        return;
    // Guarded, because the dialog may be gone by the time exec() returns.
    QPointer<QDialog> dialog = s_findDialogFactory(this, this);
    if (!dialog)
        return;
    dialog->exec();
    // The dialog may have deleted itself on closing; the guard knows.
    delete dialog.data();
}

void TextLogWidget::findNext()
{
    if (!m_lastSearch.pattern().isEmpty())
        runSearch(m_lastSearch, false, m_lastSearchWholeWords);
}

void TextLogWidget::findPrev()
{
    if (!m_lastSearch.pattern().isEmpty())
        runSearch(m_lastSearch, true, m_lastSearchWholeWords);
}

bool TextLogWidget::search(const QRegularExpression &pattern, bool backwards, bool wholeWords)
{
    // Remembered for findNext and findPrev, which do nothing while no pattern has been set.
    m_lastSearch = pattern;
    m_lastSearchWholeWords = wholeWords;
    return runSearch(pattern, backwards, wholeWords);
}

// Searches line by line from the selection, or from the cursor when nothing is selected, and goes
// round the end of the log once. A match is selected and, once the widget is laid out, scrolled
// into view.
bool TextLogWidget::runSearch(const QRegularExpression &pattern, bool backwards, bool wholeWords)
{
    catchUpLayout();
    TextPosition start = m_cursor;
    if (hasSelection()) {
        start = std::min(m_selectionFrom, m_selectionTo);
        // Starts one character beside the selected match, so that repeating the search moves on:
        // for a match at column 5, forwards begins at 6 and backwards at 4.
        start.column += backwards ? -1 : 1;
    }
    const int n = lineCount();
    int line = std::clamp(start.line, 0, n - 1);
    const int startLine = line;
    int from = start.column;
    bool wrapped = false;
    QString matched;
    int index = -1;
    const TextPosition selectedFirst = std::min(m_selectionFrom, m_selectionTo);
    const TextPosition selectedLast = std::max(m_selectionFrom, m_selectionTo);
    for (;;) {
        index = searchRegExp(pattern, lineText(line), from, !backwards, wholeWords, &matched);
        // Once wrapped, finding the selected match again means there is no
        // other one.
        if (index >= 0 && wrapped && line == startLine && hasSelection()
            && selectedFirst == TextPosition{line, index}
            && selectedLast == TextPosition{line, index + int(matched.size())})
            return false;
        if (index >= 0)
            break;
        // The starting line is searched a second time after wrapping, now as a whole, because the
        // first pass covered only the part beyond the starting column.
        if (wrapped && line == startLine)
            return false;
        if (backwards) {
            if (--line < 0) {
                line = n - 1;
                wrapped = true;
            }
            from = int(lineText(line).size());
        } else {
            if (++line >= n) {
                line = 0;
                wrapped = true;
            }
            from = 0;
        }
    }
    beginUpdate();
    if (m_laidOut) {
        // Scrolls no further than needed. With 80 visible columns and a match at 100, the left
        // column becomes 21 and the match starts in the last visible one.
        if (index < m_leftColumn)
            setLeftColumn(index);
        else if (index >= m_leftColumn + m_visibleColumns)
            setLeftColumn(index - m_visibleColumns + 1);
        if (line < m_topLine)
            setTopLine(line);
        else if (line >= m_topLine + m_visibleLines)
            setTopLine(line - m_visibleLines + 1);
    }
    beginUpdate();
    m_selectionFrom = m_selectionTo = TextPosition();
    setSelectionPoint(From, TextPosition{line, index});
    setSelectionPoint(To, TextPosition{line, index + int(matched.size())});
    endUpdate(0);
    endUpdate(0);
    return true;
}

// Selects from the start of `first` to the start of `end`, so `end` itself is left out, and
// centres the range: for 40 and 44 with 20 visible lines the top line is 42 - 10 = 32.
void TextLogWidget::selectLineRange(int first, int end)
{
    catchUpLayout();
    beginUpdate();
    m_selectionFrom = m_selectionTo = TextPosition();
    setSelectionPoint(From, TextPosition{first, 0});
    setSelectionPoint(To, TextPosition{end, 0});
    endUpdate(0);
    beginUpdate();
    setTopLine((first + end) / 2 - m_visibleLines / 2);
    endUpdate(0);
}

void TextLogWidget::selectLine(int line)
{
    catchUpLayout();
    beginUpdate();
    setTopLine(line - m_visibleLines / 2);
    endUpdate(0);
    beginUpdate();
    m_selectionFrom = m_selectionTo = TextPosition();
    setSelectionPoint(From, TextPosition{line, 0});
    // Ends at the start of the next line, which includes the line's own newline; on the last line
    // setSelectionPoint turns this into the end of the text.
    setSelectionPoint(To, TextPosition{line + 1, 0});
    endUpdate(0);
}

// ---- geometry and scrolling --------------------------------------------------

void TextLogWidget::ensureFont() const
{
    // The fixed-width font is loaded when it is first needed. Sizes can be asked for through const
    // methods, hence the cast.
    if (m_fontPending)
        const_cast<TextLogWidget *>(this)->setFont(fixedWidthFont());
}

void TextLogWidget::setFont(const QFont &font)
{
    // Cleared first, so that ensureFont does not later put the default font over one set by the
    // owner.
    m_fontPending = false;
    // Every character takes exactly one cell of the space's whole-pixel
    // width, so that painted text, the cursor and mouse positions agree even
    // when the font's own advance has a fraction.
    QFont cells(font);
    // Any spacing the font brings along is taken off before measuring, or it would count twice.
    cells.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const qreal advance = QFontMetricsF(cells).horizontalAdvance(QLatin1Char(' '));
    // An advance of 7.4 pixels rounds to 7, so the spacing is -0.4. The cell is at least one pixel
    // wide, as other code divides by it.
    cells.setLetterSpacing(QFont::AbsoluteSpacing, std::max<qreal>(1, qRound(advance)) - advance);
    QWidget::setFont(cells);
    const QFontMetrics metrics(QWidget::font());
    m_lineSpacing = metrics.lineSpacing();
    m_lineHeight = metrics.height();
    m_ascent = metrics.ascent();
    m_characterWidth = metrics.horizontalAdvance(QLatin1Char(' '));
}

QSize TextLogWidget::sizeForColumnsLines(int columns, int lines) const
{
    catchUpLayout();
    ensureFont();
    int width = columns * m_characterWidth + TextlogwidgetMargin;
    int height = lines * m_lineSpacing + TextlogwidgetMargin;
    // Tests whether the bar would show with this widget, so the sum also holds before the widget
    // itself is on the screen.
    if (m_verticalBar->isVisibleTo(this))
        width += scrollBarExtent();
    if (m_horizontalBar->isVisibleTo(this))
        height += scrollBarExtent();
    return QSize(width, height);
}

QSize TextLogWidget::contentsSize() const
{
    return sizeForColumnsLines(m_widest, lineCount());
}

QSize TextLogWidget::sizeHint() const
{
    return sizeForColumnsLines(40, 25);
}

QSize TextLogWidget::minimumSizeHint() const
{
    return QSize(40, 30);
}

// Moves the view without asking for a repaint; callers put it between beginUpdate and endUpdate
// for that. The layout is caught up first, since the limit depends on the visible lines.
void TextLogWidget::setTopLine(int line)
{
    catchUpLayout();
    // With 100 lines and 25 visible the last top line is 75; a log shorter than the view stays at
    // 0.
    const int largest = std::max(0, lineCount() - m_visibleLines);
    line = std::clamp(line, 0, largest);
    if (line != m_topLine) {
        // Sent while the old position is still in place, so a receiver can compare the two.
        emit contentsMoving(m_leftColumn, line);
        // Stored before the bar is moved: the bar's signal calls this method again, which then
        // finds nothing to change.
        m_topLine = line;
        m_verticalBar->setValue(line);
    }
    // Worked out even when the view has not moved, as the number of lines may have changed.
    // appendLines uses it to decide whether to follow the output.
    m_atEnd = m_topLine >= largest;
}

void TextLogWidget::setLeftColumn(int column)
{
    catchUpLayout();
    if (column < 0)
        column = 0;
    // When the widest line fits into the view the bound is zero or less and the column becomes 0.
    const int bound = m_widest - m_visibleColumns + 1;
    if (column >= bound)
        column = bound > 0 ? bound : 0;
    if (column != m_leftColumn) {
        emit contentsMoving(column, m_topLine);
        m_leftColumn = column;
        m_horizontalBar->setValue(column);
    }
}

void TextLogWidget::setContentsPos(int x, int y)
{
    beginUpdate();
    setLeftColumn(x);
    setTopLine(y);
    endUpdate(0);
}

void TextLogWidget::setContentsCenterLine(int line)
{
    catchUpLayout();
    beginUpdate();
    setTopLine(line - m_visibleLines / 2);
    endUpdate(0);
}

void TextLogWidget::vScrollBarValueChanged(int value)
{
    // The bracket is what brings the repaint; setTopLine does not ask for one.
    beginUpdate();
    setTopLine(value);
    endUpdate(0);
}

void TextLogWidget::hScrollBarValueChanged(int value)
{
    beginUpdate();
    setLeftColumn(value);
    endUpdate(0);
}

void TextLogWidget::pageUp()
{
    catchUpLayout();
    beginUpdate();
    setTopLine(m_topLine - m_visibleLines);
    endUpdate(0);
}

void TextLogWidget::pageDown()
{
    catchUpLayout();
    beginUpdate();
    setTopLine(m_topLine + m_visibleLines);
    endUpdate(0);
}

// Works out how many whole lines and columns fit, decides which bars are needed and places them.
// Each bar takes room from the other direction, so the tests depend on one another.
void TextLogWidget::layoutScrollBars()
{
    if (m_constructing)
        return;
    m_layoutDeferred = false;
    ensureFont();
    // Without usable font sizes the divisions below would fail.
    if (m_lineSpacing == 0 || m_characterWidth == 0)
        return;
    const QRect r = contentsRect();
    const int w = r.width() - TextlogwidgetMargin;
    const int h = r.height() - TextlogwidgetMargin;
    m_visibleLines = h / m_lineSpacing;
    m_visibleColumns = w / m_characterWidth;
    bool horizontal = false;
    bool vertical = false;
    const auto testHorizontal = [&] {
        if (m_alwaysShowHorizontalBar || m_visibleColumns < m_widest) {
            horizontal = true;
            m_visibleLines = (h - m_horizontalBar->height()) / m_lineSpacing;
        }
    };
    testHorizontal();
    if (m_alwaysShowVerticalBar || m_visibleLines < lineCount()) {
        vertical = true;
        m_visibleColumns = (w - m_verticalBar->width()) / m_characterWidth;
        // The vertical bar may take the columns the widest line needed. With 800 pixels, cells of
        // 8 and a widest value of 99, 100 columns fit; a bar of 16 pixels leaves 98, so the
        // horizontal bar is needed after all. The vertical one is already on, so no third test
        // follows.
        if (!horizontal)
            testHorizontal();
    }
    m_horizontalBar->setVisible(horizontal);
    m_verticalBar->setVisible(vertical);
    const int extent = scrollBarExtent();
    if (horizontal) {
        m_horizontalBar->resize(r.width() - (vertical ? extent : 0), m_horizontalBar->height());
        m_horizontalBar->move(r.left(), r.bottom() - m_horizontalBar->height() + 1);
    }
    {
        // A smaller maximum can change the bar's value; with its signals blocked this does not
        // scroll the text sideways.
        const QSignalBlocker block(m_horizontalBar);
        m_horizontalBar->setMaximum(std::max(0, m_widest - m_visibleColumns));
        m_horizontalBar->setPageStep(m_visibleColumns);
    }
    if (vertical) {
        m_verticalBar->resize(m_verticalBar->width(), r.height() - (horizontal ? extent : 0));
        m_verticalBar->move(r.right() - m_verticalBar->width() + 1, r.top());
    }
    // Not blocked: when the maximum falls below the bar's value, the bar's signal moves the top
    // line along through setTopLine.
    m_verticalBar->setMaximum(std::max(0, lineCount() - m_visibleLines));
    m_verticalBar->setPageStep(m_visibleLines);
    if (horizontal && vertical) {
        m_cornerBox->move(r.right() - m_verticalBar->width() + 1,
                          r.bottom() - m_horizontalBar->height() + 1);
        m_cornerBox->show();
    } else {
        m_cornerBox->hide();
    }
}

void TextLogWidget::ensureCursorVisible()
{
    // Before the first resize the visible lines and columns are not known, so there is nothing to
    // scroll by.
    if (!m_laidOut)
        return;
    const int column = m_cursor.column;
    if (column < m_leftColumn)
        setLeftColumn(column);
    else if (column >= m_leftColumn + m_visibleColumns)
        setLeftColumn(column - m_visibleColumns + 1);
    if (m_cursor.line < m_topLine)
        setTopLine(m_cursor.line);
    else if (m_cursor.line >= m_topLine + m_visibleLines)
        setTopLine(m_cursor.line - m_visibleLines + 1);
}

// ---- cursor ------------------------------------------------------------------

void TextLogWidget::blinkCursor()
{
    // While the person selects text, or the focus is elsewhere, the cursor keeps its state.
    if (m_focused && !m_selecting) {
        m_cursorShown = !m_cursorShown;
        updateCursorLine();
    }
}

void TextLogWidget::updateCursorLine()
{
    ensureFont();
    const int y = (m_cursor.line - m_topLine) * m_lineSpacing + TextlogwidgetMargin;
    // Repaints only the cursor's row, and nothing when that row is scrolled out of the widget.
    if (y >= 0 && y < height())
        update(QRect(0, y, width(), m_lineSpacing));
}

void TextLogWidget::setCursorStyle(int style)
{
    // The old shape is taken off the screen before the style changes; restartBlink then shows the
    // new one.
    m_blinkTimer.stop();
    if (m_cursorShown) {
        m_cursorShown = false;
        updateCursorLine();
    }
    m_cursorStyle = style;
    restartBlink();
}

void TextLogWidget::restartBlink()
{
    m_blinkTimer.stop();
    if (m_cursorShown) {
        m_cursorShown = false;
        updateCursorLine();
    }
    // Reads the focus, the selecting flag and the style, so callers set these before calling it.
    // The cursor starts visible, without waiting for the first tick.
    if (m_cursorStyle != NoCursor && !m_selecting && m_focused) {
        m_cursorShown = true;
        // The flash time is a full cycle, so 1000 ms means a change every 500 ms. At zero or less
        // the timer stays off and the cursor is steady.
        const int flash = QApplication::cursorFlashTime();
        if (flash > 0)
            m_blinkTimer.start(flash / 2);
        updateCursorLine();
    }
}

void TextLogWidget::setColour(int index, const QColor &colour)
{
    // The index is taken modulo 16, so 17 sets entry 1.
    m_colours.at(size_t(index & 15)) = colour;
}

// ---- painting ------------------------------------------------------------------

QColor TextLogWidget::selectionBackground() const
{
    return palette().color(QPalette::Highlight);
}

bool TextLogWidget::showsSelection() const
{
    if (m_focused)
        return true;
    return isDescendantOf(QApplication::focusWidget(), this);
}

// Looks up a colour number, with the bold forms eight entries higher. An unset 0 gives the
// palette's text colour and an unset 7 its base colour; another unset entry gives an invalid
// colour.
QColor TextLogWidget::attributeColour(int index, bool bold) const
{
    if (index >= 8)
        index = 0;
    const QColor entry = m_colours[size_t(8 * int(bold) + index)];
    if (entry.isValid())
        return entry;
    if (index == 0)
        return palette().color(QPalette::Text);
    if (index == 7)
        return palette().color(QPalette::Base);
    return QColor();
}

void TextLogWidget::applyAttribute(QPainter &painter, unsigned char attribute, bool selected) const
{
    const int foreground = attribute & 7;
    const int background = (attribute >> 3) & 7;
    const bool bold = attribute & 0x40;
    // With m_highlightBackground at -1 the highlight replaces any background; otherwise only text
    // on that one background takes it, and other selected text keeps its own colours.
    if (selected && (m_highlightBackground == -1 || m_highlightBackground == background)) {
        const QColor highlight = selectionBackground();
        if (highlight.isValid()) {
            painter.setBackground(highlight);
            painter.setPen(attributeColour(foreground, bold));
        } else {
            const QColor back = attributeColour(background, false);
            const QColor fore = attributeColour(foreground, bold);
            // Without a highlight colour the selection is shown inverted: white 0xffffff turns
            // into black. The alpha bits are set again, as the inversion clears them.
            painter.setBackground(QColor(~back.rgb() | 0xff000000u));
            painter.setPen(QColor(~fore.rgb() | 0xff000000u));
        }
    } else {
        painter.setPen(attributeColour(foreground, bold));
        QColor back = m_colours[size_t(background)];
        if (!back.isValid())
            back = background == 0 ? palette().color(QPalette::Text)
                                   : palette().color(QPalette::Base);
        painter.setBackground(back);
    }
    // Starts from the painter's font, so size and cell spacing stay and only weight and underline
    // change.
    QFont font = painter.font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(attribute & 0x80);
    painter.setFont(font);
}

// What paintEvent, paintLine and drawRun share while painting. Whether the selection is open
// carries over from row to row; the buffer, drawnStart and runX start anew with each line.
struct TextLogWidget::RowPaint
{
    QRect clip;
    int y = 0;
    bool show = false;
    bool inSelection = false;
    TextPosition from; // the earlier selection end
    TextPosition to;
    bool hasCursor = false;
    QPoint cursorPoint;
    // The row's text as shown, without codes and with tabs as spaces, so that an index in it is a
    // screen column.
    QString buffer;
    // The part of the buffer before this index has been dealt with.
    int drawnStart = 0;
    // Where the next run starts, in pixels; 0 means that the left margin of this row is still to
    // be filled.
    int runX = 0;
};

// Paints what the buffer has gained since the last run, in the painter's present colours, which is
// why paintLine calls it before it changes them. With toEdge it fills the rest of the row and
// draws no text.
void TextLogWidget::drawRun(QPainter &painter, RowPaint &row, bool toEdge)
{
    if (row.y + m_lineSpacing - 1 < row.clip.top() || row.y > row.clip.bottom()) {
        // A row outside the area to repaint is not drawn, but its text still counts as done.
        row.drawnStart = int(row.buffer.size());
        return;
    }
    // Columns scrolled off to the left are left out: with the left column at 10 and 25 characters
    // in the buffer, the first run draws the last 15.
    const int visibleStart = std::max(row.drawnStart, m_leftColumn);
    const QString piece = visibleStart < row.buffer.size()
                              ? row.buffer.mid(visibleStart)
                              : QString();
    const int pieceWidth = toEdge ? width() - row.runX : int(piece.size()) * m_characterWidth;
    row.drawnStart = int(row.buffer.size());
    if (pieceWidth <= 0)
        return;
    const QBrush background = painter.background();
    // The strip above the first row takes the colours of the runs below it, so a coloured line has
    // no odd edge at the top.
    if (row.y == TextlogwidgetMargin)
        painter.fillRect(row.runX, 0, pieceWidth + TextlogwidgetMargin, TextlogwidgetMargin, background);
    if (row.runX == 0) {
        painter.fillRect(0, row.y, TextlogwidgetMargin, m_lineSpacing, background);
        row.runX = TextlogwidgetMargin;
    }
    painter.fillRect(row.runX, row.y, pieceWidth, m_lineSpacing, background);
    // Drawn after the background and before the text, so the character under the cursor stays
    // readable. A later run that covers the place fills over it and draws the cursor again.
    if (row.hasCursor && row.cursorPoint.y() == row.y && row.cursorPoint.x() >= row.runX) {
        const QColor mid = palette().color(QPalette::Mid);
        const int x = row.cursorPoint.x();
        switch (m_cursorStyle) {
        case BlockCursor:
            painter.fillRect(x, row.y, m_characterWidth, m_lineSpacing, mid);
            break;
        case BarCursor:
            painter.fillRect(x, row.y, 2, m_lineSpacing, mid);
            break;
        case UnderlineCursor:
            painter.fillRect(x, row.y + m_lineSpacing - 2, m_characterWidth, 2, mid);
            break;
        default:
            break;
        }
    }
    if (!piece.isEmpty() && !toEdge)
        painter.drawText(row.runX, row.y + m_ascent, piece);
    row.runX += pieceWidth;
}

// Splits a line into runs of one appearance. A run ends where the selection starts or stops and at
// each colour code; tabs become spaces and codes are left out.
void TextLogWidget::paintLine(QPainter &painter, RowPaint &row, const QString &text, int line)
{
    row.buffer.clear();
    row.drawnStart = 0;
    row.runX = 0;
    const bool hasSelection = row.from != row.to;
    const int length = int(text.size());
    for (int i = 0; i < length; ++i) {
        if (hasSelection) {
            // The end of the selection is not part of it, so the run before it is drawn
            // highlighted and the character at this index is not.
            if (row.inSelection && line == row.to.line && i == row.to.column) {
                drawRun(painter, row, false);
                row.inSelection = false;
                applyAttribute(painter, m_paintAttribute, false);
            } else if (!row.inSelection && row.show && line == row.from.line
                       && i == row.from.column) {
                drawRun(painter, row, false);
                row.inSelection = true;
                applyAttribute(painter, m_paintAttribute, true);
            }
        }
        const QChar c = text.at(i);
        if (c == QChar(9)) {
            const int n = int(row.buffer.size());
            // Fills up to the next tab stop, as visualWidth counts it: after 3 characters with a
            // tab width of 8, 5 spaces.
            row.buffer.append(QString(m_tabWidth - n % m_tabWidth, QLatin1Char(' ')));
        } else if (startsCode(text, i)) {
            const int end = codeRunEnd(text, i + 1);
            if (end < length && text.at(end) == QLatin1Char('m')) {
                drawRun(painter, row, false);
                bool recognised = false;
                m_paintAttribute
                    = applyParameters(text, i + 2, end, m_paintAttribute, &recognised);
                // A code with no known number leaves the painter as it is.
                if (recognised)
                    applyAttribute(painter, m_paintAttribute, row.inSelection);
            }
            i = end;
        } else {
            row.buffer.append(c);
        }
    }
    drawRun(painter, row, false);
    // Handles selection ends that lie at the end of the line, which the loop does not reach. They
    // decide whether the empty rest of the row is highlighted: it is when the selection goes on to
    // the next line.
    if (row.inSelection && line == row.to.line) {
        row.inSelection = false;
        applyAttribute(painter, m_paintAttribute, false);
    } else if (!row.inSelection && row.show && hasSelection && line == row.from.line
               && row.from.line != row.to.line) {
        row.inSelection = true;
        applyAttribute(painter, m_paintAttribute, true);
    }
    drawRun(painter, row, true);
}

void TextLogWidget::paintEvent(QPaintEvent *event)
{
    ensureFont();
    QPainter painter(this);
    painter.setBackgroundMode(Qt::OpaqueMode);
    RowPaint row;
    row.clip = event->rect();
    row.show = showsSelection();
    row.from = std::min(m_selectionFrom, m_selectionTo);
    row.to = std::max(m_selectionFrom, m_selectionTo);
    const TextPosition topLeft{m_topLine, m_leftColumn};
    // The selection may begin above the first visible row or left of the first visible column,
    // where no row would switch it on, so the starting state is worked out here.
    row.inSelection = row.show && row.from != row.to && topLeft >= row.from && topLeft < row.to;
    if (m_cursorShown) {
        row.hasCursor = true;
        row.cursorPoint = QPoint((visualPosition(m_cursor).column - m_leftColumn)
                                         * m_characterWidth + TextlogwidgetMargin,
                                 (m_cursor.line - m_topLine) * m_lineSpacing + TextlogwidgetMargin);
    }
    painter.setFont(QWidget::font());
    const int rows = std::max(0, m_visibleLines);
    // One row more than fits completely, for the part of a line still visible at the bottom.
    for (int j = 0; j <= rows; ++j) {
        row.y = TextlogwidgetMargin + j * m_lineSpacing;
        if (row.y > row.clip.bottom())
            break;
        const int line = m_topLine + j;
        if (line >= lineCount()) {
            // Rows after the last line are filled in the colours which that line left in the
            // painter.
            paintLine(painter, row, QString(), line);
            continue;
        }
        const Line &stored = m_lines[size_t(line)];
        // Each line brings its own starting attribute, so painting can begin at the top line.
        m_paintAttribute = stored.startAttribute;
        applyAttribute(painter, m_paintAttribute, row.inSelection);
        paintLine(painter, row, stored.text, line);
    }
    // Below the last row (a widget taller than its rows): the base colour.
    const int below = TextlogwidgetMargin + (rows + 1) * m_lineSpacing;
    if (below < height())
        painter.fillRect(0, below, width(), height() - below, palette().color(QPalette::Base));
}

// ---- events ------------------------------------------------------------------

void TextLogWidget::showEvent(QShowEvent *event)
{
    ensureFont();
    QWidget::showEvent(event);
    // Output that arrived while hidden (often while small) scrolled right
    // to follow its end; what becomes visible starts at the left edge
    // unless the person scrolled sideways.
    if (!m_userScrolledColumns && m_leftColumn != 0) {
        beginUpdate();
        setLeftColumn(0);
        endUpdate(0);
    }
}

void TextLogWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutScrollBars();
    if (!m_laidOut) {
        // Set before ensureCursorVisible, which does nothing until the widget is laid out. The log
        // may have been filled before this first resize, and its end is brought into view now.
        m_laidOut = true;
        if (m_followOutput)
            ensureCursorVisible();
    }
    // Delivers what is queued for the bars and the corner box at once, without waiting for the
    // event loop.
    QCoreApplication::sendPostedEvents(m_horizontalBar);
    QCoreApplication::sendPostedEvents(m_verticalBar);
    QCoreApplication::sendPostedEvents(m_cornerBox);
}

void TextLogWidget::focusInEvent(QFocusEvent *event)
{
    beginUpdate();
    QWidget::focusInEvent(event);
    // Set before restartBlink, which reads it. The bracket repaints the whole text, since the
    // selection may be shown only with the focus.
    m_focused = true;
    restartBlink();
    endUpdate(0);
}

void TextLogWidget::focusOutEvent(QFocusEvent *event)
{
    beginUpdate();
    QWidget::focusOutEvent(event);
    m_focused = false;
    restartBlink();
    endUpdate(0);
}

void TextLogWidget::keyPressEvent(QKeyEvent *event)
{
    catchUpLayout();
    // QWidget's own handler ignores the event, so a key also goes on to the parent widget.
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_PageUp) {
        beginUpdate();
        setTopLine(m_topLine - m_visibleLines);
        endUpdate(0);
    } else if (event->key() == Qt::Key_PageDown) {
        beginUpdate();
        setTopLine(m_topLine + m_visibleLines);
        endUpdate(0);
    }
}

void TextLogWidget::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (delta.x() != 0 && delta.y() == 0) {
        m_horizontalWheelRemainder += delta.x();
        // One column for each 120, with the remainder kept: three deltas of 50 give 150, so one
        // column and 30 left over. The division rounds towards zero, so both directions behave
        // alike.
        const int columns = m_horizontalWheelRemainder / 120;
        m_horizontalWheelRemainder -= columns * 120;
        if (columns != 0) {
            m_userScrolledColumns = true;
            beginUpdate();
            setLeftColumn(m_leftColumn - columns);
            endUpdate(0);
        }
    } else if (event->modifiers() & Qt::ControlModifier) {
        if (delta.y() < 0)
            pageDown();
        else
            pageUp();
    } else {
        // Fine wheels and touchpads send deltas below one line's 30: they
        // add up, so eight deltas of 15 scroll as far as one notch of 120.
        m_wheelRemainder += delta.y();
        const int lines = m_wheelRemainder / 30;
        m_wheelRemainder -= lines * 30;
        if (lines != 0) {
            beginUpdate();
            setTopLine(m_topLine - lines);
            endUpdate(0);
        }
    }
    event->accept();
}

// Finds the text position under a point. The line may lie outside the log and the index past the
// end of the line, so users of the result have to bound it.
TextPosition TextLogWidget::positionAt(const QPoint &point) const
{
    ensureFont();
    if (m_characterWidth == 0 || m_lineSpacing == 0)
        return TextPosition();
    // Integer division rounds towards zero, so a point just outside would otherwise land in the
    // first cell; one cell is taken off to make it land before that.
    const int x = point.x() >= 0 ? point.x() : point.x() - m_characterWidth;
    const int y = point.y() >= 0 ? point.y() : point.y() - m_lineSpacing;
    // Half a cell is added so that the nearer gap between characters is chosen: with cells of 8, x
    // = 5 gives column 0 and x = 7 gives column 1.
    const int c = (m_characterWidth / 2 + x - TextlogwidgetMargin) / m_characterWidth + m_leftColumn;
    const int line = (y - TextlogwidgetMargin) / m_lineSpacing + m_topLine;
    const QString text = lineText(line);
    const int length = int(text.size());
    int index = 0;
    int s = 0;
    // Walks the stored text until the wanted screen column is reached. A tab jumps to its stop, so
    // a click inside a tab lands behind it; a code is stepped over without using up a column.
    while (s < c) {
        if (index < length && text.at(index) == QChar(9)) {
            s = (s / m_tabWidth + 1) * m_tabWidth;
            ++index;
        } else if (index < length && startsCode(text, index)) {
            index = std::min(codeRunEnd(text, index + 1) + 1, length);
        } else {
            ++s;
            ++index;
        }
    }
    return TextPosition{line, index};
}

void TextLogWidget::startSelection(TextPosition first, TextPosition last, int mode)
{
    beginUpdate();
    // Until the mouse moves, mouseTick leaves the selection alone, so a plain click or double
    // click stays as set here.
    m_mouseMoved = false;
    m_selectionMode = mode;
    m_selecting = true;
    // With m_selecting set this hides the cursor for the length of the drag.
    restartBlink();
    m_mouseTimer.start(50);
    m_selectionFrom = first;
    m_selectionTo = last;
    // The anchors keep the first word or line, which stays selected whichever way the drag goes.
    m_anchorFirst = first;
    m_anchorLast = last;
    emit selectionChanged();
    endUpdate(0);
}

void TextLogWidget::stopSelection()
{
    if (!m_selecting)
        return;
    m_mouseTimer.stop();
    // Cleared before restartBlink, so that the cursor comes back.
    m_selecting = false;
    restartBlink();
}

void TextLogWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Control with a click selects a word or line as a double click does.
    if (event->modifiers() == Qt::ControlModifier) {
        mouseDoubleClickEvent(event);
        return;
    }
    const TextPosition p = positionAt(event->position().toPoint());
    startSelection(p, p, SelectCharacters);
}

void TextLogWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        stopSelection();
}

void TextLogWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_mousePosition = event->position().toPoint();
    // Only notes the position; the timer does the selecting. A pointer that rests outside the
    // widget thus keeps scrolling the text at each tick.
    m_mouseMoved = true;
}

bool TextLogWidget::isIdentifierAt(int line, int column) const
{
    const QString text = lineText(line);
    return column >= 0 && column < text.size() && isIdentifierChar(text.at(column));
}

void TextLogWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TextPosition p = positionAt(event->position().toPoint());
    const QString text = lineText(p.line);
    // On a space or past the end of the line the whole line is taken, including its newline.
    if (p.column >= text.size() || text.at(p.column).isSpace()) {
        startSelection(TextPosition{p.line, 0}, TextPosition{p.line + 1, 0}, SelectLines);
        return;
    }
    int first = p.column;
    int end = p.column + 1;
    // In "foo_bar(1)" a click on the "b" selects 0 to 7, while one on the "(" selects only that
    // character.
    if (isIdentifierChar(text.at(p.column))) {
        while (first > 0 && isIdentifierChar(text.at(first - 1)))
            --first;
        while (end < text.size() && isIdentifierChar(text.at(end)))
            ++end;
    }
    startSelection(TextPosition{p.line, first}, TextPosition{p.line, end}, SelectWords);
}

// Extends the selection to the pointer by characters, words or lines, according to how the drag
// began, and scrolls the pointer's position into view.
void TextLogWidget::mouseTick()
{
    catchUpLayout();
    if (!m_mouseMoved)
        return;
    TextPosition p = positionAt(m_mousePosition);
    const int v = visualWidth(lineText(p.line), p.column);
    beginUpdate();
    const TextPosition first = std::min(m_anchorFirst, m_anchorLast);
    const TextPosition last = std::max(m_anchorFirst, m_anchorLast);
    // With the pointer back inside the first word or line, the selection shrinks to just that.
    TextPosition from = first;
    TextPosition to = last;
    switch (m_selectionMode) {
    case SelectCharacters:
        from = m_selectionFrom;
        to = p;
        break;
    case SelectWords:
        if (p < first) {
            // Moves to the start of the word under the pointer, so that words are taken whole; the
            // other branch moves to its end.
            if (isIdentifierAt(p.line, p.column))
                while (p.column > 0 && isIdentifierAt(p.line, p.column - 1))
                    --p.column;
            from = p;
            to = last;
        } else if (p > last) {
            if (m_mousePosition.x() >= 0 && isIdentifierAt(p.line, p.column))
                while (isIdentifierAt(p.line, p.column))
                    ++p.column;
            from = first;
            to = p;
        }
        break;
    case SelectLines:
        if (p < first) {
            from = TextPosition{p.line, 0};
            to = last;
        } else if (p > last) {
            from = first;
            // The start of the following line, so the pointer's line is included;
            // setSelectionPoint bounds it at the end of the log.
            to = TextPosition{p.line + 1, 0};
        }
        break;
    }
    setSelectionPoint(From, from);
    setSelectionPoint(To, to);
    emit selectionChanged();
    const int leftBefore = m_leftColumn;
    if (v < m_leftColumn)
        setLeftColumn(v);
    else if (v >= m_leftColumn + m_visibleColumns)
        setLeftColumn(v - m_visibleColumns + 1);
    // Scrolling sideways by dragging counts as the person's choice, which showEvent then respects.
    if (m_leftColumn != leftBefore)
        m_userScrolledColumns = true;
    // A pointer above or below the text gives a line outside the view, so each tick scrolls
    // further until setTopLine reaches the limit.
    if (p.line < m_topLine)
        setTopLine(p.line);
    else if (p.line >= m_topLine + m_visibleLines)
        setTopLine(p.line - m_visibleLines + 1);
    endUpdate(0);
}

void TextLogWidget::populateContextMenu(Q3PopupMenu *menu)
{
    SharedEditCommands *shared = SharedEditCommands::installed();
    // addTo both adds the entry and reports it, so it is called once for each command; the log's
    // own item follows only when nothing was added.
    if (!shared || !shared->addTo(SharedEditCommands::Copy, menu)) {
        const int id = menu->insertItem(tr("&Copy"), this, &TextLogWidget::copy);
        menu->setItemEnabled(id, hasSelection());
    }
    if (!shared || !shared->addTo(SharedEditCommands::Paste, menu)) {
        const int id = menu->insertItem(tr("&Paste"), this, &TextLogWidget::paste);
        menu->setItemEnabled(id, m_canPaste);
    }
    menu->insertItem(QStringLiteral("Clea&r"), this, &TextLogWidget::clear);
    menu->insertSeparator();
    if (!shared || !shared->addTo(SharedEditCommands::SelectAll, menu))
        menu->insertItem(tr("Select &All"), this, &TextLogWidget::selectAll);
}

void TextLogWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu lives only until this method returns, which is enough because both ways of choosing
    // below finish first.
    const std::unique_ptr<ZorvanPopupMenu> menu = std::make_unique<ZorvanPopupMenu>(this);
    populateContextMenu(menu.get());
    ZorvanPopupMenu::removeAccels(menu.get());
    if (s_menuChooser) {
        const int id = s_menuChooser->choose(menu.get(), event->globalPos());
        // An id that matches no item, or a disabled one, triggers nothing.
        if (QAction *action = menu->findActionForId(id); action && action->isEnabled())
            action->trigger();
    } else {
        menu->exec(event->globalPos());
    }
}
