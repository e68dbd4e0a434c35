/*
 * Exercises the help contents window from cache file to screen: loading, word search, moving
 * between topics, package branches and painting. A test writes a contents cache next to a help
 * file, lets the help system read it and then works on the window's contents and results lists.
 * What the window wants opened, shown or sent to a browser ends up in the recording main window,
 * where the tests read it back. Loading has to come before searching or selecting, and a reload or
 * rebuild deletes list entries, so pointers to them do not survive it.
 */
#include "helptestsupport.h"
#include "nestedcontents.h"

#include "common/picturechecks.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanlineedit.h"
#include "help/contentslistview_p.h"

#include <QTest>

using namespace helptest;

namespace {

class HelpContentsTest : public HelpFixture
{
protected:
    // One help file whose pages carry the words.
    void loadHelp(const Node &root, const std::vector<Word> &words)
    {
        // The cache shares folder and base name with the help file, and just the .htm file is
        // handed to the help system. Page addresses in the cache are relative and come back with
        // this folder in front.
        folder = installation.root() + QStringLiteral("/html");
        webtest::writeFile(folder + QStringLiteral("/help.htm"), "<html></html>");
        writeCache(folder + QStringLiteral("/help.bin"), root, words);
        system->helpFiles = { folder + QStringLiteral("/help.htm") };
        system->initialize();
    }
    // A help file whose contents cache nests levels deep, loaded.
    void loadNestedContents(int levels)
    {
        folder = installation.root() + QStringLiteral("/html");
        webtest::writeFile(folder + QStringLiteral("/help.htm"), "<html></html>");
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
        ASSERT_TRUE(writeNestedContentsCache(folder + QStringLiteral("/help.bin"), levels));
        system->helpFiles = { folder + QStringLiteral("/help.htm") };
        system->initialize();
    }
    ContentsListViewItem *itemTitled(const QString &title) const
    {
        for (Q3ListViewItemIterator it(list()); it.current(); ++it)
            if (it.current()->text(0) == title)
                return dynamic_cast<ContentsListViewItem *>(it.current());
        return nullptr;
    }

