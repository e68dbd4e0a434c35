// The read-only, line-based view behind every log-like window: build output,
// the output window, diffs and consoles. Text only grows at the end, is
// trimmed from the front to a line cap, understands carriage returns,
// backspaces and ANSI colour and erase codes, and paints itself with its own
// fixed-width font and scroll bars.
#pragma once

#include "gui/textlog/findinterface.h"
#include "gui/textlog/textposition.h"

#include <QColor>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <deque>
#include <vector>

class QDialog;
class QFrame;
class QPainter;
class QScrollBar;
class Q3PopupMenu;

class TextLogWidget : public QWidget, public FindInterface
{
    Q_OBJECT
    Q_PROPERTY(int maximumLines READ maximumLines WRITE setMaximumLines)
    Q_PROPERTY(bool canPaste READ canPaste WRITE setCanPaste)

public:
    // Change flags of an update bracket, applied once when the outermost
    // bracket closes, in this order: trim, cursor to end, clear selection,
    // widest, lay out, show cursor, repaint.
    enum UpdateFlag {
        LayOut = 0x01,
        ShowCursor = 0x02,
        ClearSelection = 0x04,
        RecomputeWidest = 0x08,
        Trim = 0x10,
        CursorToEnd = 0x20,
        RepaintNow = 0x40,
    };
    enum CursorStyle { NoCursor = 0, BlockCursor = 1, BarCursor = 2, UnderlineCursor = 3 };
    enum SelectionMode { SelectCharacters = 0, SelectWords = 1, SelectLines = 2 };
    // Attribute byte: bits 0-2 foreground, 3-5 background, 0x40 bold,
    // 0x80 underline.
    static constexpr unsigned char ResetAttribute = 0x38;

    using FindDialogFactory = QDialog *(*)(FindInterface *findInterface, QWidget *parent);

    explicit TextLogWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~TextLogWidget() override;

    virtual void setFont(const QFont &font);
    virtual QSize contentsSize() const;
    virtual void populateContextMenu(Q3PopupMenu *menu);
    virtual QColor selectionBackground() const;
    virtual void insertText(const QString &text);
    virtual bool showsSelection() const;

    bool search(const QRegularExpression &pattern, bool backwards, bool wholeWords) override;

    void beginUpdate();
    void endUpdate(int flags);

    void appendLines(const QStringList &pieces);
    void appendLine(const QString &text);
    void appendToCurrentLine(const QString &text);

    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    bool canPaste() const { return m_canPaste; }
    void setCanPaste(bool canPaste) { m_canPaste = canPaste; }

    void selectLineRange(int first, int end);
    void selectLine(int line);
    QString textBetween(TextPosition start, TextPosition end) const;

    // The store, for subclasses and readers; a line outside reads as empty.
    int lineCount() const { return int(m_lines.size()); }
    QString lineText(int line) const;
    unsigned char lineStartAttribute(int line) const;

    TextPosition cursorPosition() const { return m_cursor; }
    TextPosition selectionFrom() const { return m_selectionFrom; }
    TextPosition selectionTo() const { return m_selectionTo; }
    bool hasSelection() const { return m_selectionFrom != m_selectionTo; }
    int topLine() const { return m_topLine; }
    int leftColumn() const { return m_leftColumn; }
    int visibleLines() const
    {
        catchUpLayout();
        return m_visibleLines;
    }
    int visibleColumns() const
    {
        catchUpLayout();
        return m_visibleColumns;
    }
    int widest() const { return m_widest; }
    int lineSpacing() const
    {
        ensureFont();
        return m_lineSpacing;
    }
    int characterWidth() const
    {
        ensureFont();
        return m_characterWidth;
    }
    bool isAtEnd() const { return m_atEnd; }
    bool isSelecting() const { return m_selecting; }
    bool isCursorShown() const { return m_cursorShown; }
    QScrollBar *horizontalBar() const
    {
        catchUpLayout();
        return m_horizontalBar;
    }
    QScrollBar *verticalBar() const
    {
        catchUpLayout();
        return m_verticalBar;
    }
    QFrame *cornerBox() const
    {
        catchUpLayout();
        return m_cornerBox;
    }

    int cursorStyle() const { return m_cursorStyle; }
    void setCursorStyle(int style);
    void setHighlightBackground(int index) { m_highlightBackground = index; }
    void setColour(int index, const QColor &colour);
    QColor colour(int index) const { return m_colours.at(index & 15); }
    void setAlwaysShowHorizontalBar(bool on) { m_alwaysShowHorizontalBar = on; }
    void setAlwaysShowVerticalBar(bool on) { m_alwaysShowVerticalBar = on; }
    void setCopyAsStored(bool on) { m_copyAsStored = on; }
    void setFollowOutput(bool on) { m_followOutput = on; }

    QSize sizeForColumnsLines(int columns, int lines) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    TextPosition positionAt(const QPoint &point) const;
    // Screen columns of the first n characters: tabs to the next stop,
    // attribute codes none.
    int visualWidth(const QString &text, int n) const;
    TextPosition visualPosition(TextPosition position) const;

