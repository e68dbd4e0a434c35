/*
 * Checks which picture a bookmark gets from its address, title, severity, pin state and the column
 * asked for. The table builds one record per case, applies an optional change and compares the
 * pointer returned by Bookmark::icon with the catalogue's pixmap. Two further tests cover the host
 * and author settings, which are shared by the whole program, and the choice that a record
 * remembers once its pixmap has been fetched.
 */
#include "editortools/bookmarkiconrules.h"

#include "foundation/bookmark.h"
#include "gui/images/imagecatalogue.h"

#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct IconCase
{
    const char *name;
    QString url;
    QString title;
    // May be empty for a record that needs no change; the test checks this first, because calling
    // an empty std::function throws.
    std::function<void(Bookmark &)> set;
    int column;
    // A function instead of a pixmap pointer, so the catalogue is asked when the test runs and not
    // while the case table is being built.
    const QPixmap *(*expected)();
};

class IconRules : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(IconRules, FirstMatchingRuleDecides)
{
    const IconCase &c = GetParam();
    Bookmark record(c.url, -1, -1, c.title);
    if (c.set)
        c.set(record);
    EXPECT_EQ(Bookmark::icon(record, c.column), c.expected());
}

const auto severity = [](int s) { return [s](Bookmark &b) { b.setSeverity(s); }; };

// Several cases match more than one rule and so fix the order: the first has a feed address and a
// completed title, yet severity 3 wins. Others fix how exact a match must be: a blank after "[is
// now completed]" or a ".gz" after ".xml" leaves the plain web page picture.
INSTANTIATE_TEST_SUITE_P(Rules, IconRules,
    ::testing::Values(
        IconCase{"WarningWhateverTheTitle", "https://h/news.rss", "x [is now completed]",
            severity(3), 1, warningPixmap},
        IconCase{"FindResult", "/src/a.c", "a", severity(1), 1, binocularsPixmap},
        IconCase{"Fatal", "/src/a.c", "a", severity(5), 1, errorPixmap},
        IconCase{"PinnedArrowInColumn21", "/src/a.c", "a",
            [](Bookmark &b) { b.setPinned(true); }, 21, returnArrowPixmap},
        IconCase{"UnpinnedBlankInColumn21", "/src/a.c", "a", nullptr, 21, blankPixmap},
        IconCase{"Completed", "https://h/item", "Feature [is now completed]", nullptr, 1,
            completedPixmap},
        IconCase{"CompletedWithTrailingBlankIsNot", "https://h/item",
            "Feature [is now completed] ", nullptr, 1, webPagePixmap},
        IconCase{"Declined", "https://h/item", "Idea [is now declined]", nullptr, 1,
            declinedPixmap},
        IconCase{"Planned", "https://h/item", "Idea [is now planned]", nullptr, 1, tipPixmap},
        IconCase{"CommentAddedBy", "https://h/item", "Idea - comment added by Ann", nullptr, 1,
            personPixmap},
        IconCase{"AtomFeed", "https://h/news.atom", "News", nullptr, 1, feedPixmap},
        IconCase{"XmlWithFurtherExtensionIsNoFeed", "https://h/news.xml.gz", "News", nullptr, 1,
            webPagePixmap},
        IconCase{"PackageWithCapital", "https://h/item", "New Board Package", nullptr, 1,
            packagePixmap},
        IconCase{"Library", "https://h/item", "A library update", nullptr, 1, packagePixmap},
        IconCase{"Video", "https://h/item", "Intro Video", nullptr, 1, monitorPixmap},
        IconCase{"ReleasedProduct", "https://h/item", "Tamsolin for ARM Released", nullptr, 1,
            favoritePixmap},
        IconCase{"FileType", "/src/main.c", "main.c", nullptr, 1, cFilePixmap},
        IconCase{"NoDotIsAWebPage", "https://www.a.b.c/x", "x", nullptr, 1, webPagePixmap}),
    [](const auto &info) { return std::string(info.param.name); });

// Only icon is called on this record, never pixmap, since a remembered choice would hide the
// effect of the changed settings.
TEST(IconRules, HostAndAuthorRulesFollowTheSettings)
{
    Bookmark item(QStringLiteral("https://support.example.org/t/1"), -1, -1,
        QStringLiteral("Question - Ann"));
    EXPECT_EQ(Bookmark::icon(item, 1), webPagePixmap()); // empty settings match nothing
    BookmarkIconHosts hosts;
    hosts.supportHost = QStringLiteral("support.example.org");
    BookmarkIconRules::setHosts(hosts);
    EXPECT_EQ(Bookmark::icon(item, 1), personPixmap());
    hosts.knownAuthors = {QStringLiteral("Bob"), QStringLiteral("Ann")};
    BookmarkIconRules::setHosts(hosts);
    // The support host still matches, but a title ending in a known author now takes precedence
    // over it.
    EXPECT_EQ(Bookmark::icon(item, 1), commentPixmap());
    EXPECT_TRUE(newsItemIsBy(item, QStringLiteral("Ann")));
    EXPECT_FALSE(newsItemIsBy(item, QStringLiteral("Bob")));
    // The settings outlive the test, so they are emptied again for the tests that run after it.
    BookmarkIconRules::setHosts({});
}

TEST(IconRules, PixmapCachesTheChoiceWithItsColumn)
{
    Bookmark feed(QStringLiteral("https://example.org/news.rss"));
    const QPixmap picture = feed.pixmap(1);
    EXPECT_EQ(feed.cachedIcon(), feedPixmap());
    EXPECT_EQ(feed.cachedIconColumn(), 1);
    EXPECT_EQ(picture.cacheKey(), feedPixmap()->cacheKey());
    // A later change of the record does not run the rules again for the
    // same column.
    feed.setSeverity(3);
    EXPECT_EQ(Bookmark::icon(feed, 1), feedPixmap());
    // The remembered choice belongs to column 1. Asking for column 5 runs the rules again, and
    // they now see severity 3.
    EXPECT_EQ(Bookmark::icon(feed, 5), warningPixmap());
}

} // namespace
