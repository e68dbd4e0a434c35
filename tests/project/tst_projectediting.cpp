/*
 * Edits a solution tree and checks the values, modified flags, signals and change log that result,
 * along with cloning, removal, renaming and the freezing of dynamic folders. SetUp ends by
 * clearing the modified flags, so a flag seen later comes from the test's own steps. Writes
 * through setPropertyValue() or a ProjectPropertyValue are logged newest first, whereas
 * ProjectHost::setValue() prepares values without a record. revertPropertyChangesSince() plays the
 * log back from its newest end, so records must not outlive the elements they point to.
 */
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"

#include "project/host/projecthost.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// s.hvProject: configurations Debug and Release, project fw with folders
// src and src/drivers and files; an imported solution lib with project core.
class EditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so the element pointers,
        // which have no initial value, are not read unset.
        ASSERT_TRUE(dir.isValid());
        // Resolves symbolic links in the temp path, so that expected and resolved paths use one
        // spelling.
        root = QDir(dir.path()).canonicalPath();
        solution = host.newSolution(root + "/s.hvProject", "s");
        ProjectHost::addConfiguration(solution, "Debug");
        ProjectHost::addConfiguration(solution, "Release");
        fw = ProjectHost::addProject(solution, "fw");
        src = ProjectHost::addFolder(fw, "src");
        // File names hold the whole path from the project directory, since folders add nothing to
        // it: uart.c below resolves to src/drivers/uart.c under root.
        mainC = ProjectHost::addFile(src, "src/main.c");
        drivers = ProjectHost::addFolder(src, "drivers");
        uartC = ProjectHost::addFile(drivers, "src/drivers/uart.c");
        lib = ProjectHost::addSolution(solution, root + "/lib/lib.hvProject", "lib");
        core = ProjectHost::addProject(lib, "core");
        defines = host.newClass("defines", PropertyClass::Text);
        host.mapProjects();
        // Has to come last, because adding children marks their parent as modified.
        ProjectSystem::clearModified(solution, true);
    }

    QTemporaryDir dir;
    QString root;
    // Declared after dir, so the host is destroyed before the temporary directory is removed.
    ProjectHost host;
    ProjectElement *solution, *fw, *src, *mainC, *drivers, *uartC, *lib, *core;
    PropertyClass *defines;
};

} // namespace

TEST_F(EditingTest, ModifiableAndHidden)
{
    EXPECT_TRUE(ProjectSystem::isModifiable(mainC));
    // Locking the imported solution also locks core below it, because the answer depends on the
    // ancestors too; fw lies outside lib and stays modifiable.
    lib->canModify = false;
    EXPECT_FALSE(ProjectSystem::isModifiable(core));
    EXPECT_FALSE(ProjectSystem::isModifiable(lib));
    EXPECT_TRUE(ProjectSystem::isModifiable(fw));
    EXPECT_FALSE(ProjectSystem::isModifiable(nullptr));
    ProjectElement loose("file");
    // This element has no solution above it, and that alone is enough for a refusal.
    EXPECT_FALSE(ProjectSystem::isModifiable(&loose));

    EXPECT_FALSE(ProjectSystem::isHidden(src));
    src->properties.insert("hidden", "Yes");
    EXPECT_TRUE(ProjectSystem::isHidden(src));
    EXPECT_FALSE(ProjectSystem::isHidden(nullptr));
}

TEST_F(EditingTest, ModifiedFlagsAndImports)
{
    EXPECT_FALSE(ProjectSystem::isModified(solution, true));
    // core belongs to the imported lib, so it shows from solution just when the second argument
    // asks to enter imports.
    core->modified = true;
    EXPECT_FALSE(ProjectSystem::isModified(solution, false));
    EXPECT_TRUE(ProjectSystem::isModified(solution, true));
    EXPECT_TRUE(ProjectSystem::isModified(lib, false)); // the start itself is looked into
    // Without imports, clearing stops at lib and core keeps its flag. The later call with true
    // reaches core and also uart.c, which lies four levels down.
    ProjectSystem::clearModified(solution, false);
    EXPECT_TRUE(core->modified);
    uartC->modified = true;
    ProjectSystem::clearModified(solution, true);
    EXPECT_FALSE(core->modified);
    EXPECT_FALSE(uartC->modified);
}

