// The smallest complete host of the IDE window (docs/hosting.md): the
// environment settings over two settings files, the project system with the
// property classes the project tree reads, the main build log shown in the
// Output window with a compiler-message parser, the menus, tool bars and keys
// of minimalhost.xml and keyboard.xml, a parser that colours C keywords, the
// IDE window with its edit area and three docked groups (project window at
// the left, call stack and locals at the right, output below), a sample
// embedded C solution of two projects and ten C files in Debug and Release,
// and the simulated debug engine of the debugger views' tests, stopped in its
// first frame, with main.c open at the line it stopped on.
//
//   minimalhost [--check | --smoke] [--picture FILE] [--first-paint] [--help]
//
// With --check (or --smoke) it checks what a user sees, prints one line and
// exits (0 when all was there); --picture saves the window's picture;
// --first-paint ends it, tearing down as a closed window does, when the
// window first paints, so that a whole-process timer measures its start
// (bench/bench_startup.cpp). Otherwise the window stays until it is closed.
// Both examples read these options alike (hostarguments.h).
#include "debugviews/callswindow.h"
#include "debugviews/debuggeroptions.h"
#include "debugviews/displaywindow.h"
#include "debugviews/localswindow.h"
#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditparser.h"
#include "foundation/bookmark.h"
#include "foundation/xml/settingsfile.h"
#include "gui/deferrediconstyle.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listviewitem.h"
#include "ide/idewindow.h"
#include "ide/webbrowserwindow.h"
#include "mainwindow/deferredwindow.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvantoolbar.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"
#include "project/gccdiagnosticparser.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "web/webviews.h"

#include "hostarguments.h"
#include "simdebugger.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

// The IDE window with the simulated engine behind it while a session runs.
// The window itself keeps the frame selected in the call stack (the
// innermost one after a stop) and answers the views with it.
class MinimalHostWindow : public IdeWindow
{
public:
    SimDebugger *debugger = nullptr;

    DebuggerInterface *debuggerInterface() override { return debugger; }
    bool isDebuggerActive() override { return debugger != nullptr; }
};

// The host's project system: the property classes the project tree reads
// (a project's type chooses its picture, its dependencies the build order),
// under the names the solution file uses.
class MinimalProjectSystem : public ProjectSystem
{
public:
    MinimalProjectSystem()
    {
        auto *type = addPropertyClass(std::make_unique<PropertyClass>(
                QStringLiteral("project_type"), QStringLiteral("Project"), QStringLiteral("General"),
                QStringLiteral("Project Type"), QStringLiteral("The kind of output the project makes"),
                QStringLiteral("Executable"), PropertyClass::Enumeration));
        type->setEnumerates({ QStringLiteral("Executable"), QStringLiteral("Library") });
        setRoleClass(ProjectTypeRole, type);
        setRoleClass(ProjectDependenciesRole,
                     addPropertyClass(std::make_unique<PropertyClass>(
                             QStringLiteral("project_dependencies"), QStringLiteral("Project"),
                             QStringLiteral("General"), QStringLiteral("Project Dependencies"),
                             QStringLiteral("The projects built before this one"), QString(),
                             PropertyClass::Text)));
    }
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

// The smallest colouring parser: a handful of C keywords in style 3 (bold
// in the built-in schemes) and line comments in style 2. The editor shows
// files uncoloured until the host registers a parser for their extension.
class MinimalCParser : public CodeEditParser
{
public:
    Kind kind() const override { return CKind; }
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        static const QStringList keywords = {
            QStringLiteral("char"),  QStringLiteral("const"),  QStringLiteral("else"),
            QStringLiteral("for"),   QStringLiteral("if"),     QStringLiteral("int"),
            QStringLiteral("return"), QStringLiteral("static"), QStringLiteral("struct"),
            QStringLiteral("unsigned"), QStringLiteral("void"), QStringLiteral("while"),
        };
        out.resize(0);
        delta = int(text.count(QLatin1Char('{')) - text.count(QLatin1Char('}')));
        const auto style = [&out](int number) {
            out += QChar(switchChar);
            out += QChar(char16_t(number));
        };
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('/') && text.mid(i, 2) == QLatin1String("//")) {
                style(2);
                out += text.mid(i);
                style(0);
                return;
            }
            if (!c.isLetter() && c != QLatin1Char('_')) {
                out += c;
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')))
                ++end;
            const QString word = text.mid(i, end - i);
            if (keywords.contains(word)) {
                style(3);
                out += word;
                style(0);
            } else {
                out += word;
            }
            i = end;
        }
    }
};

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// The sample's app/main.c. The simulated engine stops in main at line 12
// with the locals i and x, so that is where they are.
const char sampleMain[] = "// Blinks the board's LED for ever.\n"
                          "void board_start(void);\n"
                          "void gpio_init(void);\n"
                          "void timer_init(void);\n"
                          "\n"
                          "int main(void)\n"
                          "{\n"
                          "    short x = 9;\n"
                          "    board_start();\n"
                          "    gpio_init();\n"
                          "    for (int i = 0;; ++i) {\n"
                          "        timer_init();\n"
                          "    }\n"
                          "}\n";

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
                  QByteArray(name) == "main" ? sampleMain : "void " + QByteArray(name) + "_start(void)\n{\n}\n");
    }
    text += "  </project>\n  <configuration Name=\"Debug\"/>\n  <configuration Name=\"Release\"/>\n"
            "</solution>\n";
    const QString solution = folder + QStringLiteral("/Blinky.hvProject");
    writeText(solution, text);
    return solution;
}

