/*
 * Turns a value and a total into an "Update" signal on the session bus, naming the application by
 * its URI. setTaskbarProgress goes through the one shared sender and does nothing when there is
 * none.
 */
#include "gui/taskbarprogress.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

#include <memory>

namespace {
const QString LauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
} // namespace

TaskbarProgress::TaskbarProgress(const QDBusConnection &bus, const QString &applicationUri)
    : m_bus(bus), m_applicationUri(applicationUri)
{
    // Any object path will do for the signal; one per application keeps
    // two programs on one bus apart.
    m_objectPath = QStringLiteral("/com/canonical/unity/launcherentry/")
            + QString::fromLatin1(
                    QCryptographicHash::hash(applicationUri.toUtf8(), QCryptographicHash::Md5)
                            .toHex());
}

QString TaskbarProgress::defaultApplicationUri()
{
    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.isEmpty())
        desktopFile = QCoreApplication::applicationName();
    if (!desktopFile.endsWith(QLatin1String(".desktop")))
        desktopFile += QLatin1String(".desktop");
    return QStringLiteral("application://") + desktopFile;
}

TaskbarProgress *TaskbarProgress::instance()
{
    // The static is initialised once, so a failed connection is remembered as null and later calls
    // do not try the bus again.
    static const std::unique_ptr<TaskbarProgress> sender = []() -> std::unique_ptr<TaskbarProgress> {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return nullptr;
        return std::make_unique<TaskbarProgress>(bus, defaultApplicationUri());
    }();
    return sender.get();
}

bool TaskbarProgress::show(int value, int total)
{
    QVariantMap properties;
    // A total of zero or less also hides the bar, which keeps the division below from dividing by
    // zero. For 3 of 4 the fraction sent is 0.75; 4 of 4 sends only the hidden state.
    if (value >= total || total <= 0) {
        properties.insert(QStringLiteral("progress-visible"), false);
    } else {
        properties.insert(QStringLiteral("progress"), double(value) / double(total));
        properties.insert(QStringLiteral("progress-visible"), true);
    }
    QDBusMessage message
            = QDBusMessage::createSignal(m_objectPath, LauncherEntryInterface, QStringLiteral("Update"));
    message << m_applicationUri << properties;
    return m_bus.send(message);
}

void setTaskbarProgress(int value, int total)
{
    if (TaskbarProgress *sender = TaskbarProgress::instance())
        sender->show(value, total);
}
