// The memory-summary row that follows a successful build in the build log:
// for each memory range of the target its name, a bar of the sections placed
// in it and how much of it is used.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QColor>
#include <QList>
#include <QString>

struct MemorySummarySegment
{
    quint32 start = 0; // offset from the start of the range
    quint32 length = 0;
    QColor colour;
};

struct MemorySummaryRecord
{
    QString name;
    quint32 size = 0;
    quint32 used = 0;
    QList<MemorySummarySegment> segments;
};

// "42%" of a range; 64-bit arithmetic, so large ranges do not wrap, and an
// empty text for a range of size 0.
QString memoryPercentageUsedString(quint32 used, quint32 size);

class MemorySummaryListViewItem : public ZorvanListViewItem
{
public:
    MemorySummaryListViewItem(Q3ListView *view, Q3ListViewItem *after,
        const QList<MemorySummaryRecord> &records);
    ~MemorySummaryListViewItem() override;

    const QList<MemorySummaryRecord> &records() const { return m_records; }
    // The usage line of one range as painted.
    static QString usageText(const MemorySummaryRecord &record);

    void setupHeight() override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    void paintCell(
        QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
    QList<MemorySummaryRecord> m_records;
};
