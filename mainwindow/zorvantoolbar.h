// The main window's tool bar. It remembers, per perspective, whether it
// shows: a user who shows or hides it by hand writes that perspective's
// record, while the main window's own changes (switching perspectives) are
// muted and write nothing.
#pragma once

#include <QString>
#include <QToolBar>
#include <QWidget>


class EnvironmentPropertyValue;

class ZorvanToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit ZorvanToolBar(const QString &caption, QWidget *parent = nullptr,
                           const char *name = nullptr);

    // Whether the main window lists and shows it in its tool bar commands.
    bool isAppropriate() const { return m_appropriate; }
    void setAppropriate(bool appropriate) { m_appropriate = appropriate; }

    // The record "Environment/<caption> Toolbar/Perspectives/<name>/Show",
    // made on first use with the default given then; later defaults are
    // ignored (the perspective records keep it).
    EnvironmentPropertyValue *perspectiveVisibility(const QString &perspective, bool defaultShown);

    // The widget that takes the spare width of the bar.
    void setStretchableWidget(QWidget *widget);

    // Process-wide: while set, visibility changes write no record.
    static bool isMuted() { return s_muted; }
    static void setMuted(bool muted) { s_muted = muted; }

public slots:
    void toolbarVisibilityChanged(bool visible);
    void toggleVisible();

private:
    bool m_appropriate = true;
    static bool s_muted;
};

// Sets the mute flag for its lifetime and restores the previous one after.
class ToolBarMute
{
public:
    ToolBarMute() : m_previous(ZorvanToolBar::isMuted()) { ZorvanToolBar::setMuted(true); }
    ~ToolBarMute() { ZorvanToolBar::setMuted(m_previous); }
    ToolBarMute(const ToolBarMute &) = delete;
    ToolBarMute &operator=(const ToolBarMute &) = delete;

private:
    bool m_previous;
};

// The blank end piece of every tool bar the GUI builder fills; it exists so
// that style sheets can address it by class name.
class ToolBarDecoration : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBarDecoration(QWidget *parent = nullptr);
};
