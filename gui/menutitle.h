// A title row inside a popup menu: the title on a rounded band, with an
// optional badge at its right end.
#pragma once

#include "gui/qtxsinglewidgetaction.h"

#include <QLabel>

class MenuTitle : public QLabel
{
public:
    MenuTitle(const QString &text, QWidget *parent);
    explicit MenuTitle(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QString m_badgeText;
    QFont m_badgeFont;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
};

// Shows a MenuTitle in a menu; counts as a separator there.
class MenuTitleAction : public QTx::SingleWidgetAction
{
public:
    MenuTitleAction(const QString &text, QWidget *parent);
};

// Adds a title row to a popup menu; nothing for an empty title or for a menu
// that is not a Q3PopupMenu.
void addMenuTitle(QWidget *menu, const QString &title);
