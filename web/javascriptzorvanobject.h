// The object through which the IDE's own pages drive the IDE: published to
// them as "zorvan" over the page bridge. One object per own page; the web view
// that asked for it is its parent and deletes it when the page goes. Every
// method first checks that its view still shows an own page.
#pragma once

#include "foundation/systeminformation.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class JavaScriptProcessObject;
class QWidget;
class ZorvanWebView;

class JavaScriptZorvanObject : public QObject
{
    Q_OBJECT
public:
    explicit JavaScriptZorvanObject(QObject *parent = nullptr);
    ~JavaScriptZorvanObject() override;

    // The view it serves (its parent), or null.
    ZorvanWebView *view() const;

    // Whether the page it serves is an own page (an object outside a view
    // is driven from C++ only and always is).
    bool servesOwnPage() const { return pageAllowed(); }

    // True while a modal method (a message box, an opened solution) runs.
    bool isInModalCall() const { return m_modalDepth > 0; }
    // Deletes the object now, or, during a modal method, when it returns.
    void deleteWhenIdle();

    // The page sees one method per name; the bridge's shim fills the
    // defaults of the shorter forms (openSolution's clearBuildLog true,
    // the message boxes' empty message).
    Q_INVOKABLE QString getEnvironmentSetting(const QString &name);
    Q_INVOKABLE void setEnvironmentSetting(const QString &name, const QString &value);
    Q_INVOKABLE QString getUserSetting(const QString &name);
    Q_INVOKABLE void setUserSetting(const QString &name, const QString &value);
    Q_INVOKABLE void removeUserSetting(const QString &name);
    Q_INVOKABLE QString getSessionSetting(const QString &name);
    Q_INVOKABLE void setSessionSetting(const QString &name, const QString &value);
    Q_INVOKABLE void removeSessionSetting(const QString &name);
    Q_INVOKABLE QString getSystemMacro(const QString &name);
    Q_INVOKABLE QString getGlobalMacro(const QString &name);
    Q_INVOKABLE void setGlobalMacro(const QString &name, const QString &value);
    Q_INVOKABLE QString replaceMacros(const QString &string);
    Q_INVOKABLE bool openSolution(const QString &filename, bool clearBuildLog);
    Q_INVOKABLE bool reloadSolution();
    Q_INVOKABLE bool setSolutionAttribute(const QString &name, const QString &value);
    Q_INVOKABLE QString getSolutionAttribute(const QString &name);
    Q_INVOKABLE bool setActiveProject(const QString &name);
    Q_INVOKABLE QString getActiveProject();
    Q_INVOKABLE void activateAction(const QString &name);
    Q_INVOKABLE void openURL(const QString &url);
    Q_INVOKABLE void closeWindow(int status);
    Q_INVOKABLE bool showWarningMessageBox(const QString &heading, const QString &message);
    Q_INVOKABLE bool showErrorMessageBox(const QString &heading, const QString &message);

    // What is installed and offered, recent work, the product and the
    // machine. A positive maximumItems limits a list; 0 or less does not.
    Q_INVOKABLE QVariantList getRecentSolutions(int maximumItems);
    Q_INVOKABLE QVariantList getRecentFiles(int maximumItems);
    Q_INVOKABLE QString getReleaseUpdateURL();
    Q_INVOKABLE QString getReleaseUpdateVersion();
    Q_INVOKABLE uint getNumberOfPackagesInstalled();
    Q_INVOKABLE QVariantList getPackageUpdates(int maximumItems);
    Q_INVOKABLE QVariantList getPackageFiles(int maximumItems, const QString &groupFilter);
    Q_INVOKABLE QVariantMap getPackageDetails(const QString &name);
    Q_INVOKABLE void installPackages(const QStringList &packageNames);
    Q_INVOKABLE void updatePackages(const QStringList &packageNames);
    Q_INVOKABLE QVariantList getMACAddresses(bool globallyUnique);
    Q_INVOKABLE QString getZorvanName();
    Q_INVOKABLE QString getZorvanVersion();
    Q_INVOKABLE int getZorvanTargetNumber();
    Q_INVOKABLE QString getCurrentDeviceName();

    // The debugger's value of the expression in the innermost frame:
    // numbers, texts, maps of members and lists of elements; invalid
    // without a session or when it does not evaluate.
    Q_INVOKABLE QVariant evaluateDebuggerExpression(const QString &expression);
    Q_INVOKABLE void debugLocateToPC(const QVariant &address);

    // The main build log; the page's messages go under the current group.
    Q_INVOKABLE void clearBuildLog();
    Q_INVOKABLE void beginBuildLogGroup(const QString &text);
    Q_INVOKABLE void endBuildLogGroup();
    Q_INVOKABLE void outputBuildLogMessage(const QString &text);
    Q_INVOKABLE void outputBuildLogWarning(const QString &text);
    Q_INVOKABLE void outputBuildLogError(const QString &text);