// The host's commands, by object name: the GUI description places them and
// keyboard.xml gives their keys. A number enters the command in the
// window's table (ZorvanWindow::setAction), whose entries the window
// enables and names from the focus (docs/hosting.md lists the numbers).
struct HostCommand
{
    const char *name;
    const char *text;
    int number;
    // The slot the focused widget runs, for the commands on the focus.
    const char *focusSlot;
};

const HostCommand hostCommands[] = {
    { "FileOpen", "&Open File...", -1, nullptr },
    { "FileOpenSolution", "Open &Solution...", -1, nullptr },
    { "FileSave", "&Save", 13, "save" },
    { "FileSaveAll", "Save A&ll", -1, nullptr },
    { "FileClose", "&Close", 11, nullptr },
    { "FileExit", "E&xit", -1, nullptr },
    { "EditUndo", "&Undo", 37, "undo" },
    { "EditRedo", "&Redo", 38, "redo" },
    { "EditCut", "Cu&t", 41, "cut" },
    { "EditCopy", "&Copy", 48, "copy" },
    { "EditPaste", "&Paste", 55, "paste" },
    { "EditSelectAll", "Select &All", 76, "selectAll" },
    { "ViewProject", "&Project Explorer", -1, nullptr },
    { "ViewOutput", "&Output", -1, nullptr },
    { "ViewCallStack", "Call &Stack", -1, nullptr },
    { "ViewLocals", "&Locals", -1, nullptr },
    { "ToolsOptions", "&Options...", -1, nullptr },
    { "HelpAbout", "&About", -1, nullptr },
};

// The library's own pictures (gui/images/imagecatalogue.h) for the commands
// one fits; the others have none, and a tool bar shows their text. (The
// style's standard icons would read every size of each through Qt's image
// reader before the window first shows.)
QIcon commandIcon(const QByteArray &name)
{
    if (name == "FileOpen")
        return QIcon(*openFolderPixmap());
    if (name == "FileOpenSolution")
        return QIcon(*solutionPixmap());
    if (name == "FileSave")
        return *saveIcon();
    if (name == "EditUndo")
        return QIcon(*previousPixmap());
    if (name == "EditRedo")
        return QIcon(*nextPixmap());
    if (name == "HelpAbout")
        return QIcon(*infoPixmap());
    return QIcon();
}

// Runs the slot on the nearest widget of the focus chain that has it (the
// code editor's cut(), copy(), ...), as the window's routing asks them.
void sendToFocus(const char *slot)
{
    const QByteArray signature = QByteArray(slot) + "()";
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfSlot(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(widget, slot);
            return;
        }
    }
}

