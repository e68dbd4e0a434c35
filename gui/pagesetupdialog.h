// Edits the paper of a printout: size, orientation and the four margins (in
// millimetres), with a sketch of the page that follows every change. The
// caller reads the result from pageLayout() when the dialog is accepted.
#pragma once

#include "gui/zorvandialog.h"

#include <QPageLayout>
#include <QPageSize>

class PagePreviewWidget;
class QComboBox;
class QRadioButton;
class QSpinBox;

class PageSetupDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(QWidget *parent = nullptr);
    ~PageSetupDialog() override;

    PagePreviewWidget *pagePreview() const { return m_preview; }
    QRadioButton *portraitButton() const { return m_portrait; }
    QRadioButton *landscapeButton() const { return m_landscape; }
    // Its index is the QPageSize::PageSizeId of the entry.
    QComboBox *paperSizeSelector() const { return m_paperSize; }
    QSpinBox *leftMarginBox() const { return m_margins[Left]; }
    QSpinBox *topMarginBox() const { return m_margins[Top]; }
    QSpinBox *rightMarginBox() const { return m_margins[Right]; }
    QSpinBox *bottomMarginBox() const { return m_margins[Bottom]; }
    QPageSize::PageSizeId pageSize() const { return m_pageSize; }

    // The choices as a page layout, margins in millimetres.
    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout &layout);

public slots:
    void setLeftMargin(int n);
    void setRightMargin(int n);
    void setTopMargin(int n);
    void setBottomMargin(int n);
    void setOrientation(QPageLayout::Orientation o);
    // Changes the sketch and pageSize, not the selector.
    void setPageSize(QPageSize::PageSizeId ps);
    void paperSizeChanged(int index);
    // Copies the dialog's controls into the sketch.
    void updatePreview();

private:
    enum Side { Left, Top, Right, Bottom, SideCount };

    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QComboBox *m_paperSize;
    QSpinBox *m_margins[SideCount];
    PagePreviewWidget *m_preview;
    QPageSize::PageSizeId m_pageSize = QPageSize::A4;
};
