// What the editing core needs to know of the screen when a transaction closes:
// which line and column are at the top left, how many fit, and how to ask for
// a repaint. The widget implements it; CodeEditPlainViewport keeps the numbers
// for a core without a widget.
#pragma once

class CodeEditViewport
{
public:
    virtual ~CodeEditViewport() = default;

    // The store functions only keep the number (and move a scroll bar);
    // CodeEditCore::setTopLine clamps and repaints.
    virtual int topLine() const = 0;
    virtual void storeTopLine(int line) = 0;
    // The first visible display column.
    virtual int leftColumn() const = 0;
    virtual void storeLeftColumn(int column) = 0;
    // Whole lines and display columns that fit; 0 while unknown.
    virtual int visibleLines() const = 0;
    virtual int visibleColumns() const = 0;

    virtual void repaintAll() { }
    virtual void repaintLines(int first, int last) { }
    virtual void restartCaretBlink() { }
};

class CodeEditPlainViewport : public CodeEditViewport
{
public:
    int topLine() const override { return m_topLine; }
    void storeTopLine(int line) override { m_topLine = line; }
    int leftColumn() const override { return m_leftColumn; }
    void storeLeftColumn(int column) override { m_leftColumn = column; }
    int visibleLines() const override { return m_visibleLines; }
    int visibleColumns() const override { return m_visibleColumns; }
    void setVisible(int lines, int columns)
    {
        m_visibleLines = lines;
        m_visibleColumns = columns;
    }

private:
    int m_topLine = 0;
    int m_leftColumn = 0;
    int m_visibleLines = 0;
    int m_visibleColumns = 0;
};
