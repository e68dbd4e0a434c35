/*
 * Drives a host window's tools, options dialog, reset of defaults and removal of user data without
 * anyone at the screen. ToolHost overrides the window's hooks to answer from flags and to record
 * what it was asked. Modal dialogs are handled by WhenModal and message boxes by ScriptedAnswers;
 * both have to exist before the command under test is called, because that command blocks until
 * its dialog is closed. The user data tests redirect the data root through an environment
 * variable, and clear the cached root both after setting and after unsetting it.
 */
#include "testhostwindow.h"

#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "foundation/directories.h"
#include "foundation/productidentity.h"
#include "gui/pagedialog.h"
#include "mainwindow/tool.h"
#include "project/buildlog.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A host that answers whether tools apply from a flag, records the tools it
// runs, and builds an options dialog of two pages; after the dialog its
// option handling flags a restart when told.
struct ToolHost : TestHostWindow
{
    bool toolApplies(Tool *tool) override
    {
        asked.append(tool);
        return applies;
    }
    void runTool(Tool *tool) override { ran.append(tool); }
    QObject *environmentOptionsDialog(const QString &) override
    {
        // The dialog is a child of the host, so a dialog left behind after use can be found with
        // findChildren(). Page names matter: the commands select a page by these texts.
        auto *dialog = new PageDialog(this, "EnvironmentOptions");
        for (const char *name : { "Environment", "Text Editor", "Keyboard" })
            dialog->addPage(QLatin1String(name), new QWidget(dialog->pageParent()));
        return dialog;
    }
    void aboutToShowOptions() override { hooks.append(QStringLiteral("before")); }
    void optionsClosed() override
    {
        hooks.append(QStringLiteral("after"));
        // Overwrites whatever the flag held before, so flagRestart alone decides whether a restart
        // is asked for after the dialog.
        setRestartRequired(flagRestart);
    }
    // Stands in for the question about unsaved files. Returning false means the user cancelled,
    // and the command that asked must then give up.
    bool querySaveModified(const QString &caption) override
    {
        saveCaptions.append(caption);
        return saveAgrees;
    }

    // The defaults describe the smooth path: tools apply, no restart is due and saving is agreed
    // to. Tests change just the flag they are about.
    bool applies = true;
    bool flagRestart = false;
    bool saveAgrees = true;
    QList<Tool *> asked;
    QList<Tool *> ran;
    QStringList hooks;
    QStringList saveCaptions;
};

// Creates a tool owned by the host and registers it. The name serves as object name and, with an
// ampersand in front, as menu text, so "First" appears as "&First".
Tool *makeTool(ToolHost &host, const char *name)
{
    auto *tool = new Tool(QLatin1String(name), QStringLiteral("&") + QLatin1String(name),
                          QKeySequence(), &host, name);
    host.addTool(tool);
    return tool;
}

} // namespace

TEST(Tool, TargetIsAPlaceOrAnElementAndEnablesByTheHostsAnswer)
{
    ToolHost host;
    Tool *tool = makeTool(host, "Lint");
    auto *element = reinterpret_cast<ProjectElement *>(&host); // only compared
    const Bookmark place(Path(QStringLiteral("/src/uart.c")), 12);
    struct Row
    {
        bool toElement;
        bool applies;
    };
    // Each target kind is tried with both answers. The targets alternate between place and
    // element, so each step also shows that setting one kind clears the other: a place leaves the
    // element null and the configuration empty, an element leaves the location empty.
    for (const Row &row : { Row { false, true }, Row { true, false }, Row { false, false },
                            Row { true, true } }) {
        host.applies = row.applies;
        if (row.toElement)
            tool->setTarget(element, QStringLiteral("Debug"));
        else
            tool->setTarget(place);
        EXPECT_EQ(tool->isEnabled(), row.applies);
        EXPECT_EQ(tool->targetElement(), row.toElement ? element : nullptr);
        EXPECT_EQ(tool->targetConfiguration(), row.toElement ? QStringLiteral("Debug") : QString());
        EXPECT_EQ(tool->targetLocation().location(), row.toElement ? QString() : place.location());
        // setTarget() must have put the question to the host about this very tool; the enabled
        // state is not worked out by the tool alone.
        EXPECT_EQ(host.asked.last(), tool);
    }
    // The last row left the tool aimed at the element, so it is aimed at a place again before
    // activate(), which has to reach runTool() exactly once.
    host.applies = true;
    tool->setTarget(place);
    tool->activate();
    ASSERT_EQ(host.ran.size(), 1);
    EXPECT_EQ(host.ran.first(), tool);
}

