/*
 * Checks what TaskbarProgress broadcasts on D-Bus, using a bus daemon started for the test alone.
 * The fixture starts the daemon and reads its address; the test then opens two connections by
 * name, subscribes the listener before anything is sent, and compares the recorded updates in
 * order. The application URI is checked apart from this, without a bus.
 */
#include "common/testsupport.h"
#include "gui/taskbarprogress.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Records the launcher-entry updates seen on the bus.
class LauncherListener : public QObject
{
    Q_OBJECT
public:
    QList<QPair<QString, QVariantMap>> updates;

public slots:
    void update(const QString &uri, const QVariantMap &properties)
    {
        updates.append({ uri, properties });
    }
};

// A private session bus for the test, stopped with the fixture.
class PrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        ASSERT_FALSE(daemon.isEmpty())
                << "dbus-daemon is missing (scripts/install-deps.sh installs dbus-daemon)";
        // Staying in the foreground keeps the daemon a child of this QProcess, so that TearDown
        // can kill it; its address arrives as a line on standard output.
        m_daemon.start(daemon, { "--session", "--nofork", "--print-address" });
        // The address line comes once the bus listens: waited for, or the
        // daemon's end; the bound guards a hang only.
        ASSERT_TRUE(testsupport::waitForLine(m_daemon)) << m_daemon.readAllStandardError().constData();
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
    }
    void TearDown() override
    {
        // Qt keeps connections by name for the whole process, so a later test using these names
        // would otherwise get the dead ones back.
        QDBusConnection::disconnectFromBus("taskbar-sender");
        QDBusConnection::disconnectFromBus("taskbar-listener");
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QProcess m_daemon;
    QString m_address;
};

} // namespace

TEST_F(PrivateBus, SendsTheShareDoneAndHidesAtTheEnd)
{
    QDBusConnection listenerBus = QDBusConnection::connectToBus(m_address, "taskbar-listener");
    ASSERT_TRUE(listenerBus.isConnected());
    LauncherListener listener;
    // An empty service and path match any sender and any object.
    ASSERT_TRUE(listenerBus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry",
                                    "Update", &listener, SLOT(update(QString, QVariantMap))));
    QDBusConnection senderBus = QDBusConnection::connectToBus(m_address, "taskbar-sender");
    ASSERT_TRUE(senderBus.isConnected());
    TaskbarProgress taskbar(senderBus, "application://zorvan.desktop");

    // 10 of 100 shows 0.1; a finished count (100 of 100) and an empty total (0 of 0) both hide the
    // bar.
    EXPECT_TRUE(taskbar.show(10, 100));
    EXPECT_TRUE(taskbar.show(100, 100));
    EXPECT_TRUE(taskbar.show(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() == 3; }, 120000));

    EXPECT_EQ(listener.updates[0].first, "application://zorvan.desktop");
    EXPECT_DOUBLE_EQ(listener.updates[0].second.value("progress").toDouble(), 0.1);
    EXPECT_TRUE(listener.updates[0].second.value("progress-visible").toBool());
    // The key's presence is checked first, since a missing value would also read as false.
    for (int i : { 1, 2 }) {
        EXPECT_TRUE(listener.updates[i].second.contains("progress-visible"));
        EXPECT_FALSE(listener.updates[i].second.value("progress-visible").toBool());
    }
}

TEST(TaskbarProgress, TheApplicationUriNamesTheDesktopFile)
{
    // The desktop file name is application-wide, so it is put back afterwards.
    const QString before = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName("org.example.zorvan");
    EXPECT_EQ(TaskbarProgress::defaultApplicationUri(), "application://org.example.zorvan.desktop");
    QGuiApplication::setDesktopFileName(before);
}

#include "tst_taskbarprogress.moc"