TEST_F(EditingTest, ConfigurationSettingsDynamicFoldersAndEncoding)
{
    EXPECT_FALSE(ProjectSystem::hasConfigurationSettings(fw));
    EXPECT_FALSE(ProjectSystem::hasConfigurationSettings(mainC));
    // Writing a value for Debug creates a configuration child under fw, and such children are what
    // the query looks for.
    ProjectHost::setValue(fw, "Debug", defines, "X");
    EXPECT_TRUE(ProjectSystem::hasConfigurationSettings(fw));
    EXPECT_FALSE(ProjectSystem::hasConfigurationSettings(src)); // folders and files are children
    // A solution has children for the configurations it defines, with no property value needed.
    EXPECT_TRUE(ProjectSystem::hasConfigurationSettings(solution));

    QString path, filter, exclude;
    bool recurse = true;
    EXPECT_FALSE(host.isDynamicFolder(src));
    EXPECT_FALSE(host.dynamicFolderSettings(src, path, filter, recurse, exclude));
    // The presence of dynamic_path makes a folder dynamic. Its list of directories is handed back
    // as one text, unsplit, and the absent filter comes back empty.
    src->properties.insert("dynamic_path", "src;inc");
    src->properties.insert("dynamic_recurse", "Yes");
    EXPECT_TRUE(host.isDynamicFolder(src));
    EXPECT_TRUE(host.dynamicFolderSettings(src, path, filter, recurse, exclude));
    EXPECT_EQ(path, "src;inc");
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_TRUE(recurse);

    EXPECT_TRUE(host.fileEncoding(nullptr).isNull());
    // Set on the project and read from uart.c, so the value is inherited through both folders in
    // between.
    ProjectHost::setValue(fw, "Common", host.roleClass(ProjectSystem::TextEncodingRole), "UTF-8");
    EXPECT_EQ(host.fileEncoding(uartC), "UTF-8");
}

TEST_F(EditingTest, CloneCopiesTheSubtree)
{
    ProjectHost::setValue(fw, "Debug", defines, "D");
    ProjectHost::setValue(fw, "Release", defines, "R");
    // The caller owns the copy, which has no parent. Its configuration children are new elements
    // too, so editing the copy leaves fw's settings as they were.
    std::unique_ptr<ProjectElement> copy = ProjectSystem::cloneElement(fw);
    EXPECT_TRUE(copy->modified);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->configurations.keys(), QStringList({ "Debug", "Release" }));
    EXPECT_NE(copy->configurations.value("Debug"), fw->configurations.value("Debug"));
    EXPECT_EQ(configurationPropertyValue(copy.get(), defines, "Release"), "R");
    ProjectElement *copiedSrc = ProjectSystem::findChild(copy.get(), "src");
    ASSERT_NE(copiedSrc, nullptr);
    EXPECT_EQ(ProjectSystem::countFiles(copy.get()), 2);
    // A childless element gives an unmodified copy, whereas the copy of fw, which received
    // children, is marked modified.
    std::unique_ptr<ProjectElement> leaf = ProjectSystem::cloneElement(mainC);
    EXPECT_FALSE(leaf->modified);
}

TEST_F(EditingTest, FindOrCreateFolder)
{
    // An existing folder is matched by name alone; the filter passed along does not lead to a
    // second one.
    EXPECT_EQ(host.findOrCreateFolder(fw, "src", "*.c"), src);
    ProjectElement *plain = host.findOrCreateFolder(fw, "doc", QString());
    EXPECT_EQ(plain->property("Name"), "doc");
    EXPECT_TRUE(plain->modified);
    // A null filter stores no value, so no configuration child appears. With "*.h" below, the
    // filter is stored under Common.
    EXPECT_TRUE(plain->configurations.isEmpty());
    ProjectElement *filtered = host.findOrCreateFolder(fw, "inc", "*.h");
    EXPECT_EQ(configurationPropertyValue(filtered, host.roleClass(ProjectSystem::FolderFilterRole),
                                         "Common"),
              "*.h");
}