TEST(Tool, MenuListsEveryLiveToolInOrder)
{
    ToolHost host;
    EXPECT_FALSE(host.hasTools());
    Tool *first = makeTool(host, "First");
    Tool *gone = makeTool(host, "Gone");
    Tool *last = makeTool(host, "Last");
    // A null tool is ignored and leaves no entry in the list.
    host.addTool(nullptr);
    // Deleting a registered tool takes it out of the host's list without a separate call, so
    // tools() never hands out the dead pointer. A null menu, passed further down, is accepted as
    // well.
    delete gone;
    EXPECT_TRUE(host.hasTools());
    EXPECT_EQ(host.tools(), (QList<Tool *> { first, last }));
    QMenu menu;
    host.addToolMenuItems(&menu);
    host.addToolMenuItems(nullptr);
    QStringList texts;
    for (QAction *entry : menu.actions())
        texts.append(entry->text());
    EXPECT_EQ(texts, (QStringList { QStringLiteral("&First"), QStringLiteral("&Last") }));
}

// The tools context menu lists the tools that apply to the target, aimed at it.
TEST(Tool, ContextMenuListsTheToolsThatApplyToTheTarget)
{
    // Decides by object name instead of the shared flag, so that one menu holds both accepted and
    // refused tools.
    struct PickyHost : ToolHost
    {
        bool toolApplies(Tool *tool) override
        {
            return tool->objectName() != QLatin1String("Skipped");
        }
    } host;
    Tool *first = makeTool(host, "First");
    makeTool(host, "Skipped");
    Tool *last = makeTool(host, "Last");
    // Each call asks the host for the menu again, which refills it and aims the listed tools at
    // the current context. The target checks below rely on this having been called first.
    const auto texts = [&host] {
        QStringList shown;
        for (QAction *entry : host.toolsContextMenu()->actions())
            shown.append(entry->text());
        return shown;
    };
    const Bookmark place(Path(QStringLiteral("/src/uart.c")), 3);
    host.setContextLocation(place);
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("&First"), QStringLiteral("&Last")}));
    EXPECT_EQ(first->targetLocation().location(), place.location());
    auto *element = reinterpret_cast<ProjectElement *>(&host); // only compared
    // Replaces the place as context. The tools then get the element together with the host's
    // current build configuration.
    host.setContextProject(element);
    EXPECT_EQ(texts().size(), 2); // filled afresh, not appended
    EXPECT_EQ(last->targetElement(), element);
    EXPECT_EQ(last->targetConfiguration(), host.buildConfiguration());
}

TEST(Tool, CodeFormatterLogIsTheFirstFormattersLog)
{
    ToolHost host;
    makeTool(host, "Lint");
    // "Lint" is a plain Tool, so registering it does not provide a formatter log. The result is
    // null until a CodeFormatterTool is added.
    EXPECT_EQ(host.codeFormatterTool(), nullptr);
    auto *formatter = new CodeFormatterTool(QStringLiteral("Format"), QStringLiteral("&Format"),
                                            QKeySequence(), &host, "Format");
    auto *second = new CodeFormatterTool(QStringLiteral("Again"), QStringLiteral("&Again"),
                                         QKeySequence(), &host, "Again");
    host.addTool(formatter);
    // Both formatters have a log of their own; the one registered first wins, and adding a second
    // does not displace it.
    host.addTool(second);
    ASSERT_NE(formatter->buildLog(), nullptr);
    EXPECT_EQ(host.codeFormatterTool(), formatter->buildLog());
    EXPECT_NE(second->buildLog(), formatter->buildLog());
}

