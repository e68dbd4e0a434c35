/*
 * Feeds small XML descriptions to GUIBuilder and compares the resulting menus, toolbars, strips
 * and ribbon panels with what the XML asked for. The usual path is setDescription to parse,
 * populate with the name of a definition to fill a container, then a look at the container's
 * actions, layouts or child widgets. Actions and options are registered before populate, because
 * the elements refer to them by name or key while the container is being filled. Later tests also
 * drive the result both ways, from widget to option or action and back.
 */
#include "testhostwindow.h"

#include "common/testsupport.h"
#include "foundation/debugprint.h"
#include "gui/fontscale.h"
#include "gui/menutitle.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvanslider.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvantoolbar.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QBoxLayout>
#include <QFile>
#include <QMenuBar>
#include <QStatusBar>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Routes the error and warning categories into a file for the test's life.
class DebugCapture
{
public:
    // The flags in force are saved in the initializer list, before the body replaces them, so that
    // the destructor can put them back.
    DebugCapture()
        : m_previous(DebugPrint::flags())
    {
        DebugPrint::resetDestination();
        DebugPrint::setLogName(m_dir.filePath(QStringLiteral("debug.txt")).toLocal8Bit());
        DebugPrint::setFlags(DebugPrint::Errors | DebugPrint::Warnings);
    }
    // The body runs before m_dir is destroyed, so the log name no longer points into the temporary
    // folder when that folder is removed. The flags return to their saved value, while the log
    // name becomes empty rather than what it was before.
    ~DebugCapture()
    {
        DebugPrint::resetDestination();
        DebugPrint::setLogName(QByteArray());
        DebugPrint::setFlags(m_previous);
    }
    QStringList lines() const
    {
        const QString path = m_dir.filePath(QStringLiteral("debug.txt"));
        if (!QFile::exists(path))
            return {}; // nothing was printed
        // Skipping empty parts drops the piece after the final line break, so two printed lines
        // give a list of exactly two and can be compared with the expected messages directly.
        return QString::fromUtf8(testsupport::readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    quint32 m_previous;
};

// A text table that names each action after itself.
QMap<QString, QString> actionTexts(std::initializer_list<const char *> names)
{
    // For "FileOpen" the entry is "FileOpen.text" with the text "FileOpen", so a test can
    // recognise an action in a container by its own name.
    QMap<QString, QString> texts;
    for (const char *name : names)
        texts.insert(QLatin1String(name) + QLatin1String(".text"), QLatin1String(name));
    return texts;
}

// The content goes into a definition called "Test", the name the tests then pass to populate. What
// is given as more becomes a sibling of that definition, which is where menus referred to by name
// are defined.
QByteArray document(const QByteArray &content, const QByteArray &more = {})
{
    return "<gui><defineTest name=\"Test\">" + content + "</defineTest>" + more + "</gui>";
}

// Separators become "-", so the order of actions and separators can be checked in one list.
QStringList actionTexts(const QWidget *container)
{
    QStringList texts;
    for (const QAction *action : container->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The fixed spacings and stretches of a strip's current row, in order.
QStringList rowSpaces(const WidgetStrip &strip)
{
    QStringList spaces;
    // Only the strip's current row is read, and items that hold a widget or a layout are passed
    // over. Their index still counts, which is why the stretch is asked for with i and not with
    // the number of spacers seen so far.
    QBoxLayout *row = strip.currentRow();
    for (int i = 0; i < row->count(); ++i) {
        if (QSpacerItem *spacer = row->itemAt(i)->spacerItem()) {
            // Both kinds are spacer items; the expand flag tells them apart. A stretch reports its
            // factor, as in "stretch 100", and a fixed spacing its width in pixels, as in "5".
            if (spacer->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
                spaces << QStringLiteral("stretch %1").arg(row->stretch(i));
            else
                spaces << QString::number(spacer->sizeHint().width());
        }
    }
    return spaces;
}

// Expected messages are compared as whole lines, so these prefixes have to match the printed form
// exactly, with category and method name. The warning about an empty menu caption comes without
// the method name and is therefore spelled out in its row.
const QString ErrorPrefix = QStringLiteral("error: GUIBuilder::iterateAndPopulate(): ");
const QString WarningPrefix = QStringLiteral("warning: GUIBuilder::iterateAndPopulate(): ");

struct FillCase
{
    const char *name;
    const char *container; // "menubar", "menu", "strip", "toolbar"
    QByteArray content;
    QByteArray more;       // further definitions
    QStringList texts;     // actions of a menu bar or menu; spaces of a strip
    // The complete output in the order printed; an empty list demands that filling the container
    // prints no error or warning.
    QStringList messages;
};

// GoogleTest finds this overload through the argument's namespace and uses it when it prints a
// parameter, so a row appears by its name instead of as a dump of its bytes.
void PrintTo(const FillCase &c, std::ostream *out)
{
    *out << c.name;
}

class Fill : public ::testing::TestWithParam<FillCase>
{
};

} // namespace

TEST_P(Fill, BuildsOrReports)
{
    const FillCase &c = GetParam();
    // The text table is handed over before the actions are added, and both names are registered
    // before populate looks them up. A row that needs an unknown object uses the name "Nothing".
    TestHostWindow window(actionTexts({ "FileOpen", "FileSave" }));
    window.addNamedAction("FileOpen");
    window.addNamedAction("FileSave");
    // Made after the window and its actions, so only messages from parsing the description and
    // filling the container are collected.
    DebugCapture capture;
    ASSERT_TRUE(window.builder.setDescription(document(c.content, c.more)));
    const QString kind = QString::fromLatin1(c.container);
    if (kind == QLatin1String("strip")) {
        WidgetStrip strip;
        EXPECT_TRUE(window.builder.populate(&strip, QStringLiteral("Test")));
        EXPECT_EQ(rowSpaces(strip), c.texts);
    } else {
        // The container lives only inside this branch. It is destroyed before the captured lines
        // are read, so anything printed during its destruction would count as well. A kind that is
        // none of the names tested here ends up as a toolbar.
        std::unique_ptr<QWidget> container;
        if (kind == QLatin1String("menubar"))
            container = std::make_unique<QMenuBar>();
        else if (kind == QLatin1String("menu"))
            container = std::make_unique<ZorvanPopupMenu>();
        else
            container = std::make_unique<ZorvanToolBar>(QStringLiteral("Test"));
        window.builder.populate(container.get(), QStringLiteral("Test"));
        QStringList texts = actionTexts(container.get());
        // A toolbar receives its end piece even when its elements were rejected, so there is an
        // entry to remove in the error rows too, and what remains is compared with an empty list.
        if (kind == QLatin1String("toolbar"))
            texts.removeLast(); // the end piece
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_EQ(capture.lines(), c.messages);
}

// The strip row shows the accepted range of widths: 0, 101 and "abc" leave nothing, while 100 and
// 1 are kept. A name list is split only when something follows the comma: "FileOpen,Nothing" keeps
// FileOpen and reports Nothing, but "FileOpen," is looked up as one name. An item without a name
// prints two messages, the second with two spaces where the empty name stands. In the last row the
// outer Loop menu stays and only the inner reference to it is refused, which ends the recursion.
INSTANTIATE_TEST_SUITE_P(
        Elements, Fill,
        ::testing::Values(
                FillCase{ "menu_in_menu_bar_is_padded", "menubar",
                          "<menu caption=\"File\"><item name=\"FileOpen\"/></menu>", {},
                          { " File " }, {} },
                FillCase{ "menu_in_menu_takes_caption", "menu",
                          "<menu caption=\"Recent\"><placeholder caption=\"none\"/></menu>", {},
                          { "Recent" }, {} },
                FillCase{ "named_menu_takes_definition_caption", "menubar", "<menu name=\"Sub\"/>",
                          "<defineMenu name=\"Sub\" caption=\"Tools\"><item name=\"FileSave\"/></defineMenu>",
                          { " Tools " }, {} },
                FillCase{ "no_caption_anywhere", "menubar", "<menu name=\"Sub\"/>",
                          "<defineMenu name=\"Sub\"><item name=\"FileSave\"/></defineMenu>", {},
                          { "warning: Empty menu caption" } },
                FillCase{ "switched_off_children_make_no_menu", "menubar",
                          "<menu name=\"Sub\" caption=\"Off\"/>",
                          "<defineMenu name=\"Sub\"><xitem name=\"FileSave\"/><xmenu/></defineMenu>",
                          {}, {} },
                FillCase{ "action_named_as_menu", "menubar",
                          "<menu name=\"FileOpen\" caption=\"X\"/>", {}, {},
                          { ErrorPrefix + "FileOpen used in <menu>, but isn't a menu." } },
                FillCase{ "menu_on_toolbar", "toolbar",
                          "<menu caption=\"X\"><item name=\"FileOpen\"/></menu>", {}, {},
                          { ErrorPrefix
                            + "adding a menu to widget '' which isn't a popup menu nor menu bar " } },
                FillCase{ "bad_tag", "menu", "<foo/>", {}, {}, { ErrorPrefix + "bad tag name <foo>" } },
                FillCase{ "missing_object", "menu", "<item name=\"Nothing\"/>", {}, {},
                          { ErrorPrefix + "object Nothing isn't in the dictionary." } },
                FillCase{ "trailing_comma_is_looked_up_whole", "menu", "<item name=\"FileOpen,\"/>", {},
                          {}, { ErrorPrefix + "object FileOpen, isn't in the dictionary." } },
                FillCase{ "item_without_name", "menu", "<item/>", {}, {},
                          { WarningPrefix + "object without attribute name.",
                            ErrorPrefix + "object  isn't in the dictionary." } },
                FillCase{ "stretch_outside_strip", "menu", "<stretch/>", {}, {},
                          { ErrorPrefix + "bad widget for stretch" } },
                FillCase{ "space_outside_strip", "menu", "<space width=\"5\"/>", {}, {},
                          { ErrorPrefix + "bad widget for space" } },
                FillCase{ "dropdown_without_action", "toolbar", "<dropdown menu=\"M\"/>", {}, {},
                          { WarningPrefix + "dropdown without action name." } },
                FillCase{ "dropdown_without_menu", "toolbar", "<dropdown action=\"FileOpen\"/>", {}, {},
                          { WarningPrefix + "dropdown without menu name." } },
                FillCase{ "dropdown_in_menu", "menu", "<dropdown action=\"FileOpen\" menu=\"M\"/>", {},
                          {}, { WarningPrefix + "dropdown not on toolbar or widget strip." } },
                FillCase{ "dropdown_of_unknown_action", "toolbar",
                          "<dropdown action=\"Nothing\" menu=\"M\"/>", {}, {},
                          { ErrorPrefix + "dropdown action Nothing isn't an action or doesn't exist." } },
                FillCase{ "dropdown_menu_not_a_menu", "toolbar",
                          "<dropdown action=\"FileOpen\" menu=\"FileSave\"/>", {}, {},
                          { ErrorPrefix + "dropdown menu FileSave isn't a menu." } },
                FillCase{ "multi_with_unknown_member", "menu", "<item name=\"FileOpen,Nothing\"/>", {},
                          { "FileOpen" }, { ErrorPrefix + "zorvan action Nothing isn't in the dictionary." } },
                FillCase{ "separators", "menu",
                          "<item name=\"FileOpen\"/><separator/><item name=\"FileSave\"/>", {},
                          { "FileOpen", "-", "FileSave" }, {} },
                FillCase{ "spaces_in_strip", "strip",
                          "<space width=\"0\"/><space width=\"101\"/><space width=\"abc\"/>"
                          "<space width=\"100\"/><space width=\"1\"/><stretch/>",
                          {}, { "100", "1", "stretch 100" }, {} },
                FillCase{ "definition_reaching_itself", "menu",
                          "<menu name=\"Loop\" caption=\"Loop\"/>",
                          "<defineMenu name=\"Loop\"><item name=\"FileOpen\"/>"
                          "<menu name=\"Loop\" caption=\"Again\"/></defineMenu>",
                          { "Loop" },
                          { ErrorPrefix
                            + "definition Loop is already being filled; it cannot contain itself." } }),
        [](const auto &info) { return std::string(info.param.name); });

// The winning definition lies one level down inside a group, ahead of the second "A" that is a
// direct child of the root, so position in the document decides and not depth. A definition
// without a name does not disturb the search, and an unknown name gives a null element.
TEST(GUIBuilderDefinitions, NestedDefinitionIsFoundAndTheFirstWins)
{
    GUIBuilder builder;
    ASSERT_TRUE(builder.setDescription(
            "<gui><group><defineMenu name=\"A\" caption=\"first\"/></group>"
            "<defineMenu name=\"A\" caption=\"second\"/><defineX caption=\"no name\"/></gui>"));
    const QDomElement found = GUIBuilder::findDefinition(builder.description(), QStringLiteral("A"));
    EXPECT_EQ(found.attribute(QStringLiteral("caption")), QStringLiteral("first"));
    EXPECT_TRUE(GUIBuilder::findDefinition(builder.description(), QStringLiteral("B")).isNull());
}

// The false result reports the missing definition, yet the toolbar is still finished with its
// decoration. That decoration is the single action counted here.
TEST(GUIBuilderDefinitions, MissingDefinitionLeavesToolbarWithItsEndPiece)
{
    GUIBuilder builder;
    ASSERT_TRUE(builder.setDescription("<gui/>"));
    ZorvanToolBar toolbar(QStringLiteral("Empty"));
    EXPECT_FALSE(builder.populate(&toolbar, QStringLiteral("Nothing")));
    ASSERT_EQ(toolbar.actions().size(), 1);
    EXPECT_TRUE(toolbar.findChild<ToolBarDecoration *>());
}

// Each failed load must leave the earlier description in place, which the last check confirms by
// finding "Kept" after both attempts. The error text names the file when it cannot be read, and
// gives the line when the XML does not parse, here an element a that is never closed.
TEST(GUIBuilderDescription, UnreadableOrBrokenFileKeepsTheDescription)
{
    QTemporaryDir dir;
    GUIBuilder builder;
    ASSERT_TRUE(builder.setDescription("<gui><defineMenu name=\"Kept\"/></gui>"));
    QString error;
    EXPECT_FALSE(builder.loadDescription(dir.filePath(QStringLiteral("missing.xml")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.xml")));
    const QString broken = testsupport::writeFile(dir.filePath(QStringLiteral("broken.xml")), "<gui><a></gui>");
    EXPECT_FALSE(builder.loadDescription(broken, &error));
    EXPECT_TRUE(error.contains(QLatin1String("line 1")));
    EXPECT_FALSE(GUIBuilder::findDefinition(builder.description(), QStringLiteral("Kept")).isNull());
}

TEST(GUIBuilderTemplates, NameMadeFromTheExpansionAndStoredWithLineBreaks)
{
    GUIBuilder builder;
    ASSERT_TRUE(builder.setDescription(document(
            "<template name=\"\"><expansion>for (|)\\n{\\n}</expansion><key></key></template>"
            "<template name=\"A &amp; B\"><key> ab  </key><expansion>x</expansion></template>")));
    ZorvanPopupMenu menu;
    builder.populate(&menu, QStringLiteral("Test"));
    EXPECT_EQ(actionTexts(&menu),
              QStringList({ QString::fromUtf8("for (\u2026) { }"), QString::fromUtf8("A && B\u21E5ab") }));
    ASSERT_EQ(builder.templates().size(), 2);
    EXPECT_EQ(builder.templates()[0].expansion, QStringLiteral("for (|)\n{\n}"));
    EXPECT_EQ(builder.templates()[0].name, QString::fromUtf8("for (\u2026) { }"));
    EXPECT_EQ(builder.templates()[1].key, QStringLiteral("ab"));

    // Without a code editor a chosen template does nothing; with one it
    // receives the expansion with its line breaks.
    menu.actions().first()->trigger();
    QStringList expanded;
    // The runner refers to the local list, which is destroyed before the menu and the builder, so
    // no template may be triggered once this test ends. The single entry found below also shows
    // that the earlier trigger was not saved up for later.
    builder.setTemplateRunner([&expanded](const QString &text) { expanded << text; });
    menu.actions().first()->trigger();
    EXPECT_EQ(expanded, QStringList { QStringLiteral("for (|)\n{\n}") });
}

// Each column of the panel is a layout of its own. The big item fills the first alone; the stack
// makes the second, and its group puts both small buttons side by side in one horizontal row, so
// that column too holds just one item.
TEST(GUIBuilderPanels, BigButtonThenAGroupOfTwoSmallOnes)
{
    TestHostWindow window(actionTexts({ "FileOpen", "FileSave", "FileClose" }));
    window.addNamedAction("FileOpen");
    window.addNamedAction("FileSave");
    window.addNamedAction("FileClose");
    ASSERT_TRUE(window.builder.setDescription(document(
            "<panel caption=\"Files\"><item name=\"FileOpen\" label=\"yes\" big=\"yes\"/>"
            "<stack><group><item name=\"FileSave\" label=\"yes\"/><item name=\"FileClose\" label=\"yes\"/>"
            "</group></stack></panel>")));
    FluentRibbon ribbon;
    window.populateRibbon(&ribbon, QStringLiteral("Test"));
    auto *panel = ribbon.findChild<FluentPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->captionLabel()->text(), QStringLiteral("Files"));
    QBoxLayout *columns = panel->columnsRow();
    ASSERT_EQ(columns->count(), 2);
    QLayout *first = columns->itemAt(0)->layout();
    ASSERT_EQ(first->count(), 1);
    auto *big = qobject_cast<FluentToolButton *>(first->itemAt(0)->widget());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->text(), QStringLiteral("FileOpen"));
    EXPECT_EQ(big->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(big->iconSize(), QSize(32, 32));
    // The width limit depends on the font of the button itself, so the expected value is computed
    // with the same scaling helper rather than written as a fixed 60.
    EXPECT_EQ(big->maximumWidth(), scaledToFont(60, big));
    QLayout *second = columns->itemAt(1)->layout();
    ASSERT_EQ(second->count(), 1);
    auto *row = qobject_cast<QHBoxLayout *>(second->itemAt(0)->layout());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(static_cast<QToolButton *>(row->itemAt(0)->widget())->text(), QStringLiteral("FileSave"));
    EXPECT_EQ(static_cast<QToolButton *>(row->itemAt(1)->widget())->text(), QStringLiteral("FileClose"));
    EXPECT_EQ(static_cast<QToolButton *>(row->itemAt(1)->widget())->toolButtonStyle(),
              Qt::ToolButtonTextBesideIcon);
}

// Panels are skipped whole when the builder has no ribbon to fill. The foo element would be
// reported as a bad tag if the panel's children were visited, so the empty log shows that they are
// not, and populate still succeeds.
TEST(GUIBuilderPanels, IgnoredWithoutRibbon)
{
    TestHostWindow window;
    DebugCapture capture;
    ASSERT_TRUE(window.builder.setDescription(document("<panel caption=\"P\"><foo/></panel>")));
    QWidget holder;
    EXPECT_TRUE(window.builder.populate(&holder, QStringLiteral("Test")));
    EXPECT_FALSE(holder.findChild<FluentPanel *>());
    EXPECT_TRUE(capture.lines().isEmpty());
}

namespace {

// A Boolean and a bounded integer option of the test host, listed so that
// the <property> element finds them.
struct Options
{
    // The settings are given the addresses of the two members, so the object has to stay where it
    // was built while the window uses them. The flag starts as false and the thread count as 4;
    // the limits 1 and 16 are set before the option is listed and before a slider is made from it.
    explicit Options(TestHostWindow &window)
        : flagClass(QStringLiteral("Environment/Test/Flag"), QString(), QString(),
                    QStringLiteral("Show Flag"), QStringLiteral("Shows the flag"),
                    PropertyClass::BooleanDefault(false), 0)
        , threadsClass(QStringLiteral("Environment/Test/Threads"), QString(), QString(),
                       QStringLiteral("Threads"), QString(), QStringLiteral("4"),
                       PropertyClass::BoundedInteger)
        , flag(&flagClass, 1)
        , threads(&threadsClass, 1)
    {
        threadsClass.setMinimum(1);
        threadsClass.setMaximum(16);
        window.settings.addPropertyValue(QStringLiteral("Test"), &flag);
        window.settings.addPropertyValue(QStringLiteral("Test"), &threads);
    }
    // The property classes come before the values because each value is constructed with a pointer
    // to its class. Destruction runs in reverse, so a value never outlives its class.
    PropertyClass flagClass;
    PropertyClass threadsClass;
    EnvironmentPropertyValue flag;
    EnvironmentPropertyValue threads;
};

} // namespace

// The second key belongs to no listed option and adds nothing, hence one action. The item works in
// both directions: triggering it changes the option, and a change to the option updates its check
// mark.
TEST(GUIBuilderProperties, BooleanItemTogglesAndFollowsTheOption)
{
    TestHostWindow window;
    Options options(window);
    ASSERT_TRUE(window.builder.setDescription(
            document("<property key=\"Environment/Test/Flag\"/><property key=\"Environment/None\"/>")));
    ZorvanPopupMenu menu;
    window.builder.populate(&menu, QStringLiteral("Test"));
    ASSERT_EQ(menu.actions().size(), 1);
    QAction *item = menu.actions().first();
    EXPECT_EQ(item->text(), QStringLiteral("Show Flag"));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(options.flag.toBool());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(options.flag.toBool());
    EXPECT_FALSE(item->isChecked());

    options.flag.setValue(true); // set elsewhere
    EXPECT_TRUE(item->isChecked());
}

// The badge in the title stays empty until the value first changes, then follows it from either
// side. Moving the slider to its end stores the plain number 16, and setting the option to 7 moves
// the slider and the badge back. All of this happens during the calls, without running the event
// loop.
TEST(GUIBuilderProperties, SliderAtMaximumSetsTheOptionAndItsTitle)
{
    TestHostWindow window;
    Options options(window);
    ASSERT_TRUE(window.builder.setDescription(
            document("<property key=\"Environment/Test/Threads\" title=\"Build threads\"/>")));
    ZorvanPopupMenu menu;
    window.builder.populate(&menu, QStringLiteral("Test"));
    auto *slider = menu.findChild<ZorvanSlider *>();
    auto *title = menu.findChild<MenuTitle *>();
    ASSERT_TRUE(slider);
    ASSERT_TRUE(title);
    EXPECT_EQ(slider->slider()->value(), 4);
    EXPECT_EQ(slider->slider()->maximum(), 16);
    EXPECT_EQ(slider->increaseButton()->toolTip(), QStringLiteral("More threads (better performance)"));
    EXPECT_TRUE(title->m_badgeText.isEmpty());

    slider->slider()->setValue(slider->slider()->maximum());
    EXPECT_EQ(options.threads.toInt(), 16);
    EXPECT_EQ(title->m_badgeText, QStringLiteral("16"));

    options.threads.setValue(7); // set elsewhere
    EXPECT_EQ(slider->slider()->value(), 7);
    EXPECT_EQ(title->m_badgeText, QStringLiteral("7"));
}

// Only the thread option makes a slider, so the count is 1 although two properties are placed. The
// options outlive the menu here, and changing both of them after the reset must not reach the
// widgets that went with it.
TEST(GUIBuilderProperties, DestroyedSliderMenuIsForgotten)
{
    TestHostWindow window;
    Options options(window);
    ASSERT_TRUE(window.builder.setDescription(
            document("<property key=\"Environment/Test/Threads\" title=\"T\"/>"
                     "<property key=\"Environment/Test/Flag\"/>")));
    auto menu = std::make_unique<ZorvanPopupMenu>();
    window.builder.populate(menu.get(), QStringLiteral("Test"));
    EXPECT_EQ(window.builder.sliderCount(), 1);
    menu.reset();
    EXPECT_EQ(window.builder.sliderCount(), 0);
    options.threads.setValue(9);
    options.flag.setValue(true);
    EXPECT_EQ(options.threads.toInt(), 9);
}

// The recorded parent is the menu or bar that directly holds an object, so it forms a chain:
// VCSCommit lies in the source control menu, that one in the File menu, and File in the bar.
TEST(GUIBuilderMenuBar, RecordsEveryPlacementUnderTheMenuBarOnly)
{
    TestHostWindow window;
    ASSERT_TRUE(window.loadTestDescription(testsupport::sourceDir()
                                           + QStringLiteral("/tests/mainwindow/data/guidescription.xml")));
    QMenuBar bar;
    ASSERT_TRUE(window.builder.populate(&bar, QStringLiteral("MainMenu")));
    EXPECT_EQ(actionTexts(&bar), QStringList({ " &File ", " &Edit ", " &Debug " }));
    const QMap<QObject *, QWidget *> &parents = GUIBuilder::menuParents();
    QMenu *file = bar.actions()[0]->menu();
    QMenu *vcs = GUIBuilder::sourceControlFileMenu();
    ASSERT_TRUE(vcs);
    EXPECT_EQ(vcs->windowTitle(), QStringLiteral("Source Control"));
    EXPECT_EQ(parents.value(file), &bar);
    EXPECT_EQ(parents.value(vcs), file);
    EXPECT_EQ(parents.value(GUIBuilder::lookupObject(QStringLiteral("VCSCommit"))), vcs);
    EXPECT_EQ(parents.value(GUIBuilder::lookupObject(QStringLiteral("EditPaste"))),
              bar.actions()[1]->menu());
    EXPECT_TRUE(GUIBuilder::menuBarFlag());

    QObject *debugStop = GUIBuilder::lookupObject(QStringLiteral("DebugStop"));
    // The variable parents refers to the builder's live map, so the entry is copied out before the
    // toolbar is filled. Comparing afterwards shows that a toolbar placement does not replace the
    // one made under the menu bar.
    QWidget *before = parents.value(debugStop);
    ZorvanToolBar toolbar(QStringLiteral("Debug"));
    window.addToolBar(&toolbar);
    ASSERT_TRUE(window.builder.populate(&toolbar, QStringLiteral("DebugToolbar")));
    EXPECT_FALSE(GUIBuilder::menuBarFlag());
    EXPECT_EQ(parents.value(debugStop), before);
}

// The star marks the default member, StepB. With no member enabled the shown action takes the
// default's text and is itself disabled; as soon as StepC becomes the one enabled member, it takes
// over text and state. The members are disabled before populate so that the action already starts
// in the first case.
TEST(GUIBuilderActions, MultiActionShowsTheDefaultWhileAllAreDisabled)
{
    TestHostWindow window(actionTexts({ "StepA", "StepB", "StepC" }));
    ZorvanAction *a = window.addNamedAction("StepA");
    ZorvanAction *b = window.addNamedAction("StepB");
    ZorvanAction *c = window.addNamedAction("StepC");
    for (ZorvanAction *action : { a, b, c })
        action->setEnabled(false);
    ASSERT_TRUE(window.builder.setDescription(document("<item name=\"StepA,*StepB,StepC\"/>")));
    ZorvanPopupMenu menu;
    window.builder.populate(&menu, QStringLiteral("Test"));
    ASSERT_EQ(menu.actions().size(), 1);
    QAction *shown = menu.actions().first();
    EXPECT_EQ(shown->text(), QStringLiteral("StepB"));
    EXPECT_FALSE(shown->isEnabled());
    c->setEnabled(true);
    EXPECT_EQ(shown->text(), QStringLiteral("StepC"));
    EXPECT_TRUE(shown->isEnabled());
}

// The name attribute registers the dropdown's own action, which makes it reachable through
// lookupObject. Activating that action activates FileOpen once, while its text and status tip come
// from the element and not from FileOpen. The option element needs no attributes and gets the text
// "Options".
TEST(GUIBuilderActions, DropdownRunsItsActionAndDropsItsMenu)
{
    TestHostWindow window(actionTexts({ "FileOpen" }));
    ZorvanAction *open = window.addNamedAction("FileOpen");
    ASSERT_TRUE(window.builder.setDescription(document(
            "<dropdown action=\"FileOpen\" menu=\"Recent\" name=\"OpenDrop\" text=\"Open\" "
            "statustip=\"Opens a file\"/><option><placeholder caption=\"Choice\"/></option>",
            "<defineMenu name=\"Recent\"><placeholder caption=\"a.c\"/></defineMenu>")));
    WidgetStrip strip;
    window.builder.populate(&strip, QStringLiteral("Test"));
    // Only the strip's own buttons are wanted, in the order they were added: the dropdown first,
    // then the options button. Buttons nested deeper would shift these indexes.
    const QList<QToolButton *> buttons = strip.findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 2);
    ASSERT_TRUE(buttons[0]->menu());
    EXPECT_EQ(buttons[0]->menu()->actions().first()->text(), QStringLiteral("a.c"));
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Open"));
    auto *drop = qobject_cast<Q3Action *>(GUIBuilder::lookupObject(QStringLiteral("OpenDrop")));
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->statusTip(), QStringLiteral("Opens a file"));
    QSignalSpy runs(open, &Q3Action::activated);
    emit drop->activated();
    EXPECT_EQ(runs.count(), 1);
    ASSERT_TRUE(buttons[1]->menu());
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Options"));
    EXPECT_EQ(buttons[1]->menu()->actions().first()->text(), QStringLiteral("Choice"));
}

TEST(GUIBuilderActions, FluentActionGetsAPanelButton)
{
    TestHostWindow window;
    auto *fluent = new FluentAction(QStringLiteral("Build"), QIcon(), QString(), QKeySequence(),
                                    &window, "BuildFluent");
    // This action is not made by the window's helper, so it is registered by hand; without that
    // the item element could not find "BuildFluent". Its text comes from the constructor, as no
    // text table is given.
    GUIBuilder::registerObject(fluent);
    ASSERT_TRUE(window.builder.setDescription(document("<panel caption=\"Build\"><item name=\"BuildFluent\"/></panel>")));
    FluentRibbon ribbon;
    window.populateRibbon(&ribbon, QStringLiteral("Test"));
    auto *button = ribbon.findChild<FluentToolButton *>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Build"));
    // The button and the action are tied both ways: a click activates the action exactly once, and
    // disabling the action disables the button.
    QSignalSpy runs(fluent, &Q3Action::activated);
    button->click();
    EXPECT_EQ(runs.count(), 1);
    fluent->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
}

// The four actions are the title at index 0, Decimal and Binary at 1 and 2, and the flag at 3.
// Decimal starts checked because it is the default of the class, and triggering Binary writes that
// text into the option.
TEST(GUIBuilderProperties, ChoicesUnderATitleAndTheLongTextOnHover)
{
    TestHostWindow window;
    Options options(window);
    PropertyClass unitsClass(QStringLiteral("Environment/Test/Units"), QString(), QString(),
                             QStringLiteral("Units"), QStringLiteral("How sizes are shown"),
                             QStringLiteral("Decimal"), PropertyClass::Enumeration);
    unitsClass.setEnumerates({ QStringLiteral("Decimal"), QStringLiteral("Binary") });
    EnvironmentPropertyValue units(&unitsClass, 1);
    window.settings.addPropertyValue(QStringLiteral("Test"), &units);
    ASSERT_TRUE(window.builder.setDescription(
            document("<property key=\"Environment/Test/Units\" title=\"Size Units\"/>"
                     "<property key=\"Environment/Test/Flag\"/>")));
    ZorvanPopupMenu menu;
    window.builder.populate(&menu, QStringLiteral("Test"));
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(menu.findChild<MenuTitle *>());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Decimal"));
    EXPECT_TRUE(items[1]->isChecked());
    items[2]->trigger();
    EXPECT_EQ(units.value(), QStringLiteral("Binary"));

    // The signal takes a menu id and not an action, so the id is looked up first. Emitting it
    // stands for the pointer resting on the flag item, whose long description then appears in the
    // window's status bar.
    emit menu.highlighted(menu.idForAction(items[3]));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Shows the flag"));
}
