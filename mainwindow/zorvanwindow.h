// The IDE's main window. One per process, reached through mainWindow, which
// is null in programs without one (the crash reporter): every user tests it.
#pragma once

#include "foundation/bookmark.h"
#include "foundation/path.h"

#include <QList>
#include <QMainWindow>

class OutputWindow;
class QAction;

class ZorvanWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZorvanWindow(QWidget *parent = nullptr);
    ~ZorvanWindow() override;

    // Whether the tool bars show large (32x32) pictures instead of 16x16.
    bool usesBigPixmaps() const { return m_usesBigPixmaps; }
    // The output window the host created, not owned; null until then.
    OutputWindow *outputWindow() const { return m_outputWindow; }
    void setOutputWindow(OutputWindow *window) { m_outputWindow = window; }
    // Registers a log page in the output window and wires it to the window:
    // its locations, messages and status texts come here, and edits of files
    // reach its line tracking. A null page does nothing.
    void attachLog(QWidget *page, const QString &name, const QList<QAction *> &actions = {});

    // A short note in the status bar.
    virtual void showNote(const QString &text);
    // Shows the package pages; the host supplies them.
    virtual void viewPackages();

signals:
    void pixmapSizeChanged(bool big);
    void fileLinesChanged(const Path &file, int line, int delta);

public slots:
    // Emits pixmapSizeChanged when the setting changes.
    void setUsesBigPixmaps(bool big);
    // Opens the link in the system's web browser; an empty link does nothing.
    virtual void externalBrowserShowURL(const QString &link);
    // Shows the location in an editor; the host's editors do it.
    virtual void locateBookmark(const Bookmark &location);
    virtual void showMessage(const QString &text);


private:
    bool m_usesBigPixmaps = false;
    OutputWindow *m_outputWindow = nullptr;
};

extern ZorvanWindow *mainWindow;
