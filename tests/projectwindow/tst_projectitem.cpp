/*
 * Checks the rows of the project tree: their order, captions, badges, size columns, pictures and
 * setting values. The shared fixture holds a solution with one project; a test typically adds
 * elements to the model, calls build() to make the rows, then reaches a row through its element's
 * listItem or through its parent row. Rows look values up when they are read, so sizes and
 * settings changed after build() still show. Tables drive the cases that differ in input alone,
 * and one test paints rows in a view of its own and measures the pixels of label and value.
 */
#include "foundation/productidentity.h"
#include "foundation/punctuationprovider.h"
#include "gui/colorpickers.h"
#include "gui/images/imagecatalogue.h"
#include "gui/widgethelpers.h"
#include "project/projectsystem.h"
#include "projectwindow/folderlistviewitem.h"
#include "treefixture.h"

#include "common/picturechecks.h"
#include "project/projectpropertyvalue.h"
#include "projectwindow/projectlistview.h"
#include "settings/propertyclass.h"
#include "settings/simplepropertyvalue.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

class ProjectItemTest : public ::testing::Test, public TreeFixture
{
protected:
    ProjectItemTest()
    {
        solution = project.newSolution(root + QStringLiteral("/s.hvProject"), QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("P"));
    }
    // The typography switch lives in a shared instance that outlives the test, so one that turned
    // it off would otherwise change the captions seen by later tests.
    ~ProjectItemTest() override { PunctuationProvider::instance().setTypographic(true); }

    // Makes rows for the elements present at the time of the call, so the model has to be filled
    // first. Sorting is set and run once the rows exist, and the solution's row is then the first
    // at top level.
    ProjectItem *build()
    {
        int count = 0;
        window.buildItems(project.solution(), nullptr, nullptr, 0, count);
        window.tree()->setSorting(0, true);
        window.tree()->sort();
        return dynamic_cast<ProjectItem *>(window.tree()->firstChild());
    }

    static QStringList childTexts(Q3ListViewItem *item)
    {
        QStringList texts;
        for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
            texts.append(child->text(0));
        return texts;
    }

    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
};

TEST_F(ProjectItemTest, FavouritesFirstThenFoldersThenFilesThenNestedSolutions)
{
    // Matches app_main.c but not b.c, so the former goes ahead of the folder F and the latter
    // behind it, although b.c is added first.
    options.favorites.value.setValue(QStringLiteral("*main*"));
    ProjectHost::addFile(app, QStringLiteral("b.c"));
    ProjectHost::addFile(app, QStringLiteral("app_main.c"));
    ProjectHost::addFolder(app, QStringLiteral("F"));
    ProjectHost::addSolution(solution, QString(), QStringLiteral("A"));
    ProjectHost::addProject(solution, QStringLiteral("Z"));
    ProjectItem *top = build();
    ASSERT_NE(top, nullptr);
    // The quote marks are asked for rather than written out, since they depend on the typography
    // switch.
    const QString open = PunctuationProvider::instance().openingSingleQuote();
    const QString close = PunctuationProvider::instance().closingSingleQuote();
    // A nested solution follows the projects whatever its name.
    EXPECT_EQ(childTexts(top), QStringList({ "Project " + open + "P" + close,
                                             "Project " + open + "Z" + close,
                                             "Solution " + open + "A" + close }));
    EXPECT_EQ(childTexts(top->firstChild()), QStringList({ "app_main.c", "F", "b.c" }));
}

TEST_F(ProjectItemTest, CaptionsFollowTheTypography)
{
    PunctuationProvider::instance().setTypographic(false);
    ProjectItem *top = build();
    EXPECT_EQ(top->text(0), "Solution 'S'");
    EXPECT_EQ(top->firstChild()->text(0), "Project 'P'");
}

TEST_F(ProjectItemTest, RenameEditsTheBareNameAndCancelRestoresTheQuotes)
{
    PunctuationProvider::instance().setTypographic(false);
    window.show();
    auto *item = dynamic_cast<ProjectItem *>(build()->firstChild());
    item->startRename(0);
    // The qualified call skips ProjectItem's own text() and reads the text stored in the row,
    // which during a rename is the bare name. After cancelling, the caption has its prefix and
    // quotes again.
    EXPECT_EQ(item->ZorvanListViewItem::text(0), "P");
    window.tree()->setFocus();
    item->cancelRename(0);
    EXPECT_EQ(item->text(0), "Project 'P'");
}

