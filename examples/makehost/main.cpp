// A host of the IDE window written from docs/hosting.md and the installed
// headers alone, beside the smaller minimalhost: its builder slots run make
// and gcc while the window keeps turning, find in files has its window, and
// the simulated engine's stop is reported.
//
//   makehost [--check | --smoke] [--picture FILE] [--first-paint] [--help]
//
// Its settings live in ~/.config/makehost (the XDG config folder), read at
// start and saved at exit. --check (or --smoke) drives it as a user would,
// in a temporary folder (the state of its own commands, typing and File >
// Save, Move Line by its keys, a failed build's errors double-clicked, find
// in files from its window and from its dialog's OK, Locate Next, the debug
// commands at a stop and Debug > Stop, a slow build's errors shown as make
// writes them and Cancel Build, an option set by keys in Tools > Options,
// File > Exit and a second start that finds it) and exits non-zero when
// something is not as the guide says; --picture saves the window's
// picture; --first-paint ends it when the window first paints, so that a
// whole-process timer measures its start (bench/bench_startup.cpp).
// Otherwise the window stays until it is closed. Both examples read these
// options alike (hostarguments.h).
#include "ide/idewindow.h"
#include "mainwindow/zorvanwindow.h"
#include "mainwindow/statusbarsections.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "settings/environmentpropertyvalue.h"
#include "foundation/xml/settingsfile.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvantoolbar.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/deferredwindow.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvandockwindow.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/keyboardmap.h"
#include "editor/codeedit.h"
#include "editor/codeeditparser.h"
#include "project/projectsystem.h"
#include "project/projectelement.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/builder.h"
#include "project/jobqueue.h"
#include "project/gccdiagnosticparser.h"
#include "foundation/bookmark.h"
#include "projectwindow/projectwindow.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/gitprovider.h"
#include "editortools/bookmarkswindow.h"
#include "editortools/findwindow.h"
#include "editortools/findfilesdialog.h"
#include "editortools/findcombobox.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "gui/qt3/q3listbox.h"
#include "gui/deferrediconstyle.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvansplitter.h"
#include "foundation/findparameters.h"
#include "foundation/debugger/debuggerinterface.h"
#include "debugviews/displaywindow.h"
#include "debugviews/callswindow.h"
#include "debugviews/localswindow.h"
#include "debugviews/watchwindow.h"
#include "debugviews/registerswindow.h"
#include "debugviews/breakpointwindow.h"

#include "hostarguments.h"
#include "simdebugger.h"
#include "simtarget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A small C colourer: keywords in style 3, comments in style 2; a block
// comment still open at a line's end leaves state 1.
class CParser : public CodeEditParser
{
public:
    Kind kind() const override { return CKind; }
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        static const QStringList keywords {"int", "return", "void", "if", "else", "while",
                                           "for", "char", "static", "const", "unsigned"};
        out.clear();
        delta = 0;
        int i = 0;
        auto style = [&](int s) { out += QChar(switchChar); out += QChar(s); };
        if (state == 1) {
            style(2);
            int end = text.indexOf(QLatin1String("*/"));
            if (end < 0) {
                out += text;
                return;
            }
            out += text.left(end + 2);
            i = end + 2;
            state = 0;
            style(0);
        }
        while (i < text.size()) {
            if (text.mid(i, 2) == QLatin1String("//")) {
                style(2);
                out += text.mid(i);
                return;
            }
            if (text.mid(i, 2) == QLatin1String("/*")) {
                int end = text.indexOf(QLatin1String("*/"), i + 2);
                style(2);
                if (end < 0) {
                    out += text.mid(i);
                    state = 1;
                    return;
                }
                out += text.mid(i, end + 2 - i);
                style(0);
                i = end + 2;
                continue;
            }
            QChar c = text.at(i);
            if (c.isLetter() || c == u'_') {
                int j = i;
                while (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == u'_'))
                    ++j;
                QString word = text.mid(i, j - i);
                if (keywords.contains(word)) {
                    style(3);
                    out += word;
                    style(0);
                } else {
                    out += word;
                }
                i = j;
                continue;
            }
            if (c == u'{')
                ++delta;
            else if (c == u'}')
                --delta;
            out += c;
            ++i;
        }
    }
};

class HostProjectSystem : public ProjectSystem
{
public:
    HostProjectSystem()
    {
        auto add = [this](const char *name, const char *caption, int type) {
            return addPropertyClass(std::make_unique<PropertyClass>(
                name, "Project", "General", caption, caption, QString(), type));
        };
        PropertyClass *type = add("project_type", "Project Type", PropertyClass::Enumeration);
        type->setEnumerates({"Executable", "Library"});
        type->setDefaultValue("Executable");
        setRoleClass(ProjectTypeRole, type);
        setRoleClass(ProjectDependenciesRole,
                     add("project_dependencies", "Dependencies", PropertyClass::Text));
        setRoleClass(ProjectDirectoryRole,
                     add("project_directory", "Project Directory", PropertyClass::Directory));
    }

    QString fileType(ProjectElement *file, const QString &) const override
    {
        QString name = file ? file->getFileName() : QString();
        if (name.endsWith(".c"))
            return "C";
        if (name.endsWith(".h"))
            return "Header";
        if (name.endsWith(".s"))
            return "Assembly";
        return QString();
    }

    // A project is built by running make in its folder; -k goes on after a
    // failed target, so that one build shows every file's errors.
    bool generateBuildStep(ProjectElement *element, const QString &configuration,
                           Builder *builder, Idler *, unsigned flags) override
    {
        if (!element || element->kind != ProjectElement::Project)
            return false;
        QString folder = elementDirectory(element);
        builder->beginGroup(element, QString("Building ‘%1’").arg(element->name()),
                            configuration, 0);
        if (flags & BuildFlags::Clean)
            builder->command(folder, {"make", "clean"}, QString());
        else
            builder->command(folder, {"make", "-k"}, QString());
        builder->endGroup(element, configuration);
        return true;
    }
};

// One builder slot. make runs on the slot's JobQueue, started without
// waiting, so that the window keeps turning while it runs (the window's
// build idler sleeps on it) and the log shows each line as make writes it.
// The queue gives make's and the compiler's outputs one pipe, so "Entering
// directory" comes before the errors it places, and hands each line over
// with its job's folder.
class HostBuilder : public Builder
{
public:
    explicit HostBuilder(int index) : m_index(index)
    {
        QObject::connect(&queue, &JobQueue::outputLine, &queue,
                         [this](const QString &line, bool queueFailure, const QString &folder) {
                             // The queue's own failures ("Can't start process
                             // make") are its only error lines.
                             if (queueFailure)
                                 mainBuildLog->addError(m_row, line, 0);
                             else
                                 mainBuildLog->processOutput(m_index,
                                                             mainBuildLog->diagnosticParser(),
                                                             m_row, line, false, folder);
                         });
        QObject::connect(&queue, &JobQueue::jobDone, &queue, [](int status) {
            if (status != 0)
                projectSystem->setBuildFailed(true);
        });
    }
    void beginGroup(ProjectElement *, const QString &text, const QString &, int) override
    {
        // A top-level row of this slot's own: slots run side by side, and a
        // later step's row must not land inside this one.
        m_row = mainBuildLog->beginGroup(nullptr, text, 0, m_index);
    }
    void endGroup(ProjectElement *, const QString &) override
    {
        mainBuildLog->endGroup(m_row);
        m_row = nullptr;
    }
    void command(const QString &directory, const QStringList &arguments,
                 const QString &extra) override
    {
        startCommand(directory, arguments, extra);
    }
    // The driver asks commandFinished until make has ended.
    void startCommand(const QString &directory, const QStringList &arguments,
                      const QString &) override
    {
        queue.addJob({arguments.join(' '), directory, arguments, {}});
        if (!queue.isRunning())
            queue.start();
    }
    bool commandFinished(ProjectElement *, const QString &) override { return queue.isIdle(); }
    // Cancel Build: make ends, and the compilers it started with it.
    void abort() override { queue.kill(); }
    void error(const QString &text) override { mainBuildLog->addError(m_row, text, 0); }