TEST_F(EditingTest, SetThenRevertRestoresValueAndFlags)
{
    // Gives Debug a second property. Without it, undoing defines would remove the last one and
    // with it the configuration child, and debug would point to a deleted element.
    ProjectHost::setValue(fw, "Debug", host.newClass("kept", PropertyClass::Text), "k");
    ProjectElement *debug = fw->configurations.value("Debug");
    ProjectSystem::clearModified(solution, true);
    QSignalSpy spy(&host, &ProjectSystem::propertyChanged);
    // Taken before the write. Both may fall in the same millisecond, which works because a record
    // stamped with exactly this time is reverted as well.
    const QDateTime before = QDateTime::currentDateTime();

    host.setPropertyValue(fw, defines, "Debug", "X");
    ASSERT_EQ(host.changeLog().size(), 1);
    // Refers into the log, so it must not be read after the revert below has emptied it.
    const PropertyChange &change = host.changeLog().first();
    EXPECT_EQ(change.element, fw);
    EXPECT_TRUE(change.oldValue.isNull());
    // The record holds the flags as they were before the write, which lets the revert return them
    // to false instead of leaving the elements marked as modified.
    EXPECT_FALSE(change.elementWasModified);
    EXPECT_FALSE(change.configurationWasModified);
    EXPECT_TRUE(debug->modified);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), "Debug");

    host.revertPropertyChangesSince(before);
    EXPECT_TRUE(configurationPropertyValue(fw, defines, "Debug").isNull());
    EXPECT_FALSE(fw->modified);
    EXPECT_FALSE(debug->modified);
    EXPECT_TRUE(host.changeLog().isEmpty());
    // The revert announces its change as well, making one signal for the write and one for the
    // undo.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(EditingTest, RevertAcrossTwoWritesGivesTheValueBeforeBoth)
{
    ProjectHost::setValue(fw, "Debug", defines, "original");
    const QDateTime before = QDateTime::currentDateTime();
    host.setPropertyValue(fw, defines, "Debug", "one");
    host.setPropertyValue(fw, defines, "Debug", "two");
    // The newest record comes first and remembers "one". Undoing from there gives "one", then
    // "original"; the opposite order would end with "one".
    EXPECT_EQ(host.changeLog().first().oldValue, "one");
    host.revertPropertyChangesSince(before);
    EXPECT_EQ(configurationPropertyValue(fw, defines, "Debug"), "original");
}

TEST_F(EditingTest, RevertStopsAtOlderRecords)
{
    host.setPropertyValue(fw, defines, "Debug", "old");
    // The two writes can fall within one millisecond and share a time, so a later stamp is derived
    // from the first record.
    const QDateTime later = host.changeLog().first().time.addMSecs(1);
    host.setPropertyValue(mainC, defines, "Debug", "new");
    // The second record keeps its own time; give it the later stamp it
    // would have had after a pause, without waiting for one.
    const_cast<PropertyChange &>(host.changeLog().first()).time = later;
    // The record stamped exactly later is undone, and the walk ends at the older one, so fw keeps
    // "old".
    host.revertPropertyChangesSince(later);
    EXPECT_EQ(host.changeLog().size(), 1);
    EXPECT_EQ(configurationPropertyValue(fw, defines, "Debug"), "old");
    EXPECT_TRUE(configurationPropertyValue(mainC, defines, "Debug").isNull());
}

