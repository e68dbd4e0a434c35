// The program's line edit: a grey hint while it is empty (optionally with a
// progress fill behind it) and a coloured status badge at its right end,
// which can be clickable. The first click into an unfocused edit selects
// its text and does nothing else.
#pragma once

#include "gui/zorvanlineargradient.h"

#include <QLineEdit>

class ZorvanLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZorvanLineEdit(QWidget *parent = nullptr, const char *name = nullptr);

    QString hintText() const { return m_hintText; }
    void setHintText(const QString &text);
    QString statusText() const { return m_statusText; }
    // The badge is clickable while the hover fill names a preset. Typed
    // text stops short of the badge.
    void setStatus(const QString &text, const ZorvanLinearGradient &fill,
                   const ZorvanLinearGradient &hoverFill);
    // The standard clickable badge.
    void setStatusText(const QString &text);
    const ZorvanLinearGradient &statusFill() const { return m_statusFill; }
    const ZorvanLinearGradient &statusHoverFill() const { return m_statusHoverFill; }
    // Where the badge was last painted; null when the last paint showed none.
    QRect statusRect() const { return m_statusRect; }
    bool statusHovered() const { return m_statusHovered; }

    // The done fraction of a search, drawn behind the hint; the caller
    // updates the edit after setting it.
    double progress() const { return m_progress; }
    void setProgress(double progress) { m_progress = progress; }

    bool hintWhileFocused() const { return m_hintWhileFocused; }
    bool statusWhileFocused() const { return m_statusWhileFocused; }

signals:
    void badgeClicked();

public slots:
    virtual void setHintWhileFocused(bool show);
    virtual void setStatusWhileFocused(bool show);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool badgeClickable() const { return (m_statusHoverFill.m_kind & 0xFF) != 0; }
    void setStatusHovered(bool hovered);

    QString m_hintText;
    QString m_statusText;
    bool m_hintWhileFocused = true;
    bool m_statusWhileFocused = true;
    bool m_focusClick = false;
    bool m_statusHovered = false;
    ZorvanLinearGradient m_statusFill;
    ZorvanLinearGradient m_statusHoverFill;
    QRect m_statusRect;
    double m_progress = 0.0;
};
