// The package list: rows, groups, the filter and the markings, over
// catalogues and manifests read by the real package system.
#include "packagelisttestsupport.h"

#include "foundation/checksums.h"
#include "packages/companylogolistviewitem.h"
#include "packages/packagemanagercompanylogolistviewitem.h"
#include "common/scriptedanswers.h"

#include <QTextDocumentFragment>

using namespace packagetest;

namespace {

// ---- rows ----

struct StatusRow
{
    const char *name;
    const char *installed;
    const char *available;
    const char *status;
    QColor color; // invalid: the base colour
};

// Combines the fixture, which provides the package system, with the row's versions.
class StatusRows : public PackageListFixture, public ::testing::WithParamInterface<StatusRow>
{
};

// Loads one package and compares text and colour of the status column, which is column 3.
TEST_P(StatusRows, StatusTextAndColour)
{
    const StatusRow &row = GetParam();
    // An empty installed string stands for a package that is not installed.
    load({ { QStringLiteral("p"), QStringLiteral("P"), QString(), QLatin1String(row.installed),
             QLatin1String(row.available) } });
    PackageManagerListView list;
    // Builds the rows from the loaded packages; before this the list has no item to find.
    list.refresh(true);
    PackageManagerListViewItem *item = list.findPackageItem(QStringLiteral("p"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(3), QLatin1String(row.status));
    // For a row without a colour of its own the expected value comes from the base class, called
    // by its qualified name to get round the override.
    if (row.color.isValid())
        EXPECT_EQ(item->textColor(3), row.color);
    else
        EXPECT_EQ(item->textColor(3), item->ZorvanListViewItem::textColor(3));
}

// An installed 1.3 over an offered 1.2 is plain Installed: a difference in version is not enough,
// the offer must be the newer one.
INSTANTIATE_TEST_SUITE_P(Rows, StatusRows,
                         ::testing::Values(StatusRow { "Outdated", "1.2", "1.3", "Update Available", QColor(244, 151, 88) },
                                           StatusRow { "NewerThanOffer", "1.3", "1.2", "Installed", QColor(134, 210, 126) },
                                           StatusRow { "NotInstalled", "", "1.2", "Not Installed", QColor() }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackageListFixture, ReplacedPackageShowsLegacyOverItsBadgeAndGroupedTitlesDropTheCompany)
{
    // Both packages carry the Beta badge, but new replaces old. This makes old a legacy package,
    // and that badge must win over its own.
    load({ { QStringLiteral("old"), QStringLiteral("Acme LPC1768 CPU Support Package"), QStringLiteral("Acme"),
             QStringLiteral("1.0"), QStringLiteral("1.0"), QStringLiteral("badge=\"Beta\"") },
           { QStringLiteral("new"), QStringLiteral("Acme New"), QStringLiteral("Acme"), QString(),
             QStringLiteral("2.0"), QStringLiteral("badge=\"Beta\" replaces=\"old\"") } });
    PackageManagerListView list;
    list.refresh(true);
    PackageManagerListViewItem *old = list.findPackageItem(QStringLiteral("old"));
    PackageManagerListViewItem *renewed = list.findPackageItem(QStringLiteral("new"));
    ASSERT_TRUE(old && renewed);
    // Under a company row the company's name is cut from the front of the title, since the group
    // already says it.
    EXPECT_EQ(old->text(0), QStringLiteral("LPC1768 CPU Support Package"));
    EXPECT_EQ(old->text(2), QStringLiteral("CPU Support"));
    EXPECT_EQ(old->badgeText(0, 0), QStringLiteral(" Legacy "));
    EXPECT_EQ(renewed->badgeText(0, 0), QStringLiteral(" Beta "));
    EXPECT_EQ(renewed->badgeText(1, 0), QString());

    // The option is read by a second list that is built afterwards, so the two layouts can be
    // compared on the same packages.
    system->groupByCompanyOption()->setValue(QStringLiteral("No"));
    PackageManagerListView flat;
    flat.refresh(true);
    EXPECT_EQ(flat.findPackageItem(QStringLiteral("old"))->text(0), QStringLiteral("Acme LPC1768 CPU Support Package"));
    // The badge that the grouped list gave for the same arguments is not given in the flat one.
    EXPECT_EQ(flat.findPackageItem(QStringLiteral("new"))->badgeText(0, 0), QString());
}

struct LogoRow
{
    const char *name;
    const char *company;
    const char *key;
};

class LogoKeys : public ::testing::TestWithParam<LogoRow>
{
};

// companyLogoKey() turns the company of a manifest into the key of the logo table; an empty key
// means that no entry fits.
TEST_P(LogoKeys, CompanyMapsToTableKey)
{
    EXPECT_EQ(companyLogoKey(QLatin1String(GetParam().company)), QLatin1String(GetParam().key));
}

// Case does not matter. Some companies are recognised by the start of their name, so that
// different endings lead to one key, while a short name must not match by its start: "Stm" has the
// first letters of a known name and still gets nothing.
INSTANTIATE_TEST_SUITE_P(Logos, LogoKeys,
                         ::testing::Values(LogoRow { "MorvecPrefix", "MORVEC Micro", "morvec" },
                                           LogoRow { "MorvecLong", "Morvec Microcontroller", "morvec" },
                                           LogoRow { "DravellPrefix", "Dravell Associates Ltd", "dravell associates" },
                                           LogoRow { "StShort", "ST", "stmicroelectronics" },
                                           LogoRow { "ArmIsKeil", "ARM", "keil" },
                                           LogoRow { "Generic", "Generic", "generic" },
                                           LogoRow { "NotPrefix", "Stm", "" },
                                           LogoRow { "Unknown", "Acme", "" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompanyLogos, OnlyTheGenericLogoShipsAndEachNameIsDrawnOnce)
{
    int size = 0;
    // A non-null result comes with its length in size.
    EXPECT_TRUE(companyLogoData(QStringLiteral("Generic"), size));
    EXPECT_GT(size, 0);
    // A company can have a key and still have no image data, in which case its logo has to be
    // drawn from the name.
    EXPECT_FALSE(companyLogoData(QStringLiteral("MORVEC"), size));

    Q3ListView view;
    // Both items are declared after the view, so they are destroyed before it.
    CompanyLogoListViewItem first(&view, nullptr, QStringLiteral("Zyxo Devices"));
    CompanyLogoListViewItem second(&view, &first, QStringLiteral("Zyxo Devices"));
    // The addresses are compared, not the pictures: two rows of one company share a single stored
    // logo.
    EXPECT_EQ(&first.logo(), &second.logo());
    EXPECT_FALSE(first.logo().isNull());
    // Column 0 hands out the stored logo itself and the other column has none.
    EXPECT_EQ(first.pixmap(0), &first.logo());
    EXPECT_EQ(first.pixmap(1), nullptr);
    first.setOpen(true);
    first.setOpen(false);
    EXPECT_TRUE(first.isOpen()); // a plain company row never closes
}

TEST_F(PackageListFixture, ClosedGroupsCountTheirPackagesAndThePillOpensThem)
{
    std::vector<Package> packages { { QStringLiteral("one"), QStringLiteral("One"), QStringLiteral("Solo"), {},
                                      QStringLiteral("1.0") } };
    // Twelve packages in one group and one in the other cover the plural and the singular of the
    // count.
    for (int i = 0; i < 12; ++i)
        packages.push_back({ QStringLiteral("m%1").arg(i), QStringLiteral("Many %1").arg(i), QStringLiteral("Many"),
                             {}, QStringLiteral("1.0") });
    load(packages);
    PackageManagerListView list;
    list.resize(600, 400);
    list.refresh(true);
    // The cast relies on grouping by company being on, so that a package's parent is its company
    // row.
    auto *solo = static_cast<PackageManagerCompanyLogoListViewItem *>(list.findPackageItem(QStringLiteral("one"))->parent());
    auto *many = static_cast<PackageManagerCompanyLogoListViewItem *>(list.findPackageItem(QStringLiteral("m0"))->parent());
    EXPECT_EQ(solo->countText(), QStringLiteral("1 Package"));
    EXPECT_EQ(many->countText(), QStringLiteral("12 Packages"));

    // The count is drawn for closed groups, so they have to be closed before the first painting.
    list.collapseAllGroups();
    list.show();
    QCoreApplication::processEvents();
    // Grabbing the viewport makes the rows paint. It is done before the rectangle is asked for,
    // here and again after the group was opened, so that the answer belongs to the current state.
    list.viewport()->grab();
    // Starts at a value that is no link, so the 0 below proves that linkAt() has set it.
    int index = -1;
    const QRect pill = many->countRect();
    ASSERT_FALSE(pill.isNull());
    EXPECT_TRUE(many->linkAt(pill.center(), index));
    EXPECT_EQ(index, 0);
    // Does what a click on the count would do: it opens the group.
    many->activateLink(0);
    EXPECT_TRUE(many->isOpen());
    list.viewport()->grab();
    EXPECT_TRUE(many->countRect().isNull());
    // The old position is tried again on purpose. Once the count is gone, the place where it was
    // must not react any more.
    EXPECT_FALSE(many->linkAt(pill.center(), index));
}

// ---- filter ----

std::vector<Package> filterCatalogue()
{
    // Six packages of two companies. Only new is installed, and it is outdated with 1.0 against
    // 1.1. It replaces old, which makes old a legacy package, and stmlow depends on stm32. The
    // order matters: another test reaches old by its index, 4.
    return {
        { QStringLiteral("stm32"), QStringLiteral("STM32 Board"), QStringLiteral("ST"), {}, QStringLiteral("1.0"),
          QStringLiteral("type=\"board\" board_name=\"Disco\"") },
        { QStringLiteral("stmlow"), QStringLiteral("stm8 Library"), QStringLiteral("ST"), {}, QStringLiteral("1.0"),
          QStringLiteral("type=\"library\" dependencies=\"stm32\"") },
        { QStringLiteral("usb"), QStringLiteral("USB Host Stack"), QStringLiteral("Acme"), {}, QStringLiteral("1.0"),
          QStringLiteral("type=\"library\"") },
        { QStringLiteral("usbdev"), QStringLiteral("USB Device Stack"), QStringLiteral("Acme"), {},
          QStringLiteral("1.0"), QStringLiteral("type=\"library\"") },
        { QStringLiteral("old"), QStringLiteral("Old Core"), QStringLiteral("Acme"), {}, QStringLiteral("1.0"),
          QStringLiteral("type=\"core\"") },
        { QStringLiteral("new"), QStringLiteral("New Core"), QStringLiteral("Acme"), QStringLiteral("1.0"),
          QStringLiteral("1.1"), QStringLiteral("type=\"core\" replaces=\"old\" keywords=\"nucleo\"") },
    };
}

struct FilterRow
{
    const char *name;
    const char *filter;
    const char *shown; // names, sorted, comma separated
    // Legacy packages stay hidden unless a row asks for them.
    bool legacy = false;
};

class FilterRows : public PackageListFixture, public ::testing::WithParamInterface<FilterRow>
{
};

// Applies one filter text to the shared catalogue and compares the names that are still shown.
TEST_P(FilterRows, ShowsTheMatchingPackages)
{
    const FilterRow &row = GetParam();
    load(filterCatalogue());
    PackageManagerListView list;
    list.refresh(true);
    list.setShowLegacyPackages(row.legacy);
    // Gives the action filter something to find. The mark is set for all rows, but only the Action
    // row depends on it.
    list.findPackageItem(QStringLiteral("new"))->setAction(PackageManagerListViewItem::Remove);
    list.filterStringChanged(QLatin1String(row.filter));
    EXPECT_EQ(shownNames(list).join(QLatin1Char(',')), QLatin1String(row.shown));
}

// A prefix such as type: limits the search to one property; without one, several words must all
// match, so "usb host" leaves out the device stack. Depends: is compared with case: "STM" fits the
// title of the package that stmlow needs, while "stm" finds nothing, although that package is
// named stm32. "leg" finds old by its Legacy badge, but only while legacy packages are shown.
INSTANTIATE_TEST_SUITE_P(
        Filters, FilterRows,
        ::testing::Values(FilterRow { "Empty", "", "new,stm32,stmlow,usb,usbdev" },
                          FilterRow { "LegacyShown", "", "new,old,stm32,stmlow,usb,usbdev", true },
                          FilterRow { "TypeBoard", "type:board", "stm32" },
                          FilterRow { "TitleAnyCase", "Title:stm", "stm32,stmlow" },
                          FilterRow { "TwoWords", "usb host", "usb" },
                          FilterRow { "ActionRemove", "Action:rem", "new" },
                          FilterRow { "StatusUpdate", "status:update", "new" },
                          FilterRow { "StatusBlank", "Status: Installed", "" },
                          FilterRow { "DependsCaseSensitive", "Depends:STM", "stmlow" },
                          FilterRow { "DependsLower", "Depends:stm", "" },
                          FilterRow { "LegacyWord", "leg", "old", true },
                          FilterRow { "LegacyHidden", "leg", "" },
                          FilterRow { "KeywordExact", "Nucleo", "new" },
                          FilterRow { "BoardName", "disco", "stm32" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackageListFixture, InstalledLegacyPackageIsShownAndStatusFilterOneKeepsOutdated)
{
    std::vector<Package> packages = filterCatalogue();
    // Index 4 is old. Once it is installed it must be shown without the legacy option, or the user
    // could not manage it.
    packages[4].installed = QStringLiteral("1.0");
    load(packages);
    PackageManagerListView list;
    list.refresh(true);
    EXPECT_TRUE(shown(list.findPackageItem(QStringLiteral("old"))));
    // An outdated package is installed as well, so this filter keeps new beside old.
    list.setStatusFilter(PackageInfo::Installed);
    EXPECT_EQ(shownNames(list), QStringList({ QStringLiteral("new"), QStringLiteral("old") }));
    // Here only new remains, because old has the offered version installed.
    list.setStatusFilter(PackageInfo::UpdateAvailable);
    EXPECT_EQ(shownNames(list), QStringList({ QStringLiteral("new") }));
    list.clearStatusFilter();
    // All six are back, including old, which is shown because it is installed.
    EXPECT_EQ(shownNames(list).size(), 6);
}

TEST_F(PackageListFixture, EmptiedCompanyHidesAndTheNextGroupLosesItsLine)
{
    load(filterCatalogue());
    PackageManagerListView list;
    list.refresh(true);
    // Without sort clicks the groups stand in alphabetical order, so Acme comes before ST and is
    // the first group.
    auto *acme = static_cast<CompanyLogoListViewItem *>(list.findPackageItem(QStringLiteral("usb"))->parent());
    auto *st = static_cast<CompanyLogoListViewItem *>(list.findPackageItem(QStringLiteral("stm32"))->parent());
    EXPECT_TRUE(acme->isFirstGroup());
    EXPECT_FALSE(st->isFirstGroup());
    // Taken while the group still has its separator line, to compare with the height it has as the
    // first group.
    const int lineHeight = st->height();
    // No Acme package matches, so the whole group goes and the next one moves up to first place.
    list.filterStringChanged(QStringLiteral("stm"));
    EXPECT_FALSE(acme->isVisible());
    EXPECT_TRUE(st->isFirstGroup());
    // The first group has no room above it for the separator line.
    EXPECT_EQ(st->height(), lineHeight - 8);
    // The first group is 10 higher than its logo, so a later one is 18 higher.
    EXPECT_EQ(st->height(), st->logo().height() + 10);
    // Clearing the filter must undo both changes, the hidden company row and the moved first
    // place.
    list.filterStringChanged(QString());
    EXPECT_TRUE(acme->isVisible());
    EXPECT_FALSE(st->isFirstGroup());
}

TEST_F(PackageListFixture, SmartGroupingFlattensWhileTypingAndRegroupsWhenCleared)
{
    // Smart is set before the list is built. It groups like Yes until something is typed.
    system->groupByCompanyOption()->setValue(QStringLiteral("Smart"));
    load(filterCatalogue());
    PackageManagerListView list;
    list.refresh(true);
    EXPECT_TRUE(list.findPackageItem(QStringLiteral("usb"))->parent());
    // One letter is enough to flatten the list. A "u" inside the keyword nucleo does not count, so
    // new is not among the results.
    list.filterStringChanged(QStringLiteral("u"));
    // groupByCompany() tells the current layout, not the option, which is still Smart.
    EXPECT_FALSE(list.groupByCompany());
    EXPECT_FALSE(list.findPackageItem(QStringLiteral("usb"))->parent());
    EXPECT_EQ(shownNames(list), QStringList({ QStringLiteral("usb"), QStringLiteral("usbdev") }));
    // More typing must not bring the groups back; that happens when the text is empty again. The
    // item is looked up anew after every change rather than kept in a variable.
    list.filterStringChanged(QStringLiteral("us"));
    EXPECT_FALSE(list.findPackageItem(QStringLiteral("usb"))->parent());
    list.filterStringChanged(QString());
    EXPECT_TRUE(list.groupByCompany());
    EXPECT_TRUE(list.findPackageItem(QStringLiteral("usb"))->parent());
}

TEST_F(PackageListFixture, FilteringKeepsTheSortedOrderAndSelectsTheFirstShownPackage)
{
    load(filterCatalogue());
    PackageManagerListView list;
    list.refresh(true);
    QStringList before;
    // Collects the items in list order, to find out later whether hiding and showing rows has
    // disturbed it.
    for (PackageManagerListViewItem *item : list.packageItems())
        before.append(item->package()->name);
    list.filterStringChanged(QStringLiteral("usb"));
    // The filter selects a package by itself; the test has selected nothing.
    const auto selected = list.selectedPackageItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->package()->name, QStringLiteral("usbdev")); // "USB Device" sorts first
    list.filterStringChanged(QString());
    QStringList after;
    for (PackageManagerListViewItem *item : list.packageItems())
        after.append(item->package()->name);
    EXPECT_EQ(after, before);
    // Two company rows and five packages: old is the sixth and stays hidden as a legacy package.
    EXPECT_EQ(list.visibleRowCount(), 2 + 5);
}

// ---- marks ----

TEST_F(PackageListFixture, InstalledOutdatedPackageCyclesThroughItsActions)
{
    // One package is installed and outdated, the other is not installed, so they offer different
    // actions to cycle through.
    load({ { QStringLiteral("p"), QStringLiteral("P"), {}, QStringLiteral("1.0"), QStringLiteral("1.1") },
           { QStringLiteral("q"), QStringLiteral("Q"), {}, {}, QStringLiteral("1.1") } });
    PackageManagerListView list;
    list.refresh(true);
    PackageManagerListViewItem *item = list.findPackageItem(QStringLiteral("p"));
    QStringList texts;
    // Four steps are a full round: three actions and back to none.
    for (int i = 0; i < 4; ++i) {
        list.cycleAction(item);
        texts.append(item->text(4));
    }
    EXPECT_EQ(texts, QStringList({ QStringLiteral("Update"), QStringLiteral("Remove"), QStringLiteral("Reinstall"),
                                   QStringLiteral("No Action") }));
    // A package that is not installed has Install as its only action, so the second step already
    // clears the mark.
    PackageManagerListViewItem *other = list.findPackageItem(QStringLiteral("q"));
    list.cycleAction(other);
    EXPECT_EQ(other->action(), PackageManagerListViewItem::Install);
    list.cycleAction(other);
    EXPECT_EQ(other->action(), PackageManagerListViewItem::NoAction);

    // From here the list offers removal alone, and the same two packages are cycled again: the
    // missing one stays without action, the installed one switches between Remove and none.
    list.setMode(PackageManagerListViewItem::Remove);
    list.cycleAction(other);
    EXPECT_EQ(other->action(), PackageManagerListViewItem::NoAction); // only installed packages are removed
    list.cycleAction(item);
    EXPECT_EQ(item->action(), PackageManagerListViewItem::Remove);
    list.cycleAction(item);
    EXPECT_EQ(item->action(), PackageManagerListViewItem::NoAction);
}

TEST_F(PackageListFixture, InstallMarksDependenciesAndTheOtherEdition)
{
    // app needs lib, which is installed but outdated, and core, which is missing. core in turn
    // uninstalls oldcore. eval is the installed evaluation edition of full.
    load({ { QStringLiteral("app"), QStringLiteral("App"), {}, {}, QStringLiteral("1.0"),
             QStringLiteral("dependencies=\"lib;core\"") },
           { QStringLiteral("lib"), QStringLiteral("Lib"), {}, QStringLiteral("1.0"), QStringLiteral("1.1") },
           { QStringLiteral("core"), QStringLiteral("Core"), {}, {}, QStringLiteral("1.0"),
             QStringLiteral("uninstalls=\"oldcore\"") },
           { QStringLiteral("oldcore"), QStringLiteral("Old Core"), {}, QStringLiteral("1.0"), QStringLiteral("1.0") },
           { QStringLiteral("eval"), QStringLiteral("Tool Evaluation"), {}, QStringLiteral("1.0"),
             QStringLiteral("1.0"), QStringLiteral("evaluates=\"full\"") },
           { QStringLiteral("full"), QStringLiteral("Tool"), {}, {}, QStringLiteral("1.0") } });
    PackageManagerListView list;
    list.refresh(true);
    int changes = 0;
    QObject::connect(&list, &PackageManagerListView::actionsChanged, [&changes] { ++changes; });
    list.markForInstall({ list.findPackageItem(QStringLiteral("app")) });
    // One mark by the user changes four packages, but the signal comes once for the whole step.
    EXPECT_EQ(changes, 1);
    // A dependency gets the action its state calls for: lib is updated from 1.0 to 1.1, core is
    // installed, and oldcore is removed because core asks for it.
    EXPECT_EQ(list.findPackageItem(QStringLiteral("lib"))->text(4), QStringLiteral("Update"));
    EXPECT_EQ(list.findPackageItem(QStringLiteral("core"))->text(4), QStringLiteral("Install"));
    EXPECT_EQ(list.findPackageItem(QStringLiteral("oldcore"))->text(4), QStringLiteral("Remove"));

    list.markForInstall({ list.findPackageItem(QStringLiteral("full")) });
    // Installing the full edition marks the evaluation edition for removal.
    EXPECT_EQ(list.findPackageItem(QStringLiteral("eval"))->action(), PackageManagerListViewItem::Remove);
}

std::vector<Package> requiredCatalogue()
{
    // A chain in which everything is installed: a and b need base, and c needs a. c therefore
    // depends on base without naming it. The markup in the title of base shows whether messages
    // escape it.
    return { { QStringLiteral("base"), QStringLiteral("Base <i>"), {}, QStringLiteral("1.0"), QStringLiteral("1.0") },
             { QStringLiteral("a"), QStringLiteral("A"), {}, QStringLiteral("1.0"), QStringLiteral("1.0"),
               QStringLiteral("dependencies=\"base\"") },
             { QStringLiteral("b"), QStringLiteral("B"), {}, QStringLiteral("1.0"), QStringLiteral("1.0"),
               QStringLiteral("dependencies=\"base\"") },
             { QStringLiteral("c"), QStringLiteral("C"), {}, QStringLiteral("1.0"), QStringLiteral("1.0"),
               QStringLiteral("dependencies=\"a\"") } };
}

TEST_F(PackageListFixture, RemovingARequiredPackageAsksAndNoLeavesEveryPackageAlone)
{
    load(requiredCatalogue());
    PackageManagerListView list;
    list.refresh(true);
    // The answers must be in place before the mark, because the question is asked inside
    // markForRemoval().
    ScriptedAnswers answers(QStringList { QStringLiteral("No") });
    list.markForRemoval({ list.findPackageItem(QStringLiteral("base")) });
    ASSERT_EQ(answers.headings, QStringList({ QStringLiteral("Removing required package") }));
    // As the box shows it: its label keeps the message's line breaks.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QStringLiteral("<div style=\"white-space:pre-wrap\">")
                                              + answers.messages.first() + QStringLiteral("</div>"))
                      .toPlainText(),
              QStringLiteral("You are removing the package \"Base <i>\".\nThis package is required by the "
                             "following installed packages:\n\n  \"A\"\n  \"B\"\n  \"C\"\nDo you want to remove these "
                             "packages as well?\n\nClick Yes to remove the dependent packages or click No to cancel "
                             "removal of package."));
    // No cancels the whole removal, so base itself must be unmarked too.
    for (const char *name : { "base", "a", "b", "c" })
        EXPECT_EQ(list.findPackageItem(QLatin1String(name))->action(), PackageManagerListViewItem::NoAction) << name;
}

TEST_F(PackageListFixture, CancellingAnInstallAsksAboutTheDependentsMarkedToo)
{
    std::vector<Package> packages = requiredCatalogue();
    // With nothing installed, the dependents that matter here are those marked for installation.
    for (Package &package : packages)
        package.installed.clear();
    load(packages);
    PackageManagerListView list;
    list.refresh(true);
    // Marking a and b marks base as well, since both need it.
    list.markForInstall({ list.findPackageItem(QStringLiteral("a")), list.findPackageItem(QStringLiteral("b")) });
    EXPECT_EQ(list.findPackageItem(QStringLiteral("base"))->action(), PackageManagerListViewItem::Install);
    ScriptedAnswers answers(QStringList { QStringLiteral("Yes") });
    // Taking back base would leave a and b without their dependency. One question covers both of
    // them, and Yes takes their marks back too.
    list.cancelActions({ list.findPackageItem(QStringLiteral("base")) });
    EXPECT_EQ(answers.headings.size(), 1);
    for (const char *name : { "base", "a", "b" })
        EXPECT_EQ(list.findPackageItem(QLatin1String(name))->action(), PackageManagerListViewItem::NoAction) << name;
}

// Asks the package system to refresh while the question is open, then
// answers No.
class RefreshingAnswers : public MessageBoxAnswerProvider
{
public:
    // Registers itself for as long as it exists, and the destructor leaves no provider behind. Two
    // such objects must not overlap: the one that ends first would take away the other's
    // registration.
    RefreshingAnswers() { ZorvanMessageBox::setAnswerProvider(this); }
    ~RefreshingAnswers() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        packageSystem->refreshPackageList(false, nullptr, nullptr);
        // Counted right after the refresh, while the question is still open, so a list that was
        // rebuilt or emptied at that moment would show up here.
        itemsDuringQuestion = list->packageItems().size();
        for (int slot = 0; slot < box->buttonCount(); ++slot) {
            // The low byte of the code identifies the button; the mask drops the bits above it.
            // Clicking closes the question with No.
            if ((box->buttonCode(slot) & 0xFF) == 4)
                box->button(slot)->click();
        }
    }
    // Has to be set before a question can come, because answer() uses it without a check.
    PackageManagerListView *list = nullptr;
    // Stays at -1 if no question was asked, which the test would notice.
    int itemsDuringQuestion = -1;
};

TEST_F(PackageListFixture, RefreshDuringAQuestionRebuildsAfterTheAnswer)
{
    load(requiredCatalogue());
    PackageManagerListView list;
    // Connects the refresh as the application would need it, so that a new package list reaches
    // the rows. qOverload picks the refresh() without arguments.
    QObject::connect(system.get(), &PackageSystem::packageListChanged, &list, qOverload<>(&PackageManagerListView::refresh));
    list.refresh(true);
    PackageManagerListViewItem *before = list.findPackageItem(QStringLiteral("base"));
    RefreshingAnswers answers;
    answers.list = &list;
    // This call still works with its items while the question is open. If the refresh deleted them
    // at once, it would go on with dangling pointers, so the rebuild has to wait until the answer
    // is there.
    list.markForRemoval({ before });
    EXPECT_EQ(answers.itemsDuringQuestion, 4); // the items stayed while asking
    // Looked up again, because the postponed rebuild may have replaced the item that before points
    // to.
    PackageManagerListViewItem *after = list.findPackageItem(QStringLiteral("base"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->action(), PackageManagerListViewItem::NoAction);
    EXPECT_EQ(list.packageItems().size(), 4);
    EXPECT_EQ(system->packages.size(), 4);
}

TEST_F(PackageListFixture, PreselectionIsAppliedAfterEveryRebuild)
{
    load(filterCatalogue());
    PackageManagerListView list;
    // Set before the first refresh, when there are no items yet. The names are kept, and the one
    // that no package has is ignored.
    list.setPreselection(PackageManagerListViewItem::Install, { QStringLiteral("usb"), QStringLiteral("missing") });
    list.refresh(true);
    EXPECT_EQ(list.findPackageItem(QStringLiteral("usb"))->action(), PackageManagerListViewItem::Install);
    // Reads the packages again and rebuilds the rows; the mark must come from the kept
    // preselection, since the old items are gone.
    system->refreshPackageList(false, nullptr, nullptr);
    list.refresh(true);
    EXPECT_EQ(list.findPackageItem(QStringLiteral("usb"))->action(), PackageManagerListViewItem::Install);
}

TEST_F(PackageListFixture, SortingByAnotherColumnShowsTheListFlat)
{
    load(filterCatalogue());
    PackageManagerListView list;
    list.refresh(true);
    // Groups make sense only while sorting by title, so a click on the status column takes the
    // packages out of them.
    list.headerClicked(3);
    EXPECT_EQ(list.sortColumn(), 3);
    EXPECT_FALSE(list.findPackageItem(QStringLiteral("usb"))->parent());
    // A second click on the same header changes the direction and leaves the order ascending.
    list.headerClicked(3);
    EXPECT_TRUE(list.sortAscending());
    // Back at column 0 the company groups return.
    list.headerClicked(0);
    EXPECT_TRUE(list.findPackageItem(QStringLiteral("usb"))->parent());
}

TEST(PackageInfoViews, StatusHtmlAndDirectoriesAndModifiedFiles)
{
    // A record filled by hand, without a package system, is enough for these functions.
    PackageInfo record;
    record.name = QStringLiteral("a<b");
    record.installedVersion = Version(1, 0);
    record.availableVersion = Version(1, 1);
    // An outdated package gets a link that starts the update. The name goes into the address, so
    // its "<" has to be escaped.
    EXPECT_EQ(packageStatusHtml(&record), QStringLiteral("<a href=\"qk://update-package/a&lt;b\">Update Available</a>"));
    // With equal versions there is nothing to offer, so the status is plain text without a link.
    record.availableVersion = Version(1, 0);
    EXPECT_EQ(packageStatusHtml(&record), QStringLiteral("Installed"));
    // No installation directory has been set, so the general packages folder is used, still as an
    // unexpanded variable.
    EXPECT_EQ(record.effectiveInstallationDirectory(), QStringLiteral("$(PackagesDir)"));

    QTemporaryDir folder;
    record.installationDirectory = folder.path();
    writeFile(folder.path() + QStringLiteral("/same.c"), "same");
    writeFile(folder.path() + QStringLiteral("/sub/changed.c"), "changed");
    writeFile(folder.path() + QStringLiteral("/a_package.xml"), "manifest");
    record.installedFiles.insert(QStringLiteral("same.c"), crc32("same", 4));
    // The recorded checksum belongs to "before" while the file holds "changed", which is what
    // makes it a modified file.
    record.installedFiles.insert(QStringLiteral("sub/changed.c"), crc32("before", 6));
    record.installedFiles.insert(QStringLiteral("gone.c"), 1);
    record.installedFiles.insert(QStringLiteral("a_package.xml"), 1);
    // One of the four recorded files is listed. same.c fits its checksum, gone.c does not exist
    // and so has no changes to keep, and the manifest is left out although its recorded checksum
    // is wrong.
    EXPECT_EQ(record.modifiedFiles(), QStringList({ QStringLiteral("sub/changed.c") }));
}

} // namespace