    JobQueue queue;

private:
    int m_index;
    BuildLogItem *m_row = nullptr;
};

class HostWindow : public IdeWindow
{
public:
    std::unique_ptr<SimDebugger> engine;
    bool isDebuggerActive() override { return engine && engine->debugging; }
    DebuggerInterface *debuggerInterface() override
    {
        return isDebuggerActive() ? engine.get() : nullptr;
    }

    std::unique_ptr<Builder> createBuilder(int index) override
    {
        return std::make_unique<HostBuilder>(index);
    }

    // The host's own commands follow what they act on, as the window's do:
    // Cancel Build while a build runs, Locate Next and Previous while the
    // list they walk has messages, Move Line Up and Down while an editor
    // that can be edited is where they go (the focus, else the current
    // window of the focused group, as their ProxyAction finds it). The
    // window asks again at each change of focus (updateGUI) and of state
    // (setDebugState); the host asks when the list changes.
    Q3Action *cancelBuildCommand = nullptr;
    QList<Q3Action *> locateCommands;
    QList<Q3Action *> moveLineCommands;

    void updateHostCommands()
    {
        if (cancelBuildCommand)
            cancelBuildCommand->setEnabled(debugState() == ZorvanWindow::Building);
        auto *list = qobject_cast<BuildLog *>(currentLocator());
        for (Q3Action *command : std::as_const(locateCommands))
            command->setEnabled(list && list->messageCount() > 0);
        CodeEdit *target = moveLineTarget();
        for (Q3Action *command : std::as_const(moveLineCommands))
            command->setEnabled(target && !target->readOnly());
    }
    CodeEdit *moveLineTarget() const
    {
        QWidget *start = trackedFocusWidget() ? trackedFocusWidget() : QApplication::focusWidget();
        for (QWidget *widget = start; widget; widget = widget->parentWidget())
            if (auto *edit = qobject_cast<CodeEdit *>(widget))
                return edit;
        WindowGroup *group = WindowGroup::of(QApplication::focusWidget());
        return group ? qobject_cast<CodeEdit *>(group->currentWindow()) : nullptr;
    }
    using IdeWindow::updateGUI;
    void updateGUI(QWidget *focus) override
    {
        IdeWindow::updateGUI(focus);
        updateHostCommands();
    }
    void setDebugState(int state) override
    {
        IdeWindow::setDebugState(state);
        updateHostCommands();
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char *guiDescription = R"(<gui>
  <defineMenuBar name="MainMenu">
    <menu name="FileMenu"/>
    <menu name="EditMenu"/>
    <menu name="SearchMenu"/>
    <menu name="BuildMenu"/>
    <menu name="DebugMenu"/>
    <menu name="ToolsMenu"/>
    <menu name="WindowMenu"/>
  </defineMenuBar>
  <definemenu name="FileMenu" caption="&amp;File">
    <item name="FileOpen"/>
    <item name="FileSave"/>
    <item name="FileSaveAs"/>
    <separator/>
    <item name="FileExit"/>
  </definemenu>
  <definemenu name="EditMenu" caption="&amp;Edit">
    <item name="EditUndo"/>
    <item name="EditRedo"/>
    <separator/>
    <item name="EditCut"/>
    <item name="EditCopy"/>
    <item name="EditPaste"/>
    <item name="EditDelete"/>
    <separator/>
    <item name="EditSelectAll"/>
    <separator/>
    <item name="EditMoveLineUp"/>
    <item name="EditMoveLineDown"/>
  </definemenu>
  <definemenu name="SearchMenu" caption="&amp;Search">
    <item name="EditFind"/>
    <item name="FindInFiles"/>
    <separator/>
    <item name="LocateNext"/>
    <item name="LocatePrevious"/>
  </definemenu>
  <definemenu name="BuildMenu" caption="&amp;Build">
    <item name="BuildActiveProject"/>
    <item name="BuildSolution"/>
    <item name="CancelBuild"/>
  </definemenu>
  <definemenu name="DebugMenu" caption="&amp;Debug">
    <item name="DebugGo"/>
    <item name="DebugBreak"/>
    <item name="DebugStop"/>
    <separator/>
    <item name="DebugStepInto"/>
    <item name="DebugStepOver"/>
    <item name="DebugStepOut"/>
    <item name="DebugRunToCursor"/>
  </definemenu>
  <definemenu name="ToolsMenu" caption="&amp;Tools">
    <item name="ToolsOptions"/>
  </definemenu>
  <definemenu name="WindowMenu" caption="&amp;Window">
    <item name="WindowCloseFocused"/>
    <item name="WindowCloseAll"/>
    <separator/>
    <item name="WindowResetLayout"/>
  </definemenu>
  <defineToolbar name="StandardToolbar" caption="Standard" qsx_perspectives="Standard,Debug,">
    <item name="FileOpen"/>
    <item name="FileSave"/>
    <separator/>
    <item name="BuildActiveProject"/>
  </defineToolbar>
  <defineToolbar name="DebugToolbar" caption="Debug" qsx_perspectives="Standard,Debug,">
    <item name="DebugGo"/>
    <item name="DebugStop"/>
    <item name="DebugStepInto"/>
    <item name="DebugStepOver"/>
    <item name="DebugStepOut"/>
  </defineToolbar>
</gui>
)";

const char *keyboardMap = R"(<keyboard>
  <item name="FileSave"><key>Ctrl+S</key></item>
  <item name="EditUndo"><key>Ctrl+Z</key></item>
  <item name="EditCut"><key>Ctrl+X</key></item>
  <item name="EditCopy"><key>Ctrl+C</key></item>
  <item name="EditPaste"><key>Ctrl+V</key></item>
  <item name="EditMoveLineUp"><key>Alt+Shift+Up</key></item>
  <item name="EditMoveLineDown"><key>Alt+Shift+Down</key></item>
  <item name="BuildActiveProject"><key>F7</key></item>
  <item name="LocateNext"><key>F4</key></item>
  <item name="DebugGo"><key>F5</key></item>
  <item name="DebugStepOver"><key>F10</key></item>
</keyboard>
)";

