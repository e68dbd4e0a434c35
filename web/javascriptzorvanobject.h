// The object through which the IDE's own pages drive the IDE: published to
// them as "zorvan" over the page bridge. One object per own page; the web view
// that asked for it is its parent and deletes it when the page goes. Every
// method first checks that its view still shows an own page.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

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

private:
    class ModalCall;

    // False when the view has moved on to a page that is not own.
    bool pageAllowed() const;
    bool showMessageBox(int level, const QString &heading, const QString &message);

    // Gives the view its input back once no box of this object is up.
    void messageBoxClosed();

    int m_modalDepth = 0;
    int m_lastTicket = 0;
    int m_openBoxes = 0;
    QPointer<QWidget> m_heldView;
    bool m_deletePending = false;
};