    QString folder;
};

// The third value of each node is the page identifier that the word table refers to: 1 is GPIO, 2
// is Init and 3 is GPIO init.
const Node GpioHelp { QStringLiteral("Manual"), QStringLiteral("index.htm"), 0,
                      { { QStringLiteral("GPIO"), QStringLiteral("gpio.htm"), 1, {} },
                        { QStringLiteral("Init"), QStringLiteral("init.htm"), 2, {} },
                        { QStringLiteral("GPIO init"), QStringLiteral("gpio_init.htm"), 3, {} } } };
// Each pair is a page identifier and a frequency. Page 3 carries all three words, so which words a
// search text is split into shows in its total.
const std::vector<Word> GpioWords {
    { QStringLiteral("gpio"), { { 1, 10 }, { 3, 10 } } },
    { QStringLiteral("init"), { { 2, 12 }, { 3, 16 } } },
    { QStringLiteral("gpio_init"), { { 3, 4 } } },
};

struct SearchRow
{
    const char *name;
    const char *text;
    const char *results; // titles with totals, "|"-separated; "contents" for the contents list
};

class HelpSearch : public HelpContentsTest, public ::testing::WithParamInterface<SearchRow>
{
};

TEST_P(HelpSearch, FindsPagesByWords)
{
    loadHelp(GpioHelp, GpioWords);
    search(QString::fromUtf8(GetParam().text));
    const QString expected = QString::fromUtf8(GetParam().results);
    // A text without words leaves the contents list showing. This differs from an empty
    // expectation, which means that results are shown but there are none.
    if (expected == QLatin1String("contents")) {
        EXPECT_FALSE(contents->showsSearchResults());
        return;
    }
    EXPECT_TRUE(contents->showsSearchResults());
    QStringList rows;
    // Rows are joined in list order, so the expected text also pins the order, best total first.
    for (Q3ListViewItem *item = contents->resultsList()->firstChild(); item; item = item->nextSibling())
        rows << item->text(0) + QLatin1Char('=') + item->text(2);
    EXPECT_EQ(rows.join(QLatin1Char('|')), expected);
}

// Totals are hexadecimal sums of the frequencies, and a page needs just one of the words.
// "GPIO.init" splits in two: GPIO init gets 10 + 16 = 26, shown as 1a, Init gets 12 as c, GPIO
// gets 10 as a. "GPIO_init" stays one word and finds its own entry, 4. A repeated word is added
// again, so "init init" gives 16 + 16 = 32 as 20 and 12 + 12 = 24 as 18.
INSTANTIATE_TEST_SUITE_P(
        Texts, HelpSearch,
        ::testing::Values(
                SearchRow { "UnderscoreJoins", "GPIO_init", "GPIO init=4" },
                SearchRow { "DotSplits", "GPIO.init", "GPIO init=1a|Init=c|GPIO=a" },
                SearchRow { "OnlyBlanksAndDots", " . . ", "contents" },
                SearchRow { "UnknownWord", "timer", "" },
                SearchRow { "NonAsciiSeparates", "gpio\u00e9init", "GPIO init=1a|Init=c|GPIO=a" },
                SearchRow { "RepeatedWordCountsTwice", "init init", "GPIO init=20|Init=18" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(HelpContentsTest, FirstResultIsSelected)
{
    loadHelp(GpioHelp, GpioWords);
    search(QStringLiteral("gpio init"));
    Q3ListViewItem *first = contents->resultsList()->firstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSelected());
    // GPIO init has the highest total for these two words, and its relative address comes back as
    // a full path.
    EXPECT_EQ(first->text(1), folder + QStringLiteral("/gpio_init.htm"));
}

TEST_F(HelpContentsTest, SelectTopicByUrlFindsThePageOfAnAnchor)
{
    loadHelp(GpioHelp, GpioWords);
    contents->setSearchText(QStringLiteral("gpio"));
    const QString page = folder + QStringLiteral("/init.htm");
    // The cache holds the page without an anchor, so the part from "#" on must not count in the
    // comparison.
    ContentsListViewItem *item = contents->selectTopicByUrl(page + QStringLiteral("#usage"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("Init"));
    EXPECT_EQ(list()->currentItem(), item);
    // A topic that is found clears the search text. One that is not found, as below, leaves the
    // text and so the user's search alone.
    EXPECT_EQ(contents->searchText(), QString());
    contents->setSearchText(QStringLiteral("kept"));
    EXPECT_EQ(contents->selectTopicByUrl(folder + QStringLiteral("/none.htm#a")), nullptr);
    EXPECT_EQ(contents->searchText(), QStringLiteral("kept"));
}

TEST_F(HelpContentsTest, HelpOnAKeywordSearchesTheSimplifiedTextAndOpensTheBest)
{
    loadHelp(GpioHelp, GpioWords);
    // Blanks at the ends are dropped and runs of blanks inside become one before the text is put
    // in the search field.
    system->showHelpOnKeyword(QStringLiteral("  gpio   init "));
    EXPECT_EQ(contents->searchText(), QStringLiteral("gpio init"));
    EXPECT_EQ(window.shown, QList<QWidget *> { contents.get() });
    // The best result is opened without a click. For an unknown word there is no result, so
    // nothing may be opened.
    EXPECT_EQ(window.links, QStringList { folder + QStringLiteral("/gpio_init.htm") });
    window.links.clear();
    system->showHelpOnKeyword(QStringLiteral("timer"));
    EXPECT_TRUE(window.links.isEmpty());
}

TEST_F(HelpContentsTest, TopicsStepThroughEntriesWithAddresses)
{
    loadHelp(GpioHelp, GpioWords);
    // An entry without an address cannot be a stop for the topic commands, so it must not turn up
    // as the topic after the last page.
    new ContentsListViewItem(list()->firstChild(), QStringLiteral("Blank"), QString());
    contents->selectTopicByUrl(folder + QStringLiteral("/gpio_init.htm"));
    EXPECT_EQ(contents->nextTopicItem(), nullptr);
    EXPECT_FALSE(window.command("helpNextTopic")->isEnabled());
    EXPECT_TRUE(window.command("helpPreviousTopic")->isEnabled());
    contents->previousTopic();
    EXPECT_EQ(window.links, QStringList { folder + QStringLiteral("/init.htm") });
}

TEST_F(HelpContentsTest, SolutionFilesAskBeforeOpening)
{
    auto *item = new ContentsListViewItem(list(), QStringLiteral("Demo"), QStringLiteral("/d/demo.hvProject"));
    {
        // The scripted answer applies while this object lives. The block ends it before the next
        // one, with a different answer, is made.
        ScriptedAnswers answers("Cancel");
        contents->contentsClicked(item);
        EXPECT_EQ(answers.headings, QStringList { QStringLiteral("Change solution?") });
        EXPECT_TRUE(answers.messages.value(0).contains(QStringLiteral("load 'Demo'")));
    }
    // Cancelling must leave the link unopened, and the same click opens it once the answer is OK.
    EXPECT_TRUE(window.links.isEmpty());
    ScriptedAnswers answers("OK");
    contents->contentsClicked(item);
    EXPECT_EQ(window.links, QStringList { QStringLiteral("/d/demo.hvProject") });
}

TEST_F(HelpContentsTest, DocumentsOpenOnADoubleClickOnly)
{
    auto *pdf = new ContentsListViewItem(list(), QStringLiteral("Sheet"), QStringLiteral("/d/sheet.pdf"));
    auto *page = new ContentsListViewItem(list(), QStringLiteral("Page"), QStringLiteral("/d/page.htm"));
    EXPECT_TRUE(pdf->opensExternally());
    // A single click merely selects a document that opens externally. For an ordinary page it is
    // the double click that must add nothing.
    contents->contentsClicked(pdf);
    EXPECT_TRUE(window.links.isEmpty());
    contents->contentsDoubleClicked(page);
    EXPECT_TRUE(window.links.isEmpty());
    contents->contentsDoubleClicked(pdf);
    EXPECT_EQ(window.links, QStringList { QStringLiteral("/d/sheet.pdf") });
}

// Follows first children only, so it gives the full depth just for a tree that is a single chain,
// and 0 for null. The loop avoids recursion, which could exhaust the stack at the depths used
// here.
int contentsDepth(const Q3ListViewItem *item)
{
    int depth = 0;
    for (; item; item = item->firstChild())
        ++depth;
    return depth;
}

TEST_F(HelpContentsTest, AContentsCache200000LevelsDeepSurvivesAReloadAndClosing)
{
    constexpr int levels = 200000;
    loadNestedContents(levels);
    ASSERT_EQ(contentsDepth(list()->firstChild()), levels);
    // The reload empties the contents before reading the cache again.
    system->initialize();
    EXPECT_EQ(contentsDepth(list()->firstChild()), levels);
    // A single top-level entry shows that the reload replaced the old tree and did not add a
    // second one.
    EXPECT_EQ(topTitles(), QStringList { "Level 0" });
    // Destroys the window inside the test body, since taking down a chain this deep is part of
    // what is tested.
    contents.reset();
}

// Every level of a 200,000-level contents opened, the window shown: showing
// the deepest entry (as going to its page does) lays out and paints the
// whole open tree, and closing the window deletes it, at a cost per row that
// does not grow with the depth (a few seconds here; minutes when it did).
TEST_F(HelpContentsTest, TheDeepestEntryOfAFullyOpenedDeepContentsShowsAtOnce)
{
    constexpr int levels = 200000;
    loadNestedContents(levels);
    // Opens the entries from the top down, each being the sole child of the one before.
    for (Q3ListViewItem *item = list()->firstChild(); item; item = item->firstChild())
        item->setOpen(true);
    contents->resize(300, 400);
    contents->show();
    QCoreApplication::processEvents();

    // The GUI thread's own work, which other work on the machine leaves alone.
    const qint64 cpuBefore = testsupport::threadCpuMs();
    ContentsListViewItem *deepest =
            contents->selectTopicByUrl(folder + QStringLiteral("/page%1.htm").arg(levels - 1));
    const QImage shown = contents->grab().toImage();
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->text(0), QStringLiteral("Level %1").arg(levels - 1));
    // Depth counts from zero, so the last of 200,000 levels is at 199,999.
    EXPECT_EQ(deepest->depth(), levels - 1);
    EXPECT_EQ(list()->currentItem(), deepest);
    EXPECT_TRUE(list()->itemRect(deepest).isValid());
    EXPECT_EQ(list()->visibleRowCount(), levels);
    EXPECT_FALSE(shown.isNull());
    // Done before the time is read, so that deleting the tree counts towards the limit. The entry
    // pointers are dangling afterwards.
    contents.reset();
    EXPECT_LT(testsupport::threadCpuMs() - cpuBefore, 30000);
}

class PackageBranchTest : public HelpContentsTest
{
protected:
    void document(const QString &title, const QString &url, const QString &group, const QString &package)
    {
        packageDocuments.addUrl(title, url, group, 0, false, package);
    }
};

TEST_F(PackageBranchTest, NoDocumentsNoCategories)
{
    contents->populatePackages();
    EXPECT_EQ(list()->childCount(), 0);
    // Without documents the categories are not even created. With a package present, the unused
    // ones exist but are hidden, as the next test shows.
    EXPECT_EQ(contents->librariesCategory(), nullptr);
}

TEST_F(PackageBranchTest, PackagesFileUnderTheirCategories)
{
    document(QStringLiteral("Readme"), QStringLiteral("/p/a/readme"), QStringLiteral("ZZ"),
             QStringLiteral("a;Acme Core Support"));
    document(QStringLiteral("License"), QStringLiteral("/p/a/license"), QStringLiteral("ZZ"),
             QStringLiteral("a;Acme Core Support"));
    document(QStringLiteral("Guide"), QStringLiteral("/p/a/guide.htm"), QStringLiteral("Package Documentation"),
             QStringLiteral("a;Acme Core Support"));
    contents->populatePackages();

    ContentsListViewItem *cpu = contents->cpuSupportCategory();
    ASSERT_NE(cpu, nullptr);
    EXPECT_TRUE(cpu->isVisible());
    EXPECT_FALSE(contents->librariesCategory()->isVisible());
    EXPECT_FALSE(contents->boardSupportCategory()->isVisible());
    // The badge counts packages, not documents: three documents of one package make "1 installed".
    // The second column has no badge.
    EXPECT_EQ(cpu->badgeText(0, 0), QStringLiteral("1 installed"));
    EXPECT_EQ(cpu->badgeText(1, 0), QString());
    auto *package = dynamic_cast<ContentsListViewItem *>(cpu->firstChild());
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->text(0), QStringLiteral("Acme Core Support"));
    EXPECT_EQ(package->text(1), QStringLiteral("dynamic://packages/docs/a"));
    QStringList groups;
    // One text per group, made of title, number of documents and address. The unknown group "ZZ"
    // is filed under "Other Files", which has no address, so its text ends in a bare colon.
    for (Q3ListViewItem *group = package->firstChild(); group; group = group->nextSibling())
        groups << group->text(0) + QLatin1Char(':') + QString::number(group->childCount()) + QLatin1Char(':')
                        + group->text(1);
    // Groups come in the order of their categories.
    EXPECT_EQ(groups, (QStringList { "Package Documentation:1:dynamic://packages/docs/a", "Other Files:2:" }));
}

TEST_F(PackageBranchTest, APackageCacheLoadsBelowItsPackageAndSearchesSurviveARebuild)
{
    loadHelp(GpioHelp, GpioWords);
    const QString packageFolder = installation.root() + QStringLiteral("/packages/b");
    // The package brings a cache with one page of its own. Its identifier 100 does not meet the
    // manual's 0 to 3, and its word "board" is not in the manual's table.
    writeCache(packageFolder + QStringLiteral("/contents.bin"),
               { QStringLiteral("Board Manual"), QStringLiteral("board.htm"), 100, {} },
               { { QStringLiteral("board"), { { 100, 3 } } } });
    document(QStringLiteral("Contents"), QUrl::fromLocalFile(packageFolder + QStringLiteral("/contents.bin")).toString(),
             QStringLiteral("Package Documentation"), QStringLiteral("b;Eval Board Support"));
    contents->populatePackages();
    ContentsListViewItem *board = contents->boardSupportCategory();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->firstChild(), nullptr);
    // The category holds the package row, and the root of the package's cache sits directly below
    // that row.
    Q3ListViewItem *manual = board->firstChild()->firstChild();
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->text(0), QStringLiteral("Board Manual"));