// Makes the host's commands, the menu bar and the tool bars, and applies the
// keys. The window's own commands (Window and Debug menus) are registered by
// name too, so that the description can place them.
void buildMenus(MinimalHostWindow *window, GUIBuilder &builder,
                const QMap<QString, QWidget *> &toolWindows)
{
    for (const HostCommand &command : hostCommands) {
        const QString text = QString::fromUtf8(command.text);
        auto *action = new ZorvanAction(QString(text).remove(QLatin1Char('&')), commandIcon(command.name),
                                        text, QKeySequence(), window, command.name);
        if (command.number >= 0)
            window->setAction(command.number, action);
        GUIBuilder::registerObject(action);
        const QByteArray name(command.name);
        const char *focusSlot = command.focusSlot;
        QObject::connect(action, &Q3Action::activated, window, [window, name, focusSlot, toolWindows] {
            if (focusSlot)
                sendToFocus(focusSlot);
            else if (name == "FileOpen")
                window->fileOpenFileClicked();
            else if (name == "FileOpenSolution")
                window->fileOpenSolutionClicked();
            else if (name == "FileSaveAll")
                window->fileSaveAllClicked();
            else if (name == "FileClose")
                window->fileCloseClicked();
            else if (name == "FileExit")
                window->close();
            else if (name == "ToolsOptions")
                window->viewEnvironmentOptionsDialog(EnvironmentSettings::environmentPageName());
            else if (name == "HelpAbout")
                window->aboutClicked();
            else if (QWidget *tool = toolWindows.value(QString::fromLatin1(name)))
                window->focusWindow(tool);
        });
    }
    for (const char *name : { "WindowCloseAll", "WindowSortTabs" })
        GUIBuilder::registerObject(window->windowCommand(name));
    for (const char *name : { "DebugGo", "DebugStop", "DebugStepInto", "DebugStepOver", "DebugStepOut" })
        GUIBuilder::registerObject(window->debugCommand(name));

    QString error;
    if (!builder.loadDescription(QStringLiteral(":/minimalhost/minimalhost.xml"), &error))
        std::fprintf(stderr, "minimalhost: the GUI description: %s\n", qUtf8Printable(error));
    builder.populate(window->menuBar(), QStringLiteral("MainMenu"));
    for (const char *name : { "StandardToolbar", "DebugToolbar" }) {
        auto *toolbar = new ZorvanToolBar(QString(), window, name);
        window->addToolBar(toolbar);
        builder.populate(toolbar, QString::fromLatin1(name));
    }
    KeyboardMap keys;
    if (readKeyboardMap(QStringLiteral(":/minimalhost/keyboard.xml"), keys))
        applyKeyboardMap(window, keys);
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

// Runs the events until the watched window first paints (or for at most 30
// seconds); --first-paint's end.
class FirstPaintWait : public QObject
{
public:
    bool painted = false;

    bool wait()
    {
        if (!painted) {
            QTimer::singleShot(30000, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return painted;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop m_loop;
};

// What a user sees, checked from outside: each failure is one line of text.
struct PictureCheck
{
    QStringList failures;

    void expect(bool holds, const QString &what)
    {
        if (!holds)
            failures << what;
    }
    // A docked tool window at least as large across its edge as it asks.
    void dockAtHint(QWidget *tool, Qt::Orientation across)
    {
        const QSize hint = tool->sizeHint();
        const int have = across == Qt::Horizontal ? tool->width() : tool->height();
        const int want = across == Qt::Horizontal ? hint.width() : hint.height();
        expect(have >= want, QStringLiteral("%1 is %2 pixels %3, its hint %4")
                                     .arg(tool->windowTitle())
                                     .arg(have)
                                     .arg(across == Qt::Horizontal ? "wide" : "tall")
                                     .arg(want));
    }
    // No cell of a list shows less than its whole text.
    void noCutText(ZorvanListView *list, const QString &what)
    {
        const QFontMetrics metrics(list->font());
        for (Q3ListViewItem *item = list->firstChild(); item; item = item->itemBelow()) {
            for (int column = 0; column < list->columns(); ++column) {
                if (item->text(column).isEmpty())
                    continue;
                const int need = item->width(metrics, list, column)
                                 + (column == 0 ? list->treeStepSize() * item->depth() : 0);
                const int left = list->header()->sectionPos(column) - list->contentsX();
                const bool visible = left + list->columnWidth(column) <= list->viewport()->width();
                expect(list->columnWidth(column) >= need && visible,
                       QStringLiteral("%1 cuts \"%2\"").arg(what, item->text(column)));
            }
        }
    }
};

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
    // Qt's widgets take icons they may never show (the tool bars' extension
    // arrows): the style makes them when first drawn.
    QApplication::setStyle(new DeferredIconStyle);
    HostArguments arguments;
    if (const int status = readHostArguments(app.arguments(), arguments); status >= 0)
        return status;
    const bool smoke = arguments.check;
    const bool firstPaint = arguments.firstPaint;
    const QString picture = arguments.picture;

    // A run that checks or times the host leaves the user's settings alone:
    // it keeps its own in a temporary config folder.
    QTemporaryDir checkConfig;
    if (smoke || firstPaint)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(checkConfig.path()));
    QTemporaryDir work;
    // What the user set lives in the host's folder of the XDG config folder
    // ($XDG_CONFIG_HOME, else ~/.config): read at start, saved at exit.
    const QString configFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/minimalhost");
    QDir().mkpath(configFolder);
    SettingsFile userStore(Path(configFolder + QStringLiteral("/user.xml")));
    SettingsFile machineStore(Path(configFolder + QStringLiteral("/machine.xml")));
    userStore.reload();
    machineStore.reload();
    EnvironmentSettings settings;
    settings.setStores(&userStore, &machineStore);
    MinimalHostOptions options(settings);
    GUIBuilder builder;

    // C files open coloured: the editor asks the registry by extension.
    MinimalCParser cParser;
    CodeEditParser::registerParser(QStringLiteral("C"), &cParser);
    CodeEditParser::registerExtension(QStringLiteral("c"), &cParser);
    CodeEditParser::registerExtension(QStringLiteral("h"), &cParser);

    MinimalProjectSystem projects;
    // The main build log, made before the window (which gives it its
    // context menu); the Output window shows it once attached below. gcc 11
    // and later count message columns in display cells.
    GccDiagnosticParser messages(Bookmark::DisplayColumns);
    // Made without a parent, it stays the host's: it ends after the window.
    auto log = std::make_unique<BuildLog>(nullptr, "BuildLog");
    log->setDiagnosticParser(&messages);
    mainBuildLog = log.get();

    auto window = std::make_unique<MinimalHostWindow>();
    auto *edit = new WindowGroup(window.get(), "Edit");
    edit->setEmptyHint(QStringLiteral("Open a file with File > Open File (Ctrl+O), or double-click "
                                      "one in the Project Explorer."));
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
    // Messages clicked in the log go to the window's editors; the window's
    // status bar hears the log's messages.
    window->setOutputWindow(output);
    window->attachLog(log.get(), QStringLiteral("&Build"));
    auto *calls = new CallsWindow(window.get());
    right->addWidget(calls, WindowGroup::Current);
    // Each debug view follows the window's debugging signals.
    connectDisplayWindow(window.get(), calls);
    // The locals, behind the call stack, are made when first shown: the
    // group shows a button under their title until then. Made during a
    // session, the view catches up as it shows.
    auto *locals = new DeferredWindow(
            QStringLiteral("Locals"),
            [host = window.get()] {
                auto *view = new LocalsWindow(host);
                connectDisplayWindow(host, view);
                return view;
            },
            window.get(), "LocalsStandIn");
    right->addWidget(locals, WindowGroup::Shown);

    buildMenus(window.get(), builder,
               { { QStringLiteral("ViewProject"), projectWindow },
                 { QStringLiteral("ViewOutput"), output },
                 { QStringLiteral("ViewCallStack"), calls },
                 { QStringLiteral("ViewLocals"), locals } });

    FirstPaintWait paint;
    window->installEventFilter(&paint);
    window->resize(1280, 800);
    // The docks open at their windows' hints (or where the session left them).
    window->setPerspective(QStringLiteral("Standard"));
    window->show();
    window->openSolution(writeSampleSolution(work.path()), true);
    if (firstPaint) {
        const bool painted = paint.wait();
        settings.saveSettings();
        mainBuildLog = nullptr;
        window.reset();
        CodeEditParser::unregister(&cParser);
        return painted ? 0 : 1;
    }
    QCoreApplication::processEvents();

    PictureCheck check;
    // The locals behind the call stack wait to be shown before they are made.
    check.expect(!locals->madeWidget(), QStringLiteral("the hidden locals were made at start"));
    // Before any file is open the edit area says how to open one.
    check.expect(edit->emptyPlaceholder()->isVisible()
                         && edit->emptyPlaceholder()->text().startsWith(QLatin1String("No open documents")),
                 QStringLiteral("the empty edit area shows no placeholder"));

    // A debug session on the simulated engine, stopped: the views hear that
    // a session starts and connects, the host selects the top frame, and
    // the views fill themselves.
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    window->debugger = &debugger;
    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    emit window->startingDebugger(solution ? solution->projects.value(QStringLiteral("Blinky")) : nullptr,
                                  QStringLiteral("Debug"));
    emit window->onConnect();
    window->setDebugState(ZorvanWindow::TargetStopped);
    // The engine names the sources by file name alone; the search path
    // finds them without asking.
    window->setDebugSearchPath({ work.filePath(QStringLiteral("app")) });
    // As when a session stops: the source of the stopped frame opens with
    // the execution point marked.
    window->updateDebugState();
    QCoreApplication::processEvents();
    const QString mainFile = work.filePath(QStringLiteral("app/main.c"));
    CodeEdit *mainEdit = window->openTextFile(Path(mainFile), 0);
    QCoreApplication::processEvents();

    if (!picture.isEmpty() && QDir().mkpath(QFileInfo(picture).path())
        && !window->grab().save(picture))
        std::fprintf(stderr, "minimalhost: cannot write %s\n", qUtf8Printable(picture));
    if (!smoke) {
        const int status = app.exec();
        settings.saveSettings();
        return status;
    }

    const int projectCount = solution ? int(solution->projects.size()) : 0;
    const bool shown = window->isVisible() && projectWindow->isVisible() && calls->isVisible();
    check.expect(window->menuBar()->isVisible() && window->menuBar()->actions().size() == 7,
                 QStringLiteral("the menu bar does not show its seven menus"));
    // Each tool bar the description defines is there, shown, with its
    // commands.
    for (const char *name : { "StandardToolbar", "DebugToolbar" }) {
        auto *toolbar = window->findChild<ZorvanToolBar *>(QLatin1String(name));
        check.expect(toolbar && toolbar->isVisible() && toolbar->actions().size() >= 5,
                     QStringLiteral("the %1 tool bar is missing").arg(QLatin1String(name)));
    }
    check.expect(window->action(13) && window->action(13)->accel() == QKeySequence(QStringLiteral("Ctrl+S")),
                 QStringLiteral("Save has no key"));
    // Every command the host runs on the focus is a slot the code editor has.
    for (const HostCommand &command : hostCommands)
        if (command.focusSlot)
            check.expect(mainEdit && mainEdit->metaObject()->indexOfSlot(
                                             (QByteArray(command.focusSlot) + "()").constData()) >= 0,
                         QStringLiteral("%1 runs %2(), which the editor lacks")
                                 .arg(QLatin1String(command.name), QLatin1String(command.focusSlot)));
    // On a laptop's 1280x800 the edit area, what a user came for, has most
    // of the height between the tool bars and the status bar, and the
    // project tree shows its last row whole.
    const int between = window->statusBar()->geometry().top() - window->menuBar()->height();
    check.expect(window->size() == QSize(1280, 800) && edit->height() * 2 >= between,
                 QStringLiteral("the edit area is %1 pixels tall of %2").arg(edit->height()).arg(between));
    Q3ListViewItem *lastRow = projectWindow->tree()->lastItem();
    const QRect lastRect = lastRow ? projectWindow->tree()->itemRect(lastRow) : QRect();
    check.expect(lastRow && lastRect.isValid()
                         && lastRect.bottom() < projectWindow->tree()->viewport()->height(),
                 QStringLiteral("the project tree cuts its last row \"%1\"")
                         .arg(lastRow ? lastRow->text(0) : QString()));
    check.dockAtHint(projectWindow, Qt::Horizontal);
    check.dockAtHint(calls, Qt::Horizontal);
    check.dockAtHint(output, Qt::Vertical);
    // Each docked group's title names the window it shows.
    for (WindowGroup *group : { left, right, bottom }) {
        const QWidget *shownTool = group->currentWindow();
        check.expect(shownTool && !shownTool->windowTitle().isEmpty()
                             && group->titleButton()->text() == shownTool->windowTitle(),
                     QStringLiteral("the %1 names \"%2\"")
                             .arg(group->objectName(), group->titleButton()->text()));
    }
    check.noCutText(calls->listView(), QStringLiteral("the call stack"));
    // The call stack's frame is a line of the file the editor shows, and
    // the editor marks it.
    QString debugName;
    Path stoppedFile;
    int stoppedLine = 0;
    quint32 stoppedAt = 0;
    debugger.sourceLocation(debugger.frameAddress(0), debugName, stoppedFile, stoppedLine, stoppedAt);
    auto *shownEdit = dynamic_cast<CodeEdit *>(edit->currentWindow());
    check.expect(shownEdit && shownEdit->path().fileName() == stoppedFile.fileName()
                         && stoppedLine >= 1 && stoppedLine <= shownEdit->numberOfLines()
                         && !shownEdit->lineText(stoppedLine - 1).trimmed().isEmpty()
                         && shownEdit->executionLine() == stoppedLine - 1,
                 QStringLiteral("the engine stops at %1:%2, the editor shows %3 marked at %4")
                         .arg(stoppedFile.toString())
                         .arg(stoppedLine)
                         .arg(shownEdit ? shownEdit->path().fileName() : QStringLiteral("nothing"))
                         .arg(shownEdit ? shownEdit->executionLine() + 1 : 0));
    // View > Locals makes the locals as they come in front, and they show
    // the stopped frame's variables, the session having started before them.
    for (QAction *menu : window->menuBar()->actions())
        if (menu->menu())
            for (QAction *entry : menu->menu()->actions())
                if (entry->objectName() == QLatin1String("ViewLocals"))
                    entry->trigger();
    QCoreApplication::processEvents();
    auto *localsView = qobject_cast<LocalsWindow *>(locals->madeWidget());
    const QStringList localLines = localsView ? localsView->lines() : QStringList();
    check.expect(localsView && localsView->isVisible() && right->currentWindow() == locals
                         && localLines.join(QLatin1Char('\n')).contains(QLatin1String("x")),
                 QStringLiteral("View > Locals shows \"%1\"").arg(localLines.join(QStringLiteral(" | "))));
    right->setWidgetState(calls, WindowGroup::Current);
    // A compiler message as long as gcc writes them is shown whole.
    log->processOutput(mainFile + QStringLiteral(":8:11: warning: unused variable 'x' declared "
                                                 "in 'main' and never read [-Wunused-variable]"),
                       true);
    QCoreApplication::processEvents();
    check.noCutText(log->listView(), QStringLiteral("the build log"));
    // The status bar describes the editor the edit area shows, though
    // nothing in the window has been given the focus.
    StatusBarSections *sections = window->statusBarSections();
    check.expect(mainEdit && sections->text(StatusBarSections::CaretPosition) == mainEdit->statusText()
                         && sections->text(StatusBarSections::ReadOnly) == QLatin1String("R+W")
                         && !sections->caretPicture().isNull(),
                 QStringLiteral("the status bar says \"%1\" with main.c shown")
                         .arg(sections->text(StatusBarSections::CaretPosition)));
    // The sample's main.c opens with its keywords coloured.
    const QString *coloured = mainEdit ? mainEdit->buffer().colouredLine(1, 4, false) : nullptr;
    check.expect(coloured && coloured->contains(QString(QChar(CodeEditParser::switchChar)) + QChar(char16_t(3))),
                 QStringLiteral("main.c is not coloured"));
    // File > Save writes the edited file: a line typed into main.c, then the
    // File menu's Save entry.
    if (mainEdit) {
        window->activateWindow();
        mainEdit->setFocus();
        QCoreApplication::processEvents();
        for (const char c : QByteArray("int y;\n")) {
            const int key = c == '\n' ? Qt::Key_Return : QChar::fromLatin1(c).toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == '\n' ? QStringLiteral("\r")
                                                                                : QString(QLatin1Char(c)));
            QApplication::sendEvent(mainEdit, &press);
        }
        QCoreApplication::processEvents();
    }
    QAction *saveEntry = nullptr;
    for (QAction *menu : window->menuBar()->actions())
        if (menu->menu())
            for (QAction *entry : menu->menu()->actions())
                if (entry->objectName() == QLatin1String("FileSave"))
                    saveEntry = entry;
    const bool edited = mainEdit && mainEdit->modified();
    if (saveEntry && saveEntry->isEnabled())
        saveEntry->trigger();
    QCoreApplication::processEvents();
    QFile saved(mainFile);
    const QByteArray onDisk = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    check.expect(edited && saveEntry && mainEdit && !mainEdit->modified()
                         && onDisk.startsWith("int y;\n// Blinks"),
                 QStringLiteral("File > Save left main.c as it was (%1)")
                         .arg(QString::fromUtf8(onDisk.left(16))));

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
    for (const QString &failure : std::as_const(check.failures))
        std::fprintf(stderr, "minimalhost: %s\n", qUtf8Printable(failure));
    std::printf("minimalhost: %d projects, windows %s, web engine and libclang %s, "
                "web engine %s with the first page, picture %s\n",
                projectCount, shown ? "shown" : "missing", engineLoaded ? "loaded" : "not loaded",
                pageMade ? "loaded" : "not loaded", check.failures.isEmpty() ? "as a user expects" : "wrong");
    window->debugger = nullptr;
    window->setDebugState(ZorvanWindow::Idle);
    settings.saveSettings();
    mainBuildLog = nullptr;
    window.reset();
    CodeEditParser::unregister(&cParser);
    return projectCount == 2 && shown && !engineLoaded && pageMade && check.failures.isEmpty() ? 0 : 1;
}
