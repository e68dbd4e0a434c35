/*
 * Drives a real IDE window with links, help commands and package commands and checks where each
 * one ends up. A window subclass overrides the points where the code would open a solution, a file
 * or the package manager, so a test reads back lists of paths and marked packages instead of
 * seeing windows. Addresses handed to the desktop and the headings of message boxes go to separate
 * recorders that live as long as the test. Most tests follow one order: settings, then package
 * records if needed, then the window, then one or more commands, then the recorded lists.
 * Table-driven tests keep the expected results in rows, while the fixtures at the end load written
 * solution files to check when missing packages are asked about.
 */
#include "solutionfixture.h"

#include "common/scriptedanswers.h"
#include "common/shellopenerrecorder.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "gui/qt3/q3action.h"
#include "help/helpsystem.h"
#include "help/helpview.h"
#include "editor/codeedit.h"
#include "ide/ideoptions.h"
#include "settings/environmentpropertyvalue.h"
#include "ide/webbrowserwindow.h"
#include "mainwindow/zorvanaction.h"
#include "packages/packagemanagerdialog.h"
#include "packages/packagemanagerlistview.h"
#include "packages/packagemanagerlistviewitem.h"
#include "packages/packagesystem.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The IDE window with what links reach recorded: opened files and
// solutions, and the package manager's runs with the actions it showed.
class LinkWindow : public TestIdeWindow
{
public:
    LinkWindow()
    {
        auto *save = new Q3Action(this);
        save->setObjectName(QStringLiteral("filesave"));
        QObject::connect(save, &Q3Action::activated, this, [this] { ++saves; });
        for (int index : {BrowseBackAction, BrowseForwardAction})
            setAction(index, new ZorvanAction(QStringLiteral("Browse%1").arg(index), QIcon(),
                                              QStringLiteral("Browse%1").arg(index),
                                              QKeySequence(), this));
    }
    void openSolution(const QString &path, bool) override { solutions << path; }
    // Only notes the path and returns no editor, so a link test needs no file on disk for the
    // editor case.
    Edit *openFile(const Path &file, int) override
    {
        openedFiles << file.toString();
        return nullptr;
    }
    using TestIdeWindow::openFile;
    // An empty report counts as a failure to write one, which lets a test choose between the two
    // outcomes by setting the text alone.
    bool writeSupportReport(QTextStream &stream) override
    {
        stream << supportReport;
        return !supportReport.isEmpty();
    }

    int saves = 0;
    QString supportReport;
    QStringList solutions;
    QStringList openedFiles;
    // Per run of the package manager: "name=action" of each marked row.
    QList<QStringList> packageRuns;
    // Result of the next package manager runs; set it to Rejected before the command to act as a
    // user who cancels.
    int packageAnswer = QDialog::Accepted;

protected:
    // Stands in for showing the dialog: it reads the rows as the caller prepared them and returns
    // at once. Unmarked rows are left out, so a run with nothing marked adds an empty list,
    // whereas no run adds nothing. The action appears as its enum number: the tests expect 1 for a
    // package to install and 5 for one to update.
    int runPackageManagerDialog(PackageManagerDialog *dialog) override
    {
        QStringList marked;
        for (PackageManagerListViewItem *item : dialog->listView()->packageItems())
            if (item->action() != PackageManagerListViewItem::NoAction)
                marked << QStringLiteral("%1=%2").arg(item->package()->name).arg(item->action());
        packageRuns << marked;
        return packageAnswer;
    }
};

// A package system over a temporary folder that knows the packages of the
// catalogue text.
struct Packages
{
    // The offered packages are read first and the installed ones second, from separate texts.
    // Without the second text nothing is installed.
    explicit Packages(const QString &catalogue, const QString &installed = QString())
        : system(std::make_unique<PackageSystem>(folder.path()))
    {
        read(catalogue, false);
        if (!installed.isEmpty())
            read(installed, true);
    }
    // Announces the change after reading, so that listeners see the new records. A failed parse
    // makes the assertion leave this function only: the test goes on, but without the records and
    // already marked as failed.
    void read(const QString &text, bool asInstalled)
    {
        QDomDocument document;
        ASSERT_TRUE(DomDocumentBuilder::build(document, text));
        system->packages.readPackages(document, asInstalled, false, false, nullptr);
        emit system->packageListChanged();
    }
    // Must stay declared before the system, which takes its path while being constructed. The
    // reverse order of destruction then also removes the folder only after the system is gone.
    QTemporaryDir folder;
    std::unique_ptr<PackageSystem> system;
};

