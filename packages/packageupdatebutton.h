// A flat button that shows a package's update: a small picture and a text,
// underlined while the pointer is over it. The dashboard lists one per
// package update.
#pragma once

#include "foundation/bookmark.h"

#include <QPixmap>
#include <QString>
#include <QToolButton>

class PackageUpdateButton : public QToolButton
{
    Q_OBJECT
public:
    PackageUpdateButton(const QPixmap &pixmap, QWidget *parent, const QString &text, const QString &name);

    QSize minimumSizeHint() const override;

    QString name() const { return m_name; }
    QString text() const { return m_text; }
    // Left for the button's user: what a click opens.
    Bookmark bookmark;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    bool m_underlineOnHover = true;
    QString m_text;
    QPixmap m_pixmap;
};
