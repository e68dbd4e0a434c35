// The smallest complete host of the IDE window (docs/hosting.md): the
// environment settings over two settings files, the project system and the
// main build log, the IDE window with its edit group and three docked groups
// (project window at the left, call stack and locals at the right, output
// below), a sample embedded C solution of two projects and ten C files in
// Debug and Release, and the simulated debug engine of the debugger views'
// tests, stopped in its first frame.
//
//   minimalhost [--smoke]
//
// With --smoke it checks what it shows, prints one line and exits (0 when all
// was there); otherwise the window stays until it is closed.
#include "debugviews/callswindow.h"
#include "debugviews/debuggeroptions.h"
#include "debugviews/displaywindow.h"
#include "debugviews/localswindow.h"
#include "foundation/xml/settingsfile.h"
#include "ide/idewindow.h"
#include "ide/webbrowserwindow.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/windowgroup.h"
#include "project/buildlog.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "web/webviews.h"

#include "simdebugger.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

// The IDE window with the simulated engine behind it while a session runs.
class MinimalHostWindow : public IdeWindow
{
public:
    SimDebugger *debugger = nullptr;
    int frame = 0;

    DebuggerInterface *debuggerInterface() override { return debugger; }
    bool isDebuggerActive() override { return debugger != nullptr; }
    void selectCallFrame(int index) override
    {
        frame = index;
        emit invalidateDisplayWindows();
    }
    void *selectedFrame() override { return debugger ? debugger->frameAddress(frame) : nullptr; }
    int selectedFrameIndex() override { return debugger ? frame : -1; }
};

// The options the host makes: here the debugger views' options with their
// defaults, each stored under its key.
struct MinimalHostOptions
{
    explicit MinimalHostOptions(EnvironmentSettings &settings)
    {
        for (const DebuggerOptionSpec &spec : debuggerOptionSpecs()) {
            classes.push_back(std::make_unique<PropertyClass>(
                    spec.key, EnvironmentSettings::environmentPageName(), QStringLiteral("Debugger"),
                    spec.key.section(QLatin1Char('/'), -1), spec.key, spec.defaultText, spec.type));
            if (!spec.choices.isEmpty())
                classes.back()->setEnumerates(spec.choices);
            values.push_back(std::make_unique<EnvironmentPropertyValue>(classes.back().get(), 1));
            settings.*spec.member = values.back().get();
        }
    }
    std::vector<std::unique_ptr<PropertyClass>> classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> values;
};

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// Two projects (an executable and a library it depends on), ten C files,
// Debug and Release; returns the solution file.
QString writeSampleSolution(const QString &folder)
{
    const char *const appFiles[] = { "main", "board", "clock", "console", "shell" };
    const char *const driverFiles[] = { "gpio", "uart", "spi", "i2c", "timer" };
    QByteArray text = "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"Blinky\">\n"
                      "  <project Name=\"Drivers\">\n"
                      "    <configuration Name=\"Common\" project_type=\"Library\"/>\n";
    for (const char *name : driverFiles) {
        text += "    <file file_name=\"drivers/" + QByteArray(name) + ".c\"/>\n";
        writeText(folder + "/drivers/" + name + ".c",
                  "#include <stdint.h>\n\nvoid " + QByteArray(name) + "_init(void)\n{\n}\n");
    }
    text += "  </project>\n  <project Name=\"Blinky\">\n"
            "    <configuration Name=\"Common\" project_type=\"Executable\" project_dependencies=\"Drivers\"/>\n";
    for (const char *name : appFiles) {
        text += "    <file file_name=\"app/" + QByteArray(name) + ".c\"/>\n";
        writeText(folder + "/app/" + name + ".c",
                  QByteArray(name) == "main" ? "int main(void)\n{\n    for (;;) {\n    }\n}\n"
                                             : "void " + QByteArray(name) + "_start(void)\n{\n}\n");
    }
    text += "  </project>\n  <configuration Name=\"Debug\"/>\n  <configuration Name=\"Release\"/>\n"
            "</solution>\n";
    const QString solution = folder + QStringLiteral("/Blinky.hvProject");
    writeText(solution, text);
    return solution;
}

// Whether a library whose file name starts with the prefix is mapped.
bool minimalhostLoaded(const char *prefix)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = QByteArray("/") + prefix;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains(name))
            return true;
    return false;
}