// Creates missing parent folders and returns the path, so that a call can stand where the path is
// needed. The execute permission is added for the owner only when asked for, which leaves a script
// written without it a plain file as far as permissions go.
QString writeFile(const QString &path, const QByteArray &bytes, bool program = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (program)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

// One link with everything it may cause. The three result strings are dereferenced to test for "",
// so they must never be null.
struct LinkRow
{
    const char *name;
    const char *link; // "@" stands for the window's file folder
    LinkOrigin origin;
    QStringList answers; // of the boxes, in turn
    int saves;
    const char *solution; // opened solution, "" none
    const char *file;     // file opened in an editor, "" none
    const char *external; // address handed to the desktop, "" none
};

class LinkDispatch : public ::testing::TestWithParam<LinkRow>
{
};

// Each row runs in a fresh window and compares all outcomes, including those that must not happen.
// A link that opens the right file but also reaches the desktop therefore fails.
TEST_P(LinkDispatch, FollowsTheLinkOnlyAsFarAsItMay)
{
    const LinkRow &row = GetParam();
    IdeTestSettings settings;
    LinkWindow window;
    ShellOpenerRecorder desktop;
    ScriptedAnswers answers(row.answers);
    const QString folder = window.files.path();
    // Two files that differ in what the desktop may receive: one is executable, the other is a
    // document. The solutions and sources named in the rows are not created, as the window only
    // records their paths.
    writeFile(folder + QStringLiteral("/tool"), "#!/bin/sh\n", true);
    writeFile(folder + QStringLiteral("/notes.pdf"), "%PDF-1.4\n");
    const auto here = [&](const char *text) {
        return QString::fromUtf8(text).replace(QLatin1Char('@'), folder);
    };
    window.linkClicked(here(row.link), row.origin);
    // As many boxes must appear as the row has answers. An empty list thus states that the link
    // goes through without a question.
    EXPECT_EQ(answers.headings.size(), row.answers.size()) << answers.headings.join('|').toStdString();
    EXPECT_EQ(window.saves, row.saves);
    EXPECT_EQ(window.solutions, *row.solution ? QStringList { here(row.solution) } : QStringList());
    EXPECT_EQ(window.openedFiles, *row.file ? QStringList { here(row.file) } : QStringList());
    QStringList external;
    for (const QUrl &url : desktop.opened)
        external << url.toString();
    EXPECT_EQ(external, *row.external ? QStringList { here(row.external) } : QStringList());
    // No row leads to a page of the built-in browser, so its address has to stay empty throughout.
    EXPECT_TRUE(window.currentUrl().isEmpty());
}

const LinkOrigin Trusted = LinkOrigin::Trusted;
const LinkOrigin Untrusted = LinkOrigin::Untrusted;

INSTANTIATE_TEST_SUITE_P(
        Links, LinkDispatch,
        ::testing::Values(
                LinkRow { "ActionRemovesEverySlash", "action://file/save", Trusted, {}, 1, "", "", "" },
                LinkRow { "UntrustedActionAsksAndNoRunsNothing", "action://file/save", Untrusted,
                          { "No" }, 0, "", "", "" },
                LinkRow { "UntrustedActionRunsAfterYes", "action://file/save", Untrusted,
                          { "Yes" }, 1, "", "", "" },
                LinkRow { "RedirectKeyDropsTheSlash", "external-redirect://faq/", Untrusted, {}, 0,
                          "", "", "https://forum.zorvan-ide.example/" },
                LinkRow { "SecureHtmlPageGoesOut", "https://example.org/a/page.html", Untrusted, {},
                          0, "", "", "https://example.org/a/page.html" },
                LinkRow { "PdfGoesOut", "@/notes.pdf", Trusted, {}, 0, "", "", "file://@/notes.pdf" },
                LinkRow { "SolutionLink", "@/demo.hvProject", Trusted, {}, 0, "@/demo.hvProject", "", "" },
                LinkRow { "UntrustedSolutionAsksFirst", "@/demo.hvProject", Untrusted, { "No" }, 0, "",
                          "", "" },
                LinkRow { "UntrustedProjectLinkAsksFirst", "project://@/x.hvProject", Untrusted,
                          { "Yes" }, 0, "@/x.hvProject", "", "" },
                LinkRow { "SecondDotMakesAPlainFile", "@/a.b.hvProject", Trusted, {}, 0, "",
                          "@/a.b.hvProject", "" },
                LinkRow { "PackageLinkOfAnotherHostOpensAFile", "qk://@/main.c", Trusted, {}, 0, "",
                          "@/main.c", "" },
                LinkRow { "UnknownSchemeIsRefused", "javascript:alert(1)", Untrusted, { "OK" }, 0, "",
                          "", "" },
                LinkRow { "ProgramIsNeverHandedToTheDesktop", "external-file:@/tool", Trusted,
                          { "OK" }, 0, "", "", "" },
                LinkRow { "UntrustedProgramAsksThenIsRefused", "external-file:@/tool", Untrusted,
                          { "Yes", "OK" }, 0, "", "", "" },
                LinkRow { "ExternalFileOfAnUntrustedPageAsks", "external-file:@/notes.pdf",
                          Untrusted, { "No" }, 0, "", "", "" },
                LinkRow { "ExternalFileOpensOutside", "external-file:@/notes.pdf", Trusted, {}, 0,
                          "", "", "file://@/notes.pdf" }),
        [](const auto &info) { return std::string(info.param.name); });

// The call takes no origin, so the refusal can depend only on the target. The script and the
// launcher lack the execute permission and must be refused all the same, once as a plain path and
// once as a file address. Three calls thus give two boxes and one opened address, the folder. The
// parameterised tests run under the prefix "Links/", so this plain test belongs to a separate
// suite.
TEST(LinkDispatch, ProgramBehindAPlainAddressIsRefusedWhateverTheOrigin)
{
    IdeTestSettings settings;
    LinkWindow window;
    ShellOpenerRecorder desktop;
    const QString script = writeFile(window.files.path() + QStringLiteral("/setup.sh"),
                                     "#!/bin/sh\necho\n");
    const QString launcher = writeFile(window.files.path() + QStringLiteral("/run.desktop"),
                                       "[Desktop Entry]\nType=Application\nExec=sh\n");
    ScriptedAnswers answers("OK");
    window.externalBrowserShowURL(script);
    window.externalBrowserShowURL(QUrl::fromLocalFile(launcher).toString());
    window.externalBrowserShowURL(QUrl::fromLocalFile(window.files.path()).toString());
    EXPECT_EQ(answers.headings, (QStringList { "Cannot open the file", "Cannot open the file" }));
    ASSERT_EQ(desktop.opened.size(), 1); // the folder
    EXPECT_EQ(desktop.opened.first().toLocalFile(), window.files.path());
}

// Two packages are offered so that the check proves a choice: only the one named in the link may
// be marked, and "other" must not show up. The accepted run is followed by exactly one change
// signal.
TEST(LinkDispatch, InstallPackageLinkSelectsThatPackage)
{
    IdeTestSettings settings;
    Packages packages(QStringLiteral("<packages><package name=\"board_support\" title=\"Board\" "
                                     "version=\"1.0\"/><package name=\"other\" title=\"Other\" "
                                     "version=\"1.0\"/></packages>"));
    LinkWindow window;
    QSignalSpy changed(&window, &ZorvanWindow::installedPackagesChanged);
    window.linkClicked(QStringLiteral("qk://install-package/board_support"));
    EXPECT_EQ(window.packageRuns, (QList<QStringList> { { "board_support=1" } }));
    EXPECT_EQ(changed.count(), 1);
}

// Three small pages in the window's own file folder, written before each test. Settings are
// declared before the window and therefore exist during its whole life. The history tests rely on
// the pages having different paths.
struct PageFixture : ::testing::Test
{
    void SetUp() override
    {
        for (const char *name : {"a.htm", "b.htm", "c.htm"})
            pages << writeFile(window.files.path() + QLatin1Char('/') + QLatin1String(name),
                               "<html><body>page</body></html>");
    }
    bool on(int index) { return window.action(index)->isEnabled(); }

    IdeTestSettings settings;
    LinkWindow window;
    QStringList pages;
};

// Clicks a, b, b. Only the step from a to b is recorded, so back holds a alone; recording the
// repeated click would add b and make the first step back appear to do nothing.
TEST_F(PageFixture, SamePageTwiceLeavesTheHistoryAlone)
{
    window.linkClicked(pages[0]);
    window.linkClicked(pages[1]);
    window.linkClicked(pages[1]);
    EXPECT_EQ(window.backHistory(), QStringList { pages[0] });
    EXPECT_EQ(window.currentUrl(), pages[1]);
    EXPECT_EQ(dynamic_cast<HelpView *>(window.webBrowserWindow()->helpView())->currentUrl(), pages[1]);
    EXPECT_TRUE(on(IdeWindow::BrowseBackAction));
    EXPECT_FALSE(on(IdeWindow::BrowseForwardAction));
}

// After a, b and back, the current page is a and forward holds b. Opening c starts a new branch: a
// moves to back, and b is dropped because it no longer follows the current page.
TEST_F(PageFixture, PageAfterGoingBackClearsForward)
{
    window.linkClicked(pages[0]);
    window.linkClicked(pages[1]);
    window.browseBack();
    EXPECT_EQ(window.currentUrl(), pages[0]);
    EXPECT_EQ(window.forwardHistory(), QStringList { pages[1] });
    EXPECT_TRUE(on(IdeWindow::BrowseForwardAction));
    window.linkClicked(pages[2]);
    EXPECT_TRUE(window.forwardHistory().isEmpty());
    EXPECT_EQ(window.backHistory(), QStringList { pages[0] });
    EXPECT_FALSE(on(IdeWindow::BrowseForwardAction));
}

// Going back with an empty list must neither lose the current page nor put it on the forward list.
TEST_F(PageFixture, BackWithoutHistoryReloadsTheCurrentPage)
{
    window.linkClicked(pages[0]);
    window.browseBack();
    EXPECT_EQ(window.currentUrl(), pages[0]);
    EXPECT_TRUE(window.backHistory().isEmpty());
    EXPECT_TRUE(window.forwardHistory().isEmpty());
}

// The space in the file name and the anchor both have to survive. The anchor must not be taken as
// part of the file name, and the text must go to the browser rather than to an editor, hence the
// check that no file was opened.
TEST_F(PageFixture, TextFileWithAnAnchorIsShownInsideWithTheAnchor)
{
    const QString text = writeFile(window.files.path() + QStringLiteral("/read me.txt"), "x\n");
    window.linkClicked(text + QStringLiteral("#part"));
    EXPECT_EQ(window.currentUrl(), text + QStringLiteral("#part"));
    EXPECT_EQ(dynamic_cast<HelpView *>(window.webBrowserWindow()->helpView())->currentUrl(), text + QStringLiteral("#part"));
    EXPECT_TRUE(window.openedFiles.isEmpty());
}

// There is no file behind this address, so it must reach the view and the window unchanged. The
// view must also treat the page as untrusted.
TEST_F(PageFixture, DynamicAddressLoadsAsItIs)
{
    window.linkClicked(QStringLiteral("dynamic://packages"));
    EXPECT_EQ(dynamic_cast<HelpView *>(window.webBrowserWindow()->helpView())->currentUrl(), QStringLiteral("dynamic://packages"));
    EXPECT_FALSE(dynamic_cast<HelpView *>(window.webBrowserWindow()->helpView())->pageTrusted());
    EXPECT_EQ(window.currentUrl(), QStringLiteral("dynamic://packages"));
}


// ---- help and web browsing commands ----

struct TextSizeRow
{
    const char *name;
    int from;
    bool increase;
    int to;
};

class TextSize : public ::testing::TestWithParam<TextSizeRow>
{
};

// Sizes run from 0 to 4 and form a ring: one step up from 4 gives 0, and one step down from 0
// gives 4. The result is read from the stored option, so the test also covers that the command
// saves it.
TEST_P(TextSize, WrapsAroundAtEitherEnd)
{
    const TextSizeRow &row = GetParam();
    IdeTestSettings settings;
    LinkWindow window;
    window.setWebBrowserTextSize(row.from);
    if (row.increase)
        window.browseIncreaseTextSize();
    else
        window.browseDecreaseTextSize();
    EXPECT_EQ(HelpView::textSizeOption()->toInt(), row.to);
}

INSTANTIATE_TEST_SUITE_P(Steps, TextSize,
                         ::testing::Values(TextSizeRow { "LargestUpIsSmallest", 4, true, 0 },
                                           TextSizeRow { "SmallestDownIsLargest", 0, false, 4 },
                                           TextSizeRow { "MediumUp", 2, true, 3 },
                                           TextSizeRow { "MediumDown", 2, false, 1 }),
                         [](const auto &info) { return std::string(info.param.name); });

// Focus chains of named widgets, innermost (focused) last.
struct ContextHelpRow
{
    const char *name;
    QStringList chain;
    const char *page; // below the help folder; "" none
};

class ContextHelp : public ::testing::TestWithParam<ContextHelpRow>
{
};

// Nests one widget in another, so the last name has the focus and the search runs outwards from
// it. For "$b", "#outer", "#a" it meets "#a" first, keeps it, passes over "#outer" and ends at
// "$b", giving "b.htm#a". For "$outer", "$inner", "plain" it stops at "$inner". An anchor with no
// page around it shows nothing.
TEST_P(ContextHelp, ShowsTheNamedPageWithTheFirstAnchor)
{
    const ContextHelpRow &row = GetParam();
    IdeTestSettings settings;
    LinkWindow window;
    // A widget gets the focus only in a visible, active window, and the change may wait for the
    // event loop. The assertion below stops the test if that failed, since the search would
    // otherwise start from the wrong widget.
    window.show();
    QApplication::setActiveWindow(&window);
    QWidget *parent = &window;
    for (const QString &name : row.chain) {
        auto *widget = new QLineEdit(parent);
        widget->setObjectName(name);
        widget->show();
        parent = widget;
    }
    parent->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), parent);
    window.helpHelpClicked();
    const QString folder = QFileInfo(helpHomePageUrl()).path();
    EXPECT_EQ(window.currentUrl(), *row.page ? folder + QLatin1Char('/') + QLatin1String(row.page)
                                             : QString());
}

