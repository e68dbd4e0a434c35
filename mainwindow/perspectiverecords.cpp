/*
 * Creates and keeps the value objects behind perspective settings. Each accessor builds a key,
 * such as "Environment/Output/Perspectives/Debug/State", and asks the RecordCache for it; the
 * accessor's lambda runs only when the key is new. The cache is a child of environmentSettings and
 * dies with it, while a static cache serves calls made when there are no settings. Window titles
 * are part of the keys, so a window whose title changes gets different records.
 */
#include "mainwindow/perspectiverecords.h"

#include "mainwindow/zorvandockwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QObject>
#include <QSignalBlocker>
#include <QWidget>

#include <map>
#include <memory>

bool applyingPerspective = false;

namespace {

const QString internal = QStringLiteral("(Internal)");

// The value is built on a bare pointer to the class. Members are destroyed in reverse order, so
// the value goes first; swapping the two would leave it pointing at a deleted class.
struct Record
{
    std::unique_ptr<PropertyClass> propertyClass;
    std::unique_ptr<EnvironmentPropertyValue> value;
};

// The records belong to the settings object they read from: a value that
// outlived it would keep a text cached from stores that are gone.
class RecordCache : public QObject
{
public:
    explicit RecordCache(QObject *parent)
        : QObject(parent)
    { }

    // Finds or makes the value for a key. The cache owns the result, so callers must not delete
    // it. For a known key makeClass is not called, which means that a different default passed
    // later has no effect.
    template <typename MakeClass>
    EnvironmentPropertyValue *record(const QString &name, MakeClass makeClass)
    {
        Record &entry = m_records[name];
        if (!entry.value) {
            entry.propertyClass = makeClass(name);
            entry.value = std::make_unique<EnvironmentPropertyValue>(entry.propertyClass.get(), 1);
        }
        return entry.value.get();
    }

private:
    std::map<QString, Record> m_records;
};

RecordCache *cache()
{
    static std::unique_ptr<RecordCache> withoutSettings;
    if (!environmentSettings) {
        if (!withoutSettings)
            withoutSettings = std::make_unique<RecordCache>(nullptr);
        return withoutSettings.get();
    }
    withoutSettings.reset();
    // RecordCache has no Q_OBJECT, so findChild cannot tell it from other QObject children by
    // type. The object name identifies it and must be the same in the search and in setObjectName.
    auto *found = environmentSettings->findChild<RecordCache *>(
        QStringLiteral("perspective records"), Qt::FindDirectChildrenOnly);
    if (!found) {
        found = new RecordCache(environmentSettings);
        found->setObjectName(QStringLiteral("perspective records"));
    }
    return found;
}

std::unique_ptr<PropertyClass> internalClass(
    const QString &name, const QString &defaultValue, int type)
{
    return std::make_unique<PropertyClass>(
        name, internal, internal, internal, internal, defaultValue, type);
}

QString caption(const QWidget *window)
{
    return window ? window->windowTitle() : QString();
}

const QStringList &stateNames()
{
    // The position of each name is the state number used by the functions below: 0 hides, 1 shows,
    // 2 makes current.
    static const QStringList names { QStringLiteral("Hide"), QStringLiteral("Show"),
        QStringLiteral("Active") };
    return names;
}

} // namespace

EnvironmentPropertyValue *perspectiveState(const QString &perspective, ZorvanDockWindow *window)
{
    const QString name
        = QStringLiteral("Environment/%1/Perspectives/%2/State").arg(caption(window), perspective);
    // The lambda may capture by reference because record calls it at once or not at all. Its
    // default index is 0, 1 or 2, so at() stays within the list.
    return cache()->record(name, [&](const QString &key) {
        auto made = internalClass(key,
            stateNames().at(defaultPerspectiveState(window, perspective)),
            PropertyClass::Enumeration);
        made->setEnumerates(stateNames());
        return made;
    });
}