    static unsigned char scanAttributes(const QString &text, unsigned char attribute);
    // Removes the escape codes ("ESC [" digits and ";" and a final character).
    static void removeEscapeCodes(QString &text);
    // The characters of a line as the log shows them: escape codes removed,
    // and of a line rewritten after carriage returns only the last writing.
    static QString shownText(const QString &line);
    // Applies one code; *recognised (when given) says whether it was one.
    static unsigned char applyCode(int number, unsigned char attribute, bool *recognised = nullptr);

    // Process-wide: the editor tools register their plain find dialog; with
    // none `find()` does nothing.
    static void setFindDialogFactory(FindDialogFactory factory);
    static FindDialogFactory findDialogFactory();

public slots:
    virtual void append(const QString &text);
    virtual void copy();
    virtual void selectAll();
    virtual void paste();
    virtual void clear();
    virtual void find();
    virtual void findNext();
    virtual void findPrev();
    void setContentsPos(int x, int y);
    void setContentsCenterLine(int line);
    void setTopLine(int line);
    void setLeftColumn(int column);
    void blinkCursor();
    void mouseTick();
    void vScrollBarValueChanged(int value);
    void hScrollBarValueChanged(int value);
    void pageUp();
    void pageDown();

signals:
    void contentsMoving(int leftColumn, int topLine);
    void selectionChanged();
    void textAppended(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    enum SelectionEnd { From, To };
    void setSelectionPoint(SelectionEnd which, TextPosition position);
    void startSelection(TextPosition first, TextPosition last, int mode);
    void stopSelection();
    void restartBlink();
    void updateCursorLine();
    void ensureCursorVisible();
    void layoutScrollBars();
    // For input lines: replaces the last line's text (widths kept in step)
    // and moves the cursor within it.
    void setLastLineText(const QString &text);
    void setCursorColumn(int column);
    void setWidest(int widest) { m_widest = widest; }
    int scrollBarExtent() const;

private:
    struct Line
    {
        QString text;
        int width = 0; // screen columns
        unsigned char startAttribute = ResetAttribute;
    };

    bool runSearch(const QRegularExpression &pattern, bool backwards, bool wholeWords);
    void countWidth(int width);
    void uncountWidth(int width);
    int largestWidth();
    void trim();
    QColor attributeColour(int index, bool bold) const;
    void applyAttribute(QPainter &painter, unsigned char attribute, bool selected) const;
    struct RowPaint;
    void paintLine(QPainter &painter, RowPaint &row, const QString &text, int line);
    void drawRun(QPainter &painter, RowPaint &row, bool toEdge);
    bool isIdentifierAt(int line, int column) const;

    std::deque<Line> m_lines;
    QTimer m_blinkTimer;
    QTimer m_mouseTimer;
    TextPosition m_cursor;
    int m_topLine = 0;
    int m_leftColumn = 0;
    int m_maximumLines = 0;
    int m_widest = 0;
    TextPosition m_selectionFrom;
    TextPosition m_selectionTo;
    TextPosition m_anchorFirst;
    TextPosition m_anchorLast;
    QScrollBar *m_horizontalBar = nullptr;
    QScrollBar *m_verticalBar = nullptr;
    QFrame *m_cornerBox = nullptr;
    QPoint m_mousePosition;
    bool m_mouseMoved = false;
    int m_selectionMode = SelectCharacters;
    bool m_selecting = false;
    bool m_cursorShown = false;
    bool m_focused = false;
    int m_visibleLines = -1;
    int m_visibleColumns = -1;
    bool m_laidOut = false;
    // The fixed-width font is looked up and measured when the log is first
    // measured, laid out or painted, not when it is made: many logs are
    // made in pages that are never shown.
    void ensureFont() const;
    bool m_fontPending = true;
    // Text that comes before the log was first laid out in its font (while
    // it has never shown) leaves the scroll bars to be laid out when the
    // log shows or something reads them: laying them out needs the font.
    void catchUpLayout() const
    {
        if (m_layoutDeferred)
            const_cast<TextLogWidget *>(this)->layoutScrollBars();
    }
    bool m_layoutDeferred = false;
    bool m_constructing = false;
    int m_lineSpacing = 0;
    int m_lineHeight = 0;
    int m_characterWidth = 0;
    int m_ascent = 0;
    int m_updateDepth = 0;
    bool m_canPaste = false;
    int m_tabWidth = 8;
    int m_pendingFlags = 0;
    int m_highlightBackground = -1;
    unsigned char m_paintAttribute = ResetAttribute;
    int m_cursorStyle = UnderlineCursor;
    bool m_alwaysShowHorizontalBar = false;
    bool m_alwaysShowVerticalBar = false;
    bool m_copyAsStored = true;
    bool m_followOutput = true;
    bool m_atEnd = true;
    QRegularExpression m_lastSearch;
    bool m_lastSearchWholeWords = false;
    bool m_pendingReturn = false;
    std::array<QColor, 16> m_colours;
    // How many lines have each screen width, so that dropping the widest
    // line finds the next widest without walking the store.
    std::vector<int> m_widthCounts;
    int m_largestCounted = 0;
    // Wheel deltas below one line's worth add up instead of being lost.
    int m_wheelRemainder = 0;
    int m_horizontalWheelRemainder = 0;
    // Set by the person's sideways scrolling; until then a shown log starts
    // at column 0.
    bool m_userScrolledColumns = false;
};