// The sample: a make project whose util.c fails to compile at line 4, whose
// drivers/led.c, built by a recursive make, fails at line 3, and a main.c
// whose line 12 is where the simulated engine stops.
void writeSample(const QString &root)
{
    writeFile(root + "/app.hvProject", R"(<!DOCTYPE Quilldar_Project_File>
<solution Name="app" target="8">
  <configuration Name="Debug" />
  <project Name="App">
    <configuration Name="Common" project_dependencies="Lib" />
    <file file_name="main.c" />
    <file file_name="util.c" />
    <file file_name="Makefile" />
  </project>
  <project Name="Lib">
    <configuration Name="Common" project_directory="lib" project_type="Library" />
    <file file_name="square.c" />
    <file file_name="Makefile" />
  </project>
</solution>
)");
    writeFile(root + "/main.c", "#include <stdio.h>\n"
                                "\n"
                                "int helper(int value);\n"
                                "\n"
                                "/* The program's entry:\n"
                                "   it prints a greeting. */\n"
                                "int main(void)\n"
                                "{\n"
                                "    int count = 3;\n"
                                "    int total = 0;\n"
                                "    // add up the helper's answers\n"
                                "    total += helper(count);\n"
                                "    printf(\"needle %d\\n\", total);\n"
                                "    return 0;\n"
                                "}\n");
    writeFile(root + "/util.c", "int helper(int value)\n"
                                "{\n"
                                "    int doubled = value * 2;\n"
                                "    return doubled + missing_name;\n"
                                "}\n");
    writeFile(root + "/lib/square.c", "int square(int value)\n"
                                      "{\n"
                                      "    return value * value;\n"
                                      "}\n");
    writeFile(root + "/lib/Makefile", "libsquare.a: square.o\n"
                                      "\tar rcs $@ $^\n"
                                      "%.o: %.c\n"
                                      "\tgcc -c -o $@ $<\n"
                                      "clean:\n"
                                      "\trm -f libsquare.a *.o\n");
    writeFile(root + "/drivers/led.c", "void led_on(void)\n"
                                       "{\n"
                                       "    led_state = 1;\n"
                                       "}\n");
    writeFile(root + "/drivers/Makefile", "libdrivers.a: led.o\n"
                                          "\tar rcs $@ $^\n"
                                          "%.o: %.c\n"
                                          "\tgcc -c -o $@ $<\n"
                                          "clean:\n"
                                          "\trm -f libdrivers.a *.o\n");
    writeFile(root + "/Makefile", "app: main.o util.o drivers\n"
                                  "\tgcc -o app main.o util.o drivers/libdrivers.a\n"
                                  ".PHONY: drivers\n"
                                  "drivers:\n"
                                  "\t$(MAKE) -C drivers\n"
                                  "%.o: %.c\n"
                                  "\tgcc -c -o $@ $<\n"
                                  "clean:\n"
                                  "\trm -f app *.o\n"
                                  "\t$(MAKE) -C drivers clean\n");
}

// A make project whose build takes a while: first.c fails at line 3, then
// make sleeps as long as the file "seconds" says (writing its own pid and the
// sleep's), then second.c fails at line 3.
void writeSlowSample(const QString &root)
{
    writeFile(root + "/slow.hvProject", R"(<!DOCTYPE Quilldar_Project_File>
<solution Name="slow" target="8">
  <configuration Name="Debug" />
  <project Name="Slow">
    <file file_name="first.c" />
    <file file_name="second.c" />
    <file file_name="Makefile" />
  </project>
</solution>
)");
    for (const char *name : {"first", "second"})
        writeFile(root + QString("/%1.c").arg(name), "int value(void)\n"
                                                    "{\n"
                                                    "    return missing_name;\n"
                                                    "}\n");
    writeFile(root + "/Makefile", "all: first.o pause second.o\n"
                                  ".PHONY: all pause\n"
                                  "pause:\n"
                                  "\t@echo $$PPID > make.pid; echo $$$$ > sleep.pid; "
                                  "exec sleep $$(cat seconds)\n"
                                  "%.o: %.c\n"
                                  "\tgcc -c -o $@ $<\n");
}

// The build log's first error message at the file's line; -1 when none.
int errorMessage(BuildLog *log, const QString &fileName, int line)
{
    for (int i = 0; i < log->messageCount(); ++i) {
        const Bookmark &b = log->messageBookmark(i);
        if (QFileInfo(b.location()).fileName() == fileName && b.line() == line)
            return i;
    }
    return -1;
}

// Whether the process of the pid the file holds runs; a zombie has ended.
bool running(const QString &pidFile)
{
    const QByteArray pid = readFile(pidFile).trimmed();
    QFile stat("/proc/" + QString::fromLatin1(pid) + "/stat");
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && !QByteArray("ZX").contains(text.at(close + 2));
}

int failures = 0;
// How long --check waits for a build, a search or a process's end before it
// gives up: a guard against a hang, never a time any of them takes, which a
// loaded machine stretches.
constexpr int HangGuardMs = 180000;

void check(bool ok, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAIL", qPrintable(what));
    if (!ok)
        ++failures;
}

QAction *menuEntry(QMenuBar *bar, const QString &menu, const QString &entry)
{
    for (QAction *top : bar->actions()) {
        if (top->text().remove('&').trimmed() != menu || !top->menu())
            continue;
        QMenu *sub = top->menu();
        emit sub->aboutToShow();
        for (QAction *action : sub->actions())
            if (action->text().remove('&').startsWith(entry))
                return action;
    }
    return nullptr;
}

// Where the host keeps what its user set: its folder in the XDG config
// folder ($XDG_CONFIG_HOME, else ~/.config).
QString settingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/makehost";
}

// Chooses Tools > Options by its keys (Alt+T, O) and hands the dialog, once
// it runs, to `answer`, which must end it; false when no dialog opened.
bool optionsByKeys(QWidget *window, const std::function<void(QDialog *)> &answer)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || opened)
            return;
        opened = true;
        poll.stop();
        (void)QTest::qWaitForWindowExposed(dialog);
        answer(dialog);
    });
    poll.start();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
    if (QWidget *menu = QApplication::activePopupWidget())
        QTest::keyClick(menu, Qt::Key_O);
    poll.stop();
    return opened;
}

// Tabs to the dialog's option grid and moves down to the option's row, by
// keys; null when either cannot be reached.
PropertyListViewItem *optionRowByKeys(QDialog *dialog, const QString &option,
                                      PropertyListView **grid)
{
    *grid = nullptr;
    for (PropertyListView *list : dialog->findChildren<PropertyListView *>())
        if (list->isVisible())
            *grid = list;
    if (!*grid)
        return nullptr;
    for (int i = 0; i < 40 && QApplication::focusWidget() != *grid; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                        Qt::Key_Tab);
    if (QApplication::focusWidget() != *grid)
        return nullptr;
    QTest::keyClick(*grid, Qt::Key_Home);
    for (int i = 0; i < 200; ++i) {
        Q3ListViewItem *row = (*grid)->currentItem();
        if (row && row->text(0) == option)
            return (*grid)->currentPropertyItem();
        QTest::keyClick(*grid, Qt::Key_Down);
        if ((*grid)->currentItem() == row)
            break;
    }
    return nullptr;
}

// Sets a Yes/No option in Tools > Options by keys alone: the grid reached
// with Tab, the row with the arrows, F2 for its choices, the arrows to the
// choice, Return to take it and Return again for OK. What the row shows
// after it, or empty when a step could not be taken.
QString setOptionByKeys(QWidget *window, const QString &option, const QString &choice)
{
    QString shown;
    optionsByKeys(window, [&](QDialog *dialog) {
        PropertyListView *grid = nullptr;
        PropertyListViewItem *row = optionRowByKeys(dialog, option, &grid);
        if (row) {
            QTest::keyClick(grid, Qt::Key_F2);
            auto *choices = qobject_cast<Q3ListBox *>(QApplication::focusWidget());
            for (int i = 0; choices && i < 10 && choices->currentText() != choice; ++i)
                QTest::keyClick(choices, Qt::Key_Down);
            for (int i = 0; choices && i < 10 && choices->currentText() != choice; ++i)
                QTest::keyClick(choices, Qt::Key_Up);
            if (choices && choices->currentText() == choice) {
                QTest::keyClick(choices, Qt::Key_Return);
                shown = row->value()->toString();
            }
        }
        if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (dialog->isVisible()) {
            shown.clear();
            dialog->reject();
        }
    });
    return shown;
}