    search(QStringLiteral("board gpio"));
    // "board" finds the package's page and "gpio" finds two pages of the manual, which makes
    // three. The rows are copied as text because the entries behind them are about to be deleted.
    const QStringList before = results();
    EXPECT_EQ(before.size(), 3);
    // The rebuild deletes the entries the search found; the next search
    // finds the new ones.
    contents->populatePackages();
    search(QStringLiteral("board gpio"));
    EXPECT_EQ(results(), before);
    // Reading the help files again must keep the package's words searchable too, not just the
    // manual's.
    system->initialize();
    search(QStringLiteral("board gpio"));
    EXPECT_EQ(results(), before);
}

TEST_F(PackageBranchTest, ContextMenuOffersTheExternalBrowserForFilesAndWebPages)
{
    auto *top = new ContentsListViewItem(list(), QStringLiteral("Links"), QString());
    auto *item = new ContentsListViewItem(top, QStringLiteral("Web"), QStringLiteral("http://example.com/"));
    // Takes the place of the user at the context menu: it notes how many entries there are and
    // picks the first one.
    struct Chooser : PopupMenuChooser
    {
        int choose(Q3PopupMenu *menu, const QPoint &) override
        {
            entries = menu->actions().size();
            return menu->idAt(0);
        }
        int entries = 0;
    } chooser;
    setContentsMenuChooser(&chooser);
    list()->showContextMenu(item, QPoint(), 0);
    // The chooser is a local object, so it has to be taken out again before the test ends, or a
    // later menu would use a dangling pointer.
    setContentsMenuChooser(nullptr);
    EXPECT_EQ(chooser.entries, 1);
    EXPECT_EQ(window.external, QStringList { QStringLiteral("http://example.com/") });
}

