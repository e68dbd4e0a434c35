// Shared pieces of the web tests: a temporary installation folder with real
// HTML files, loading and waiting for pages, running page script and reading
// its result, a loopback web server, and a recorder for the desktop opener.
#pragma once

#include "common/shellopenerrecorder.h"
#include "loadwatch.h"
#include "foundation/directories.h"
#include "platform/shellopener.h"
#include "web/zorvanwebview.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpSocket>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>

namespace webtest {

inline void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A temporary installation: root/bin is where the program would be.
class Installation
{
public:
    Installation()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        setInstallationDirectories(m_dir.path() + QStringLiteral("/bin/zorvan"), 1);
    }
    // A folder that does not exist leaves the root empty.
    ~Installation() { clearInstallation(); }
    static void clearInstallation()
    {
        setInstallationDirectories(QStringLiteral("/nonexistent-zorvan-root/bin/zorvan"), 0);
    }

    QString root() const { return installationDirectory(); }
    QUrl page(const QString &relative, const QByteArray &html) const
    {
        const QString path = root() + QLatin1Char('/') + relative;
        writeFile(path, html);
        return QUrl::fromLocalFile(path);
    }

private:
    QTemporaryDir m_dir;
};

// Loads the URL and waits for the load to end; its success.
inline bool loadAndWait(QWebEngineView *view, const QUrl &url)
{
    LoadWatch load(view->page());
    view->load(url);
    return load.wait();
}

inline bool setHtmlAndWait(QWebEngineView *view, const QString &html, const QUrl &base)
{
    LoadWatch load(view->page());
    view->setHtml(html, base);
    return load.wait();
}

// Waits until the page's title is the text; whether it came.
inline bool waitForTitle(QWebEngineView *view, const QString &title)
{
    QSignalSpy titles(view, &QWebEngineView::titleChanged);
    while (view->title() != title && titles.wait(LoadWait)) { }
    return view->title() == title;
}

// Runs the expression in the page's main world; a promise is awaited. The
// result comes back as text: "undefined", a JSON text, or "error: ...".
inline QString evaluate(QWebEngineView *view, const QString &expression)
{
    const QString script = QStringLiteral(
            "window.__result = undefined;"
            "Promise.resolve().then(async () => { return (%1); })"
            ".then(v => { window.__result = v === undefined ? 'undefined' : JSON.stringify(v); },"
            "      e => { window.__result = 'error: ' + e; });")
                                   .arg(expression);
    view->page()->runJavaScript(script);
    QString result;
    bool done = false;
    // A time limit, not a count of tries: on a loaded machine each try takes
    // longer.
    const QDeadlineTimer deadline(LoadWait);
    while (!done && !deadline.hasExpired()) {
        bool answered = false;
        view->page()->runJavaScript(QStringLiteral("window.__result"), [&](const QVariant &v) {
            answered = true;
            if (v.isValid() && !v.isNull()) {
                result = v.toString();
                done = true;
            }
        });
        while (!answered)
            QTest::qWait(5);
    }
    return result;
}

// python3 -m http.server on a free loopback port, serving one folder.
class LoopbackWebServer
{
public:
    explicit LoopbackWebServer(const QString &folder)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ZORVAN_PYTHON3),
                        { QStringLiteral("-m"), QStringLiteral("http.server"),
                          QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                          QString::number(m_port) });
        // Ready once it accepts a connection, however long Python takes to
        // start on a loaded machine; the deadline guards a hang only, and a
        // server that ended (its port taken) is not waited for.
        const QDeadlineTimer hangGuard(std::chrono::minutes(5));
        m_process.waitForStarted(int(hangGuard.remainingTime()));
        while (m_process.state() == QProcess::Running && !hangGuard.hasExpired()) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100))
                break;
            QTest::qWait(10);
        }
    }
    ~LoopbackWebServer()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    // The paths requested so far, from the server's log.
    QStringList requests()
    {
        m_log += m_process.readAll();
        QStringList paths;
        static const QRegularExpression request(QStringLiteral("\"GET (\\S+) HTTP"));
        auto it = request.globalMatch(QString::fromUtf8(m_log));
        while (it.hasNext())
            paths << it.next().captured(1);
        return paths;
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path));
    }

private:
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
};

} // namespace webtest
