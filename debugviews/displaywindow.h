// The base of the dockable debugger windows whose contents are rebuilt from
// the debug target (registers, call stack, threads, variables, memory, frame
// buffer, execution counts, trace). It follows the main window's debugging
// signals, keeps a hidden window from rebuilding until someone can see it,
// and gives every such window "save as text" and "export to an editor".
#pragma once

#include "mainwindow/zorvandockwindow.h"

#include <QString>
#include <QStringList>

class ProjectElement;
class QShowEvent;
class ZorvanWindow;

class DisplayWindow : public ZorvanDockWindow
{
    Q_OBJECT
    Q_MOC_INCLUDE("project/projectelement.h")
public:
    explicit DisplayWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~DisplayWindow() override;

    // False after invalidate() found the window hidden.
    bool upToDate() const { return m_upToDate; }

    // Rebuilds the contents from the debugger interface. QWidget's repaint
    // requests keep their name through the overloads below.
    virtual void update();
    using QWidget::update;
    // The display as text lines, for saving and exporting.
    virtual QStringList lines();

public slots:
    void invalidate();
    virtual void onConnect();
    virtual void onDisconnect();
    virtual void start(ProjectElement *project, const QString &configuration);
    virtual void switched(ProjectElement *project, const QString &configuration);
    virtual void reset();
    virtual void targetExecuting();
    // Rebuilds at once, visible or not.
    void refresh();
    // Asks for a file and writes lines() into it, one per line.
    void saveToFile();
    // Opens lines() in a new editor; an empty display opens none.
    void exportToZorvan();

protected:
    void showEvent(QShowEvent *event) override;
    // update() through the command guard: a debugger failure shows its
    // message instead of ending the program in Qt's event loop.
    void guardedUpdate();

private:
    bool m_upToDate = false;
};

// Connects the main window's debugging signals to the window's slots.
void connectDisplayWindow(ZorvanWindow *window, DisplayWindow *display);
