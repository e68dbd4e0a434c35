/*
 * Wraps an HTML fragment in a styled page and loads it; a changed font or style sheet shows only
 * at the next setBodyHtml.
 */
#include "web/zorvanwebwidget.h"

QString ZorvanWebWidget::globalStyleSheet;

ZorvanWebWidget::ZorvanWebWidget(QWidget *parent)
    : ZorvanWebView(parent)
{
}

QString ZorvanWebWidget::pageHtml(const QString &bodyHtml) const
{
    const QString size = QString::number(font().pointSize());
    // At equal specificity later rules win: font, then global sheet, then the widget's own. Tables
    // repeat the size because without a doctype they do not inherit it.
    return QStringLiteral("<html><head><style>") + QStringLiteral("body { font-family: ")
            + font().family() + QStringLiteral("; ") + QStringLiteral("font-size: ") + size
            + QStringLiteral("pt;") + QStringLiteral(" }") + QStringLiteral("table { ")
            + QStringLiteral("font-size: ") + size + QStringLiteral("pt;")
            + QStringLiteral(" }") + globalStyleSheet + m_styleSheet
            + QStringLiteral("</style></head>") + QStringLiteral("<body>") + bodyHtml
            + QStringLiteral("</body></html>");
}

void ZorvanWebWidget::setBodyHtml(const QString &bodyHtml)
{
    setHtml(pageHtml(bodyHtml), QUrl());
}
