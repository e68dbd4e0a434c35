/*
 * Stacks a heading, an HTML panel and a closing label; the labels are filled through their
 * accessors, the panel through setHtml.
 */
#include "packages/packagemanagersummarywidget.h"

#include "web/webviews.h"

#include <QBoxLayout>
#include <QLabel>

PackageManagerSummaryWidget::PackageManagerSummaryWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    layout->addSpacing(30);
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    // Package titles and error texts come from outside: no script runs here.
    m_web = WebViews::instance().createHtmlPanel(this);
    layout->addWidget(m_web->widget());
    m_trailing = new QLabel(this);
    m_trailing->setWordWrap(true);
    layout->addWidget(m_trailing);
    layout->addStretch(100);
}

void PackageManagerSummaryWidget::setHtml(const QString &html)
{
    // Stored before the empty test, so html() also reports that nothing is shown.
    m_html = html;
    if (html.isEmpty()) {
        m_web->widget()->hide();
        return;
    }
    // The new body is set before the panel is shown, since a hidden panel still holds its former
    // text.
    m_web->setBodyHtml(html);
    m_web->widget()->show();
}
