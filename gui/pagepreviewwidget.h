// A sketch of a sheet of paper: its size and orientation in proportion, the
// margins as a dashed frame and the printed area as grey lines of text.
// Margins are in millimetres.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QWidget>

class PagePreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PagePreviewWidget(QWidget *parent = nullptr);

    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }
    int topMargin() const { return m_topMargin; }
    int bottomMargin() const { return m_bottomMargin; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QPageSize::PageSizeId pageSize() const { return m_pageSize; }

    QSize sizeHint() const override { return QSize(160, 200); }

public slots:
    void setLeftMargin(int n);
    void setRightMargin(int n);
    void setTopMargin(int n);
    void setBottomMargin(int n);
    void setOrientation(QPageLayout::Orientation o);
    void setPageSize(QPageSize::PageSizeId ps);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId m_pageSize = QPageSize::A4;
};
