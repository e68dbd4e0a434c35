/*
 * Builds a row of a stripe and a column, the column holding a header above the content frame. The
 * header is given the frame as its disclosed widget, so reveal and conceal only pass the call on
 * to it.
 */
#include "gui/disclosurepanel.h"

#include "gui/disclosurewidget.h"
#include "gui/gradientwidget.h"

#include <QBoxLayout>

DisclosurePanel::DisclosurePanel(const QString &title, QWidget *parent, const char *name,
                                 double titleScale)
    : ZorvanFrame(parent, name)
{
    setFrameStyle(QFrame::NoFrame);

    m_stripe = new GradientWidget(this);
    m_stripe->setFixedWidth(25);
    m_stripe->hide();

    auto *row = new QHBoxLayout(this);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);

    m_header = new DisclosureWidget(title, this, DisclosureWidget::ButtonAfterTitle, titleScale);

    m_contentFrame = new Q3Frame(this);
    m_contentLayout = new QVBoxLayout(m_contentFrame);
    m_contentFrame->setAutoFillBackground(autoFillBackground());
    m_contentFrame->setBackgroundRole(backgroundRole());
    m_header->addDisclosedWidget(m_contentFrame);

    column->addSpacing(4);
    column->addWidget(m_header, 0);
    column->addWidget(m_contentFrame, 100);
    column->addSpacing(4);

    row->addWidget(m_stripe, 0);
    row->addLayout(column, 100);
}

void DisclosurePanel::reveal()
{
    m_header->reveal();
}

void DisclosurePanel::conceal()
{
    m_header->conceal();
}

namespace {

void deleteLayoutItems(QLayout *layout)
{
    // Taking an item out leaves the rest to move up, so index 0 is asked for until it yields null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            deleteLayoutItems(inner);
        // For a nested layout the item is the layout itself, so it goes only after the recursion
        // has emptied it.
        delete item;
    }
}

} // namespace

void DisclosurePanel::clear()
{
    deleteLayoutItems(m_contentLayout);
}