namespace {

// One run of the options command. The answers are used in order, one per message box, so their
// number is also the number of boxes expected.
struct RestartCase
{
    const char *name;
    bool flagged;
    QStringList answers;
    bool saveAgrees;
    bool restarts;
};

class ToolOptions : public ::testing::TestWithParam<RestartCase>
{
};

} // namespace

TEST_P(ToolOptions, AsksForARestartOnlyWhenFlagged)
{
    const RestartCase &c = GetParam();
    ToolHost host;
    host.flagRestart = c.flagged;
    host.saveAgrees = c.saveAgrees;
    host.setRestartRequired(true); // cleared before the dialog runs
    QString shownPage;
    QIcon icon = QIcon(QStringLiteral(":/nonexistent"));
    // Looks at the dialog while it is modal and then rejects it. The "after" hook must run all the
    // same, so the restart question does not depend on how the dialog was closed.
    WhenModal<PageDialog> closer([&](PageDialog *dialog) {
        shownPage = dialog->currentPageName();
        icon = dialog->windowIcon();
        dialog->reject();
    });
    ScriptedAnswers answers(c.answers);
    host.toolOptionsClicked();
    EXPECT_EQ(shownPage, QStringLiteral("Environment"));
    EXPECT_TRUE(icon.isNull());
    EXPECT_EQ(host.hooks, (QStringList { QStringLiteral("before"), QStringLiteral("after") }));
    // Equal counts mean that each scripted answer was used and no further box appeared; without
    // the flag there must be no box at all.
    EXPECT_EQ(answers.headings.size(), c.answers.size());
    if (c.flagged)
        EXPECT_EQ(answers.headings.value(0), QStringLiteral("Restart Required"));
    // A restart needs the flag, a "Yes" and an agreed save. In save_cancelled the answer is "Yes"
    // but querySaveModified() returns false, so the host neither requests a restart nor closes.
    EXPECT_EQ(host.restartRequested(), c.restarts);
    EXPECT_EQ(host.isClosing(), c.restarts);
}

