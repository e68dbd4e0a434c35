// A row of up to twenty segments, each an optional icon and a text that may
// be bold; used for status lines made of several parts.
#pragma once

#include "gui/zorvanlabel.h"

#include <QPixmap>

#include <array>

class TextIconLabel : public ZorvanLabel
{
public:
    static constexpr int SegmentCount = 20;
    enum PixmapPlace { BeforeText = 1, AtRightEnd = 2 };

    explicit TextIconLabel(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = {});

    // Indexes above 19 are ignored.
    virtual void setSegmentPixmap(int index, const QPixmap &pixmap);
    virtual void setSegmentText(int index, const QString &text);
    virtual void setSegmentBold(int index, bool bold);

    QString segmentText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Set directly by owners.
    int m_pixmapSpacing = 0;
    int m_pixmapPlace = BeforeText;
    int m_leftMargin = 2;
    int m_verticalPadding = 0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static bool validIndex(int index) { return index >= 0 && index < SegmentCount; }

    std::array<QString, SegmentCount> m_texts;
    std::array<QPixmap, SegmentCount> m_pixmaps;
    std::array<bool, SegmentCount> m_bold {};
    QFont m_boldFont;
};
