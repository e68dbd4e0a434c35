// The widget inside the memory window: a run of memory elements drawn as
// text lines in a fixed-pitch font (address, number cells in a radix, one
// text character per element), with its own scroll bars, a blinking cursor
// in the data or the text area, a selection, copy and paging. It never asks
// the debugger: the window hands it the elements and writes back the edits
// it announces with entryChanged. The layout is worked out in character
// cells by the static functions below, so it can be checked without pixels.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QScrollBar;
class QTimer;

struct MemoryElement
{
    enum Flag : quint32 { Readable = 1 };
    quint64 value = 0;
    quint32 flags = 0;

    bool isReadable() const { return flags & Readable; }
};

class MemoryWindowView : public QWidget
{
    Q_OBJECT
public:
    enum Mode { DataAndText = 0, DataOnly = 1, TextOnly = 2 };
    enum Area { DataArea = 1, TextArea = 2 };
    static constexpr int MaxColumns = 256;
    static constexpr int AddressWidth = 8;

    explicit MemoryWindowView(QWidget *parent = nullptr);
    ~MemoryWindowView() override;

    // Characters of one cell; 0 for a radix without cells.
    static int cellWidthFor(int radix, bool isSigned, int elementWidth);
    // Characters of a full line of the given columns.
    static int lineLengthFor(int addressWidth, int columns, int cellWidth, int groupSize, int mode);
    // Elements per group of 8 bytes; 0 for no grouping.
    static int groupSizeFor(int columns, int elementWidth, bool fixedColumns, bool powerOfTwo);
    // The columns that fit visibleColumns characters.
    static int automaticColumnsFor(int visibleColumns, int addressWidth, int cellWidth, int mode,
                                   int elementWidth, bool powerOfTwo);

    // What the window calls.
    void setElements(quint32 start, int elementWidth, std::vector<MemoryElement> elements);
    void clearElements();
    // The width of the elements the next read delivers: the columns that
    // fit, and so the bytes a read of the view asks for, follow it.
    void setElementWidth(int elementWidth);
    // 0 = automatic.
    void setColumns(int columns);
    void setRadix(int radix, bool isSigned);
    void setMode(int mode);
    void setAddressOrder(int order);
    // With an automatic size the view shows what fits and asks for more.
    void setAutomaticSize(bool on);
    void setPowerOfTwoColumns(bool on);
    void setMessage(const QString &text, bool shown);
    void selectAll();
    void copySelection();
    // All shown lines, or only the visible ones.
    void copyLines(bool visibleOnly = false);

    quint32 startAddress() const { return m_start; }
    int elementWidth() const { return m_width; }
    int availableCount() const { return int(m_elements.size()); }
    int shownCount() const { return m_shown; }
    const MemoryElement &element(int index) const { return m_elements.at(size_t(index)); }
    int columns() const { return m_columns; }
    bool automaticColumns() const { return m_autoColumns; }
    int groupSize() const { return m_group; }
    int cellWidth() const { return m_cellWidth; }
    int radix() const { return m_radix; }
    bool isSigned() const { return m_signed; }
    int mode() const { return m_mode; }
    int addressOrder() const { return m_order; }
    bool isDescending() const { return m_order == 1 || m_order == 2; }
    int anchor() const { return m_anchor; }
    int visibleRows() const { return m_visibleRows; }
    int visibleColumns() const { return m_visibleColumns; }
    int firstRow() const { return m_firstRow; }
    int firstColumn() const { return m_firstColumn; }
    int totalRows() const;
    int lineLength() const;
    QString message() const { return m_messageShown ? m_message : QString(); }
    int cursorArea() const { return m_area; }
    int cursorIndex() const { return m_cursorIndex; }
    int cursorDigit() const { return m_cursorDigit; }
    bool selectionActive() const { return m_selectionActive; }
    bool selectionShown() const { return m_selectionShown; }
    quint32 selectionStart() const { return m_selectionFrom; }
    quint32 selectionEnd() const { return m_selectionTo; }
    void setSelection(quint32 from, quint32 to);
    QString editBuffer() const { return m_editBuffer; }