INSTANTIATE_TEST_SUITE_P(
        Chains, ContextHelp,
        ::testing::Values(ContextHelpRow { "AnchorUnderPage", { "$b", "#a" }, "b.htm#a" },
                          ContextHelpRow { "FirstAnchorWins", { "$b", "#outer", "#a" }, "b.htm#a" },
                          ContextHelpRow { "PageItself", { "$code-edit" }, "code-edit.htm" },
                          ContextHelpRow { "NearestPage", { "$outer", "$inner", "plain" },
                                           "inner.htm" },
                          ContextHelpRow { "NoPageNoHelp", { "#a", "plain" }, "" }),
        [](const auto &info) { return std::string(info.param.name); });

// The first command has no report to show and must not use up a number, so the next two give
// Report1 and Report2. The new text counts as modified because it has not been saved anywhere.
TEST(HelpCommands, SupportReportsOpenNumberedModifiedEditors)
{
    IdeTestSettings settings;
    LinkWindow window;
    window.helpSupportReportClicked(); // no report: no editor
    EXPECT_TRUE(window.openCodeEditors().isEmpty());
    window.supportReport = QStringLiteral("versions\n");
    window.helpSupportReportClicked();
    window.helpSupportReportClicked();
    const QList<CodeEdit *> editors = window.openCodeEditors();
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(editors[0]->fileName().toString(), QStringLiteral("Report1.txt"));
    EXPECT_EQ(editors[1]->fileName().toString(), QStringLiteral("Report2.txt"));
    EXPECT_TRUE(editors[1]->modified());
    EXPECT_TRUE(editors[1]->text().startsWith(QStringLiteral("versions")));
}

