#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "common/shellopenerrecorder.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "gui/qt3/q3action.h"
#include "help/helpview.h"
#include "ide/webbrowserwindow.h"
#include "mainwindow/zorvanaction.h"
#include "packages/packagemanagerdialog.h"
#include "packages/packagemanagerlistview.h"
#include "packages/packagemanagerlistviewitem.h"
#include "packages/packagesystem.h"

#include <QDir>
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
    Edit *openFile(const Path &file, Edit::ModState) override
    {
        openedFiles << file.toString();
        return nullptr;
    }
    using TestIdeWindow::openFile;

    int saves = 0;
    QStringList solutions;
    QStringList openedFiles;
    // Per run of the package manager: "name=action" of each marked row.
    QList<QStringList> packageRuns;
    int packageAnswer = QDialog::Accepted;

protected:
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
    explicit Packages(const QString &catalogue, const QString &installed = QString())
        : system(std::make_unique<PackageSystem>(folder.path()))
    {
        read(catalogue, false);
        if (!installed.isEmpty())
            read(installed, true);
    }
    void read(const QString &text, bool asInstalled)
    {
        QDomDocument document;
        ASSERT_TRUE(DomDocumentBuilder::build(document, text));
        system->packages.readPackages(document, asInstalled, false, false, nullptr);
        emit system->packageListChanged();
    }
    QTemporaryDir folder;
    std::unique_ptr<PackageSystem> system;
};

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

TEST_P(LinkDispatch, FollowsTheLinkOnlyAsFarAsItMay)
{
    const LinkRow &row = GetParam();
    IdeTestSettings settings;
    LinkWindow window;
    ShellOpenerRecorder desktop;
    ScriptedAnswers answers(row.answers);
    const QString folder = window.files.path();
    writeFile(folder + QStringLiteral("/tool"), "#!/bin/sh\n", true);
    writeFile(folder + QStringLiteral("/notes.pdf"), "%PDF-1.4\n");
    const auto here = [&](const char *text) {
        return QString::fromUtf8(text).replace(QLatin1Char('@'), folder);
    };
    window.linkClicked(here(row.link), row.origin);
    EXPECT_EQ(answers.headings.size(), row.answers.size()) << answers.headings.join('|').toStdString();
    EXPECT_EQ(window.saves, row.saves);
    EXPECT_EQ(window.solutions, *row.solution ? QStringList { here(row.solution) } : QStringList());
    EXPECT_EQ(window.openedFiles, *row.file ? QStringList { here(row.file) } : QStringList());
    QStringList external;
    for (const QUrl &url : desktop.opened)
        external << url.toString();
    EXPECT_EQ(external, *row.external ? QStringList { here(row.external) } : QStringList());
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

TEST_F(PageFixture, SamePageTwiceLeavesTheHistoryAlone)
{
    window.linkClicked(pages[0]);
    window.linkClicked(pages[1]);
    window.linkClicked(pages[1]);
    EXPECT_EQ(window.backHistory(), QStringList { pages[0] });
    EXPECT_EQ(window.currentUrl(), pages[1]);
    EXPECT_EQ(window.webBrowserWindow()->helpView()->currentUrl(), pages[1]);
    EXPECT_TRUE(on(IdeWindow::BrowseBackAction));
    EXPECT_FALSE(on(IdeWindow::BrowseForwardAction));
}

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

TEST_F(PageFixture, BackWithoutHistoryReloadsTheCurrentPage)
{
    window.linkClicked(pages[0]);
    window.browseBack();
    EXPECT_EQ(window.currentUrl(), pages[0]);
    EXPECT_TRUE(window.backHistory().isEmpty());
    EXPECT_TRUE(window.forwardHistory().isEmpty());
}

TEST_F(PageFixture, TextFileWithAnAnchorIsShownInsideWithTheAnchor)
{
    const QString text = writeFile(window.files.path() + QStringLiteral("/read me.txt"), "x\n");
    window.linkClicked(text + QStringLiteral("#part"));
    EXPECT_EQ(window.currentUrl(), text + QStringLiteral("#part"));
    EXPECT_EQ(window.webBrowserWindow()->helpView()->currentUrl(), text + QStringLiteral("#part"));
    EXPECT_TRUE(window.openedFiles.isEmpty());
}

TEST_F(PageFixture, DynamicAddressLoadsAsItIs)
{
    window.linkClicked(QStringLiteral("dynamic://packages"));
    EXPECT_EQ(window.webBrowserWindow()->helpView()->currentUrl(), QStringLiteral("dynamic://packages"));
    EXPECT_FALSE(window.webBrowserWindow()->helpView()->pageTrusted());
    EXPECT_EQ(window.currentUrl(), QStringLiteral("dynamic://packages"));
}

} // namespace
