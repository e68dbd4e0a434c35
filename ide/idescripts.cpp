// Scripts the user runs from an editor: the script window with its console,
// and the code editor's syntax checker for C and C++ files.
#include "ide/idewindow.h"

#include "debugviews/javascriptconsole.h"
#include "debugviews/scriptwindow.h"
#include "debugviews/zorvanscriptsystem.h"
#include "editor/syntaxchecker.h"
#include "gui/qt3/q3widgetstack.h"
#include "mainwindow/zorvanstatusbar.h"

#include <QFileInfo>

ScriptWindow *IdeWindow::scriptWindow()
{
    if (!m_scriptWindow) {
        m_scriptWindow = new ScriptWindow(this, "ScriptWindow");
        m_scriptWindow->setWindowTitle(tr("Scripts"));
        m_scriptConsole = new JavaScriptConsole(nullptr, "ScriptConsole");
        m_scriptWindow->addPage(m_scriptConsole);
        scriptSystem()->setConsole(m_scriptConsole);
    }
    return m_scriptWindow;
}

JavaScriptConsole *IdeWindow::scriptConsole()
{
    scriptWindow();
    return m_scriptConsole;
}

ZorvanScriptSystem *IdeWindow::scriptSystem()
{
    if (!m_scriptSystem) {
        m_scriptSystem = new ZorvanScriptSystem(this);
        m_scriptSystem->setObjectName(QStringLiteral("ScriptSystem"));
        if (m_scriptConsole)
            m_scriptSystem->setConsole(m_scriptConsole);
    }
    return m_scriptSystem;
}

void IdeWindow::runScript(const Path &file, const QString &script)
{
    // The only engine the IDE has is the JavaScript interpreter; an editor
    // without a file name is taken to hold JavaScript, as the console does.
    const QString name = file.toString();
    if (!name.isEmpty() && QFileInfo(name).suffix().compare(QLatin1String("js"),
                                                            Qt::CaseInsensitive) != 0) {
        showScriptMessage(file);
        return;
    }
    JavaScriptConsole *console = scriptConsole();
    if (console->isRunning()) {
        zorvanStatusBar()->warning(tr("A script is running; stop it first"));
        return;
    }
    showWindow(scriptWindow());
    m_scriptWindow->raiseWidget(m_scriptWindow->widgetStack()->id(console));
    const QString shown = name.isEmpty() ? tr("Script") : QFileInfo(name).fileName();
    if (console->runScript(script, name))
        zorvanStatusBar()->present(tr("%1 ran").arg(shown));
    else
        zorvanStatusBar()->error(tr("%1 failed; the script console says why").arg(shown));
}

void IdeWindow::registerSyntaxChecker()
{
    // C and C++ files are checked with their project's compiler; files no
    // project builds with the system's C compiler, which is asked for its
    // messages as JSON so that they carry the stretches they are about.
    m_syntaxChecker = ProjectSyntaxChecker::withFallbackOnPath(
        QStringLiteral("gcc"), {QStringLiteral("-fdiagnostics-format=json")});
    for (const char *extension : {"c", "h", "cpp", "cc", "cxx", "hpp", "hh", "hxx"})
        SyntaxChecker::registerExtension(QString::fromLatin1(extension), m_syntaxChecker.get());
}
