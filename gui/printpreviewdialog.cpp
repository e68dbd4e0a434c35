/*
 * Shows a document one page at a time. Slider moves and button clicks all end in setPageNumber,
 * which limits the request to the existing pages, stores it and refreshes the slider, buttons,
 * label and view. The view holds no page of its own: when it paints, it asks the dialog for the
 * document and the current page.
 */
#include "gui/printpreviewdialog.h"

#include "gui/fontscale.h"
#include "gui/previewdocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

PreviewDocument::~PreviewDocument() = default;

// The current page on a grey desk, as large as the widget allows with the
// paper's proportions.
class PrintPreviewDialog::PageView : public QWidget
{
public:
    explicit PageView(PrintPreviewDialog *dialog) : QWidget(dialog), m_dialog(dialog)
    {
        setMinimumSize(scaledToFont(QSize(200, 260), this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Mid));
        PreviewDocument *document = m_dialog->document();
        const int page = m_dialog->currentPage();
        // A document without pages still has current page 0, which fails the last test, so only
        // the desk is drawn.
        if (!document || page < 0 || page >= document->pageCount())
            return;
        QSizeF paper = document->pageSize();
        // An empty size has no proportions to scale, so a portrait sheet stands in for it.
        if (paper.isEmpty())
            paper = QSizeF(595, 842);
        const QRectF area = QRectF(rect()).adjusted(12, 12, -12, -12);
        // The tighter direction decides the scale. A 500 x 424 widget leaves an area of 476 x 400;
        // paper of 600 x 800 is fitted to 300 x 400 and centred with its left edge at 100.
        const QSizeF fitted = paper.scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.fillRect(target.translated(3, 3), palette().color(QPalette::Dark));
        painter.fillRect(target, Qt::white);
        painter.save();
        // The clip keeps a document from painting over the desk, and restore drops it with any
        // other painter state the document changed.
        painter.setClipRect(target);
        document->paintPage(&painter, page, target);
        painter.restore();
    }

private:
    PrintPreviewDialog *m_dialog;
};

PrintPreviewDialog::PrintPreviewDialog(PreviewDocument *document, QWidget *parent)
    : ZorvanDialog(parent, "PrintPreviewDialog", true, "PrintPreviewDialog", QSize(520, 640))
    , m_document(document)
    , m_pageView(new PageView(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_pageLabel(new QLabel(this))
    , m_first(new QPushButton(tr("First"), this))
    , m_previous(new QPushButton(tr("Previous"), this))
    , m_next(new QPushButton(tr("Next"), this))
    , m_last(new QPushButton(tr("Last"), this))
{
    setWindowTitle(tr("Print Preview"));
    const int count = document ? document->pageCount() : 0;
    m_slider->setRange(0, qMax(0, count - 1));
    m_slider->setPageStep(1);

    auto *navigation = new QHBoxLayout;
    navigation->addWidget(m_first);
    navigation->addWidget(m_previous);
    navigation->addWidget(m_pageLabel, 1, Qt::AlignCenter);
    navigation->addWidget(m_next);
    navigation->addWidget(m_last);
    QVBoxLayout *layout = mainLayout();
    layout->addWidget(m_pageView, 1);
    layout->addWidget(m_slider);
    layout->addLayout(navigation);

    connect(m_first, &QPushButton::clicked, this, &PrintPreviewDialog::firstPage);
    connect(m_previous, &QPushButton::clicked, this, &PrintPreviewDialog::previousPage);
    connect(m_next, &QPushButton::clicked, this, &PrintPreviewDialog::nextPage);
    connect(m_last, &QPushButton::clicked, this, &PrintPreviewDialog::lastPage);
    connect(m_slider, &QSlider::valueChanged, this, &PrintPreviewDialog::setPageNumber);
    // The current page is still -1 here, so this call is not mistaken for a repeat and fills in
    // the label and button states.
    setPageNumber(0);
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

QWidget *PrintPreviewDialog::pageView() const
{
    return m_pageView;
}

void PrintPreviewDialog::setPageNumber(int n)
{
    const int count = m_document ? m_document->pageCount() : 0;
    // With 5 pages a request for 9 becomes 4 and one for -1 becomes 0. Without pages the limit is
    // -1, which the next test raises to 0.
    int target = n < count - 1 ? n : count - 1;
    if (target < 0)
        target = 0;
    if (target == m_currentPage)
        return;
    // Set first: the slider's own signal then finds the page current.
    m_currentPage = target;
    m_slider->setValue(target);
    m_first->setEnabled(target > 0);
    m_previous->setEnabled(target > 0);
    // Without pages this compares 0 with -1, so all four buttons end up disabled.
    m_next->setEnabled(target < count - 1);
    m_last->setEnabled(target < count - 1);
    m_pageView->update();
    m_pageLabel->setText(tr("Page %1 of %2").arg(target + 1).arg(count));
}

void PrintPreviewDialog::firstPage()
{
    setPageNumber(0);
}

void PrintPreviewDialog::lastPage()
{
    setPageNumber((m_document ? m_document->pageCount() : 0) - 1);
}

void PrintPreviewDialog::nextPage()
{
    setPageNumber(m_currentPage + 1);
}

void PrintPreviewDialog::previousPage()
{
    setPageNumber(m_currentPage - 1);
}
