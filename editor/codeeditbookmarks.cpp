// The code editor's navigation aids: line bookmarks kept in step with the
// bookmarks window, the go-to menus, delimiter matching and the margin's
// clicks on breakpoints and bookmark colours.
#include "editor/codeedit.h"
#include "editor/codeeditguard.h"

#include "editor/codeeditline.h"
#include "editor/codeeditparser.h"
#include "editor/editorcolorscheme.h"
#include "editor/keyboardmacro.h"
#include "editortools/bookmarkswindow.h"
#include "foundation/linetracker.h"
#include "gui/colorpickers.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/zorvanpopupmenu.h"
#include "project/buildlog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>

namespace {

using Transaction = CodeEditGuard;

// These numbers go into the keyboard macro: each public command below records its own code before
// it does its work, so a step is recorded even when the command then finds nothing to do.
enum Code : int {
    BookmarkToggleCode = 102,
    BookmarkNextCode = 103,
    BookmarkPrevCode = 104,
    BookmarkFirstCode = 105,
    BookmarkLastCode = 106,
    BookmarkClearAllCode = 107,
    MatchDelimiterCode = 109,
    MatchDelimiterExtendCode = 110,
};

constexpr int dropSelection = CodeEditCore::Deselect | CodeEditCore::DropColumnBlock;
// Clicks on the margin treat a state below enabledBreakpoint as no breakpoint, so 0 counts like 1.
// The go-to menu also lists state 4, which has no name here.
constexpr int codeeditbookmarksNoBreakpoint = 1;
constexpr int enabledBreakpoint = 2;
constexpr int disabledBreakpoint = 3;

// The line an Alt-click on a margin chose; the colour palette acts on it.
int contextLine = -1;

// A line outside the buffer has no record and counts as unmarked, so callers need no range check
// of their own.
bool marked(const CodeEditBuffer &buffer, int line)
{
    const CodeEditLine *record = buffer.lineAt(line);
    return record && (record->flags() & CodeEditLine::Bookmark);
}

// Reads the flags of the whole buffer at each call, so there is no separate list to keep in step
// with edits. The result ascends without duplicates, and the binary searches in bookmarkNext and
// bookmarkPrev depend on that order.
QList<int> markedLines(const CodeEditBuffer &buffer)
{
    QList<int> lines;
    for (int line = 0; line < buffer.lineCount(); ++line) {
        if (marked(buffer, line))
            lines << line;
    }
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------
// Bookmarks

int CodeEdit::defaultBookmarkFill() const
{
    // Asks the bookmarks window first, then the option, and falls back to 1. The result must not
    // be 0, because bookmarkLine takes a fill of 0 as the order to remove the bookmark.
    if (BookmarksWindow *window = BookmarksWindow::instance()) {
        if (const int fill = window->defaultFill())
            return fill;
    }
    const int fill = PaletteStrip::decode(m_options.defaultBookmarkColor);
    return fill != 0 ? fill : 1;
}

// Changes the editor's own mark first and then tells the bookmarks window, if there is one;
// without the window the mark in the editor still works. A fill of 0 clears in both places.
void CodeEdit::bookmarkLine(int line, int fill)
{
    setBookmark(line, fill);
    BookmarksWindow *window = BookmarksWindow::instance();
    if (!window)
        return;
    if (fill != 0)
        window->setBookmark(m_path, line, caret().column, 0, fill);
    else
        window->clearBookmark(m_path, line);
}

void CodeEdit::clearLineBookmark(int line)
{
    setBookmark(line, 0);
    if (BookmarksWindow *window = BookmarksWindow::instance())
        window->clearBookmark(m_path, line);
}

// The flag in the buffer decides which way the toggle goes, not the window's list; the fill
// matters only when a bookmark is set. This overload records no macro step, the one without
// arguments does.
void CodeEdit::bookmarkToggle(ZorvanLinearGradient::Fill fill)
{
    const int line = caret().line;
    if (marked(m_core.buffer(), line))
        clearLineBookmark(line);
    else
        bookmarkLine(line, fill);
}

void CodeEdit::bookmarkToggle()
{
    recordKeyboardMacroStep(BookmarkToggleCode);
    bookmarkToggle(defaultBookmarkFill());
}

// Receives the name picked in the margin's colour palette. It acts on contextLine, not on the
// caret's line, so marginClicked must have stored a valid line before the palette opens.
void CodeEdit::setBookmark(const QString &name)
{
    if (name == QLatin1String("Clear"))
        clearLineBookmark(contextLine);
    else
        bookmarkLine(contextLine, PaletteStrip::decode(name));
}

// With keepSelection the caret is set directly, without the guard whose flags drop the selection
// and the column block. The caret goes to column 0 either way.
void CodeEdit::goToMark(int line, bool keepSelection)
{
    if (line < 0)
        return;
    if (keepSelection) {
        m_core.setCaret({line, 0});
        return;
    }
    Transaction transaction(m_core, dropSelection, CodeEditCore::KindMacro);
    m_core.setCaret({line, 0});
}

void CodeEdit::bookmarkNext()
{
    recordKeyboardMacroStep(BookmarkNextCode);
    const QList<int> lines = markedLines(m_core.buffer());
    if (lines.isEmpty())
        return;
    // Finds the first mark strictly below the caret, so a caret already on a mark moves on. With
    // marks on 3, 10 and 20, a caret on 10 goes to 20, and one on 20 finds nothing further and
    // wraps to 3.
    const auto after = std::upper_bound(lines.begin(), lines.end(), caret().line);
    goToMark(after != lines.end() ? *after : lines.first(), false);
}

void CodeEdit::bookmarkPrev()
{
    recordKeyboardMacroStep(BookmarkPrevCode);
    const QList<int> lines = markedLines(m_core.buffer());
    if (lines.isEmpty())
        return;
    // Finds the first mark at or below the caret; the one before it in the list is then strictly
    // above. With marks on 3, 10 and 20, a caret on 10 goes to 3, and one on 3 wraps to 20.
    const auto at = std::lower_bound(lines.begin(), lines.end(), caret().line);
    goToMark(at != lines.begin() ? *(at - 1) : lines.last(), false);
}

void CodeEdit::bookmarkFirst()
{
    recordKeyboardMacroStep(BookmarkFirstCode);
    const QList<int> lines = markedLines(m_core.buffer());
    if (!lines.isEmpty())
        goToMark(lines.first(), true);
}

void CodeEdit::bookmarkLast()
{
    recordKeyboardMacroStep(BookmarkLastCode);
    const QList<int> lines = markedLines(m_core.buffer());
    if (!lines.isEmpty())
        goToMark(lines.last(), true);
}

void CodeEdit::bookmarkClearAll()
{
    recordKeyboardMacroStep(BookmarkClearAllCode);
    Transaction transaction(m_core, 0, CodeEditCore::KindMacro, CodeEditCore::RepaintAll);
    CodeEditBuffer &buffer = m_core.buffer();
    for (int line = 0; line < buffer.lineCount(); ++line) {
        // The loop stays below lineCount(), so the record is never null here. Only the bookmark
        // bit is masked out; the line's other marks share the same flags and must survive.
        CodeEditLine *record = buffer.getLine(line);
        if (record->flags() & CodeEditLine::Bookmark)
            record->setFlags(record->flags() & ~CodeEditLine::Bookmark);
    }
    update(viewRect());
}

// Rebuilds the editor's marks from the window's list for this path. All old marks go first, so
// that a bookmark deleted in the window does not stay behind; without a window the marks are left
// as they are.
void CodeEdit::syncBookmarks()
{
    BookmarksWindow *window = BookmarksWindow::instance();
    if (!window)
        return;
    CodeEditBuffer &buffer = m_core.buffer();
    for (int line = 0; line < buffer.lineCount(); ++line) {
        CodeEditLine *record = buffer.getLine(line);
        if (record->flags() & CodeEditLine::Bookmark)
            record->setFlags(record->flags() & ~CodeEditLine::Bookmark);
    }
    // Uses setBookmark and not bookmarkLine, which would write back into the window whose list is
    // being walked. Entries beyond the present end of the text are passed over.
    for (const BookmarkItem *item : window->bookmarkList(m_path)) {
        if (item->line() >= 0 && item->line() < buffer.lineCount())
            setBookmark(item->line(), item->color());
    }
    update(viewRect());
}

// Puts error and warning marks on the lines the build log names in this file. The argument from is
// the first message to look at: 0 or less means the whole log and wipes the old marks first, while
// a higher value adds the messages from there on to the marks already set.
void CodeEdit::markBuildResults(const BuildLog *log, int from)
{
    if (!log)
        return;
    CodeEditBuffer &buffer = m_core.buffer();
    constexpr int marks = CodeEditLine::ErrorMark | CodeEditLine::WarningMark;
    if (from <= 0) {
        for (int line = 0; line < buffer.lineCount(); ++line) {
            CodeEditLine *record = buffer.getLine(line);
            if (record->flags() & marks)
                record->setFlags(record->flags() & ~marks);
        }
    }
    const QString name = m_path.fileName();
    bool marked = false;
    const FileLineTracker *tracker = log->lineTracker();
    for (int i = std::max(from, 0); i < log->messageCount(); ++i) {
        const int severity = log->messageSeverity(i);
        // The empty name must be ruled out here, since the suffix test below would hold for any
        // location.
        if (severity < Bookmark::Warning || name.isEmpty())
            continue;
        const BuildLog::Message &message = log->messages()[size_t(i)];
        const Bookmark named = log->messageBookmark(i);
        // The suffix test is a cheap filter that spares building a Path for most other files; the
        // Path comparison decides. For main.cpp, a location ending in domain.cpp passes the first
        // test and fails the second.
        if (!named.location().endsWith(name) || Path(named.location()) != m_path)
            continue;
        // Where the named line is now, after the edits since the build.
        int line = named.line();
        // A message with a line handle is followed by that handle; without one the tracker is
        // asked by path and line number. A message that names no line skips this and falls out at
        // the range check.
        if (line > 0 && tracker)
            line = message.lineHandle >= 0 ? tracker->currentLine(message.lineHandle)
                                           : tracker->trackedLine(m_path, line);
        --line;
        if (line < 0 || line >= buffer.lineCount())
            continue;
        CodeEditLine *record = buffer.getLine(line);
        const int mark = severity >= Bookmark::Error ? CodeEditLine::ErrorMark
                                                     : CodeEditLine::WarningMark;
        // The mark is added to the flags, so a line with both an error and a warning carries both.
        record->setFlags(record->flags() | mark);
        marked = true;
    }
    // A full pass repaints even when it marked nothing, because it may have wiped old marks.
    if (marked || from <= 0)
        update(viewRect());
}

// ---------------------------------------------------------------------------
// Go-to menus

ZorvanPopupMenu *CodeEdit::gotoBookmarkMenu()
{
    // The menu is made at the first request and kept, but its items are filled anew each time it
    // is about to show. The item ids are line numbers from 0: highlighting one scrolls to it,
    // choosing one calls gotoLine, which gets the number from 1.
    if (!m_gotoBookmarkMenu) {
        m_gotoBookmarkMenu = new ZorvanPopupMenu(this, "goto-bookmark-menu");
        connect(m_gotoBookmarkMenu, &QMenu::aboutToShow, this,
                &CodeEdit::gotoBookmarkMenuAboutToShow);
        connect(m_gotoBookmarkMenu, &Q3PopupMenu::highlighted, this, &CodeEdit::preview);
        connect(m_gotoBookmarkMenu, &Q3PopupMenu::activated, this,
                [this](int line) { gotoLine(line + 1); });
    }
    return m_gotoBookmarkMenu;
}

ZorvanPopupMenu *CodeEdit::gotoBreakpointMenu()
{
    if (!m_gotoBreakpointMenu) {
        m_gotoBreakpointMenu = new ZorvanPopupMenu(this, "goto-breakpoint-menu");
        connect(m_gotoBreakpointMenu, &QMenu::aboutToShow, this,
                &CodeEdit::gotoBreakpointMenuAboutToShow);
        connect(m_gotoBreakpointMenu, &Q3PopupMenu::highlighted, this, &CodeEdit::preview);
        connect(m_gotoBreakpointMenu, &Q3PopupMenu::activated, this,
                [this](int line) { gotoLine(line + 1); });
    }
    return m_gotoBreakpointMenu;
}

namespace {

void fillLineMenu(ZorvanPopupMenu *menu, const QList<int> &lines, const QString &none)
{
    menu->clear();
    for (int line : lines)
        menu->insertItem(QStringLiteral("Line %1").arg(line + 1), line);
    if (lines.isEmpty()) {
        // The placeholder is given no line as its id, and is disabled so that it cannot be chosen
        // as if it were one.
        const int id = menu->insertItem(none);
        menu->setItemEnabled(id, false);
    }
    ZorvanPopupMenu::removeAccels(menu);
}

} // namespace

void CodeEdit::gotoBookmarkMenuAboutToShow()
{
    fillLineMenu(gotoBookmarkMenu(), markedLines(m_core.buffer()),
                 QStringLiteral("(No Bookmarks)"));
}

void CodeEdit::gotoBreakpointMenuAboutToShow()
{
    QList<int> lines;
    for (int line = 0; line < numberOfLines(); ++line) {
        const int state = breakpointState(line);
        if (state >= 2 && state <= 4)
            lines << line;
    }
    fillLineMenu(gotoBreakpointMenu(), lines, QStringLiteral("(No Breakpoints)"));
}

void CodeEdit::preview(int line)
{
    if (line >= 0)
        setTopLine(line - visibleLines() / 2);
}

// ---------------------------------------------------------------------------
// Margin clicks

void CodeEdit::marginClicked(QMouseEvent *event)
{
    event->accept();
    const int line = positionAt(event->position().toPoint()).line;
    if (event->modifiers() & Qt::AltModifier) {
        // Stored before the menu opens because setBookmark(name) reads it when a colour is picked;
        // the range check that follows keeps the palette from opening for a line that does not
        // exist.
        contextLine = line;
        if (line < 0 || line >= numberOfLines())
            return;
        ZorvanPopupMenu menu(this);
        auto *strip = new PaletteStrip(&menu, nullptr, 0, true);
        menu.addAction(new QTx::SingleWidgetAction(strip, &menu));
        // Both the signal and the slot are overloaded, so the string versions must be named. The
        // slot runs while exec() below is still waiting; the menu and the strip it owns end with
        // this block.
        connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this,
                qOverload<const QString &>(&CodeEdit::setBookmark));
        menu.exec(event->globalPosition().toPoint());
        return;
    }
    if (line < 0 || line >= numberOfLines())
        return;
    const int state = breakpointState(line);
    int next = state;
    // A plain click sets or removes: state 1 becomes 2, and 2, 3 or 4 become 1. With Ctrl it
    // enables or disables: 1 and 3 become 2, 2 becomes 3, and a state above 3 stays as it is, the
    // one case where next equals state.
    if (!(event->modifiers() & Qt::ControlModifier))
        next = state < enabledBreakpoint ? enabledBreakpoint : codeeditbookmarksNoBreakpoint;
    else if (state < enabledBreakpoint || state == disabledBreakpoint)
        next = enabledBreakpoint;
    else if (state == enabledBreakpoint)
        next = disabledBreakpoint;
    if (next != state)
        setBreakpointState(line, next);
    update(viewRect());
}

// ---------------------------------------------------------------------------
// Delimiter matching

bool CodeEdit::findMatchingDelimiter(CodeEditBufferPosition &start, CodeEditBufferPosition &end,
                                     bool limitToPage)
{
    // Takes the delimiter nearest the caret on the caret's line, then walks away from it, counting
    // nested pairs, until its partner is found. On success start belongs to the delimiter at the
    // caret and end to its partner, so end lies before start when the search ran backwards. On
    // failure the two positions must not be used, as start may already have been written.
    const CodeEditParser *parser = m_core.buffer().parser();
    if (!parser)
        return false;
    const int caretLine = caret().line;
    if (caretLine >= numberOfLines())
        return false;
    auto skipped = [this](int line) {
        const int l = line + 1;
        for (const auto &range : std::as_const(m_skippedRanges)) {
            if (range.first < l && l < range.second)
                return true;
        }
        return false;
    };
    if (skipped(caretLine))
        return false;
    const QString set = parser->delimiterSet();
    if (set.size() < 4)
        return false;
    const QString &text = m_core.lineTextRef(caretLine);
    // The caret may stand past the end of the text, so the column is clamped. At the end of the
    // line the parser is asked about the last character instead.
    const int column = std::min(caret().column, int(text.size()));
    if (!parser->isCode(text, std::min(column, std::max(int(text.size()) - 1, 0))))
        return false;
    // Delimiters stand at the odd places of the set; the even places are not read here.
    auto isDelimiter = [&set](QChar c) {
        for (int i = 1; i < set.size(); i += 2) {
            if (set.at(i) == c)
                return true;
        }
        return false;
    };
    // Both searches begin at the caret's column, so a delimiter right there is found by both at
    // distance 0.
    int after = column;
    while (after < text.size() && !isDelimiter(text.at(after)))
        ++after;
    int before = std::min(column, int(text.size()) - 1);
    while (before >= 0 && !isDelimiter(text.at(before)))
        --before;
    int index = -1;
    // The nearer one wins, and a tie goes to the one before the caret. In "(abc)" with the caret
    // at column 2 both are 2 away and the opener at 0 is taken; at column 3 the closer at 4 is
    // nearer.
    if (before >= 0 && (after >= text.size() || column - before <= after - column))
        index = before;
    else if (after < text.size())
        index = after;
    if (index < 0)
        return false;
    // The pair: in each group of four, the opener at 1 and the closer at 3.
    QChar open;
    QChar close;
    bool opening = false;
    for (int g = 0; g + 3 < set.size(); g += 4) {
        if (set.at(g + 1) == text.at(index) || set.at(g + 3) == text.at(index)) {
            open = set.at(g + 1);
            close = set.at(g + 3);
            opening = set.at(g + 1) == text.at(index);
            break;
        }
    }
    // Happens when the character stands in an incomplete last group of the set: isDelimiter reads
    // all odd places, the loop above only full groups of four.
    if (open.isNull())
        return false;
    // The position lies on the outer side of the delimiter, as end does for the partner, so the
    // two together enclose the whole pair. In "f(x)" the opener gives start 1 and end 4, the
    // closer start 4 and end 1.
    start = {caretLine, opening ? index : index + 1};
    // The chosen delimiter is already counted, so the walk begins beside it and ends when the
    // depth is back at 0. In "(a(b))" from the first opener the depth goes 1, 2, 1, 0 and end is
    // column 6.
    int depth = opening ? 1 : -1;
    const int step = opening ? 1 : -1;
    // Counts lines walked from the caret's line on, not lines in view. Highlighting uses the limit
    // to keep the search short; the two commands search to the end of the text.
    const int lineLimit = limitToPage ? visibleLines() + 1 : std::numeric_limits<int>::max();
    int line = caretLine;
    int i = index + step;
    for (int scanned = 0; line >= 0 && line < numberOfLines() && scanned < lineLimit;
         ++scanned) {
        const QString &t = m_core.lineTextRef(line);
        if (!opening && i >= t.size())
            i = int(t.size()) - 1;
        const bool lineSkipped = skipped(line);
        for (; i >= 0 && i < t.size(); i += step) {
            const QChar c = t.at(i);
            if (c != open && c != close)
                continue;
            // Skipped lines and delimiters outside code are passed over without counting. The
            // parser is asked last, only for characters that could change the depth.
            if (lineSkipped || !parser->isCode(t, i))
                continue;
            depth += c == open ? 1 : -1;
            if (depth == 0) {
                end = {line, opening ? i + 1 : i};
                return true;
            }
        }
        // Goes on at the near end of the next line in the walk's direction. An empty line gives no
        // valid index, so the inner loop does nothing and the walk moves on.
        line += step;
        if (line >= 0 && line < numberOfLines())
            i = opening ? 0 : int(m_core.lineTextRef(line).size()) - 1;
    }
    return false;
}

namespace {

// The only character of its line that is not blank.
bool standsAlone(const QString &text)
{
    // Stops at the second character that is not blank; a blank line gives false.
    int seen = 0;
    for (const QChar c : text)
        if (!c.isSpace() && ++seen > 1)
            return false;
    return seen == 1;
}

} // namespace

void CodeEdit::checkDelimiterMatch(QChar c)
{
    // A new look replaces the boxes shown before: a pair that has since
    // scrolled half out of sight must not stay boxed.
    if (m_match.shown) {
        m_match.shown = false;
        update(viewRect());
    }
    const CodeEditParser *parser = m_core.buffer().parser();
    // The character only decides whether a search is worth making; the matcher itself starts from
    // the caret.
    if (!parser || c.isNull())
        return;
    const QString set = parser->delimiterSet();
    bool delimiter = false;
    for (int i = 1; i < set.size() && !delimiter; i += 2)
        delimiter = set.at(i) == c;
    if (!delimiter)
        return;
    // The matcher itself refuses skipped lines and text that is no code.
    CodeEditBufferPosition start;
    CodeEditBufferPosition end;
    if (!findMatchingDelimiter(start, end, true))
        return;
    // After a backward search the partner comes first; swapped, start is the opener in both cases,
    // and end the position after the closer.
    if (end < start)
        std::swap(start, end);
    const auto visible = [this](int line) {
        return line >= m_topLine && line < m_topLine + std::max(m_visibleLines, 1);
    };
    if (!m_options.delimiterHighlightOffScreen && (!visible(start.line) || !visible(end.line)))
        return;
    // The later position stands after its delimiter: address the delimiter.
    end.column = std::max(end.column - 1, 0);
    DelimiterMatch match;
    match.shown = true;
    match.colour = currentColorScheme().style(EditorColorScheme::DelimiterMatch).foreground;
    match.first = start;
    match.second = end;
    match.firstDisplay = m_core.displayPosition(start);
    match.secondDisplay = m_core.displayPosition(end);
    // A pair alone on its lines is told apart when it is not aligned on an
    // indentation step.
    if (standsAlone(m_core.lineTextRef(start.line)) && standsAlone(m_core.lineTextRef(end.line))) {
        // At least 1, as the step divides below. With a step of 4, two braces at column 8 are
        // aligned; both at 6, or one at 4 and one at 8, get the mismatch colour if the scheme has
        // a valid one.
        const int step = std::max(m_core.indentation().indentSize, 1);
        const int column = match.firstDisplay.column;
        if (column != match.secondDisplay.column || column % step != 0) {
            const QColor mismatch =
                currentColorScheme().style(EditorColorScheme::DelimiterMismatch).foreground;
            if (mismatch.isValid())
                match.colour = mismatch;
        }
    }
    setDelimiterMatch(match);
}

// A command that ends takes the boxes away; with highlighting that follows
// the caret, the character at the caret is looked at again.
void CodeEdit::refreshDelimiterMatch()
{
    if (m_match.shown) {
        m_match.shown = false;
        update(viewRect());
    }
    if (m_options.delimiterHighlighting == 2)
        checkDelimiterAtCaret();
}

// Looks at the character to the right of the caret. At or past the end of the line there is none,
// and no new boxes are shown.
void CodeEdit::checkDelimiterAtCaret()
{
    const CodeEditBufferPosition at = caret();
    if (at.line < 0 || at.line >= numberOfLines())
        return;
    const QString &text = m_core.lineTextRef(at.line);
    if (at.column >= 0 && at.column < text.size())
        checkDelimiterMatch(text.at(at.column));
}

// Running the command again leads back: in "f(x)" a caret at 1 goes to 4, where the closer is the
// nearest delimiter, and from there to 1.
void CodeEdit::matchDelimiter()
{
    recordKeyboardMacroStep(MatchDelimiterCode);
    CodeEditBufferPosition start;
    CodeEditBufferPosition end;
    if (!findMatchingDelimiter(start, end, false)) {
        QApplication::beep();
        return;
    }
    Transaction transaction(m_core, 0, CodeEditCore::KindMacro, dropSelection);
    m_core.setCaret(end);
}

void CodeEdit::matchDelimiterExtend()
{
    recordKeyboardMacroStep(MatchDelimiterExtendCode);
    CodeEditBufferPosition start;
    CodeEditBufferPosition end;
    if (!findMatchingDelimiter(start, end, false)) {
        QApplication::beep();
        return;
    }
    // No guard that drops the selection may be used here, as it would undo the command. The caret
    // goes to the partner's end, which lies before start when the search ran backwards.
    m_core.setSelection(start, end, true);
    m_core.setCaret(end);
}

// Shows boxes for delimiters the caller has already found, without a search. With an empty list or
// more than two selections, the match handed on is not set to shown.
void CodeEdit::tieBraces(const QList<CodeEditSelection> &braces)
{
    DelimiterMatch match;
    if (!braces.isEmpty() && braces.size() <= 2) {
        match.shown = true;
        // Takes the colour of the match shown last; before there was one, the palette's highlight
        // colour stands in.
        match.colour = m_match.colour.isValid() ? m_match.colour
                                                : palette().color(QPalette::Highlight);
        // Each selection covers one delimiter; one selection alone spans both.
        match.first = braces.at(0).start;
        match.second = braces.size() == 2 ? braces.at(1).start : braces.at(0).end;
        match.firstDisplay = m_core.displayPosition(match.first);
        match.secondDisplay = m_core.displayPosition(match.second);
    }
    setDelimiterMatch(match);
}
