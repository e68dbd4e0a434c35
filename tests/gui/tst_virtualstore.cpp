/*
 * Checks how a VirtualStore lists the entries of each kind of place and keeps its back and forward
 * steps, and how a WellKnownLocation turns a kind into a path and a path into a kind. The fixture
 * swaps the process-wide macros and place sources for a temporary folder and a stub, and restores
 * or clears them afterwards. A test first creates files or sets stub fields and macros, then
 * enters a place, and only then reads the entries. After such a change it enters the place again
 * before it looks at the list.
 */
#include "common/testsupport.h"
#include "foundation/directories.h"
#include "foundation/xml/macroexpander.h"
#include "gui/placesources.h"
#include "gui/virtualstore.h"
#include "gui/wellknownlocation.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the project system, the project window and the histories.
class StubSources : public PlaceSources
{
public:
    // The overrides read plain fields and ignore their string argument, so a test can change an
    // answer at any moment by assigning to a field.
    bool solutionLoaded() const override { return solution; }
    bool hasActiveProject() const override { return activeProject; }
    QString activeSolutionFolder(const QString &) const override { return solutionFolder; }
    MacroMap activeProjectBuildMacros(const QString &) const override { return buildMacros; }
    QStringList projectFileNames(const QString &) const override { return projectFiles; }
    QStringList solutionFileNames(const QString &) const override { return solutionFiles; }
    // mid() stops at the end of the list, so a maximum above its size returns the whole list.
    QList<Bookmark> recentFiles(int maximum) const override { return recent.mid(0, maximum); }

    // By default there is neither a solution nor an active project; tests that need them switch
    // them on.
    bool solution = false;
    bool activeProject = false;
    QString solutionFolder;
    MacroMap buildMacros;
    QStringList projectFiles;
    QStringList solutionFiles;
    QList<Bookmark> recent;
};

// Gives each test its own temporary root and stub, since GoogleTest builds a new fixture object
// for every test. The macro maps are shared by the whole process, so they are saved in the
// constructor and put back in the destructor.
class PlacesTest : public ::testing::Test
{
protected:
    PlacesTest()
        : m_packagesClass("Environment/PackagesFolder", "(Internal)", "(Internal)", "(Internal)",
                          "(Internal)", QString(), PropertyClass::Directory)
        , m_projectsClass("Environment/MyProjectsFolder", "(Internal)", "(Internal)",
                          "(Internal)", "(Internal)", QString(), PropertyClass::Directory)
        , m_packages(&m_packagesClass, 1)
        , m_projects(&m_projectsClass, 1)
    {
        // Both options are hooked up without a value being set, which the tests for unset options
        // rely on.
        m_settings.packagesFolder = &m_packages;
        m_settings.myProjectsFolder = &m_projects;
        m_savedSystem = MacroExpander::instance()->systemMacros;
        m_savedGlobal = MacroExpander::instance()->globalMacros;
        // ZorvanDir is the only system macro at the start. It makes the temporary root the
        // installation folder, so paths such as $(ZorvanDir)/packages end up below it.
        MacroExpander::instance()->systemMacros = { { "ZorvanDir", m_root.path() } };
        MacroExpander::instance()->globalMacros.clear();
        PlaceSources::setInstance(&m_sources);
    }
    ~PlacesTest() override
    {
        // Members are destroyed after this body, so the pointer to m_sources has to be withdrawn
        // here.
        PlaceSources::setInstance(nullptr);
        MacroExpander::instance()->systemMacros = m_savedSystem;
        MacroExpander::instance()->globalMacros = m_savedGlobal;
    }

