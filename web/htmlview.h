// A web view whose clicked links are reported, not followed: local files as
// their path (with "#" and the fragment when there is one), other links as
// their full text.
#pragma once

#include "web/zorvanwebview.h"

#include <QPoint>
#include <QString>
#include <QUrl>

class HTMLView : public ZorvanWebView
{
    Q_OBJECT
public:
    explicit HTMLView(QWidget *parent = nullptr);

    static QString linkText(const QUrl &url);

signals:
    void linkClicked(const QString &url);
    void contextMenuRequested(const QPoint &point);

public slots:
    void urlLinkClicked(const QUrl &url);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