// The last argument names each run after its case. Test names may hold only letters, digits and
// underscores, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(
        Answers, ToolOptions,
        ::testing::Values(RestartCase { "not_flagged", false, {}, true, false },
                          RestartCase { "declined", true, { "No" }, true, false },
                          RestartCase { "save_cancelled", true, { "Yes" }, false, false },
                          RestartCase { "restarts", true, { "Yes" }, true, true }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(EnvironmentCommands, OptionsDialogOpensAtTheNamedPage)
{
    ToolHost host;
    QStringList pages;
    WhenModal<PageDialog> closer([&](PageDialog *dialog) {
        pages.append(dialog->currentPageName());
        dialog->accept();
    });
    host.viewEnvironmentOptionsDialog(QStringLiteral("Keyboard"));
    host.viewEditorProperties();
    EXPECT_EQ(pages, (QStringList { QStringLiteral("Keyboard"), QStringLiteral("Text Editor") }));
    // A finished dialog must not stay behind as a child of the host, or each opening would add
    // another one.
    EXPECT_TRUE(host.findChildren<PageDialog *>().isEmpty());
}

TEST(EnvironmentCommands, RestoringDefaultsResetsOptionsOnlyWhenAgreed)
{
    struct Row
    {
        QStringList answers;
        bool saveAgrees;
        bool reset;
    };
    // In the second row the user agrees but cancels saving, so the value stays 8. In the third,
    // "Yes" accepts the reset and "OK" closes the notice about restarting, after which the value
    // is back at 4.
    for (const Row &row : { Row { { "No" }, true, false }, Row { { "Yes" }, false, false },
                            Row { { "Yes", "OK" }, true, true } }) {
        ToolHost host;
        host.saveAgrees = row.saveAgrees;
        EnvironmentPropertyValue *option
            = host.addOption(nullptr, QStringLiteral("Environment/Text Editor/Tab Size"),
                             PropertyClass::Integer, QStringLiteral("4"));
        // Moved away from its default of 4, since otherwise a reset could not be told from doing
        // nothing.
        option->setValue(QStringLiteral("8"));
        ScriptedAnswers answers(row.answers);
        host.restoreDefaultEnvironmentSettingsClicked();
        EXPECT_EQ(option->value(), row.reset ? QStringLiteral("4") : QStringLiteral("8"));
        EXPECT_EQ(host.restartRequested(), row.reset);
        EXPECT_EQ(answers.headings.value(0), QStringLiteral("Restoring Default Environment Options"));
        if (row.reset)
            EXPECT_EQ(answers.headings.value(1),
                      QStringLiteral("Restarting ") + QString::fromUtf8(applicationTitle()));
    }
}

TEST(EnvironmentCommands, RemovingUserDataLeavesTheFoldersAboveTheMakersFolder)
{
    // The shared data folder above the maker's is left even when it is empty.
    QTemporaryDir home;
    const QString shared = home.filePath(QStringLiteral("share"));
    const QString makers = shared + QStringLiteral("/maker");
    // Points the data root at the temporary folder. The root is cached, so the cache is cleared
    // for the new value to be seen.
    qputenv("TAMSOLIN_ROOT_USER_DIR", makers.toLocal8Bit());
    clearRootUserDirectoryCache();
    QDir().mkpath(userDataDirectory() + QStringLiteral("/downloads"));
    {
        // The inner block destroys the host and the answers before the folders are checked.
        ToolHost host;
        ScriptedAnswers answers(QStringList { "Yes", "OK" });
        host.removeAllUserDataClicked();
    }
    EXPECT_FALSE(QFileInfo::exists(makers));
    EXPECT_TRUE(QFileInfo::exists(shared));
    // Undone at the end, because the temporary folder goes away with this test and later tests
    // must not resolve paths inside it.
    qunsetenv("TAMSOLIN_ROOT_USER_DIR");
    clearRootUserDirectoryCache();
}

TEST(EnvironmentCommands, RemovingUserDataDeletesTheProductsFolderAndShutsDown)
{
    QTemporaryDir root;
    qputenv("TAMSOLIN_ROOT_USER_DIR", root.path().toLocal8Bit());
    clearRootUserDirectoryCache();
    const QString data = userDataDirectory();
    const QString other = root.filePath(QStringLiteral("other/keep.txt"));
    // Refusal comes first and must leave the data in place; the agreeing round then deletes it.
    // The files are made anew in each round, so neither depends on what the other left.
    for (bool agree : { false, true }) {
        QDir().mkpath(data + QStringLiteral("/packages/board"));
        QDir().mkpath(QFileInfo(other).path());
        // The unnamed QFile creates an empty file and closes it at the end of the statement, so no
        // open handle is in the way of the deletion.
        QFile(data + QStringLiteral("/packages/board/a.xml")).open(QIODevice::WriteOnly);
        QFile(other).open(QIODevice::WriteOnly);
        ToolHost host;
        ScriptedAnswers answers(agree ? QStringList { "Yes", "OK" } : QStringList { "No" });
        host.removeAllUserDataClicked();
        EXPECT_EQ(QFileInfo::exists(data), !agree);
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_EQ(host.isClosing(), agree);
        // Removing the data closes the program without starting it again, unlike restoring the
        // default settings.
        EXPECT_FALSE(host.restartRequested());
        EXPECT_TRUE(answers.messages.value(0).contains(
                QStringLiteral("shared by all %1.x releases").arg(majorVersion())));
    }
    qunsetenv("TAMSOLIN_ROOT_USER_DIR");
    clearRootUserDirectoryCache();
}