TEST_F(EditingTest, RemovingTheLastPropertyTakesTheConfigurationChildOut)
{
    host.setPropertyValue(fw, defines, "Debug", "X");
    // defines was the only property of fw's Debug child, so the child goes with it. The removal is
    // logged like a write, with "X" as the old value.
    host.removePropertyValue(fw, defines, "Debug");
    EXPECT_EQ(fw->configurations.value("Debug"), nullptr);
    EXPECT_FALSE(ProjectSystem::hasConfigurationSettings(fw));
    EXPECT_EQ(host.changeLog().size(), 2);
    EXPECT_EQ(host.changeLog().first().oldValue, "X");

    host.setPropertyValue(solution, defines, "Debug", "S");
    host.removePropertyValue(solution, defines, "Debug");
    // On a solution the child defines the configuration itself, so it has to stay even when its
    // last value is removed.
    EXPECT_NE(solution->configurations.value("Debug"), nullptr);
}

TEST_F(EditingTest, RemovedElementsLeaveNoRecordsBehind)
{
    const QDateTime before = QDateTime::currentDateTime();
    host.setPropertyValue(fw, defines, "Debug", "kept");
    host.setPropertyValue(uartC, defines, "Debug", "gone");
    host.setPropertyValue(drivers, defines, "Release", "gone too");
    // With true the folder is deleted along with uart.c below it, and the records of both go too.
    // Otherwise the revert that follows would write through pointers to deleted elements.
    host.removeItem(drivers, true);
    EXPECT_EQ(host.changeLog().size(), 1);
    host.revertPropertyChangesSince(before);
    EXPECT_TRUE(configurationPropertyValue(fw, defines, "Debug").isNull());
    EXPECT_EQ(ProjectSystem::findElement(solution, "uart.c"), nullptr);
}

TEST_F(EditingTest, RemovedConfigurationsLeaveNoRecordsBehind)
{
    ProjectElement *debug = fw->configurations.value("Debug");
    ASSERT_EQ(debug, nullptr);
    host.setPropertyValue(fw, defines, "Debug", "X");
    debug = fw->configurations.value("Debug");
    // This write targets the configuration child itself, so its record points to an element that
    // removeConfiguration() deletes.
    host.setPropertyValue(debug, host.newClass("comment", PropertyClass::Text), "Common", "Yes");
    host.setPropertyValue(mainC, defines, "Debug", "Y");
    host.removeConfiguration(solution, "Debug");
    EXPECT_EQ(fw->configurations.value("Debug"), nullptr);
    EXPECT_EQ(mainC->configurations.value("Debug"), nullptr);
    EXPECT_EQ(solution->configurations.value("Debug"), nullptr);
    EXPECT_NE(solution->configurations.value("Release"), nullptr);
    EXPECT_EQ(host.changeLog().size(), 2); // the record on the deleted child is gone
    // A null time takes back the whole log. The two remaining records name a configuration that
    // has gone from fw and main.c, and undoing them must cope with that.
    host.revertPropertyChangesSince(QDateTime());
    EXPECT_TRUE(host.changeLog().isEmpty());
}

TEST_F(EditingTest, RemoveItemUpdatesTheProjectMaps)
{
    EXPECT_EQ(ProjectSystem::findProject(mainC, "core(lib)"), core);
    // Deletes core as well, so the name map has to forget it; a stale entry would make
    // findProject() return a dangling pointer.
    host.removeItem(lib, true);
    EXPECT_EQ(ProjectSystem::findProject(mainC, "core(lib)"), nullptr);
    EXPECT_EQ(host.projectNames(), QStringList({ "fw" }));
    // With false the folder is only detached and now belongs to the caller, hence the unique_ptr
    // that takes it over.
    host.removeItem(src, false);
    std::unique_ptr<ProjectElement> kept(src);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_TRUE(fw->modified);
    EXPECT_EQ(ProjectSystem::findChild(fw, "src"), nullptr);
}

namespace {

struct RenameCase
{
    const char *name;
    const char *from;
    const char *to;
    bool renamed;
};

class RenameConfiguration : public EditingTest, public ::testing::WithParamInterface<RenameCase>
{};

} // namespace

TEST_P(RenameConfiguration, RefusesCommonAndExistingNames)
{
    // The solution is rebuilt for each row, so a successful rename in one case does not affect the
    // next.
    EXPECT_EQ(host.renameConfiguration(solution, GetParam().from, GetParam().to),
              GetParam().renamed);
}

