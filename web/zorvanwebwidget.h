// A web view for HTML fragments: the body is wrapped in a page styled with the
// widget's own font, the process-wide style sheet and the widget's own.
#pragma once

#include "web/webviews.h"
#include "web/zorvanwebview.h"

#include <QString>

class ZorvanWebWidget : public ZorvanWebView, public HtmlPanel
{
    Q_OBJECT
public:
    explicit ZorvanWebWidget(QWidget *parent = nullptr);

    QString styleSheetText() const { return m_styleSheet; }
    void setStyleSheetText(const QString &css) override { m_styleSheet = css; }

    // The whole page that setBodyHtml shows.
    QString pageHtml(const QString &bodyHtml) const;
    void setBodyHtml(const QString &bodyHtml) override;
    QWidget *widget() override { return this; }

    // Added to every widget's page; set by the host.
    static QString globalStyleSheet;

private:
    QString m_styleSheet;
};