// Warnings of the web engine refusing a scheme registered too late.
int minimalhostLateSchemes = 0;
QtMessageHandler minimalhostPreviousHandler = nullptr;

void minimalhostMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("Too late to register scheme")))
        ++minimalhostLateSchemes;
    minimalhostPreviousHandler(type, context, text);
}

} // namespace

int main(int argc, char **argv)
{
    // The web engine is loaded with the first page shown (registerWebSchemes()
    // here would load it now); it reads its settings then. Its sandbox cannot
    // start for root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));

    QTemporaryDir work;
    SettingsFile userStore(Path(work.filePath(QStringLiteral("user.xml"))));
    SettingsFile machineStore(Path(work.filePath(QStringLiteral("machine.xml"))));
    userStore.reload();
    machineStore.reload();
    EnvironmentSettings settings;
    settings.setStores(&userStore, &machineStore);
    MinimalHostOptions options(settings);

    ProjectSystem projects;
    BuildLog log;
    mainBuildLog = &log;

    auto window = std::make_unique<MinimalHostWindow>();
    auto *edit = new WindowGroup(window.get(), "Edit");
    auto *left = new WindowGroup(window.get(), "LeftGroup");
    auto *right = new WindowGroup(window.get(), "RightGroup");
    auto *bottom = new WindowGroup(window.get(), "BottomGroup");
    window->addWindowGroup(edit);
    window->addWindowGroup(left, Qt::LeftDockWidgetArea);
    window->addWindowGroup(right, Qt::RightDockWidgetArea);
    window->addWindowGroup(bottom, Qt::BottomDockWidgetArea);

    auto *projectWindow = new ProjectWindow(window.get());
    left->addWidget(projectWindow, WindowGroup::Current);
    auto *output = new OutputWindow(window.get(), "Output");
    bottom->addWidget(output, WindowGroup::Current);
    auto *calls = new CallsWindow(window.get());
    auto *locals = new LocalsWindow(window.get());
    right->addWidget(calls, WindowGroup::Current);
    right->addWidget(locals, WindowGroup::Shown);
    // Each debug view follows the window's debugging signals.
    connectDisplayWindow(window.get(), calls);
    connectDisplayWindow(window.get(), locals);

    window->resize(1200, 800);
    window->show();
    window->openSolution(writeSampleSolution(work.path()), true);

    // A debug session on the simulated engine, stopped: the host selects the
    // top frame, and the views fill themselves.
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    window->debugger = &debugger;
    window->setDebugState(ZorvanWindow::TargetStopped);
    window->selectCallFrame(0);
    QCoreApplication::processEvents();

    if (!smoke)
        return app.exec();

    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    const int projectCount = solution ? int(solution->projects.size()) : 0;
    const bool shown = window->isVisible() && projectWindow->isVisible() && calls->isVisible();
    // No page has been shown and no file indexed: the web engine and
    // libclang, the two largest libraries behind the window, are not loaded.
    const bool engineLoaded = minimalhostLoaded("libQt6WebEngineCore.so")
                              || minimalhostLoaded("libclang");
    // The first page loads the engine, after the application object, and
    // the engine still takes the IDE's schemes.
    minimalhostPreviousHandler = qInstallMessageHandler(minimalhostMessage);
    WebBrowserWindow *browser = window->webBrowserWindow();
    browser->showHtml(QStringLiteral("<p>Smoke</p>"), QStringLiteral("Smoke"), QString());
    // (A plain text browser stands in when the engine cannot be loaded.)
    const bool pageMade = minimalhostLoaded("libQt6WebEngineCore.so")
                          && browser->helpView()->widget()->inherits("HelpView")
                          && minimalhostLateSchemes == 0;
    std::printf("minimalhost: %d projects, windows %s, web engine and libclang %s, "
                "web engine %s with the first page\n",
                projectCount, shown ? "shown" : "missing", engineLoaded ? "loaded" : "not loaded",
                pageMade ? "loaded" : "not loaded");
    window->debugger = nullptr;
    window->setDebugState(ZorvanWindow::Idle);
    window.reset();
    mainBuildLog = nullptr;
    return projectCount == 2 && shown && !engineLoaded && pageMade ? 0 : 1;
}
