/*
 * Checks the MIME data made for a dragged bookmark. A sample record goes into a
 * BookmarkDragObject, its bytes are compared with those of the test support writer, and decode()
 * turns them back into a second Bookmark. Foreign formats must give empty bytes or a failed
 * decode, and a parametrised test follows addresses into the URL list.
 */
#include "gui/bookmarkdragobject.h"

#include "common/bookmarkstreamsupport.h"

#include <QDataStream>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The column is set to 3 so that the -1 seen after decoding shows it was dropped, not merely never
// set.
Bookmark sample()
{
    Bookmark record(QStringLiteral("/src/main.c"), 12, 3, QStringLiteral("Main"));
    record.setCategory(QStringLiteral("Work"));
    record.setRating(3);
    record.setTags({ QStringLiteral("t") });
    record.setLastVisited(QDateTime(QDate(2024, 5, 6), QTime(7, 8), Qt::UTC));
    return record;
}

} // namespace

TEST(BookmarkDragObject, BookmarkTypeComesFirstAndCarriesTheEntry)
{
    const Bookmark record = sample();
    BookmarkDragObject data(record);
    ASSERT_FALSE(data.formats().isEmpty());
    EXPECT_EQ(data.formats().first(), "x-dravell/dravell-bookmark-item");
    EXPECT_TRUE(data.formats().contains("text/uri-list"));
    EXPECT_TRUE(data.hasFormat("x-dravell/dravell-bookmark-item"));
    // Format names are matched with regard to case.
    EXPECT_FALSE(data.hasFormat("X-DRAVELL/dravell-bookmark-item"));
    EXPECT_EQ(data.encodedData(BookmarkDragObject::bookmarkType()), testsupport::writtenEntry(record));
    // What a drop target reads through QMimeData is the same.
    EXPECT_EQ(data.data(BookmarkDragObject::bookmarkType()), testsupport::writtenEntry(record));

    Bookmark dropped;
    ASSERT_TRUE(BookmarkDragObject::decode(&data, dropped));
    EXPECT_EQ(dropped.location(), "/src/main.c");
    EXPECT_EQ(dropped.title(), "Main");
    EXPECT_EQ(dropped.line(), 12);
    EXPECT_EQ(dropped.category(), "Work");
    EXPECT_EQ(dropped.tags(), QStringList { "t" });
    EXPECT_EQ(dropped.lastVisited(), record.lastVisited());
    EXPECT_EQ(dropped.column(), -1); // not carried
}

TEST(BookmarkDragObject, UnknownTypeGivesEmptyBytes)
{
    BookmarkDragObject data(sample());
    EXPECT_TRUE(data.encodedData("application/x-unknown").isEmpty());
    EXPECT_FALSE(data.hasFormat("application/x-unknown"));
    Bookmark dropped;
    QMimeData plain;
    plain.setText("x");
    EXPECT_FALSE(BookmarkDragObject::decode(&plain, dropped));
}

namespace {

struct UriCase
{
    const char *name;
    const char *address;
    const char *uri;
};

class DragUri : public ::testing::TestWithParam<UriCase> {};

} // namespace

TEST_P(DragUri, ListHoldsTheAddress)
{
    BookmarkDragObject data(Bookmark(QString::fromUtf8(GetParam().address)));
    // Fatal on purpose: first() must not be called on an empty list.
    ASSERT_EQ(data.urls().size(), 1);
    EXPECT_EQ(data.urls().first().toString(), QString::fromUtf8(GetParam().uri));
    EXPECT_FALSE(data.encodedData("text/uri-list").isEmpty());
}

// The lambda turns name into the test's suffix, so names must be unique and hold only letters,
// digits or underscores. In hashInPath the # has to become %23, since a bare one would start a URL
// fragment.
INSTANTIATE_TEST_SUITE_P(BookmarkDragObject, DragUri,
    ::testing::Values(UriCase { "localFile", "/src/main.c", "file:///src/main.c" },
        UriCase { "hashInPath", "/src/c#/a.cs", "file:///src/c%23/a.cs" },
        UriCase { "webAddress", "https://example.org/doc", "https://example.org/doc" },
        UriCase { "fileUrl", "file:///src/a.c", "file:///src/a.c" }),
    [](const auto &info) { return std::string(info.param.name); });
