/*
 * Aims a tool at a target and leaves it to the main window to run it and to judge whether it
 * applies. Both setTarget overloads replace the whole target and then ask the host through
 * updateApplicability; activation goes through execute to runTool.
 */
#include "mainwindow/tool.h"

#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"

Tool::Tool(const QString &text, const QString &menuText, const QKeySequence &accel,
           QObject *parent, const char *name)
    : ZorvanAction(text, QIcon(), menuText, accel, parent, name)
{
    connect(this, &Q3Action::activated, this, &Tool::execute);
}

Tool::~Tool() = default;

void Tool::setTarget(const Bookmark &location)
{
    // Element and configuration are cleared before the host is asked, so it never sees a new place
    // mixed with an old element.
    m_location = location;
    m_element = nullptr;
    m_configuration.clear();
    updateApplicability();
}

void Tool::setTarget(ProjectElement *element, const QString &configuration)
{
    m_location = Bookmark();
    m_element = element;
    m_configuration = configuration;
    updateApplicability();
}

void Tool::execute()
{
    if (mainWindow)
        mainWindow->runTool(this);
}

void Tool::updateApplicability()
{
    setEnabled(mainWindow && mainWindow->toolApplies(this));
}

CodeFormatterTool::CodeFormatterTool(const QString &text, const QString &menuText,
                                     const QKeySequence &accel, QObject *parent, const char *name)
    : Tool(text, menuText, accel, parent, name)
    , m_log(new BuildLog(nullptr, "CodeFormatterLog"))
{
}

BuildLog *CodeFormatterTool::buildLog() const
{
    return m_log;
}

// The QPointer is null once a window has destroyed the log, so it is not deleted twice.
CodeFormatterTool::~CodeFormatterTool()
{
    // A log that a window took in goes with that window.
    if (m_log && !m_log->parent())
        delete m_log.data();
}
