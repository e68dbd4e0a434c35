// Flat buttons that look like links: LinkButton with a picture at the left
// (and optionally one after the text), PlainLinkButton with text only. Both
// can be dragged away as the location they stand for.
#pragma once

#include "foundation/bookmark.h"

#include <QPixmap>
#include <QPoint>
#include <QToolButton>

// What both link buttons share: the link text, the location they stand for,
// and dragging that location away.
class LinkButtonBase : public QToolButton
{
    Q_OBJECT
public:
    QString linkText() const { return m_text; }
    QString secondText() const { return m_secondText; }
    void setSecondText(const QString &text) { m_secondText = text; }
    void setNoHoverUnderline(bool off) { m_noHoverUnderline = off; }
    const Bookmark &link() const { return m_link; }

protected:
    LinkButtonBase(QWidget *parent, const QString &text, const Bookmark &link);
    // Pointing hand, auto-raise, and the font scaled unless the scale is 1.
    void setUpLinkLook(double fontScale);
    // Fills the button and sets the painter up for the link text.
    void beginLinkPaint(QPainter &painter);
    int linkHeight() const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Starts a copy drag of the link.
    virtual void startDrag();

    QString m_text;
    QString m_secondText;
    bool m_noHoverUnderline = false;
    Bookmark m_link;
    QPoint m_pressPoint;
};

class LinkButton : public LinkButtonBase
{
    Q_OBJECT
public:
    // Stands for the location: shows its picture and has it as tool tip.
    LinkButton(QWidget *parent, const QString &text, const Bookmark &link, double fontScale = 1.0);
    // Calls the receiver's slot when clicked.
    template <typename Receiver>
    LinkButton(QWidget *parent, const QString &text, const Receiver *receiver,
               void (Receiver::*slot)(), const QPixmap &pixmap, double fontScale = 1.0)
        : LinkButtonBase(parent, text, Bookmark()), m_pixmap(pixmap)
    {
        connect(this, &QToolButton::clicked, receiver, slot);
        init(fontScale);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap &pixmap);
    // Drawn after the text; a null picture removes it.
    QPixmap trailingPixmap() const { return m_trailingPixmap; }
    void setTrailingPixmap(const QPixmap &pixmap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as drawn: shortened with "..." when the button is too narrow.
    QString shownText() const;
    // Where the trailing picture is drawn; null without one.
    QRect trailingPixmapRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void init(double fontScale);
    QRect textRect() const;

    QPixmap m_pixmap;
    QPixmap m_trailingPixmap;
};

class PlainLinkButton : public LinkButtonBase
{
    Q_OBJECT
public:
    template <typename Receiver>
    PlainLinkButton(QWidget *parent, const QString &text, const Receiver *receiver,
                    void (Receiver::*slot)(), double fontScale = 1.0)
        : LinkButtonBase(parent, text, Bookmark())
    {
        connect(this, &QToolButton::clicked, receiver, slot);
        setUpLinkLook(fontScale);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