    // Files, named by absolute local paths (anything else is refused). An
    // empty or unknown encoding is the locale's.
    Q_INVOKABLE QString readFileToString(const QString &path, const QString &encoding);
    // Replaces the file in one step: true only when the new text is in place.
    Q_INVOKABLE bool writeStringToFile(const QString &path, const QString &str,
                                       const QString &encoding);
    // Choosers over the page's dialog, else the main window; empty when
    // cancelled.
    Q_INVOKABLE QString browseExistingDirectory(const QString &caption, const QString &dir);
    Q_INVOKABLE QString browseExistingFileName(const QString &caption, const QString &dir,
                                               const QString &filter);
    Q_INVOKABLE QStringList browseExistingFileNames(const QString &caption, const QString &dir,
                                                    const QString &filter);
    Q_INVOKABLE QString browseSaveFileName(const QString &caption, const QString &dir,
                                           const QString &filter);
    Q_INVOKABLE bool makeDirectory(const QString &dir);
    Q_INVOKABLE bool removeDirectory(const QString &dir);
    Q_INVOKABLE bool removeDirectoryAndContents(const QString &dir);
    // Entry names, hidden ones, "." and ".." included, sorted ignoring
    // case; filter holds patterns separated by ";" or spaces.
    Q_INVOKABLE QStringList getDirectoryList(const QString &path, const QString &filter);
    Q_INVOKABLE bool removeFile(const QString &filename);
    Q_INVOKABLE bool fileExists(const QString &filename);
    // Empty when the text is not well-formed XML.
    Q_INVOKABLE QString formatXMLString(const QString &xml, int indent, const QString &doctype);

    // Runs the program (never through a shell) to its end or the time-out
    // (-1: none) and resolves with {status | error, stdout, stderr}; the IDE
    // goes on meanwhile. A program still running when the page goes is
    // killed. A refused call resolves with an invalid value.
    QFuture<QVariant> spawn(const QString &program, const QStringList &arguments,
                            const QString &workingDirectory, int timeoutMsecs,
                            const QVariantMap &environmentSettings, bool inheritEnvironment,
                            const QString &encoding);
    // The page's form: returns a call number at once; callFinished brings
    // the result, and the bridge's shim makes the two the page's spawn.
    Q_INVOKABLE int spawnAsync(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory, int timeoutMsecs,
                               const QVariantMap &environmentSettings, bool inheritEnvironment,
                               const QString &encoding);
    // A process object for the page (the bridge's shim publishes it as
    // window[objectName]); null outside a web view or on a page that is not
    // own.
    Q_INVOKABLE JavaScriptProcessObject *createProcessObject(const QString &objectName,
                                                             bool inheritEnvironment);

    QString lastDirectory() const { return m_lastDirectory; }
    // The latest process object made under each name.
    const QMap<QString, QPointer<JavaScriptProcessObject>> &processObjects() const
    {
        return m_processObjects;
    }

    // Lists the machine's adapters, unfiltered (tests give their own).
    using AdapterLister = std::function<QList<NetworkAdapter>()>;
    static void setAdapterLister(const AdapterLister &lister);

    // The page's form of the two message boxes: shows the box without a
    // modal loop, so that other views and the IDE go on, and returns its
    // ticket at once (0 when the page may not ask); messageBoxAnswered
    // follows. The view takes no input while a box of its page is up. The
    // bridge's shim keeps both out of the page's window.zorvan.
    Q_INVOKABLE int openMessageBox(int level, const QString &heading, const QString &message);

    // The methods that run a modal loop: a call from the page that arrives
    // while one of them runs waits for it (the shim queues it).
    static bool isModalMethod(const QByteArray &name);

signals:
    void environmentSettingChanged(const QString &name);
    void installedPackagesChanged();
    void recentSolutionsChanged();
    void closeWindowRequested(int status);
    void debugRunning();
    void debugStopped();
    void debugTerminalTextAppended(const QString &text);
    void terminalEmulatorTextAppended(const QString &text);
    void userSettingChanged(const QString &name, const QString &value);
    void sessionSettingChanged(const QString &name, const QString &value);
    void messageBoxAnswered(int ticket, bool pressed);
    // The result of the call of that number to a method ending in Async.
    void callFinished(int call, const QVariant &result);

private:
    class ModalCall;

    // False when the view has moved on to a page that is not own.
    bool pageAllowed() const;
    // The chooser's owner: the page's dialog, else the main window.
    QWidget *chooserOwner() const;
    QStringList browse(const QString &caption, const QString &dir, const QString &filter,
                       bool directory, bool multiple, bool save);
    void outputBuildLogLines(const QString &text, int severity);
    QVariantList recentEntries(const char *store, bool fileTitles, int maximumItems);
    bool showMessageBox(int level, const QString &heading, const QString &message);

    // Gives the view its input back once no box of this object is up.
    void messageBoxClosed();

    int m_modalDepth = 0;
    int m_lastTicket = 0;
    int m_lastCall = 0;
    int m_openBoxes = 0;
    QPointer<QWidget> m_heldView;
    bool m_deletePending = false;
    QString m_lastDirectory;
    QMap<QString, QPointer<JavaScriptProcessObject>> m_processObjects;
};
