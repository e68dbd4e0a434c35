// The IDE's script system as the script pages see it; ZorvanScriptSystem is
// the IDE's own.
#pragma once

#include <QObject>

class ScriptSystem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Stops the script that is running, if any.
    virtual void requestStop() = 0;
};