    // The name may have several levels, as in "packages/samples", because mkpath() creates the
    // missing parents.
    QString makeDir(const QString &name)
    {
        QDir(m_root.path()).mkpath(name);
        return m_root.filePath(name);
    }
    QString makeFile(const QString &name)
    {
        return testsupport::writeFile(m_root.filePath(name), "x");
    }
    // Keeps the store's order, so comparing the result checks the sorting as well as the contents.
    static QStringList texts(const VirtualStore &store)
    {
        QStringList result;
        for (const Match &match : store.entries())
            result << match.text;
        return result;
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir m_root;
    EnvironmentSettings m_settings;
    // The property values below are built from the addresses of these two classes. Members are
    // initialised in the order of declaration, so the classes have to stay above them.
    PropertyClass m_packagesClass;
    PropertyClass m_projectsClass;
    EnvironmentPropertyValue m_packages;
    EnvironmentPropertyValue m_projects;
    StubSources m_sources;
    MacroMap m_savedSystem;
    MacroMap m_savedGlobal;
};

// Builds the location from a path alone, so its kind is worked out from the folder, unlike a
// location built from a kind.
WellKnownLocation folder(const QString &path)
{
    return WellKnownLocation(QDir(path));
}

TEST_F(PlacesTest, GoingToThePlaceShownDoesNothingAnotherFolderNavigates)
{
    VirtualStore store;
    QSignalSpy refreshed(&store, &VirtualStore::refreshVisuals);
    store.forwardToPlace(folder(makeDir("one")));
    EXPECT_EQ(refreshed.count(), 1);
    // The initial place is no step to go back to.
    EXPECT_TRUE(store.backEmpty());

    // Another spelling of the folder shown: "one/../one" resolves to "one", so no refresh may
    // follow.
    store.forwardToPlace(folder(m_root.filePath("one/../one")));
    EXPECT_EQ(refreshed.count(), 1);

    store.forwardToPlace(folder(makeDir("two")));
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_EQ(store.place().path(), m_root.filePath("two"));
    EXPECT_FALSE(store.backEmpty());
}

TEST_F(PlacesTest, BackAndForwardReturnToThePlaceLeft)
{
    VirtualStore store;
    const QString one = makeDir("one"), two = makeDir("two"), three = makeDir("three");
    store.forwardToPlace(folder(one));
    store.forwardToPlace(folder(two));
    // Going back from two to one empties the way back and leaves two as the only step forward.
    store.back();
    EXPECT_EQ(store.place().path(), one);
    EXPECT_TRUE(store.backEmpty());
    EXPECT_FALSE(store.forwardEmpty());
    store.forward();
    EXPECT_EQ(store.place().path(), two);
    EXPECT_TRUE(store.forwardEmpty());
    EXPECT_FALSE(store.backEmpty());

    // Nothing to go to: nothing happens.
    QSignalSpy refreshed(&store, &VirtualStore::refreshVisuals);
    store.forward();
    EXPECT_EQ(refreshed.count(), 0);

    // A new step after going back forgets the way forward.
    store.back();
    // The steps are now one and three. Going back lands on one, which shows that two was dropped
    // and one kept.
    store.forwardToPlace(folder(three));
    EXPECT_TRUE(store.forwardEmpty());
    store.back();
    EXPECT_EQ(store.place().path(), one);
}

TEST_F(PlacesTest, TwoVanishedFoldersAreDifferentPlaces)
{
    VirtualStore store;
    const QString one = makeDir("one"), two = makeDir("two");
    // canonicalPath() is empty for a missing folder, so comparing by it alone would take the two
    // for the same place and drop the second step.
    QDir(one).removeRecursively();
    QDir(two).removeRecursively();
    store.forwardToPlace(folder(one));
    store.forwardToPlace(folder(two));
    EXPECT_EQ(store.place().path(), two);
    EXPECT_FALSE(store.backEmpty());
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(PlacesTest, FolderListsFoldersFirstEachInCaseInsensitiveOrder)
{
    const QString top = makeDir("top");
    for (const char *name : { "top/Zeta", "top/alpha", "top/.hiddendir" })
        makeDir(name);
    for (const char *name : { "top/b.txt", "top/A.txt", "top/.hidden", "top/C" })
        makeFile(name);
    VirtualStore store;
    store.forwardToPlace(folder(top));
    EXPECT_EQ(store.place().kind(), WellKnownLocation::Folder);
    EXPECT_EQ(store.place().displayName(), "top");
    // A case-sensitive order would put "Zeta" before "alpha" and "C" before "b.txt". Hidden
    // entries are left out, and ".." leads the folders.
    EXPECT_EQ(texts(store), QStringList({ "..", "alpha", "Zeta", "A.txt", "b.txt", "C" }));
    QList<int> priorities;
    for (const Match &match : store.entries())
        priorities << match.priority;
    // The three folders, ".." among them, carry -1 and the files 0, so folders sort ahead of
    // files.
    EXPECT_EQ(priorities, QList<int>({ -1, -1, -1, 0, 0, 0 }));
    // The text is just the name, while the value holds the absolute path.
    EXPECT_EQ(store.entries()[1].value, QDir(top).absoluteFilePath("alpha"));
    for (const Match &match : store.entries())
        EXPECT_FALSE(match.pixmap.isNull()) << qPrintable(match.text);
}

struct UnsetPlace
{
    // Becomes the last part of the test's name, where GoogleTest accepts no spaces or punctuation,
    // and must differ for each entry.
    const char *name;
    int kind;
};

// Takes WithParamInterface rather than TestWithParam, because PlacesTest already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class UnsetOptionPlace : public PlacesTest, public ::testing::WithParamInterface<UnsetPlace>
{ };

// An unset option names no folder: the place must not list the working folder.
TEST_P(UnsetOptionPlace, ListsNothing)
{
    // Bait in the working folder: if an empty path were taken as relative, this file would be
    // listed, and "samples" would be found below it.
    makeFile("in-working-folder.txt");
    makeDir("samples");
    const QString saved = QDir::currentPath();
    QDir::setCurrent(m_root.path());
    VirtualStore store;
    QSignalSpy refreshed(&store, &VirtualStore::refreshVisuals);
    store.forwardToPlace(WellKnownLocation(GetParam().kind));
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before the temporary root is removed.
    QDir::setCurrent(saved);
    EXPECT_FALSE(store.place().hasDirectory());
    EXPECT_TRUE(store.entries().isEmpty()) << qPrintable(store.entries().value(0).text);
    // An empty place is still entered and announced once.
    EXPECT_EQ(refreshed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Places, UnsetOptionPlace,
                         ::testing::Values(UnsetPlace { "Packages", WellKnownLocation::Packages },
                                           UnsetPlace { "Samples", WellKnownLocation::Samples },
                                           UnsetPlace { "Projects", WellKnownLocation::Projects },
                                           UnsetPlace { "ProjectFolder",
                                                        WellKnownLocation::ProjectFolder }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlacesTest, OptionFoldersAreExpandedAndRecognised)
{
    // Stored with the macro unexpanded; path() must return it with $(ZorvanDir) replaced by the
    // temporary root.
    m_packages.setValue(QStringLiteral("$(ZorvanDir)/packages"));
    m_projects.setValue(makeDir("mine"));
    makeDir("packages/samples");
    const WellKnownLocation packages(WellKnownLocation::Packages);
    EXPECT_EQ(packages.path(), m_root.filePath("packages"));
    EXPECT_EQ(WellKnownLocation(WellKnownLocation::Samples).path(),
              m_root.filePath("packages/samples"));

    // The other direction: a plain path is matched against the known folders, and the kind follows
    // from the match.
    EXPECT_EQ(folder(m_root.filePath("packages/samples")).kind(), WellKnownLocation::Samples);
    EXPECT_EQ(folder(m_root.path()).kind(), WellKnownLocation::InstallationFolder);
    EXPECT_EQ(folder(userProfileDirectory()).kind(), WellKnownLocation::Home);
    EXPECT_EQ(folder(m_root.filePath("mine")).kind(), WellKnownLocation::Projects);
    // The packages folder itself is not one of the recognised places.
    EXPECT_EQ(folder(m_root.filePath("packages")).kind(), WellKnownLocation::Folder);
    // Without an active project the solution folder is the installation's.
    EXPECT_EQ(WellKnownLocation(WellKnownLocation::SolutionFolder).path(), m_root.path());
}

TEST(WellKnownLocation, DisplayNames)
{
    EXPECT_EQ(WellKnownLocation::displayName(WellKnownLocation::Macros), "Macros");
    EXPECT_EQ(WellKnownLocation::displayName(WellKnownLocation::InstallationFolder), "Zorvan");
    EXPECT_EQ(WellKnownLocation::displayName(WellKnownLocation::RecentPlaces), "Recent Places");
    EXPECT_EQ(WellKnownLocation::displayName(WellKnownLocation::Nowhere), "");
    EXPECT_EQ(WellKnownLocation::displayName(19), "???");
    EXPECT_EQ(WellKnownLocation::displayName(-1), "???");
}

TEST_F(PlacesTest, MacrosPlaceListsFolderMacrosOnly)
{
    const QString lib = makeDir("lib");
    const QString file = makeFile("notes.txt");
    // Each entry tests one condition. ZorvanBin is a folder, but its name does not end in "Dir";
    // MissingDir names no existing folder; EmptyDir has no value. LibDIR shows that the case of
    // the ending does not matter.
    MacroExpander::instance()->systemMacros = {
        { "ZorvanDir", m_root.path() }, { "ZorvanBin", m_root.path() },
        { "MissingDir", m_root.filePath("gone") }, { "LibDIR", lib }, { "EmptyDir", "" } };
    // The name fits, but the value is a file, so it must not be listed.
    MacroExpander::instance()->globalMacros = { { "NotesDir", file } };
    m_sources.buildMacros = { { "ProjectDir", lib } };

    VirtualStore store;
    store.forwardToPlace(WellKnownLocation(WellKnownLocation::Macros));
    // Each map in its own order; the project's macros need a project.
    EXPECT_EQ(texts(store), QStringList({ "$(LibDIR)", "$(ZorvanDir)" }));
    EXPECT_EQ(store.entries()[1].value, m_root.path());

    m_sources.solution = m_sources.activeProject = true;
    // setPlace() fills the list again even for the kind already shown, whereas forwardToPlace()
    // does nothing when the place is the same.
    store.setPlace(WellKnownLocation(WellKnownLocation::Macros));
    EXPECT_EQ(texts(store), QStringList({ "$(LibDIR)", "$(ZorvanDir)", "$(ProjectDir)" }));
}

TEST_F(PlacesTest, RecentFilesInNameOrderMissingFilesIncluded)
{
    const QString zeta = makeFile("zeta.c");
    // Only zeta.c exists. Sorting goes by file name without regard to case, so sub/Alpha.h comes
    // first although its path sorts after beta.txt.
    m_sources.recent = { Bookmark(zeta), Bookmark(m_root.filePath("sub/Alpha.h")),
                         Bookmark(m_root.filePath("beta.txt")) };
    VirtualStore store;
    store.forwardToRecentFiles();
    EXPECT_EQ(store.place().kind(), WellKnownLocation::RecentFiles);
    EXPECT_EQ(texts(store), QStringList({ "Alpha.h", "beta.txt", "zeta.c" }));
    EXPECT_EQ(store.entries()[0].value, m_root.filePath("sub/Alpha.h"));

    // Their folders, each once, in name order.
    makeDir("sub");
    store.forwardToPlace(WellKnownLocation(WellKnownLocation::RecentPlaces));
    QStringList values;
    for (const Match &match : store.entries())
        values << match.value;
    QStringList expected { m_root.path(), m_root.filePath("sub") };
    // The temporary root has a random name, so whether it sorts before "sub" is known only at run
    // time.
    if (QDir(m_root.path()).dirName().toLower() > QStringLiteral("sub"))
        expected.swapItemsAt(0, 1);
    EXPECT_EQ(values, expected);
}

TEST_F(PlacesTest, ProjectAndSolutionFiles)
{
    const QString a = m_root.filePath("a.c"), b = m_root.filePath("B.h");
    m_sources.projectFiles = { a };
    // The same file twice, as when two projects share it; the list below holds it once.
    m_sources.solutionFiles = { a, a, b };
    VirtualStore store;
    // The stub already returns file names, but without a solution they must not be listed.
    store.setPlace(WellKnownLocation(WellKnownLocation::SolutionFiles));
    EXPECT_TRUE(store.entries().isEmpty());

    // A solution without an active project: only the solution's files.
    m_sources.solution = true;
    store.setPlace(WellKnownLocation(WellKnownLocation::ProjectFiles));
    EXPECT_TRUE(store.entries().isEmpty());
    store.setPlace(WellKnownLocation(WellKnownLocation::SolutionFiles));
    EXPECT_EQ(texts(store), QStringList({ "a.c", "B.h" }));
    // a.c was never created on disk, yet it is listed and has an icon.
    EXPECT_FALSE(store.entries()[0].pixmap.isNull());

    m_sources.activeProject = true;
    store.setPlace(WellKnownLocation(WellKnownLocation::ProjectFiles));
    EXPECT_EQ(texts(store), QStringList({ "a.c" }));
}

TEST_F(PlacesTest, ComputerListsTheDrives)
{
    VirtualStore store;
    store.forwardToComputer();
    // Stops here on an empty list, since the loop below would then check nothing.
    ASSERT_FALSE(store.entries().isEmpty());
    QStringList values;
    for (const Match &match : store.entries()) {
        values << match.value;
        EXPECT_EQ(match.priority, -1);
        // The text ends with the drive's path in brackets, so the root's entry ends in " (/)".
        EXPECT_TRUE(match.text.endsWith(" (" + match.value + ")")) << qPrintable(match.text);
    }
    // Expects a Unix-style root among the drives.
    EXPECT_TRUE(values.contains("/"));
}

} // namespace
