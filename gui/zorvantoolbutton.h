// The program's tool button: painted with gradient fills when given them,
// with its own context menu, a separate signal for clicks with Shift or Ctrl
// held, and, inside a widget strip, the main window's picture size.
#pragma once

#include "gui/qt3/q3popupmenu.h"
#include "gui/zorvanlineargradient.h"

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QToolButton>

class ZorvanToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ZorvanToolButton(QWidget *parent = nullptr, const char *name = nullptr);
    // The normal fill, and one fill for the hover, second and checked looks.
    ZorvanToolButton(QWidget *parent, const char *name, const ZorvanLinearGradient &normal,
                     const ZorvanLinearGradient &other);

    void setFills(const ZorvanLinearGradient &normal, const ZorvanLinearGradient &second,
                  const ZorvanLinearGradient &hover, const ZorvanLinearGradient &checked,
                  const QString &text);
    void setFills(const ZorvanLinearGradient &normal, const ZorvanLinearGradient &other,
                  const QString &text);
    // The gradient look is used once the checked fill names a preset.
    bool usesCustomLook() const { return (m_checkedFill.m_kind & 0xFF) != 0; }

    // Shown on a right click; not owned.
    void setContextMenu(Q3PopupMenu *menu) { m_contextMenu = menu; }
    Q3PopupMenu *contextMenu() const { return m_contextMenu; }

    QSize sizeHint() const override;

signals:
    // A left click with Shift or Ctrl held, in place of clicked().
    void shiftClicked();

public slots:
    // Shows the button's menu, without shortcuts when it is one of ours.
    void openPopup();
    // Pictures of 32x32 instead of 16x16.
    void setUsesBigPixmap(bool big);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followPixmapSizeInStrip(QWidget *parent);
    bool storeFill(ZorvanLinearGradient &stored, const ZorvanLinearGradient &fill);

    bool m_modifiedPress = false;
    QPointer<Q3PopupMenu> m_contextMenu;
    ZorvanLinearGradient m_normalFill;
    ZorvanLinearGradient m_hoverFill;
    ZorvanLinearGradient m_secondFill; // kept for the users; not drawn here
    ZorvanLinearGradient m_checkedFill;
    mutable QSize m_customHint;
    mutable QString m_customHintText;
    mutable QFont m_customHintFont;
};
