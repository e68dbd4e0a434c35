/*
 * Lets the user choose paper size, orientation and margins, with a live preview beside the
 * controls. Control signals reach slots that pass the new value on to the preview. The results
 * come from the controls and from m_pageSize, never from the preview. setPageLayout loads a layout
 * into the controls and pageLayout reads one back, both in millimetres.
 */
#include "gui/pagesetupdialog.h"

#include "gui/pagepreviewwidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

PageSetupDialog::PageSetupDialog(QWidget *parent)
    : ZorvanDialog(parent, "PageSetupDialog", true, "PageSetupDialog")
    , m_portrait(new QRadioButton(tr("&Portrait"), this))
    , m_landscape(new QRadioButton(tr("&Landscape"), this))
    , m_paperSize(new QComboBox(this))
    , m_preview(new PagePreviewWidget(this))
{
    setWindowTitle(tr("Page Setup"));
    // One entry per size id, so that the index is the id.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        m_paperSize->addItem(QPageSize::name(QPageSize::PageSizeId(id)));
    // paperSizeChanged is not connected yet, so this selection does not write m_pageSize; the
    // member's initial value has to agree with it.
    m_paperSize->setCurrentIndex(int(QPageSize::A4));

    auto *orientation = new QGroupBox(tr("Orientation"), this);
    auto *orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    m_portrait->setChecked(true);

    auto *margins = new QGroupBox(tr("Margins (millimetres)"), this);
    auto *marginLayout = new QFormLayout(margins);
    // The labels must follow the order of the side constants that index m_margins.
    const QString labels[SideCount] = { tr("Left:"), tr("Top:"), tr("Right:"), tr("Bottom:") };
    for (int side = 0; side < SideCount; ++side) {
        m_margins[side] = new QSpinBox(margins);
        m_margins[side]->setRange(0, 200);
        m_margins[side]->setValue(20);
        marginLayout->addRow(labels[side], m_margins[side]);
    }

    auto *controls = new QVBoxLayout;
    auto *paper = new QFormLayout;
    paper->addRow(tr("Paper &size:"), m_paperSize);
    controls->addLayout(paper);
    controls->addWidget(orientation);
    controls->addWidget(margins);
    controls->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addLayout(controls);
    body->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(buttonText(Ok), this);
    auto *cancel = new QPushButton(buttonText(Cancel), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    mainLayout()->addLayout(body, 1);
    mainLayout()->addLayout(buttons);

    // Connected only after the controls have their starting values, so filling them calls no slot;
    // the single updatePreview() at the end brings the preview into line.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_paperSize, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperSizeChanged);
    // One button is enough: the two exclude each other within their group box, so choosing either
    // toggles this one.
    connect(m_portrait, &QRadioButton::toggled, this, &PageSetupDialog::updatePreview);
    connect(m_margins[Left], &QSpinBox::valueChanged, this, &PageSetupDialog::setLeftMargin);
    connect(m_margins[Top], &QSpinBox::valueChanged, this, &PageSetupDialog::setTopMargin);
    connect(m_margins[Right], &QSpinBox::valueChanged, this, &PageSetupDialog::setRightMargin);
    connect(m_margins[Bottom], &QSpinBox::valueChanged, this, &PageSetupDialog::setBottomMargin);
    updatePreview();
}

PageSetupDialog::~PageSetupDialog() = default;

// Builds the layout anew at each call. QMarginsF takes left, top, right, bottom, in that order.
QPageLayout PageSetupDialog::pageLayout() const
{
    return QPageLayout(QPageSize(m_pageSize),
                       m_portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(m_margins[Left]->value(), m_margins[Top]->value(),
                                 m_margins[Right]->value(), m_margins[Bottom]->value()),
                       QPageLayout::Millimeter);
}

void PageSetupDialog::setPageLayout(const QPageLayout &layout)
{
    // Converted from the layout's own unit and rounded to the whole millimetres the spin boxes
    // hold: half an inch is 12.7 mm and becomes 13.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Changing the index signals paperSizeChanged, which stores the size and updates the preview.
    // If the entry is already selected there is no signal, so m_pageSize must already match the
    // combo box.
    m_paperSize->setCurrentIndex(int(layout.pageSize().id()));
    setOrientation(layout.orientation());
    setLeftMargin(qRound(margins.left()));
    setTopMargin(qRound(margins.top()));
    setRightMargin(qRound(margins.right()));
    setBottomMargin(qRound(margins.bottom()));
}

// Serves both as the spin box's slot and as a setter. Going from 20 to 30 in code, setValue
// signals and enters this method again with 30; that inner setValue changes nothing and emits
// nothing, which ends the recursion. The other three margin setters work the same way.
void PageSetupDialog::setLeftMargin(int n)
{
    m_margins[Left]->setValue(n);
    m_preview->setLeftMargin(n);
}

void PageSetupDialog::setRightMargin(int n)
{
    m_margins[Right]->setValue(n);
    m_preview->setRightMargin(n);
}

void PageSetupDialog::setTopMargin(int n)
{
    m_margins[Top]->setValue(n);
    m_preview->setTopMargin(n);
}

void PageSetupDialog::setBottomMargin(int n)
{
    m_margins[Bottom]->setValue(n);
    m_preview->setBottomMargin(n);
}

void PageSetupDialog::setOrientation(QPageLayout::Orientation o)
{
    // Checking one button releases the other. Neither is unchecked directly, because an exclusive
    // group keeps its checked button.
    if (o == QPageLayout::Landscape)
        m_landscape->setChecked(true);
    else
        m_portrait->setChecked(true);
    m_preview->setOrientation(o);
}

// Records the size that pageLayout() will report. The combo box is not moved here; a size chosen
// in code goes through its index, as in setPageLayout.
void PageSetupDialog::setPageSize(QPageSize::PageSizeId ps)
{
    m_pageSize = ps;
    m_preview->setPageSize(ps);
}

void PageSetupDialog::paperSizeChanged(int index)
{
    // The index is -1 when the combo box has no selection; the bounds keep the cast within the
    // known size ids.
    if (index < 0 || index > int(QPageSize::LastPageSize))
        return;
    setPageSize(QPageSize::PageSizeId(index));
}

// Pushes the whole state rather than one value, so it serves both the first display and an
// orientation change.
void PageSetupDialog::updatePreview()
{
    m_preview->setOrientation(m_portrait->isChecked() ? QPageLayout::Portrait
                                                      : QPageLayout::Landscape);
    m_preview->setPageSize(m_pageSize);
    m_preview->setLeftMargin(m_margins[Left]->value());
    m_preview->setRightMargin(m_margins[Right]->value());
    m_preview->setTopMargin(m_margins[Top]->value());
    m_preview->setBottomMargin(m_margins[Bottom]->value());
}
