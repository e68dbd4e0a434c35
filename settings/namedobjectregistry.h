// The process-wide registry of named objects: actions and widgets enter
// themselves under their object names so that the GUI description, the
// keyboard maps and scripts can reach them by name.
#pragma once

#include <QString>

class QObject;

namespace NamedObjectRegistry {

// Enters the object under its object name up to the first ":", so names that
// agree up to a colon share one key and the object registered last is found.
// An entry dies with its object.
void registerObject(QObject *object);
// The object registered last under the name that still exists, or null.
QObject *lookupObject(const QString &name);

} // namespace NamedObjectRegistry
