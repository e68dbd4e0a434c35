// The register map of a board memory definition: one drawing per register
// with its name and access above a row of cells, one cell per bit field (and
// one per run of unlabelled bits), bit 31 at the left. Laid out from the
// outline's register rows; the outline scrolls it to the caret's register.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QString>

#include <array>

class Q3ListViewItem;

// One register as the map draws it.
struct RegisterMapRecord
{
    static constexpr int MaxBits = 32;

    // Pixels per bit.
    int cellWidth = 30;
    int rowHeight = 30;
    // Top of the drawing in the map.
    int y = 0;
    int bits = 32;
    QString name;
    QString access;
    // Per bit, bit 0 first: the field's name, the bits of its cell and the
    // label's width in the cell font.
    std::array<QString, MaxBits> labels;
    std::array<int, MaxBits> span;
    std::array<int, MaxBits> labelWidth;

    // The cells from bit 0 up: (first bit, bit count).
    QList<QPair<int, int>> cells() const;
};

class RegisterMapView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit RegisterMapView(QWidget *parent = nullptr);

    const QList<RegisterMapRecord> &records() const { return m_records; }
    void clear();
    // Lays the registers out from the outline's top-level XML rows.
    void layout(Q3ListViewItem *firstRow);
    // The size the drawing needs.
    QSize contentsSize() const { return m_contentsSize; }
    void setContentsSize(const QSize &size);
    // Scrolls so that contents y is at the top.
    void scrollToY(int y);
    int contentsY() const;

    QFont cellFont() const { return m_cellFont; }
    QFont titleFont() const { return m_titleFont; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addRegister(Q3ListViewItem *row, int &y, int titleSpacing);
    void layoutRows(Q3ListViewItem *first, int &y, int titleSpacing);
    void updateScrollBars();

    QList<RegisterMapRecord> m_records;
    QSize m_contentsSize { 1000, 0 };
    QFont m_cellFont;
    QFont m_titleFont;
};
