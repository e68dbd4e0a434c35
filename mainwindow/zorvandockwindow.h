// The base of every tool window: it lives in one window group at a time,
// follows perspectives by its caption, and may carry a strip of tools along
// its top edge whose visibility is an environment option.
#pragma once

#include "gui/qt3/q3action.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class EnvironmentPropertyValue;
class QVBoxLayout;
class WidgetStrip;

class ZorvanDockWindow : public QWidget
{
    Q_OBJECT
public:
    // Entered in dockWindows (made on the first window) for its lifetime.
    explicit ZorvanDockWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~ZorvanDockWindow() override;

    // Where the window sits in a perspective by default: a group's object
    // name, with "*" when it shows there, "^" when it is its group's current
    // window, bare when it is hidden. Each tool window supplies its own.
    virtual QString defaultPerspectiveLayout(const QString &perspective);

    // The window's contents go here, below the dock toolbar.
    QVBoxLayout *mainLayout() const { return m_mainLayout; }
    // The strip of tools, made on the first call; it takes the toolbar
    // option's visibility at once.
    WidgetStrip *dockToolbar();
    bool hasDockToolbar() const { return m_dockToolbar != nullptr; }

    // The option that says whether the dock toolbar shows; not owned, null
    // for a window without one.
    EnvironmentPropertyValue *toolbarOption() const { return m_toolbarOption; }
    void setToolbarOption(EnvironmentPropertyValue *option) { m_toolbarOption = option; }
    // The action that shows and hides the window; not owned.
    Q3Action *toggleAction() const { return m_toggleAction; }
    void setToggleAction(Q3Action *action) { m_toggleAction = action; }

public slots:
    void showToolbar();
    void hideToolbar();
    void settingChanged(const QString &key);

private:
    QVBoxLayout *m_mainLayout;
    WidgetStrip *m_dockToolbar = nullptr;
    EnvironmentPropertyValue *m_toolbarOption = nullptr;
    QPointer<Q3Action> m_toggleAction;
};
