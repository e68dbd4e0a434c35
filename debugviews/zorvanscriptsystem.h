// The IDE's script system: a stop request ends the line the script console
// is running.
#pragma once

#include "debugviews/scriptsystem.h"

#include <QPointer>

class JavaScriptConsole;

class ZorvanScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    explicit ZorvanScriptSystem(QObject *parent = nullptr) : ScriptSystem(parent) {}

    // The console whose running line requestStop ends; not owned.
    void setConsole(JavaScriptConsole *console);
    JavaScriptConsole *console() const;

public slots:
    void requestStop() override;

private:
    QPointer<JavaScriptConsole> m_console;
};