EnvironmentPropertyValue *dockSiteHost(const QString &perspective, ZorvanDockWindow *window)
{
    const QString name = QStringLiteral("Environment/%1/Perspectives/%2/Dock Site Host")
                             .arg(caption(window), perspective);
    return cache()->record(name, [&](const QString &key) {
        return internalClass(key, defaultDockSiteHost(window, perspective),
            PropertyClass::Text);
    });
}

int perspectiveStateIndex(const QString &perspective, ZorvanDockWindow *window)
{
    const int index = int(stateNames().indexOf(perspectiveState(perspective, window)->value()));
    // A stored text that is none of the three names gives -1 and is treated as hidden.
    return index < 0 ? 0 : index;
}

void setPerspectiveStateIndex(const QString &perspective, ZorvanDockWindow *window, int state)
{
    // Out-of-range states are clamped to the nearest name: 5 is stored as "Active" and -1 as
    // "Hide".
    perspectiveState(perspective, window)->setValue(stateNames().at(qBound(0, state, 2)));
}

EnvironmentPropertyValue *toolbarPerspectiveVisibility(
    QWidget *toolbar, const QString &perspective, bool defaultShown)
{
    const QString name = QStringLiteral("Environment/%1 Toolbar/Perspectives/%2/Show")
                             .arg(caption(toolbar), perspective);
    return cache()->record(name, [&](const QString &key) {
        // Unlike the internal records, this one gets a group, a caption and a description of its
        // own. The default is fixed by the call that first creates the record.
        auto made = std::make_unique<PropertyClass>(key, QString(),
            QStringLiteral("Perspective Settings"),
            QStringLiteral("Show ") + caption(toolbar) + QStringLiteral(" Toolbar"),
            QStringLiteral("Show or hide the %1 toolbar in the %2 perspective")
                .arg(caption(toolbar), perspective),
            PropertyClass::BooleanDefault(defaultShown), 0);
        made->normaliseGroup();
        return made;
    });
}

void applyToolbarPerspective(QWidget *toolbar, const QString &perspective)
{
    if (!toolbar)
        return;
    const QSignalBlocker blocker(toolbar);
    // If no one has asked for this record before, the false given here becomes its default and the
    // toolbar is hidden.
    toolbar->setVisible(
        optionFlag(toolbarPerspectiveVisibility(toolbar, perspective, false), false));
}

EnvironmentPropertyValue *hudPerspectiveVisibility(
    const QString &hudName, const QString &perspective)
{
    const QString name = QStringLiteral("Environment/%1/Perspectives/%2").arg(hudName, perspective);
    return cache()->record(name, [](const QString &key) {
        auto made = internalClass(key, QStringLiteral("No"), PropertyClass::Boolean);
        made->setEnumerates({ QStringLiteral("No"), QStringLiteral("Yes") });
        return made;
    });
}

EnvironmentPropertyValue *dockLayoutRecord(const QString &perspective)
{
    const QString name
        = QStringLiteral("Environment/Main Window/Perspectives/%1/Dock Layout").arg(perspective);
    // The default is empty, which stands for a perspective with no arrangement recorded yet.
    return cache()->record(name,
        [](const QString &key) { return internalClass(key, QString(), PropertyClass::Text); });
}

// Reads the state from the first character of the window's layout text: "*Left" gives 1, "^Left"
// gives 2, and plain "Left", an empty text or a null window gives 0.
int defaultPerspectiveState(ZorvanDockWindow *window, const QString &perspective)
{
    const QString layout = window ? window->defaultPerspectiveLayout(perspective) : QString();
    if (layout.startsWith(QLatin1Char('*')))
        return 1;
    if (layout.startsWith(QLatin1Char('^')))
        return 2;
    return 0;
}

// Gives the group name without its state mark: "*Left" and "^Left" both become "Left". An unmarked
// text is returned whole, so a window hidden by default still has a group to appear in.
QString defaultDockSiteHost(ZorvanDockWindow *window, const QString &perspective)
{
    const QString layout = window ? window->defaultPerspectiveLayout(perspective) : QString();
    if (layout.startsWith(QLatin1Char('*')) || layout.startsWith(QLatin1Char('^')))
        return layout.mid(1);
    return layout;
}