struct BadgeCase
{
    const char *name;
    bool counts;
    bool modifiedTag;
    const char *badge;
};

class FolderBadge : public ProjectItemTest, public ::testing::WithParamInterface<BadgeCase> { };

TEST_P(FolderBadge, CountsFilesAndModifiedOptions)
{
    options.folderCounts.value.setValue(GetParam().counts ? "Yes" : "No");
    options.modifiedTag.value.setValue(GetParam().modifiedTag ? "Yes" : "No");
    ProjectElement *folder = ProjectHost::addFolder(app, QStringLiteral("src"));
    ProjectHost::addFile(folder, QStringLiteral("a.c"));
    // Placed one folder deeper, so a count of 2 shows that files in subfolders are included and
    // that the subfolder itself is not counted.
    ProjectHost::addFile(ProjectHost::addFolder(folder, QStringLiteral("inner")),
                         QStringLiteral("b.c"));
    PropertyClass *cls = project.newClass(QStringLiteral("defines"), PropertyClass::Text);
    // A value set on the folder itself is what makes its options count as modified.
    ProjectHost::setValue(folder, QStringLiteral("Debug"), cls, QStringLiteral("X=1"));
    build();
    auto *item = dynamic_cast<ProjectItem *>(folder->listItem);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->badgeText(0, 0), GetParam().badge);
    EXPECT_EQ(item->badgeText(0, 1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderBadge,
    ::testing::Values(BadgeCase { "both", true, true, "2 files, modified options" },
                      BadgeCase { "countsOff", false, true, "modified options" },
                      BadgeCase { "tagOff", true, false, "2 files" },
                      BadgeCase { "neither", false, false, "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectItemTest, SolutionCountsItsProjects)
{
    ProjectHost::addProject(solution, QStringLiteral("Q"));
    EXPECT_EQ(build()->badgeText(0, 0), "2 projects");
}

struct SizeCase
{
    const char *name;
    // Used when baseline is true; otherwise the row is given no earlier sizes at all.
    int previousCode;
    bool baseline;
    int code;
    const char *text;
    QRgb colour;
};

class SizeColumn : public ProjectItemTest, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(SizeColumn, ShowsTheDifferenceToTheBaseline)
{
    ProjectHost::addFile(app, QStringLiteral("a.c"));
    build();
    auto *file = dynamic_cast<ProjectItem *>(app->listItem->firstChild());
    ASSERT_NE(file, nullptr);
    // The sizes reach the host after the row was built, which works because the row asks for them
    // when its text is read.
    host.sizes.insert(Path(QStringLiteral("a.c")).toString(), { GetParam().code, 0, 0 });
    if (GetParam().baseline)
        file->setPreviousSizes({ GetParam().previousCode, 0, 0, 2 });
    // A difference is shown with its sign and grouped digits: 140 against 100 gives +40, 100
    // against 1140 gives -1,040. With an equal or absent baseline the size itself is shown, 100 or
    // 2,500, and zero without a baseline leaves blanks. Growth, shrinkage and a plain size each
    // have their own colour.
    EXPECT_EQ(file->text(1), GetParam().text);
    EXPECT_EQ(file->textColor(1).rgb(), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SizeColumn,
    ::testing::Values(SizeCase { "grew", 100, true, 140, " +40 ", qRgb(244, 151, 88) },
                      SizeCase { "shrank", 1140, true, 100, " -1,040 ", qRgb(134, 210, 126) },
                      SizeCase { "same", 100, true, 100, " 100 ", qRgb(51, 153, 255) },
                      SizeCase { "noBaseline", 0, false, 2500, " 2,500 ", qRgb(51, 153, 255) },
                      SizeCase { "noBaselineZero", 0, false, 0, "   ", qRgb(51, 153, 255) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectItemTest, MissingSizesStayUnknownAndAreNotAskedAgain)
{
    ProjectHost::addFile(app, QStringLiteral("a.c"));
    build();
    auto *file = dynamic_cast<ProjectItem *>(app->listItem->firstChild());
    // Building may already have asked, so the record is cleared first. Reading two columns then
    // makes a single request: the failure is kept as state 1, and the second read relies on it.
    host.asked.clear();
    EXPECT_EQ(file->text(1), "   ");
    EXPECT_EQ(file->text(2), "   ");
    EXPECT_EQ(file->currentSizes().state, 1);
    EXPECT_EQ(host.asked, QStringList({ Path(QStringLiteral("a.c")).toString() }));
    // A new output file asks again.
    window.updateOutputFileInfo(file, write("a.o", "x"));
    // The new output file has dropped the kept failure. The record is cleared once more so that
    // just the request made by text(1) is counted.
    host.asked.clear();
    file->text(1);
    EXPECT_EQ(host.asked.size(), 1);
}

TEST_F(ProjectItemTest, FolderSizesAreBracketedSums)
{
    ProjectElement *folder = ProjectHost::addFolder(app, QStringLiteral("src"));
    ProjectHost::addFile(folder, QStringLiteral("a.c"));
    ProjectHost::addFile(folder, QStringLiteral("b.c"));
    // The three numbers are code, data and read-only data. Column 1 adds the first and the last,
    // 1000 + 4 + 500 + 0 = 1,504, and column 2 adds the data, 8 + 2 = 10.
    host.sizes.insert(Path(QStringLiteral("a.c")).toString(), { 1000, 8, 4 });
    host.sizes.insert(Path(QStringLiteral("b.c")).toString(), { 500, 2, 0 });
    build();
    auto *item = dynamic_cast<ProjectItem *>(folder->listItem);
    // Read-only data counts as code by default.
    EXPECT_EQ(item->text(1), " [1,504] ");
    EXPECT_EQ(item->text(2), " [10] ");
}

TEST_F(ProjectItemTest, GeneratedRowsShowTheirFileNames)
{
    ProjectItem *top = build();
    // The parent row owns the rows made here, so the test does not delete them.
    auto *output = new ProjectItem(top, nullptr, QStringLiteral("/tmp/out/app.elf"),
                                   ProjectItem::OutputFileKind);
    EXPECT_EQ(output->text(0), "app.elf");
    EXPECT_EQ(output->getNativePath(), "/tmp/out/app.elf");
    // A grouping row carries a caption instead of a path, so its native path is empty.
    auto *folder = new ProjectItem(top, output, QStringLiteral("Output Files"),
                                   ProjectItem::OutputFilesKind);
    EXPECT_EQ(folder->text(0), "Output Files");
    EXPECT_EQ(folder->getNativePath(), "");
    EXPECT_EQ(folder->badgeText(0, 0), "");
}

// The solution's colour, a file's flag colour and a project's target family,
// each a role the host names; values are read from "Common" only.
struct ColourPicture
{
    const char *name;
    const char *solutionColour;
    const char *fileFlag;
    const char *family;
    bool favourite;
    bool solutionSwatch; // else the solution picture
    bool fileSwatch; // else the favourite or the file's own picture
    bool projectDisabled;
};

class ItemColours : public ProjectItemTest, public ::testing::WithParamInterface<ColourPicture>
{
};

TEST_P(ItemColours, SwatchesReplacePicturesAndAnotherFamilyGreysTheProject)
{
    const ColourPicture &c = GetParam();
    PropertyClass *solutionColour = project.newClass(QStringLiteral("solution_color"), PropertyClass::Text);
    PropertyClass *fileFlag = project.newClass(QStringLiteral("flag_color"), PropertyClass::Text);
    PropertyClass *family = project.newClass(QStringLiteral("target_family"), PropertyClass::Text);
    project.setRoleClass(ProjectSystem::SolutionColorRole, solutionColour);
    project.setRoleClass(ProjectSystem::FileFlagColorRole, fileFlag);
    project.setRoleClass(ProjectSystem::TargetFamilyRole, family);
    options.favorites.value.setValue(c.favourite ? QStringLiteral("*.c") : QString());
    ProjectElement *file = ProjectHost::addFile(app, write(QStringLiteral("a.c"), "int a;"));
    ProjectHost::setValue(solution, QStringLiteral("Common"), solutionColour, QLatin1String(c.solutionColour));
    ProjectHost::setValue(file, QStringLiteral("Common"), fileFlag, QLatin1String(c.fileFlag));
    // "ours" in the table is swapped for the family the program itself reports, so the case holds
    // whatever that name is.
    const QString familyName = qstrcmp(c.family, "ours") == 0 ? QLatin1String(targetFamilyName())
                                                             : QLatin1String(c.family);
    ProjectHost::setValue(app, QStringLiteral("Common"), family, familyName);
    // A value of another configuration is never read.
    ProjectHost::addConfiguration(solution, QStringLiteral("Debug"));
    // Were this value read, a file without a usable flag colour would get a blue swatch, which is
    // exactly what the last check of the file's picture rules out.
    ProjectHost::setValue(file, QStringLiteral("Debug"), fileFlag, QStringLiteral("Blue"));
    ProjectItem *top = build();
    auto *fileRow = dynamic_cast<ProjectItem *>(file->listItem);
    auto *projectRow = dynamic_cast<ProjectItem *>(app->listItem);
    ASSERT_TRUE(top && fileRow && projectRow);

    const QPixmap *solutionPicture = c.solutionSwatch
        ? fillIcon(PaletteStrip::decode(QLatin1String(c.solutionColour)))
        : solutionPixmap();
    // Equal cache keys mean the same pixmap data, not just pictures that look alike, so the
    // picture functions must hand out one shared pixmap for a given colour or state.
    EXPECT_EQ(top->pixmap(0)->cacheKey(), solutionPicture->cacheKey());
    if (c.fileSwatch)
        EXPECT_EQ(fileRow->pixmap(0)->cacheKey(),
                  fillIcon(PaletteStrip::decode(QLatin1String(c.fileFlag)))->cacheKey());
    else if (c.favourite)
        EXPECT_EQ(fileRow->pixmap(0)->cacheKey(), favoritePixmap()->cacheKey());
    else
        EXPECT_NE(fileRow->pixmap(0)->cacheKey(), fillIcon(PaletteStrip::decode(QStringLiteral("Blue")))->cacheKey());
    // The third flag is the greyed state. It is expected when the project names a family other
    // than the program's own; an empty family leaves the picture normal.
    const QPixmap *projectPicture =
        decoratedPixmap(executablePixmap(), false, false, c.projectDisabled, false);
    EXPECT_EQ(projectRow->pixmap(0)->cacheKey(), projectPicture->cacheKey());
}

// A colour name that is not known counts as no colour, so "Reddish" leaves the solution its usual
// picture. When a file is both a favourite and flagged, the favourite picture is shown and the
// flag's swatch is not.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ItemColours,
    ::testing::Values(
        ColourPicture { "KnownColours", "Red", "Green", "ours", false, true, true, false },
        ColourPicture { "NothingSet", "", "", "", false, false, false, false },
        ColourPicture { "UnknownNames", "Reddish", "Mauve", "no such family", false, false, false, true },
        ColourPicture { "FavouriteWinsOverTheFlag", "Teal", "Green", "ours", true, true, false, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FavoriteFileName, PatternsAreSearchedNotMatchedWhole)
{
    testsupport::FindOptions env;
    testsupport::TreeOptions options(env.settings);
    options.favorites.value.setValue(QStringLiteral("*.c;Make*"));
    // A pattern has just to be found somewhere in the name: "*.c" is found in x.cpp, where .c
    // occurs, and "Make*" in GNUMakefile. Case counts, so makefile is not a favourite.
    EXPECT_TRUE(isFavoriteFileName(QStringLiteral("x.cpp")));
    EXPECT_TRUE(isFavoriteFileName(QStringLiteral("a.c")));
    EXPECT_TRUE(isFavoriteFileName(QStringLiteral("GNUMakefile")));
    EXPECT_FALSE(isFavoriteFileName(QStringLiteral("x.h")));
    EXPECT_FALSE(isFavoriteFileName(QStringLiteral("makefile")));
}

TEST(FolderListViewItem, FindsOrMakesTopLevelRows)
{
    Q3ListView view;
    view.addColumn(QStringLiteral("Name"));
    ZorvanListViewItem *first = FolderListViewItem::findOrCreate(&view, QStringLiteral("Functions"));
    ZorvanListViewItem *second = FolderListViewItem::findOrCreate(&view, QStringLiteral("Types"));
    // A second request for the same caption must give back the first row, not a twin; a new
    // caption goes after the rows already there.
    EXPECT_EQ(FolderListViewItem::findOrCreate(&view, QStringLiteral("Functions")), first);
    EXPECT_EQ(first->nextSibling(), second);
    EXPECT_NE(dynamic_cast<FolderListViewItem *>(first), nullptr);
}

// A row without an element takes its file-type picture from the suffix of
// its path: after the file name's last dot, in any case.
struct SuffixPictureCase
{
    const char *path;
    // The picture is named by its function and fetched in the test body, so building the table of
    // cases creates no pixmap.
    const QPixmap *(*expected)();
};

class SuffixPictures : public ProjectItemTest, public ::testing::WithParamInterface<SuffixPictureCase>
{
};

TEST_P(SuffixPictures, FollowTheFileNamesLastSuffix)
{
    ProjectItem *top = build();
    const SuffixPictureCase &c = GetParam();
    auto *row = new ProjectItem(top, nullptr, QString::fromUtf8(c.path), ProjectItem::OutputFileKind);
    ASSERT_NE(row->pixmap(0), nullptr);
    EXPECT_EQ(row->pixmap(0)->cacheKey(), c.expected()->cacheKey()) << c.path;
}

// The file name decides, not its folder, so /w/src.c/notes has no suffix. The last dot counts,
// which makes name.c.txt a document and a.b.Cc a C++ file; a leading dot counts too, so .h is a
// header. A missing or empty suffix, as in Makefile and "trailing.", gives the document picture.
INSTANTIATE_TEST_SUITE_P(ProjectItem, SuffixPictures,
    ::testing::Values(SuffixPictureCase { "/w/main.c", cFilePixmap },
        SuffixPictureCase { "/w/Main.CPP", cppFilePixmap },
        SuffixPictureCase { "/w/a.cxx", cppFilePixmap },
        SuffixPictureCase { "/w/a.b.Cc", cppFilePixmap },
        SuffixPictureCase { "/w/x.Hh", headerFilePixmap },
        SuffixPictureCase { "/w/.h", headerFilePixmap },
        SuffixPictureCase { "/w/start.S", assemblyFilePixmap },
        SuffixPictureCase { "/w/page.HTML", webPagePixmap },
        SuffixPictureCase { "/w/defs.inc", includeFilePixmap },
        SuffixPictureCase { "/w/Makefile", documentPixmap },
        SuffixPictureCase { "/w/src.c/notes", documentPixmap },
        SuffixPictureCase { "/w/name.c.txt", documentPixmap },
        SuffixPictureCase { "/w/trailing.", documentPixmap }));

// ---- setting rows ------------------------------------------------------------

struct ProjectItemValueTextCase
{
    const char *name;
    int type;
    const char *value;
    const char *suffix;
    const char *zeroText;
    const char *expected;
};

class ProjectItemValueText : public ::testing::TestWithParam<ProjectItemValueTextCase>
{
};

TEST_P(ProjectItemValueText, GroupsSuffixesAndZeroTexts)
{
    const ProjectItemValueTextCase &c = GetParam();
    PropertyClass cls(QStringLiteral("setting"), QString(), QString(), QStringLiteral("Setting"),
                      QString(), QString(), c.type);
    cls.setSuffix(QString::fromUtf8(c.suffix));
    cls.setSpecialValueText(QString::fromUtf8(c.zeroText));
    SimplePropertyValue value(&cls, QString::fromUtf8(c.value));
    EXPECT_EQ(ProjectItem::propertyValueText(&value), QString::fromUtf8(c.expected));
}

// Decimal integers are grouped in threes, beyond 32 bits as well, and take the suffix after a
// space: 2048 with "bytes" gives 2,048 bytes. A zero text replaces both number and suffix, for hex
// too, but not for 10000, which becomes 10,000. Hex digits are not grouped. A value that is no
// number, such as 12k, and an empty one stay as they are, without a suffix. In the font, 700 reads
// as Bold and the 1 after it as Italic.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectItemValueText,
    ::testing::Values(
        ProjectItemValueTextCase { "IntegerInGroups", PropertyClass::Integer, "1234567", "", "", "1,234,567" },
        ProjectItemValueTextCase { "NegativeInGroups", PropertyClass::Integer, "-98765", "", "", "-98,765" },
        ProjectItemValueTextCase { "WithSuffix", PropertyClass::BoundedInteger, "2048", "bytes", "",
                        "2,048 bytes" },
        ProjectItemValueTextCase { "ZeroWithSuffixOnly", PropertyClass::Integer, "0", "ms", "", "0 ms" },
        ProjectItemValueTextCase { "ZeroText", PropertyClass::BoundedInteger, "0", "KB", "Unlimited",
                        "Unlimited" },
        ProjectItemValueTextCase { "ZeroTextOfHex", PropertyClass::HexInteger, "0x0", "", "Default",
                        "Default" },
        ProjectItemValueTextCase { "HexKeepsItsDigits", PropertyClass::HexInteger, "0x12345", "", "Default",
                        "0x12345" },
        ProjectItemValueTextCase { "ZeroTextOnlyForZero", PropertyClass::Integer, "10000", "", "Off",
                        "10,000" },
        ProjectItemValueTextCase { "BeyondThirtyTwoBits", PropertyClass::Integer, "12345678901", "", "",
                        "12,345,678,901" },
        ProjectItemValueTextCase { "NotANumberStays", PropertyClass::Integer, "12k", "bytes", "Off", "12k" },
        ProjectItemValueTextCase { "TextUntouched", PropertyClass::Text, "1234567", "units", "", "1234567" },
        ProjectItemValueTextCase { "EmptyStaysEmpty", PropertyClass::Integer, "", "bytes", "Off", "" },
        ProjectItemValueTextCase { "FontByItsLooks", PropertyClass::Font,
                        "DejaVu Sans,11,-1,5,700,1,0,0,0,0", "", "",
                        "DejaVu Sans, 11pt, Bold Italic" }),
    [](const auto &info) { return std::string(info.param.name); });

// The first setting row below the item, depth first.
ProjectItem *projectitemFirstSettingRow(Q3ListViewItem *item)
{
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling()) {
        auto *row = dynamic_cast<ProjectItem *>(child);
        // The row itself is tested before the rows below it, so a parent wins over its children.
        if (row && row->kind() == ProjectItem::PropertyKind)
            return row;
        if (ProjectItem *below = projectitemFirstSettingRow(child))
            return below;
    }
    return nullptr;
}

TEST_F(ProjectItemTest, SettingRowsShowTheirValueAsItIsNow)
{
    PropertyClass *stack = project.newClass(QStringLiteral("stack_size"), PropertyClass::Integer);
    stack->setShortText(QStringLiteral("Stack Size"));
    stack->setSuffix(QStringLiteral("bytes"));
    stack->setSpecialValueText(QStringLiteral("No Stack"));
    ProjectHost::setValue(app, QStringLiteral("Debug"), stack, QStringLiteral("65536"));
    build();
    auto *item = dynamic_cast<ProjectItem *>(app->listItem);
    ASSERT_NE(item, nullptr);
    // The setting rows are made by this call, below the project's row, so the search for one has
    // to come after it.
    window.rebuildPropertyGroupItems(item);
    ProjectItem *row = projectitemFirstSettingRow(item);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), QStringLiteral("Stack Size: 65,536 bytes"));
    EXPECT_EQ(row->propertyLabel(), QStringLiteral("Stack Size: "));
    // The row follows the model without being made again.
    ProjectHost::setValue(app, QStringLiteral("Debug"), stack, QStringLiteral("0"));
    EXPECT_EQ(row->text(0), QStringLiteral("Stack Size: No Stack"));
    ProjectHost::setValue(app, QStringLiteral("Debug"), stack, QString());
    // An empty value is not zero, so the zero text is not used: the row says None, although
    // propertyValueText() gives an empty text for such a value.
    EXPECT_EQ(row->text(0), QStringLiteral("Stack Size: None"));
}

// Pixels of the area whose colour is near black (the label's ink), and
// those that are red rather than grey (the value's ink in the red mid
// colour the test gives the palette).
int projectitemDarkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    // Clipped to the image, as pixelColor() needs a position inside it. The bottom() and right()
    // of a QRect still belong to the rectangle, hence the <= in the loops; an empty intersection
    // gives a count of 0.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() < 90 && c.green() < 90 && c.blue() < 90;
        }
    return count;
}

QList<QPoint> projectitemRedPixels(const QImage &image, const QRect &area)
{
    QList<QPoint> points;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Greys have equal channels and differ by 0, whereas red half blended into white,
            // about (255, 128, 128), still differs by 127. The soft edges of red letters therefore
            // count as well.
            if (c.red() - c.green() > 60 && c.red() - c.blue() > 60)
                points.append(QPoint(x, y));
        }
    return points;
}

// How far the ink of the top third lies right of the ink of the bottom
// third, in pixels: about 0 for upright letters, clearly more for slanted.
double projectitemSlant(const QList<QPoint> &ink)
{
    if (ink.isEmpty())
        return 0;
    int top = ink.first().y(), bottom = top;
    for (const QPoint &p : ink) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // With ink from y 10 to 21 the height is 12 and a third is 4, so the upper band is 10 to 13
    // and the lower 18 to 21; the rows between are left out. The minimum of 1 keeps a band from
    // vanishing when the ink is under three rows high.
    const int third = std::max(1, (bottom - top + 1) / 3);
    double upper = 0, lower = 0;
    int upperCount = 0, lowerCount = 0;
    for (const QPoint &p : ink) {
        if (p.y() < top + third) {
            upper += p.x();
            ++upperCount;
        } else if (p.y() > bottom - third) {
            lower += p.x();
            ++lowerCount;
        }
    }
    // Ink in a single pixel row goes to the upper band alone and leaves the lower count at zero;
    // returning here avoids dividing by it.
    if (!upperCount || !lowerCount)
        return 0;
    return upper / upperCount - lower / lowerCount;
}

// "None" drawn in red as the row draws its value, upright or slanted.
double projectitemReferenceSlant(const QFont &font, bool italic)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont shown = font;
    shown.setItalic(italic);
    painter.setFont(shown);
    painter.setPen(Qt::red);
    painter.drawText(QRect(10, 0, 190, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("None"));
    // Painting is ended before the pixels are read back.
    painter.end();
    return projectitemSlant(projectitemRedPixels(image, image.rect()));
}

TEST_F(ProjectItemTest, SettingRowsPaintABlackLabelAndTheValueInTheMidColour)
{
    PropertyClass *heap = project.newClass(QStringLiteral("heap_size"), PropertyClass::Integer);
    heap->setShortText(QStringLiteral("Heap"));
    heap->setSuffix(QStringLiteral("bytes"));
    PropertyClass *script = project.newClass(QStringLiteral("linker_script"), PropertyClass::Text);
    script->setShortText(QStringLiteral("Script"));
    ProjectHost::setValue(app, QStringLiteral("Debug"), heap, QStringLiteral("4096"));

    ProjectListView view;
    view.addColumn(QStringLiteral("Name"));
    view.setColumnWidth(0, 360);
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QPalette palette = view.palette();
    // A mid colour no antialiased black or grey can be taken for.
    palette.setColor(QPalette::Mid, QColor(255, 0, 0));
    view.setPalette(palette);
    view.resize(400, 120);
    auto *top = new ProjectItem(&view, nullptr, ProjectItem::OptionsKind, QStringLiteral("Options"));
    auto *set = new ProjectItem(top, nullptr, app,
                                std::make_unique<ProjectPropertyValue>(heap, QStringLiteral("Debug"), app));
    // The script setting was never given a value, so this is the row that shows None. Naming the
    // previous row as the one to follow keeps the two in order.
    auto *empty = new ProjectItem(top, set, app,
                                  std::make_unique<ProjectPropertyValue>(script, QStringLiteral("Debug"), app));
    // Rows under a closed parent are not shown and would have no valid rectangle for the loop
    // below.
    top->setOpen(true);
    view.show();
    // The viewport is grabbed rather than the view, because itemRect() is given in viewport
    // coordinates; picture and rectangles then line up without an offset.
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("projecttree-settingrows.png"))));

    const QFontMetrics metrics(view.cellFont(0, false, false, false));
    // Where a row's text starts: the tree's indentation, the picture and
    // its gap.
    const auto textLeft = [&](ProjectItem *row) {
        // A child of the top row has depth 1, so it is set in by two steps when the root is
        // decorated and by one when it is not; the picture's width and a gap of 6 pixels follow.
        return view.treeStepSize() * (row->depth() + (view.rootIsDecorated() ? 1 : 0))
               + row->pixmap(0)->width() + 6;
    };
    for (ProjectItem *row : { set, empty }) {
        const QRect rect = view.itemRect(row);
        ASSERT_TRUE(rect.isValid());
        const int left = textLeft(row);
        const int labelEnd = left + metrics.horizontalAdvance(row->propertyLabel());
        // The label area stops just short of where the label's text ends and the value area starts
        // 3 pixels after it, so letters reaching over the border are not counted on the wrong
        // side.
        const QRect label(left + 1, rect.top(), labelEnd - left - 2, rect.height());
        const QRect value(labelEnd + 3, rect.top(), view.columnWidth(0) - labelEnd - 3, rect.height());
        // Each area is checked both ways: the label has dark ink and no red, the value red ink and
        // nothing dark. The minimum of 20 pixels keeps an empty area from passing.
        EXPECT_GT(projectitemDarkPixels(image, label), 20) << "label of " << qPrintable(row->text(0));
        EXPECT_TRUE(projectitemRedPixels(image, label).isEmpty()) << qPrintable(row->text(0));
        EXPECT_GT(projectitemRedPixels(image, value).size(), 20) << "value of " << qPrintable(row->text(0));
        EXPECT_EQ(projectitemDarkPixels(image, value), 0) << qPrintable(row->text(0));
    }
    // The empty value says "None", slanted as italics are.
    const QRect emptyRect = view.itemRect(empty);
    const int valueLeft = textLeft(empty) + metrics.horizontalAdvance(empty->propertyLabel()) + 3;
    const QList<QPoint> none = projectitemRedPixels(
        image, QRect(valueLeft, emptyRect.top(), view.columnWidth(0) - valueLeft, emptyRect.height()));
    // The references use the view's own cell font and go through the same slant measure, so the
    // three numbers can be compared.
    const QFont font = view.cellFont(0, false, false, false);
    const double italic = projectitemReferenceSlant(font, true);
    const double upright = projectitemReferenceSlant(font, false);
    // If the font gave nearly equal slants, being nearer to one of them would tell nothing, so the
    // test stops here.
    ASSERT_GT(italic - upright, 1.0);
    const double slant = projectitemSlant(none);
    EXPECT_LT(std::abs(slant - italic), std::abs(slant - upright))
        << "slant " << slant << ", italic " << italic << ", upright " << upright;
    // The number row's value reads as its value text says.
    const QRect setRect = view.itemRect(set);
    const int setValueLeft = textLeft(set) + metrics.horizontalAdvance(set->propertyLabel()) + 3;
    const QRect ink = testsupport::inkBounds(
        image, QRect(setValueLeft, setRect.top(), view.columnWidth(0) - setValueLeft, setRect.height()),
        view.palette().color(QPalette::Base));
    // The width stands in for reading the text: 4096 has to be drawn with its digits grouped and
    // its suffix added, to within 4 pixels.
    EXPECT_NEAR(ink.width(), metrics.horizontalAdvance(QStringLiteral("4,096 bytes")), 4);
}

} // namespace
