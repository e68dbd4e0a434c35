#include "settings/namedobjectregistry.h"

#include <QMultiHash>
#include <QObject>
#include <QPointer>

namespace {

QMultiHash<QString, QPointer<QObject>> &registry()
{
    static QMultiHash<QString, QPointer<QObject>> objects;
    return objects;
}

QString registryKey(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.left(colon);
}

} // namespace

void NamedObjectRegistry::registerObject(QObject *object)
{
    if (!object)
        return;
    const QString key = registryKey(object->objectName());
    registry().insert(key, object);
    // A widget announces its end before its guards are cleared, so the
    // entry goes by address as well as by its cleared guard.
    QObject::connect(object, &QObject::destroyed, [key, object] {
        auto &objects = registry();
        for (auto it = objects.find(key); it != objects.end() && it.key() == key;) {
            if (it.value().isNull() || it.value().data() == object)
                it = objects.erase(it);
            else
                ++it;
        }
    });
}

QObject *NamedObjectRegistry::lookupObject(const QString &name)
{
    // values() gives the entries of a key newest first.
    for (const QPointer<QObject> &object : registry().values(name))
        if (object)
            return object;
    return nullptr;
}
