// The IDE's main window. One per process, reached through mainWindow, which
// is null in programs without one (the crash reporter): every user tests it.
#pragma once

#include "foundation/bookmark.h"
#include "foundation/path.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QStringList>

class JavaScriptZorvanObject;
class OutputWindow;
class QAction;
class ZorvanWebView;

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
    // Closes the open solution, asking about unsaved changes under the
    // caption; true when it was closed. The host supplies it.
    virtual bool closeSolution(const QString &caption);

    // Session settings: "name=value" entries kept with the open session.
    QString sessionSetting(const QString &name, const QString &defaultValue) const;
    // Rewrites the entry or appends one; announces only a real change.
    void setSessionSetting(const QString &name, const QString &value);
    void removeSessionSetting(const QString &name);

    // Operations whose bodies the host supplies; the defaults are neutral.
    // The page scripting object for a web view's own page, parented to the
    // view; null lets the view make the standard one.
    virtual JavaScriptZorvanObject *createPageScriptObject(ZorvanWebView *view);
    // Opens the solution file; throws HException when loading fails. Without
    // a host nothing can be opened.
    virtual void openSolution(const QString &path, bool clearBuildLog);
    // Opens the current solution again; throws HException on failure.
    virtual void reloadProject();
    // Stand-ins for the project window's active project until it exists.
    virtual void setActiveProjectByName(const QString &name);
    virtual QString activeProjectName() const;
    // The picture of a file's type; null until the file-type registry exists.
    virtual QPixmap fileTypePixmap(const QString &fileName) const;

    // Hides the drop-down menu of the menu bar's active entry, if one is open.
    void hideActiveMenu();

signals:
    void pixmapSizeChanged(bool big);
    void fileLinesChanged(const Path &file, int line, int delta);
    void sessionSettingChanged(const QString &name, const QString &value);

public slots:
    // Emits pixmapSizeChanged when the setting changes.
    void setUsesBigPixmaps(bool big);
    // Opens the link in the system's web browser; an empty link does nothing.
    virtual void externalBrowserShowURL(const QString &link);
    // Shows the location in an editor; the host's editors do it.
    virtual void locateBookmark(const Bookmark &location);
    virtual void showMessage(const QString &text);
    // Dispatches a link from a page: web addresses go to the external
    // browser, local files are opened by the desktop.
    virtual void linkClicked(const QString &link);

private:
    bool m_usesBigPixmaps = false;
    OutputWindow *m_outputWindow = nullptr;
    QStringList m_sessionSettings;
};

// Fires the enabled action of the main window with that object name;
// nothing happens for an unknown or disabled action.
void activateActionByName(const QString &name);

extern ZorvanWindow *mainWindow;
