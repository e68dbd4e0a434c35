/*
 * Checks which icon Bookmark::pixmap() picks for a feed address, a pinned or unpinned entry and a
 * C source path, and that the icon and the column asked for are remembered in the record and in
 * its copies.
 */
#include "foundation/bookmark.h"
#include "gui/images/imagecatalogue.h"

#include <gtest/gtest.h>

TEST(Bookmark, PixmapRemembersTheChosenIconAndColumn)
{
    Bookmark feed(QStringLiteral("https://example.org/news.rss"));
    const QPixmap picture = feed.pixmap(1);
    EXPECT_EQ(feed.cachedIcon(), feedPixmap());
    EXPECT_EQ(feed.cachedIconColumn(), 1);
    EXPECT_EQ(picture.cacheKey(), feedPixmap()->cacheKey());
    // A copy carries the cache along.
    const Bookmark copy(feed);
    EXPECT_EQ(copy.cachedIcon(), feedPixmap());

    Bookmark pinned(QStringLiteral("something"));
    pinned.setPinned(true);
    // The returned picture is dropped; the call is made to fill the cache.
    pinned.pixmap(1);
    EXPECT_EQ(pinned.cachedIcon(), pinnedPixmap());
    Bookmark unpinned(QStringLiteral("something"));
    unpinned.pixmap(1);
    EXPECT_EQ(unpinned.cachedIcon(), unpinnedPixmap());
    Bookmark source(QStringLiteral("/src/main.c"));
    source.pixmap(1);
    EXPECT_EQ(source.cachedIcon(), cFilePixmap());
}