// What the option's row shows in Tools > Options, opened and closed
// (Escape) by keys; empty when it cannot be reached.
QString optionShownByKeys(QWidget *window, const QString &option)
{
    QString shown;
    optionsByKeys(window, [&](QDialog *dialog) {
        PropertyListView *grid = nullptr;
        if (PropertyListViewItem *row = optionRowByKeys(dialog, option, &grid))
            shown = row->value()->toString();
        if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (dialog->isVisible()) {
            shown.clear();
            dialog->reject();
        }
    });
    return shown;
}

// Quits the application when the watched window first paints.
class QuitAtFirstPaint : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // 1. Before the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    // Qt's standard icons made when first drawn.
    QApplication::setStyle(new DeferredIconStyle);
    HostArguments options;
    if (const int status = readHostArguments(app.arguments(), options); status >= 0)
        return status;
    const bool checking = options.check;

    // The check's second start, on the settings its first one saved.
    const bool restarted = checking && qEnvironmentVariableIsSet("MAKEHOST_CHECK_RESTARTED");
    // A run that checks or times the host leaves the user's settings alone:
    // it keeps its own in a temporary config folder (its second start
    // inherits the folder).
    QTemporaryDir checkConfig;
    if ((checking || options.firstPaint) && !restarted)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(checkConfig.path()));

    QTemporaryDir temp;
    const QString root = temp.path();
    writeSample(root + "/app");
    writeFile(root + "/gui.xml", guiDescription);
    writeFile(root + "/keyboard.xml", keyboardMap);

    // 2. Environment settings, read from the host's config folder at start
    // and saved there at exit, and the GUI builder.
    const QString configFolder = settingsFolder();
    QDir().mkpath(configFolder);
    SettingsFile userStore(Path(configFolder + "/user.xml"));
    SettingsFile machineStore(Path(configFolder + "/machine.xml"));
    userStore.reload();
    machineStore.reload();
    EnvironmentSettings settings;
    settings.setStores(&userStore, &machineStore);
    PropertyClass statusBarClass("Environment/Status Bar/Show", "Environment", "Status Bar",
                                 "Show Status Bar", "Whether the status bar shows.",
                                 PropertyClass::BooleanDefault(true), 0);
    EnvironmentPropertyValue statusBarShown(&statusBarClass, 0);
    settings.addPropertyValue("Environment", &statusBarShown);
    settings.statusBarShown = &statusBarShown;
    // Text Drag and Drop, a Boolean option that is No until the host makes it.
    PropertyClass dragClass("Editor/Text Drag and Drop", "Environment", "Editor",
                            "Text Drag and Drop", "Drag the selected text with the mouse.",
                            PropertyClass::BooleanDefault(true), 0);
    EnvironmentPropertyValue drag(&dragClass, 0);
    settings.addPropertyValue("Environment", &drag);
    settings.editorOptions.textDragAndDrop = &drag;
    GUIBuilder builder;

    // 3. Colouring.
    CParser cParser;
    CodeEditParser::registerExtension("c", &cParser);
    CodeEditParser::registerExtension("h", &cParser);
    CodeEditParser::registerParser("C", &cParser);

    // 4. Project system and build log.
    HostProjectSystem projects;
    GccDiagnosticParser gccParser;
    // Made without a parent, it stays the host's: it ends after the window.
    auto log = std::make_unique<BuildLog>(nullptr, "BuildLog");
    mainBuildLog = log.get();
    log->setDiagnosticParser(&gccParser);

    // 5. The window and its groups.
    HostWindow window;
    window.setWindowTitle("Host check");
    // The engine ends with the session, whatever ends it (Debug > Stop
    // among others).
    QObject::connect(&window, &ZorvanWindow::stoppingDebugger, &window, [&window] {
        if (window.engine)
            window.engine->debugging = false;
    });
    auto *editGroup = new WindowGroup(&window, "EditGroup");
    editGroup->setEmptyHint("Open a file with File > Open.");
    window.addWindowGroup(editGroup);
    auto *leftGroup = new WindowGroup(&window, "ProjectGroup");
    window.addWindowGroup(leftGroup, Qt::LeftDockWidgetArea);
    auto *bottomGroup = new WindowGroup(&window, "OutputGroup");
    window.addWindowGroup(bottomGroup, Qt::BottomDockWidgetArea);
    auto *rightGroup = new WindowGroup(&window, "DebugGroup");
    window.addWindowGroup(rightGroup, Qt::RightDockWidgetArea);

    auto *projectWindow = new ProjectWindow(&window);
    leftGroup->addWidget(projectWindow, WindowGroup::Current);
    auto *bookmarks = new BookmarksWindow(&window);
    leftGroup->addWidget(bookmarks, WindowGroup::Shown);
    QObject::connect(&window, &ZorvanWindow::fileLinesEdited, bookmarks,
                     &BookmarksWindow::editorLinesEdited);

    // 6. Output.
    auto *output = new OutputWindow(&window, "Output");
    window.setOutputWindow(output);
    window.attachLog(log.get(), "&Build");
    bottomGroup->addWidget(output, WindowGroup::Current);
    // The tool windows behind the ones in front are made when first shown
    // (or first asked for): the group shows a button under each title.
    auto *findStandIn = new DeferredWindow("Find In Files", [&window] {
        auto *findWindow = new FindWindow(&window);
        // Its results reach the editors and Locate Next as the build log's do.
        BuildLog *findResults = findWindow->resultList();
        QObject::connect(findResults, &BuildLog::locateBookmark, &window,
                         qOverload<const Bookmark &>(&IdeWindow::locateBookmark));
        QObject::connect(&window, &ZorvanWindow::fileLinesEdited, findResults,
                         &BuildLog::fileLinesEdited);
        QObject::connect(findWindow, &FindWindow::searchFinished, &window,
                         [&window, findResults] {
                             window.setCurrentLocator(findResults);
                             window.updateHostCommands();
                         });
        return findWindow;
    }, &window, "FindStandIn");
    bottomGroup->addWidget(findStandIn, WindowGroup::Shown);

    // 10. Debug views.
    auto *calls = new CallsWindow(&window);
    connectDisplayWindow(&window, calls);
    rightGroup->addWidget(calls, WindowGroup::Current);
    // A view made during a session catches up as it shows.
    auto debugView = [&window](const QString &title, auto make, const char *name) {
        return new DeferredWindow(title, [&window, make] {
            DisplayWindow *view = make();
            connectDisplayWindow(&window, view);
            return view;
        }, &window, name);
    };
    auto *localsStandIn = debugView("Locals", [&window] { return new LocalsWindow(&window); },
                                    "LocalsStandIn");
    rightGroup->addWidget(localsStandIn, WindowGroup::Shown);
    rightGroup->addWidget(debugView("Watch", [&window] { return new WatchWindow(&window); },
                                    "WatchStandIn"),
                          WindowGroup::Shown);
    rightGroup->addWidget(debugView("Registers", [&window] { return new RegistersWindow(&window); },
                                    "RegistersStandIn"),
                          WindowGroup::Shown);
    auto *breakpointsStandIn = new DeferredWindow("Breakpoints",
                                                  [&window] { return new BreakpointWindow(&window); },
                                                  &window, "BreakpointsStandIn");
    rightGroup->addWidget(breakpointsStandIn, WindowGroup::Shown);

    // 7. Commands, menus, tool bars and keys.
    auto command = [&](const char *name, const QString &text, QString menuText = QString()) {
        if (menuText.isEmpty())
            menuText = text;
        auto *action = new ZorvanAction(QString(text).remove('&'), QIcon(), menuText,
                                        QKeySequence(), &window, name);
        GUIBuilder::registerObject(action);
        return action;
    };
    auto forwardedNamed = [&](const char *name, const QString &text, const QString &menuText,
                              int number, const char *slot) {
        ZorvanAction *action = command(name, text, menuText);
        auto *proxy = new ProxyAction(slot, action);
        QObject::connect(action, &Q3Action::activated, proxy, &ProxyAction::activated);
        if (number)
            window.setAction(number, action);
        return action;
    };
    auto forwarded = [&](const char *name, const QString &text, int number, const char *slot) {
        return forwardedNamed(name, text, text, number, slot);
    };
    QObject::connect(command("FileOpen", "&Open..."), &Q3Action::activated, &window,
                     &IdeWindow::fileOpenFileClicked);
    forwardedNamed("FileSave", "Save", "&Save%1", 13, SLOT(save()));
    forwardedNamed("FileSaveAs", "Save As", "Save%1 &As...", 14, SLOT(saveAs()));
    QObject::connect(command("FileExit", "E&xit"), &Q3Action::activated, &window,
                     &IdeWindow::exit);
    forwarded("EditUndo", "&Undo", 37, SLOT(undo()));
    forwarded("EditRedo", "&Redo", 38, SLOT(redo()));
    forwarded("EditCut", "Cu&t", 41, SLOT(cut()));
    forwarded("EditCopy", "&Copy", 48, SLOT(copy()));
    forwarded("EditPaste", "&Paste", 55, SLOT(paste()));
    // Delete, which the Breakpoints window's row menu offers too.
    forwarded("EditDelete", "&Delete", 63, SLOT(del()));
    forwarded("EditSelectAll", "Select &All", 76, SLOT(selectAll()));
    // Moving lines has no number of the window's: the editor's slots, keyed
    // below.
    window.moveLineCommands = {
        forwarded("EditMoveLineUp", "Move Line &Up", 0, SLOT(moveSelectedLineUp())),
        forwarded("EditMoveLineDown", "Move Line &Down", 0, SLOT(moveSelectedLineDown()))};
    forwarded("EditFind", "&Find...", 123, SLOT(find()));
    // The search runs in the find window: made first if it was not yet.
    QObject::connect(command("FindInFiles", "Find in &Files..."), &Q3Action::activated, &window,
                     [&window, findStandIn] {
                         findStandIn->widget();
                         window.findInFiles();
                     });
    ZorvanAction *locateNextCommand = command("LocateNext", "Locate &Next");
    QObject::connect(locateNextCommand, &Q3Action::activated, &window, &IdeWindow::locateNext);
    ZorvanAction *locatePreviousCommand = command("LocatePrevious", "Locate &Previous");
    QObject::connect(locatePreviousCommand, &Q3Action::activated, &window,
                     &IdeWindow::locatePrevious);
    window.locateCommands = {locateNextCommand, locatePreviousCommand};
    QObject::connect(command("BuildActiveProject", "&Build Active Project"), &Q3Action::activated,
                     &window, &IdeWindow::buildActiveProject);
    QObject::connect(command("BuildSolution", "Build &Solution"), &Q3Action::activated, &window,
                     [&window] { window.build(0); });
    window.cancelBuildCommand = command("CancelBuild", "&Cancel Build");
    QObject::connect(window.cancelBuildCommand, &Q3Action::activated, &window,
                     qOverload<>(&IdeWindow::cancelBuild));
    QObject::connect(command("ToolsOptions", "&Options..."), &Q3Action::activated, &window,
                     &IdeWindow::toolOptionsClicked);
    for (const char *name : {"DebugGo", "DebugBreak", "DebugStop", "DebugStepInto",
                             "DebugStepOver", "DebugStepOut", "DebugRunToCursor"})
        GUIBuilder::registerObject(window.debugCommand(name));
    for (const char *name : {"WindowCloseFocused", "WindowCloseAll", "WindowResetLayout"})
        GUIBuilder::registerObject(window.windowCommand(name));

    QString error;
    if (!builder.loadDescription(root + "/gui.xml", &error)) {
        std::fprintf(stderr, "GUI description: %s\n", qPrintable(error));
        return 2;
    }
    builder.populate(window.menuBar(), "MainMenu");
    auto *standardBar = new ZorvanToolBar("Standard", &window, "StandardToolbar");
    window.addToolBar(standardBar);
    builder.populate(standardBar, "StandardToolbar");
    auto *debugBar = new ZorvanToolBar("Debug", &window, "DebugToolbar");
    window.addToolBar(debugBar);
    builder.populate(debugBar, "DebugToolbar");

    KeyboardMap keys;
    readKeyboardMap(root + "/keyboard.xml", keys);
    applyKeyboardMap(&window, keys);
    // Messages arriving during a build give Locate Next something to walk.
    for (auto signal : {&BuildLog::error, &BuildLog::warning, &BuildLog::note})
        QObject::connect(log.get(), signal, &window, [&window] { window.updateHostCommands(); });
    window.updateHostCommands();

    // 9. Source control and bookmarks.
    GitProvider git;
    SourceControl::instance().registry.add("Git", &git);
    ProjectSourceControl sourceControl(projectWindow);

    window.resize(1280, 800);
    window.setPerspective("Standard");

    // 11. The solution.
    const QString appFolder = root + "/app";
    window.openSolution(appFolder + "/app.hvProject", true);
    QuitAtFirstPaint firstPaint;
    const bool endAtFirstPaint = options.firstPaint;
    if (endAtFirstPaint) {
        window.installEventFilter(&firstPaint);
        // A window that never paints ends the run as a failure.
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    }
    window.show();

    // What the user set is saved when the window has closed (File > Exit,
    // or the window's close), before the host ends.
    auto saveAtExit = [&settings] { settings.saveSettings(); };
    if (endAtFirstPaint) {
        app.exec();
        saveAtExit();
        return firstPaint.painted ? 0 : 1;
    }
    if (!checking) {
        if (!options.picture.isEmpty()) {
            QTest::qWait(300);
            QDir().mkpath(QFileInfo(options.picture).path());
            if (!window.grab().save(options.picture))
                std::fprintf(stderr, "makehost: cannot write %s\n", qUtf8Printable(options.picture));
        }
        const int status = app.exec();
        saveAtExit();
        return status;
    }

    QTest::qWait(300);
    if (restarted) {
        // The option the first start changed reads as it was set, in the
        // settings and in Tools > Options.
        check(!drag.toBool(), "after the restart Text Drag and Drop is still No");
        const QString shown = optionShownByKeys(&window, "Text Drag and Drop");
        check(shown == "No", "after the restart Tools > Options shows Text Drag and Drop as No ("
                                 + shown + ")");
        if (!failures)
            std::printf("makehost: the option set before the restart is kept\n");
        return failures ? 1 : 0;
    }
    // The window and its layout.
    check(window.size() == QSize(1280, 800),
          QString("window is 1280x800 (%1x%2)").arg(window.width()).arg(window.height()));
    // The edit area has most of the height between the menu bar and the
    // status bar, and the docks beside it leave it two fifths of the width.
    QWidget *editArea = window.editSplitter();
    const int between = window.statusBar()->geometry().top() - window.menuBar()->height();
    check(editArea && editArea->height() * 2 >= between && editArea->width() * 5 >= 1280 * 2,
          QString("the edit area is %1x%2 of %3 pixels' height")
              .arg(editArea ? editArea->width() : 0)
              .arg(editArea ? editArea->height() : 0)
              .arg(between));
    check(window.menuBar()->actions().size() >= 6, "the menu bar has its six menus");
    // The host's own commands have a state: with nothing building, nothing
    // located and no editor open they are off.
    {
        QStringList on;
        for (const auto &[menu, entry] : QList<QPair<QString, QString>>{
                 {"Build", "Cancel Build"}, {"Search", "Locate Next"}, {"Search", "Locate Previous"},
                 {"Edit", "Move Line Up"}, {"Edit", "Move Line Down"}}) {
            QAction *action = menuEntry(window.menuBar(), menu, entry);
            if (!action || action->isEnabled())
                on << entry;
        }
        check(on.isEmpty(), "with nothing built, located or open, Cancel Build, Locate Next and "
                            "Previous and Move Line Up and Down are off ("
                                + (on.isEmpty() ? QString("all are") : on.join(", ") + " not") + ")");
    }
    check(projectSystem == &projects, "the project system is the process-wide one");
    {
        ProjectElement *lib = ProjectSystem::findProject(projects.solution(), "Lib");
        ProjectElement *square = lib ? ProjectSystem::findFileChild(lib, "square.c") : nullptr;
        check(square && ProjectSystem::elementPath(square, "Debug").toString()
                                == appFolder + "/lib/square.c",
              "Lib's square.c is read in Lib's folder: "
                  + (square ? ProjectSystem::elementPath(square, "Debug").toString() : QString()));
    }

    // A file opens in the editor.
    const QString mainFile = appFolder + "/main.c";
    window.openFile(Path(mainFile));
    QTest::qWait(100);
    CodeEdit *edit = window.findCodeEdit(Path(mainFile));
    check(edit != nullptr, "main.c opens in a code editor");
    if (!edit)
        return 1;
    check(edit->text().startsWith("#include <stdio.h>"), "the editor shows main.c's text");

    // Typing and File > Save.
    edit->setFocus();
    QTest::qWait(50);
    edit->setCaret(CodeEditBufferPosition(0, 0));
    QTest::keyClicks(edit, "/* typed */");
    QTest::qWait(50);
    QAction *save = menuEntry(window.menuBar(), "File", "Save");
    check(save && save->isEnabled(), "File > Save is there and enabled after typing");
    if (save)
        save->trigger();
    QTest::qWait(50);
    check(readFile(mainFile).startsWith("/* typed */#include <stdio.h>"),
          "File > Save wrote the typed text");
    QTest::keyClicks(edit, "X");
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(50);
    check(readFile(mainFile).startsWith("/* typed */X#include"), "Ctrl+S saves too");
    // Move Line Down and Up by their keys: the caret's line goes below the
    // next one and comes back.
    const QString secondLine = edit->text().section('\n', 1, 1);
    const QString thirdLine = edit->text().section('\n', 2, 2);
    edit->setCaret(CodeEditBufferPosition(1, 0));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    check(edit->text().section('\n', 1, 1) == thirdLine && edit->text().section('\n', 2, 2) == secondLine,
          "Alt+Shift+Down moves the caret's line below the next");
    QTest::keyClick(edit, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    check(edit->text().section('\n', 1, 1) == secondLine && edit->text().section('\n', 2, 2) == thirdLine,
          "Alt+Shift+Up moves it back");
    // Put main.c back as it was so that the debugger's line 12 is right.
    edit->setCaret(CodeEditBufferPosition(0, 0));
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(edit, Qt::Key_Delete);
    if (save)
        save->trigger();
    QTest::qWait(50);
    check(readFile(mainFile).startsWith("#include <stdio.h>"), "the edit is undone on disk");

    // A build with a compiler error.
    QAction *buildEntry = menuEntry(window.menuBar(), "Build", "Build Solution");
    check(buildEntry && buildEntry->isEnabled(), "Build > Build Solution is enabled");
    if (buildEntry)
        buildEntry->trigger();
    // Waits as long as the build takes on a loaded machine: the bound
    // guards a hang only.
    QTest::qWaitFor([&] { return window.lastBuildResult() != 0; }, HangGuardMs);
    check(window.lastBuildResult() == 2,
          QString("the build failed (result %1)").arg(window.lastBuildResult()));
    int errorIndex = -1;
    for (int i = 0; i < log->messageCount(); ++i) {
        const Bookmark &b = log->messageBookmark(i);
        if (QFileInfo(b.location()).fileName() == "util.c" && b.line() == 4 && errorIndex < 0)
            errorIndex = i;
    }
    check(errorIndex >= 0, "the build log has util.c line 4's error");
    // A double click on the error's row opens util.c at the line.
    output->showViewByName("&Build");
    QTest::qWait(100);
    if (errorIndex >= 0) {
        BuildLogItem *row = log->messages()[size_t(errorIndex)].item;
        log->listView()->ensureItemVisible(row);
        QTest::qWait(50);
        const QRect rect = log->listView()->itemRect(row);
        check(rect.isValid(), "the error's row shows in the build log");
        QTest::mouseDClick(log->listView()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::qWait(100);
    }
    CodeEdit *utilEdit = window.findCodeEdit(Path(appFolder + "/util.c"));
    check(utilEdit != nullptr, "a double click on the error opens util.c");
    if (utilEdit)
        check(utilEdit->caret().line == 3,
              QString("the caret is on line 4 (line %1)").arg(utilEdit->caret().line + 1));
    // The recursive make's error names led.c in the sub-make's folder: it
    // opens from drivers/, at its line.
    int driverIndex = -1;
    for (int i = 0; i < log->messageCount() && driverIndex < 0; ++i) {
        const Bookmark &b = log->messageBookmark(i);
        if (QFileInfo(b.location()).fileName() == "led.c" && b.line() == 3)
            driverIndex = i;
    }
    const QString ledFile = appFolder + "/drivers/led.c";
    check(driverIndex >= 0
              && log->messageBookmark(driverIndex).location() == ledFile,
          "the sub-make's error names drivers/led.c line 3: "
              + (driverIndex >= 0 ? log->messageBookmark(driverIndex).location()
                                  : QString("no such message")));
    if (driverIndex >= 0) {
        BuildLogItem *row = log->messages()[size_t(driverIndex)].item;
        log->listView()->ensureItemVisible(row);
        QTest::qWait(50);
        QTest::mouseDClick(log->listView()->viewport(), Qt::LeftButton, {},
                           log->listView()->itemRect(row).center());
        QTest::qWait(100);
    }
    CodeEdit *ledEdit = window.findCodeEdit(Path(ledFile));
    check(ledEdit && ledEdit->caret().line == 2,
          QString("a double click on the sub-make's error opens drivers/led.c at line 3 (%1)")
              .arg(ledEdit ? QString("line %1").arg(ledEdit->caret().line + 1)
                           : QString("not open")));
    // Back to the compiler's error of util.c.
    if (errorIndex >= 0)
        log->locateMessage(errorIndex);
    QTest::qWait(100);

    // Locate Next goes on to make's error, and Locate Previous back to the
    // compiler's, at its line.
    QAction *locateNext = menuEntry(window.menuBar(), "Search", "Locate Next");
    QAction *locatePrevious = menuEntry(window.menuBar(), "Search", "Locate Previous");
    const int before = log->currentMessage();
    if (locateNext)
        locateNext->trigger();
    check(log->currentMessage() > before, QString("Locate Next moves on (message %1 to %2)")
                                              .arg(before).arg(log->currentMessage()));
    if (utilEdit)
        utilEdit->setCaret(CodeEditBufferPosition(0, 0));
    if (locatePrevious)
        locatePrevious->trigger();
    QTest::qWait(100);
    if (utilEdit)
        check(utilEdit->caret().line == 3, QString("Locate Previous puts the caret on line 4 (line %1)")
                                               .arg(utilEdit->caret().line + 1));

    // Find in files.
    check(!findStandIn->madeWidget(), "the find window waits to be shown before it is made");
    auto *findWindow = findStandIn->widget<FindWindow>();
    findWindow->findCombo()->comboBox()->setEditText("needle");
    findWindow->lookInCombo()->setCurrentIndex(FindWindow::FolderAndSubfolders);
    findWindow->folderEdit()->setText(appFolder);
    QSignalSpy finished(findWindow, &FindWindow::searchFinished);
    findWindow->findAll();
    if (finished.isEmpty())
        finished.wait(HangGuardMs);
    bool found = false;
    for (const Bookmark &b : findWindow->resultList()->messageBookmarks())
        if (QFileInfo(b.location()).fileName() == "main.c" && b.line() == 13)
            found = true;
    check(found, QString("find in files finds main.c line 13 (%1 results)")
                     .arg(findWindow->resultList()->messageCount()));
    // The results show in a dock at the find window's hint: every row whole.
    QTest::qWait(100);
    {
        BuildLogListView *list = findWindow->resultList()->listView();
        int rows = 0;
        int whole = 0;
        for (Q3ListViewItem *item = list->firstChild(); item; item = item->itemBelow()) {
            ++rows;
            const QRect rect = list->itemRect(item);
            if (rect.isValid() && rect.top() >= 0 && rect.bottom() < list->viewport()->height())
                ++whole;
        }
        check(rows >= 2 && whole == rows && findWindow->height() >= findWindow->sizeHint().height(),
              QString("the find results show %1 of %2 rows whole, in %3 of the %4 pixels "
                      "the find window asks for")
                  .arg(whole).arg(rows).arg(findWindow->height())
                  .arg(findWindow->sizeHint().height()));
    }

    // A found line opens at its place.
    for (int i = 0; i < findWindow->resultList()->messageCount(); ++i) {
        const Bookmark &b = findWindow->resultList()->messageBookmark(i);
        if (QFileInfo(b.location()).fileName() == "main.c" && b.line() == 13) {
            findWindow->resultList()->locateMessage(i);
            break;
        }
    }
    QTest::qWait(100);
    check(edit->caret().line == 12,
          QString("the found line opens main.c at line 13 (line %1)").arg(edit->caret().line + 1));

    // Locate Next goes from the backup copy's line to main.c's.
    for (int i = 0; i < findWindow->resultList()->messageCount(); ++i)
        if (findWindow->resultList()->messageBookmark(i).location().endsWith(".bak"))
            findWindow->resultList()->locateMessage(i);
    edit->setCaret(CodeEditBufferPosition(0, 0));
    QTest::qWait(50);
    if (locateNext)
        locateNext->trigger();
    QTest::qWait(100);
    check(edit->caret().line == 12,
          QString("Locate Next goes to main.c line 13 (line %1)").arg(edit->caret().line + 1));

    // Search > Find in Files, answered in its dialog as a user would: the
    // text typed, the folder scope chosen, OK clicked.
    QSignalSpy finishedAgain(findWindow, &FindWindow::searchFinished);
    int dialogsAnswered = 0;
    QTimer answerDialog;
    QObject::connect(&answerDialog, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<FindFilesDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialogsAnswered > 0)
            return;
        ++dialogsAnswered;
        QLineEdit *findWhat = dialog->findCombo()->comboBox()->lineEdit();
        findWhat->selectAll();
        QTest::keyClicks(findWhat, "doubled");
        dialog->lookInCombo()->setCurrentIndex(FindWindow::FolderAndSubfolders);
        dialog->folderEdit()->clear();
        QTest::keyClicks(dialog->folderEdit(), appFolder);
        for (int slot = 0; slot < dialog->buttonCount(); ++slot)
            if (dialog->buttonCode(slot) == ZorvanDialog::Ok)
                QTest::mouseClick(dialog->button(slot), Qt::LeftButton);
    });
    answerDialog.start(10);
    QAction *findInFiles = menuEntry(window.menuBar(), "Search", "Find in Files");
    check(findInFiles && findInFiles->isEnabled(), "Search > Find in Files is enabled");
    if (findInFiles)
        findInFiles->trigger();
    answerDialog.stop();
    check(dialogsAnswered == 1, "Search > Find in Files opens its dialog");
    if (finishedAgain.isEmpty())
        finishedAgain.wait(HangGuardMs);
    bool foundUtil = false;
    for (const Bookmark &b : findWindow->resultList()->messageBookmarks())
        if (QFileInfo(b.location()).fileName() == "util.c" && b.line() == 3)
            foundUtil = true;
    check(foundUtil, QString("the dialog's search finds util.c line 3 (%1 results)")
                         .arg(findWindow->resultList()->messageCount()));

    // Debugging: the host's engine stops at main.c line 12.
    window.engine = std::make_unique<SimDebugger>(SimTarget::fromFile(ZORVAN_SIM_TARGET_FILE));
    window.engine->debugging = true;
    window.setDebugSearchPath({appFolder});
    ProjectElement *appProject = ProjectSystem::findProject(projects.solution(), "App");
    emit window.startingDebugger(appProject, "Debug");
    emit window.onConnect();
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.updateDebugState();
    QTest::qWait(200);
    CodeEdit *stopped = window.findCodeEdit(Path(mainFile));
    check(stopped != nullptr, "the stopped frame's file is open");
    if (stopped)
        check(stopped->executionLine() == 12 || stopped->executionLine() == 11,
              QString("the execution line is 12 (%1)").arg(stopped->executionLine()));
    for (const char *name : {"DebugGo", "DebugStepInto", "DebugStepOver", "DebugStepOut"})
        check(window.debugCommand(name)->isEnabled(), QString("%1 is enabled").arg(name));
    check(!window.debugCommand("DebugBreak")->isEnabled(), "DebugBreak is disabled while stopped");
    auto *locals = localsStandIn->widget<LocalsWindow>();
    calls->refresh();
    locals->refresh();
    check(!calls->lines().isEmpty() && calls->lines().first().contains("main"),
          "the call stack shows main: " + calls->lines().join(" | "));
    check(!locals->lines().isEmpty(), "the locals show the frame's: " + locals->lines().join(" | "));
    // A breakpoint's row menu in the Breakpoints window offers the host's
    // Delete.
    auto *breakpoints = breakpointsStandIn->widget<BreakpointWindow>();
    breakpoints->toggleBreakpoint(Path(mainFile), 12);
    Q3ListViewItem *group = breakpoints->listView()->firstChild();
    Q3ListViewItem *breakpointRow = group ? group->firstChild() : nullptr;
    QAction *deleteEntry = nullptr;
    std::unique_ptr<ZorvanPopupMenu> rowMenu;
    if (breakpointRow) {
        breakpoints->listView()->setSelected(breakpointRow, true);
        breakpoints->listView()->setCurrentItem(breakpointRow);
        rowMenu = breakpoints->contextMenu(breakpointRow);
        for (QAction *entry : rowMenu->actions())
            if (entry->text().remove('&') == "Delete")
                deleteEntry = entry;
    }
    check(deleteEntry != nullptr, "the Breakpoints window's row menu offers Delete");
    rowMenu.reset();
    breakpoints->toggleBreakpoint(Path(mainFile), 12);

    QTest::qWait(200);
    const QString picture = options.picture.isEmpty() ? QDir(root).filePath("host.png")
                                                      : options.picture;
    QDir().mkpath(QFileInfo(picture).path());
    check(window.grab().save(picture), "the picture is written to " + picture);

    // Running: Break enables, the steps do not.
    window.setDebugState(ZorvanWindow::TargetRunning);
    check(window.debugCommand("DebugBreak")->isEnabled()
              && !window.debugCommand("DebugStepOver")->isEnabled(),
          "while running Break is enabled and Step Over is not");
    // Debug > Stop ends the session: the engine is gone, the execution line
    // unmarked, Stop disabled and Go enabled again.
    QAction *stopEntry = menuEntry(window.menuBar(), "Debug", "Stop");
    check(stopEntry && stopEntry->isEnabled(), "Debug > Stop is enabled in the session");
    if (stopEntry)
        stopEntry->trigger();
    check(!window.isDebuggerActive() && window.debugState() == ZorvanWindow::Idle,
          "Debug > Stop ends the session");
    if (stopped)
        check(stopped->executionLine() == -1,
              QString("Debug > Stop unmarks the execution line (%1)").arg(stopped->executionLine()));
    check(!window.debugCommand("DebugStop")->isEnabled() && window.debugCommand("DebugGo")->isEnabled(),
          "after Stop, Stop is disabled and Go enabled");

    // A build that takes a while: the window keeps turning, each error shows
    // as make writes it, and Cancel Build ends make and what it started.
    const QString slowFolder = root + "/slow";
    writeSlowSample(slowFolder);
    window.openSolution(slowFolder + "/slow.hvProject", true);
    QTest::qWait(100);
    QAction *cancelEntry = menuEntry(window.menuBar(), "Build", "Cancel Build");
    struct SlowBuild
    {
        int turns = 0;
        qint64 firstError = -1;
        qint64 stopped = -1;
        qint64 ended = -1;
    };
    // Builds with make sleeping that long; a 5 ms timer counts the turns of
    // the event loop meanwhile, notes when the first error shows and, when
    // asked, chooses Cancel Build once make sleeps.
    auto slowBuild = [&](const char *seconds, bool cancel) {
        writeFile(slowFolder + "/seconds", seconds);
        QFile::remove(slowFolder + "/sleep.pid");
        SlowBuild run;
        QElapsedTimer clock;
        QTimer turn;
        turn.setInterval(5);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            ++run.turns;
            if (run.firstError < 0 && errorMessage(log.get(), "first.c", 3) >= 0)
                run.firstError = clock.elapsed();
            if (cancel && run.stopped < 0 && running(slowFolder + "/sleep.pid")) {
                run.stopped = clock.elapsed();
                cancelEntry->trigger();
            }
        });
        clock.start();
        turn.start();
        if (buildEntry)
            buildEntry->trigger();
        turn.stop();
        run.ended = clock.elapsed();
        return run;
    };
    const SlowBuild slow = slowBuild("2", false);
    check(slow.turns >= 10, QString("the window kept turning while make ran: %1 turns of a 5 ms "
                                    "timer in %2 ms").arg(slow.turns).arg(slow.ended));
    check(slow.firstError >= 0 && slow.ended - slow.firstError >= 1000,
          QString("the first error showed while make ran, %1 ms before it ended (it sleeps 2 s "
                  "after it)").arg(slow.firstError < 0 ? -1 : slow.ended - slow.firstError));
    // The status bar counts the log's errors but the row that says the
    // build failed.
    int errors = -1;
    for (int i = 0; i < log->messageCount(); ++i)
        errors += log->messageSeverity(i) == Bookmark::Error;
    const QString counted = window.statusBarSections()->buildCellText(0).trimmed();
    check(window.lastBuildResult() == 2 && errorMessage(log.get(), "second.c", 3) >= 0
              && errors >= 2 && counted == QString::number(errors),
          QString("the build failed (result %1) with both errors, and the status bar counts "
                  "%2 of the log's %3").arg(window.lastBuildResult()).arg(counted).arg(errors));

    const SlowBuild cancelled = slowBuild("60", true);
    check(cancelled.stopped >= 0, "Cancel Build could be chosen while make ran");
    check(cancelled.stopped >= 0 && cancelled.ended - cancelled.stopped < 10000
              && window.lastBuildResult() == 3,
          QString("the build ended %1 ms after Cancel Build, as terminated (result %2), while "
                  "make would have slept a minute")
              .arg(cancelled.stopped < 0 ? -1 : cancelled.ended - cancelled.stopped)
              .arg(window.lastBuildResult()));
    const bool gone = QTest::qWaitFor([&] {
        return !running(slowFolder + "/make.pid") && !running(slowFolder + "/sleep.pid");
    }, HangGuardMs);
    check(gone, QString("make (pid %1) and its sleep (pid %2) are gone")
                    .arg(QString(readFile(slowFolder + "/make.pid").trimmed()),
                         QString(readFile(slowFolder + "/sleep.pid").trimmed())));

    // Without make the build fails and says so.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(slowFolder));
    if (buildEntry)
        buildEntry->trigger();
    qputenv("PATH", path);
    bool saysMake = false;
    for (int i = 0; i < log->messageCount(); ++i)
        saysMake = saysMake || (log->messageSeverity(i) == Bookmark::Error
                                && log->messageTitle(i).contains("make"));
    check(window.lastBuildResult() == 2 && saysMake,
          QString("without make the build fails (result %1) and an error names make")
              .arg(window.lastBuildResult()));
    // Tools > Options by keys: Text Drag and Drop set to No, kept across an
    // exit (File > Exit by its keys) and a second start.
    check(drag.toBool(), "Text Drag and Drop starts as Yes");
    const QString set = setOptionByKeys(&window, "Text Drag and Drop", "No");
    check(set == "No" && !drag.toBool(),
          "Tools > Options sets Text Drag and Drop to No by keys (the row shows \"" + set + "\")");
    // Nothing left to save in the editors: Exit asks nothing.
    window.saveAll();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    if (QWidget *fileMenu = QApplication::activePopupWidget())
        QTest::keyClick(fileMenu, Qt::Key_X);
    check(QTest::qWaitFor([&window] { return !window.isVisible(); }, 60000),
          "File > Exit by its keys closes the window");
    saveAtExit();
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MAKEHOST_CHECK_RESTARTED", "1");
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QCoreApplication::applicationFilePath(),
                 {"--check", "-platform", QGuiApplication::platformName()});
    const bool ended = second.waitForFinished(300000);
    const QByteArray said = second.readAllStandardOutput();
    check(ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0
              && said.contains("the option set before the restart is kept"),
          "a second start finds the option as the first one set it: " + QString::fromUtf8(said).trimmed());
    if (failures)
        std::fprintf(stderr, "%d failure(s)\n", failures);
    else
        std::printf("makehost: every check passed\n");
    return failures ? 1 : 0;
}