// The contents window as a user sees it: one header column titled
// Contents across the list, the manual's pages each on a row of its own, and
// no expander beside a row that has nothing under it.
TEST_F(HelpContentsTest, ContentsShowOneColumnAndNoStrayExpander)
{
    loadHelp(GpioHelp, GpioWords);
    contents->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    contents->resize(300, 320);
    contents->show();
    // The layout has to be settled before the picture is taken, because the rectangles used below
    // are compared with its pixels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(contents.get()));
    QApplication::processEvents();
    const QImage image = contents->grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("helpcontents.png"))));

    ContentsListView *view = list();
    // The header: one section, as wide as the view, titled Contents; no
    // second, empty one.
    int shownSections = 0;
    for (int column = 0; column < view->columns(); ++column)
        if (view->columnWidth(column) > 0 && !view->header()->isSectionHidden(column))
            ++shownSections;
    EXPECT_EQ(shownSections, 1);
    // A single section could still leave a gap beside it, so its width is compared with the
    // viewport, with one pixel of leeway.
    EXPECT_GE(view->columnWidth(0), view->viewport()->width() - 1);
    const QRect header = testsupport::rectIn(view->header(), contents.get());
    const QString title = view->columnText(0);
    const QFontMetrics headerMetrics(view->header()->font());
    // Nothing is drawn in the header past the title but the section's own border.
    const QRect pastTitle(header.left() + headerMetrics.horizontalAdvance(title) + 20, header.top() + 3,
                          header.width() - headerMetrics.horizontalAdvance(title) - 24, header.height() - 6);
    EXPECT_EQ(testsupport::inkCount(image, pastTitle, image.pixelColor(pastTitle.topLeft()), 24), 0)
            << "a second header section is drawn";

    // A title row shows one expander, its own, and no tree expander beside it.
    for (Q3ListViewItem *top = view->firstChild(); top; top = top->nextSibling()) {
        const QRect row = view->itemRect(top);
        ASSERT_TRUE(row.isValid());
        const int indent = view->treeStepSize() * (view->rootIsDecorated() ? 1 : 0);
        // Covers the space before the title, plus 24 pixels for the row's own expander.
        // Subtracting contentsX() moves it along with horizontal scrolling.
        const QRect left(testsupport::rectIn(view->viewport(), contents.get()).left() - view->contentsX(),
                         testsupport::rectIn(view->viewport(), contents.get()).top() + row.top(), indent + 24,
                         row.height());
        // Counts separate groups of inked columns, so two expanders side by side give 2. The strip
        // is trimmed above and below to keep row borders out, and its first pixel supplies the
        // background colour.
        const int runs = testsupport::inkColumnRuns(image, left.adjusted(0, 2, 0, -3), image.pixelColor(left.left(), left.top() + 2));
        EXPECT_EQ(runs, 1) << top->text(0).toStdString() << " shows " << runs << " expanders";
    }

    // Rows without children show no expander, the manual's row shows its
    // pages under it, and every row is a row with a title.
    const QRect viewport = testsupport::rectIn(view->viewport(), contents.get());
    const QColor base = view->palette().color(QPalette::Base);
    int rows = 0;
    for (Q3ListViewItemIterator it(view); it.current(); ++it) {
        Q3ListViewItem *item = it.current();
        const QRect row = view->itemRect(item);
        // Hidden entries and those without a place on screen are not rows, so they are neither
        // counted nor measured.
        if (!item->isVisible() || !row.isValid())
            continue;
        ++rows;
        EXPECT_FALSE(item->text(0).isEmpty()) << "a row without a title at " << row.top();
        if (item->childCount() > 0 || item->isExpandable())
            continue;
        // The branch area is one step per level, plus one if top-level entries have expanders. A
        // page directly under the manual, at depth 1, then has two steps to keep blank.
        const int indent = view->treeStepSize() * (item->depth() + (view->rootIsDecorated() ? 1 : 0));
        const QRect branch(viewport.left() - view->contentsX(), viewport.top() + row.top(), indent, row.height());
        EXPECT_EQ(testsupport::inkCount(image, branch, base), 0)
                << item->text(0).toStdString() << " shows an expander without rows under it";
    }
    // The manual and its three pages, which also means that the manual is open from the start.
    EXPECT_EQ(rows, 4);
}

} // namespace