// A highlighted link is relative to the current page: with a.htm open, "sheet.pdf" means the file
// beside it. An empty highlight says that the pointer has left the link, and the command then
// falls back to the page itself.
TEST_F(PageFixture, OpenExternalResolvesTheLinkUnderThePointer)
{
    ShellOpenerRecorder desktop;
    const QString pdf = writeFile(window.files.path() + QStringLiteral("/sheet.pdf"), "%PDF-1.4\n");
    window.linkClicked(pages[0]);
    window.linkHighlighted(QStringLiteral("sheet.pdf"));
    window.browseOpenExternal();
    window.linkHighlighted(QString());
    window.browseOpenExternal();
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), pdf);
    EXPECT_EQ(desktop.opened[1].toLocalFile(), pages[0]);
}

// ---- package commands ----

const char *const boardOffered = "<packages><package name=\"board_support\" title=\"Board\" "
                                 "version=\"2.0\"/></packages>";
// Same package as above in an older version: 1.0 installed against 2.0 offered makes an update.
// With the offered text alone it is a missing package instead.
const char *const boardInstalled = "<packages><package name=\"board_support\" title=\"Board\" "
                                   "version=\"1.0\"/></packages>";

// A package that is offered but not installed is not an update. The user gets a message, the
// package manager does not open and no change is signalled.
TEST(PackageCommands, NothingToUpdateSaysSo)
{
    IdeTestSettings settings;
    Packages packages(QStringLiteral("<packages><package name=\"other\" title=\"Other\" "
                                     "version=\"1.0\"/></packages>"));
    LinkWindow window;
    ScriptedAnswers answers("OK");
    QSignalSpy changed(&window, &ZorvanWindow::installedPackagesChanged);
    window.updatePackages();
    EXPECT_EQ(answers.headings, QStringList { "No package updates available" });
    EXPECT_EQ(answers.messages, QStringList { "There are no package updates available at this time." });
    EXPECT_TRUE(window.packageRuns.isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST(PackageCommands, UpdatesAreAllMarked)
{
    IdeTestSettings settings;
    Packages packages(QString::fromLatin1(boardOffered), QString::fromLatin1(boardInstalled));
    LinkWindow window;
    QSignalSpy changed(&window, &ZorvanWindow::installedPackagesChanged);
    window.updatePackages();
    EXPECT_EQ(window.packageRuns, (QList<QStringList> { { "board_support=5" } }));
    EXPECT_EQ(changed.count(), 1);
}

// The answer is what the package manager returns, while the result is what the tested call
// returns. Runs and changes differ when the user cancels.
struct MissingRow
{
    const char *name;
    QStringList names;
    int answer;
    bool result;
    int runs;
    int changes;
};

class InstallMissing : public ::testing::TestWithParam<MissingRow>
{
};

// With "rtos" installed and "board_support" only offered, the names "rtos" and "nowhere" leave
// nothing to install: the call succeeds without opening the package manager. "nowhere" beside
// "board_support" is dropped and does not prevent the run. Cancelling gives false after one run
// and no change signal.
TEST_P(InstallMissing, OffersOnlyKnownPackagesThatAreNotInstalled)
{
    const MissingRow &row = GetParam();
    IdeTestSettings settings;
    Packages packages(QStringLiteral("<packages><package name=\"board_support\" title=\"Board\" "
                                     "version=\"1.0\"/><package name=\"rtos\" title=\"RTOS\" "
                                     "version=\"1.0\"/></packages>"),
                      QStringLiteral("<packages><package name=\"rtos\" title=\"RTOS\" "
                                     "version=\"1.0\"/></packages>"));
    LinkWindow window;
    window.packageAnswer = row.answer;
    QSignalSpy changed(&window, &ZorvanWindow::installedPackagesChanged);
    EXPECT_EQ(window.installMissingPackages(row.names), row.result);
    EXPECT_EQ(window.packageRuns.size(), row.runs);
    EXPECT_EQ(changed.count(), row.changes);
}

INSTANTIATE_TEST_SUITE_P(
        Names, InstallMissing,
        ::testing::Values(MissingRow { "InstalledAndUnknown", { "rtos", "nowhere" },
                                       QDialog::Accepted, true, 0, 0 },
                          MissingRow { "Accepted", { "nowhere", "board_support" }, QDialog::Accepted,
                                       true, 1, 1 },
                          MissingRow { "Cancelled", { "board_support" }, QDialog::Rejected, false,
                                       1, 0 }),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace

// A solution whose project needs a package that is offered but not
// installed, and one that no package record carries.
struct DependencyFixture : ::testing::Test, testsupport::SolutionFixtureWith<LinkWindow>
{
    // Writes a one-file project and returns the path of its solution. The needed packages,
    // separated by semicolons, go unescaped into an XML attribute, so they must not contain
    // quotes, "&" or "<". Different solution names give separate files that share the same source.
    QString writeNeeds(const char *name, const char *needed)
    {
        window.writeFile(QStringLiteral("app.c"), "int main(void) { return 0; }\n");
        return window.writeFile(QString::fromLatin1(name),
                                QByteArray("<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
                                           "  <project Name=\"App\">\n"
                                           "    <configuration Name=\"Common\" package_dependencies=\"")
                                        + needed
                                        + "\"/>\n    <file file_name=\"app.c\"/>\n  </project>\n"
                                          "  <configuration Name=\"Debug\"/>\n</solution>\n");
    }

    // Built after the window, which belongs to a base class, but before the test body loads a
    // solution. Nothing is installed, so "board_support" counts as missing.
    Packages packages { QString::fromLatin1(boardOffered) };
};

// Loading the solution already runs the check, and the flag then keeps a direct call quiet.
// Invalidating clears the flag, and the question returns because the recorded run installed
// nothing. After "No" the number of runs stays at one.
TEST_F(DependencyFixture, AsksOnceAboutOfferedPackagesOnlyPerSolution)
{
    ScriptedAnswers answers(QStringList { "Yes" });
    window.loadSolution(writeNeeds("a.hvProject", "unknown_pack;board_support"), true);
    ASSERT_TRUE(window.packageDependenciesChecked());
    ASSERT_EQ(answers.headings, QStringList { "Missing Packages" });
    EXPECT_TRUE(answers.messages.first().contains(QStringLiteral("Board")));
    EXPECT_FALSE(answers.messages.first().contains(QStringLiteral("unknown_pack")));
    EXPECT_EQ(window.packageRuns, (QList<QStringList> { { "board_support=1" } }));
    window.checkPackageDependencies(); // checked already: nothing
    EXPECT_EQ(answers.headings.size(), 1);
    window.invalidatePackageDependencies();
    ScriptedAnswers again(QStringList { "No" });
    window.checkPackageDependencies();
    EXPECT_EQ(again.headings.size(), 1);
    EXPECT_EQ(window.packageRuns.size(), 1);
}

// No call invalidates the check between the two loads, so the second box shows that loading a
// solution does this by itself.
TEST_F(DependencyFixture, TheNextSolutionIsCheckedAgain)
{
    ScriptedAnswers answers(QStringList { "No", "No" });
    window.loadSolution(writeNeeds("a.hvProject", "board_support"), true);
    window.loadSolution(writeNeeds("b.hvProject", "board_support"), true);
    EXPECT_EQ(answers.headings, (QStringList { "Missing Packages", "Missing Packages" }));
}

// The option is not held by the window, so it is switched back as soon as the load is over. The
// flag must stay false, since a skipped check is not a completed one.
TEST_F(DependencyFixture, OptionOffAsksNothingAndLeavesTheFlag)
{
    IdeOptions::checkPackageDependencies()->setValue(false);
    window.loadSolution(writeNeeds("a.hvProject", "board_support"), true);
    IdeOptions::checkPackageDependencies()->setValue(true);
    EXPECT_FALSE(window.packageDependenciesChecked());
    EXPECT_TRUE(window.packageRuns.isEmpty());
}