// An existing target is refused, as is Common. Renaming Debug to Debug counts as success although
// the name exists, so the test for equal names has to win over the test for taken ones.
INSTANTIATE_TEST_SUITE_P(Table, RenameConfiguration,
                         ::testing::Values(RenameCase{ "to_common", "Debug", "Common", false },
                                           RenameCase{ "to_existing", "Debug", "Release", false },
                                           RenameCase{ "to_itself", "Debug", "Debug", true },
                                           RenameCase{ "to_new", "Debug", "Trace", true }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditingTest, RenameReachesEveryLevelAndInheritanceList)
{
    ProjectHost::addConfiguration(solution, "A");
    // The rename rewrites this list and drops its empty entry on the way: "A;;D" becomes "B;D".
    ProjectHost::addConfiguration(solution, "Combined", "A;;D");
    ProjectHost::setValue(fw, "A", defines, "fw");
    ProjectHost::setValue(uartC, "A", defines, "uart");
    ProjectHost::setValue(mainC, "A", defines, "main");
    // Puts both A and B on main.c. The solution itself has no B, so the rename is still allowed,
    // and the clash has to be settled at this one element.
    ProjectHost::setValue(mainC, "B", defines, "main already has B");
    EXPECT_TRUE(host.renameConfiguration(solution, "A", "B"));
    EXPECT_EQ(solution->configurations.value("Combined")->property("inherited_configurations"),
              "B;D");
    // The parsed list must follow the rewritten text, or lookups would go on asking for A.
    EXPECT_EQ(solution->inheritedConfigurations("Combined"), QStringList({ "B", "D" }));
    EXPECT_TRUE(solution->configurations.contains("B"));
    EXPECT_FALSE(solution->configurations.contains("A"));
    EXPECT_EQ(configurationPropertyValue(fw, defines, "B"), "fw");
    EXPECT_EQ(configurationPropertyValue(uartC, defines, "B"), "uart");
    // An element that already had B keeps its A.
    EXPECT_EQ(configurationPropertyValue(mainC, defines, "A"), "main");
    EXPECT_EQ(configurationPropertyValue(mainC, defines, "B"), "main already has B");
}

TEST_F(EditingTest, DirectoryChangeMakesPathsStaleAndTellsEachFolder)
{
    // This first lookup fills the cached paths, so a false resolved flag further down shows a real
    // reset.
    EXPECT_EQ(ProjectSystem::elementPath(uartC, "Debug"), Path(root + "/src/drivers/uart.c"));
    QSignalSpy spy(&host, &ProjectSystem::projectChanged);
    ProjectDirectoryProjectPropertyValue directory(
            host.roleClass(ProjectSystem::ProjectDirectoryRole), "Debug", uartC->parentElement());
    EXPECT_EQ(directory.configuration(), "Debug");
    directory.setValue("fw");
    // Stored where the value lives (the folder), then the project's paths go stale.
    EXPECT_FALSE(fw->resolved);
    EXPECT_FALSE(uartC->resolved);
    // One signal for the folder that holds the value, then one for each parent up to and including
    // the project; the solution gets none.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).value<ProjectElement *>(), drivers);
    EXPECT_EQ(spy.at(1).at(0).value<ProjectElement *>(), src);
    EXPECT_EQ(spy.at(2).at(0).value<ProjectElement *>(), fw);

    ProjectDirectoryProjectPropertyValue projectDirectory(
            host.roleClass(ProjectSystem::ProjectDirectoryRole), "Common", fw);
    // The project's own value decides where files lie: the new path runs through firmware, and the
    // "fw" stored on the folder does not appear in it.
    projectDirectory.setValue("firmware");
    EXPECT_EQ(ProjectSystem::elementPath(uartC, "Debug"),
              Path(root + "/firmware/src/drivers/uart.c"));
}

TEST_F(EditingTest, ProjectValuesReadAndWriteThroughTheProjectSystem)
{
    PropertyClass *common = host.newClass("linker_script", PropertyClass::Text, "default.ld");
    // Such a class has one value for all configurations, so the Debug asked for below turns into
    // Common, for reading and writing alike.
    common->setPerConfiguration(false);
    ProjectPropertyValue script(common, "Debug", fw);
    EXPECT_EQ(script.configuration(), "Common");
    // With nothing stored on fw, the class default is returned and counts as inherited; the first
    // write ends that.
    EXPECT_TRUE(script.isInherited());
    EXPECT_EQ(script.value(), "default.ld");
    script.setValue("board.ld");
    EXPECT_FALSE(script.isInherited());
    EXPECT_EQ(configurationPropertyValue(fw, common, "Common"), "board.ld");
    EXPECT_EQ(host.changeLog().size(), 1);

    PropertyClass *list = host.newClass("include_paths", PropertyClass::AccumulatingList);
    ProjectHost::setValue(fw, "Debug", list, "inc");
    ProjectPropertyValue own(list, "Debug", mainC);
    // For an accumulating list, value() leaves out fw's "inc". host.propertyValue() joins the
    // levels, outermost first, into "inc;a;b".
    EXPECT_TRUE(own.value().isEmpty()); // only the element's own part
    mainC->appendPropertyValue("Debug", list, "a");
    mainC->appendPropertyValue("Debug", list, "b");
    EXPECT_EQ(own.value(), "a;b");
    EXPECT_EQ(host.propertyValue(mainC, list, "Debug"), "inc;a;b");

    // clone() returns a new object that the caller has to delete.
    std::unique_ptr<PropertyValue> copy(own.clone());
    EXPECT_EQ(copy->value(), "a;b");
    EXPECT_TRUE(copy->ownedByList());
}

namespace {

// A class whose value also sets an upper-case copy in a second class.
class UpperLinkedClass : public PropertyClass
{
public:
    using PropertyClass::PropertyClass;
    // The return value tells whether there is a linked text to store: "abc" gives true and "ABC",
    // an empty value gives false.
    bool linkedValue(const QString &value, QString &linkedText) const override
    {
        linkedText = value.toUpper();
        return !value.isEmpty();
    }
};

} // namespace

TEST_F(EditingTest, LinkedClassIsSetAlong)
{
    PropertyClass *upper = host.newClass("name_upper", PropertyClass::Text);
    UpperLinkedClass name("name", {}, {}, {}, {}, {}, PropertyClass::Text);
    name.setLinkedClass(upper);
    ProjectPropertyValue value(&name, "Debug", fw);
    value.setValue("abc");
    EXPECT_EQ(configurationPropertyValue(fw, upper, "Debug"), "ABC");
    // The value and its linked copy are logged separately, so a revert can take back both.
    EXPECT_EQ(host.changeLog().size(), 2);
}

TEST_F(EditingTest, FreezingMakesDynamicContentPermanent)
{
    src->properties.insert("dynamic_path", "src");
    src->properties.insert("dynamic_filter", "*.c");
    // Locks the entries the way dynamic content is locked; the checks below show that freezing
    // lifts these locks.
    src->canModify = false;
    mainC->canModify = false;
    drivers->properties.insert("dynamic_path", "src/drivers");
    uartC->canModify = false;
    // Without recursion the folder and its file are unlocked, but the nested dynamic folder
    // drivers stays dynamic.
    host.freezeDynamicFolder(src, false);
    EXPECT_FALSE(host.isDynamicFolder(src));
    EXPECT_FALSE(src->hasProperty("dynamic_filter"));
    EXPECT_TRUE(src->canModify);
    EXPECT_TRUE(mainC->canModify);
    EXPECT_TRUE(host.isDynamicFolder(drivers));
    // src is no longer dynamic by now, yet the recursive call must still go down into drivers and
    // unlock uart.c.
    host.freezeDynamicFolder(src, true);
    EXPECT_FALSE(host.isDynamicFolder(drivers));
    EXPECT_TRUE(uartC->canModify);
    host.freezeDynamicFolder(mainC, true); // not a folder: nothing
}