    // The array index and address of the element at a display position.
    int arrayIndex(int position) const;
    quint32 addressAt(int position) const;
    // The text of a row of shown elements as copy lays it out.
    QString lineText(int row) const;
    QString cellText(int position, bool justify) const;
    QChar textCharacter(int position) const;

    struct Hit
    {
        int position = -1;
        int digit = 0;
        int area = 0;
        bool onCharacter = false;
        bool shown = false;
    };
    Hit hitTest(int column, int row) const;

signals:
    void entryChanged(uint address, uint64_t &value);
    void adjustStartAddress(int delta);
    void delayedRefreshRequired();

public slots:
    void vScrollBarValueChanged(int value);
    void hScrollBarValueChanged(int value);
    void blinkCursor();
    void mouseTick();
    void pageUp(bool adjust);
    void pageUp();
    void pageDown(bool adjust);
    void pageDown();
    void moveStartAddressDownLine();
    void moveStartAddressUpLine();
    void moveStartAddressDownLines(int lines);
    void moveStartAddressUpLines(int lines);
    void moveStartAddressDownPage();
    void moveStartAddressUpPage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum Change : int {
        Relayout = 1,
        AutoColumns = 2,
        Grouping = 4,
        AutoSize = 8,
        ScrollRanges = 16,
        Anchor = 32,
        Repaint = 64,
    };
    void begin();
    void end();
    void mark(int changes) { m_pending |= changes; }
    void apply(int changes);
    void relayout();
    void placeScrollBars();
    void emitMove(qint64 bytes);
    int lineBytes() const { return m_columns * m_width; }
    int groupGaps(int count) const;
    // The first character column of a line position's cell and text character.
    int cellColumn(int inLine) const;
    int textColumn(int inLine) const;
    QString buildLine(int row, bool alignText) const;
    void moveCursor(int position, int digit);
    void commitEditBuffer();
    void changeElement(int position, quint64 value);
    void typeDigit(int digit);
    void restartBlink();
    bool glyphFits(char16_t code) const;

    std::vector<MemoryElement> m_elements;
    quint32 m_start = 0;
    int m_width = 1;
    int m_shown = 0;
    int m_radix = 16;
    bool m_signed = false;
    int m_cellWidth = 2;
    QString m_filler = QStringLiteral("--");
    int m_columns = 16;
    int m_group = 0;
    int m_mode = DataAndText;
    bool m_autoColumns = true;
    bool m_autoSize = false;
    bool m_powerOfTwo = false;
    int m_order = 0;
    int m_anchor = 0;
    int m_visibleRows = 0;
    int m_visibleColumns = 0;
    int m_firstRow = 0;
    int m_firstColumn = 0;
    int m_area = DataArea;
    int m_cursorIndex = 0;
    int m_cursorDigit = 0;
    bool m_cursorPhase = false;
    quint32 m_selectionFrom = 0;
    quint32 m_selectionTo = 0;
    bool m_selectionActive = false;
    bool m_selectionShown = false;
    QString m_message;
    bool m_messageShown = false;
    QString m_editBuffer;
    int m_batchDepth = 0;
    int m_pending = 0;
    int m_lineHeight = 1;
    int m_charWidth = 1;
    int m_charHeight = 1;
    int m_ascent = 0;
    int m_mouseX = 0;
    int m_mouseY = 0;
    bool m_dragging = false;
    QScrollBar *m_vScrollBar;
    QScrollBar *m_hScrollBar;
    QWidget *m_corner;
    QTimer *m_blinkTimer;
    QTimer *m_mouseTimer;
    // Per 16-bit code: 0 not yet measured, 1 fits the cell, 2 does not.
    mutable std::vector<quint8> m_glyphFits;
};
