/*
 * Checks history stores: how they merge visits, list entries by sort keys, load and save their
 * text, and import news feeds. Tests that need persistence use a fixture with two settings files
 * in a temporary folder. They either save, reopen and load, or plant hand-built bytes that a newly
 * made store then reads. The listing tests compare what a store returns after each change with an
 * independent stable sort of its entries. Feed and listing tests need no settings files and work
 * on stores made in the test body.
 */
#include "editortools/historymanager.h"

#include "common/debugprintcapture.h"
#include "foundation/xml/settingsfile.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QTimeZone>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace {

// Environment settings over two real settings files in a temporary folder;
// reopen() reads them back as the next run of the program would.
class HistoryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // a usable folder.
        ASSERT_TRUE(dir.isValid());
        reopen();
    }
    void TearDown() override
    {
        // The settings were given plain pointers to the two files, so they go while both files
        // still exist.
        settings.reset();
    }
    void reopen()
    {
        // The assignments below destroy the old file objects, so the settings must let go of them
        // first. On the first call, from SetUp(), there are no settings yet and this step is
        // skipped.
        if (settings)
            settings->setStores(nullptr, nullptr);
        settings.reset();
        first = std::make_unique<SettingsFile>(Path(dir.filePath(QStringLiteral("first.xml"))));
        second = std::make_unique<SettingsFile>(Path(dir.filePath(QStringLiteral("second.xml"))));
        // The results are not checked, because on the first call the folder is new and neither
        // file has been written.
        first->reload();
        second->reload();
        settings = std::make_unique<EnvironmentSettings>();
        settings->setStores(first.get(), second.get());
    }
    // Saves as the main window does: stores, then the settings files.
    void saveAll()
    {
        // The stores have to put their text into the settings before the files are written. In the
        // opposite order the files would get the text from before the last changes.
        saveHistoryStores();
        settings->saveSettings();
    }
    QString storedText(const char *name) const
    {
        // This reads the value held in memory by the second file, which is where the tests expect
        // a store's text to arrive. The damage test also looks at the file on disk.
        return second->value(QString::fromUtf8(name));
    }
    void setStoredText(const char *name, const QByteArray &bytes)
    {
        // A store's text is the base64 form of its bytes. The value is written and everything
        // reopened, so a store made afterwards sees what came from disk and not what was set here.
        second->setValue(QString::fromUtf8(name), QString::fromLatin1(bytes.toBase64()));
        // ASSERT_TRUE needs a function returning void; if it fails, it leaves this helper before
        // reopen().
        ASSERT_TRUE(second->write());
        reopen();
    }

    // Members are destroyed in reverse order of declaration: the settings first, then the files
    // they point to, and the folder last.
    QTemporaryDir dir;
    std::unique_ptr<SettingsFile> first, second;
    std::unique_ptr<EnvironmentSettings> settings;
};

// The default line of -1 stands for no known line, and visit() then keeps the line already stored.
Bookmark place(const QString &url, const QString &title = QString(), int line = -1)
{
    return Bookmark(url, line, -1, title);
}

// Entries as another installation wrote them, field by field.
struct FixtureEntry
{
    QString url;
    QString title;
    // The loading tests set this date to decide whether an entry is too old to keep. An invalid
    // date does not make it too old.
    QDateTime lastVisited;
    QStringList tags;
    QString packages;
    bool pinned = false;
    // Defaults to an invalid date, so that entries which are not news can leave it out. A valid
    // but old date gets an unpinned entry dropped even if it was visited today.
    QDateTime published = {};
};

// The order of the fields is the format: a field added, dropped or moved here shifts everything
// after it. Numbers are cast to qint32 so that each takes four bytes whatever its C++ type, and
// the tag count comes right before the tags it counts.
void writeEntry(QDataStream &out, const FixtureEntry &e)
{
    out << e.url << e.title << qint32(1) << e.lastVisited << QDateTime() << qint32(0)
        << QStringLiteral("Uncategorized") << qint32(e.pinned) << qint32(e.tags.size());
    for (const QString &tag : e.tags)
        out << tag;
    out << e.packages << QString() << QString() << QString() << e.published << qint32(0)
        << qint32(0) << qint32(-1) << qint32(3);
}

// The version comes first and the entries follow back to back. No count of entries is written, so
// a reader has to go on until the data ends. The damaged texts rely on this when they append a
// broken entry.
QByteArray storeBytes(const QList<FixtureEntry> &entries, qint32 version = 10)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version fixes how strings and dates are encoded. Without it the bytes would
    // depend on the Qt version in use, since QDateTime is written differently by later ones.
    out.setVersion(QDataStream::Qt_4_6);
    out << version;
    for (const FixtureEntry &e : entries)
        writeEntry(out, e);
    return bytes;
}

// Keeps the order it is given, so a comparison with its result checks the order of a listing as
// well as its content.
QStringList urls(const QList<Bookmark> &entries)
{
    QStringList result;
    for (const Bookmark &entry : entries)
        result << entry.location();
    return result;
}

} // namespace

// The second visit carries neither title nor line, so it may add a hit but must not wipe what the
// first one stored.
TEST_F(HistoryStoreTest, TwoVisitsGiveOneEntry)
{
    HistoryManager store(QString(), 0);
    QSignalSpy changed(&store, &HistoryManager::changed);
    Bookmark first = place("/a.c", "A", 4);
    store.visit(first);
    Bookmark second = place("/a.c", QString(), -1);
    // Set explicitly, so that the title is empty whatever the constructor makes of an empty one.
    second.setTitle(QString());
    store.visit(second);
    ASSERT_EQ(store.count(), 1);
    const Bookmark stored = store.entries().first();
    EXPECT_EQ(stored.hits(), 2);
    EXPECT_EQ(stored.title(), "A"); // an empty title keeps the stored one
    EXPECT_EQ(stored.line(), 4); // so does line -1
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(first.hasUuid());
    // After a visit the caller's own bookmark bears the identifier of the stored entry, so it can
    // be used to refer to that entry later.
    EXPECT_EQ(first.uuid(), stored.uuid());
}

// Mode 1 lets entries share an address if their titles differ. A visit goes by address alone, so
// it counts for both entries, gives both the new title and adds no third one, even though they now
// have equal titles.
TEST_F(HistoryStoreTest, VisitCountsEveryEntryOfTheAddress)
{
    HistoryManager store(QString(), 1);
    Bookmark one = place("/a.c", "One");
    Bookmark two = place("/a.c", "Two");
    store.storeEntry(one);
    store.storeEntry(two);
    Bookmark again = place("/a.c", "Three");
    store.visit(again);
    for (const Bookmark &entry : store.entries()) {
        EXPECT_EQ(entry.hits(), 1);
        EXPECT_EQ(entry.title(), "Three");
    }
    EXPECT_EQ(store.count(), 2);
}

// With both address and title known, the second call adds a hit and overwrites category, rating,
// pin and packages. The third has a new title, so the hits go from 2 to 3 and the title changes
// while the category stays.
TEST_F(HistoryStoreTest, AddUrlUpdatesTheEntryOfTheSameTitle)
{
    HistoryManager store(QString(), 1);
    store.addUrl("Doc", "http://x.org/doc", "Help", 2, false, "p1");
    store.addUrl("Doc", "http://x.org/doc", "Manuals", 5, true, "p2");
    ASSERT_EQ(store.count(), 1);
    Bookmark entry = store.entries().first();
    EXPECT_EQ(entry.hits(), 2);
    EXPECT_EQ(entry.category(), "Manuals");
    EXPECT_EQ(entry.rating(), 5);
    EXPECT_TRUE(entry.isPinned());
    EXPECT_EQ(entry.packages(), "p2");

    // Another title only counts a visit and renames.
    store.addUrl("Other", "http://x.org/doc", "Ignored", 1, false, "p3");
    ASSERT_EQ(store.count(), 1);
    entry = store.entries().first();
    EXPECT_EQ(entry.hits(), 3);
    EXPECT_EQ(entry.title(), "Other");
    EXPECT_EQ(entry.category(), "Manuals");
}

namespace {

struct PackageCase
{
    const char *name;
    const char *packages;
    // Tells the expected count and the expected number of signals: a removal is announced once,
    // and a call that matches nothing stays silent.
    bool removed;
};

class RemovePackage : public ::testing::TestWithParam<PackageCase> {};

} // namespace

// The packages of an entry are a list separated by semicolons, and the identifier has to equal one
// whole part of it, with the same case.
TEST_P(RemovePackage, MatchesWholeIdentifiers)
{
    HistoryManager store(QString(), 0);
    Bookmark entry = place("/doc.html");
    entry.setPackages(QString::fromUtf8(GetParam().packages));
    store.storeEntry(entry);
    // Created after the entry is stored, so that the signal of storing it is not counted.
    QSignalSpy changed(&store, &HistoryManager::changed);
    store.removeItemsOfPackage("a");
    EXPECT_EQ(store.count(), GetParam().removed ? 0 : 1);
    EXPECT_EQ(changed.count(), GetParam().removed ? 1 : 0);
}

// In "ab;c" the parts are "ab" and "c", and neither equals "a", so the entry stays. In ";;a;" the
// empty parts are passed over and "a" matches. The names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(HistoryManager, RemovePackage,
    ::testing::Values(PackageCase { "last", "b;a", true }, PackageCase { "only", "a", true },
        PackageCase { "emptyParts", ";;a;", true }, PackageCase { "prefix", "ab;c", false },
        PackageCase { "caseDiffers", "A", false }, PackageCase { "none", "", false }),
    [](const auto &info) { return std::string(info.param.name); });

// The store keeps its entries by random identifier, so the order of insertion is lost there. The
// listing has to find the 9999 lowest serials among 12000 entries and return them in rising order.
TEST_F(HistoryStoreTest, HistoryKeepsTheLowestSerials)
{
    HistoryManager store(QString(), 0);
    QList<int> serials;
    for (int i = 0; i < 12000; ++i) {
        Bookmark entry = place(QStringLiteral("/f%1.c").arg(i));
        // The serial number is read before storing, as the bookmark has it from the start and
        // storing must not change it.
        serials << entry.serialNumber();
        store.storeEntry(entry);
    }
    const QList<Bookmark> listed = store.history({ 24, 0, 0 }, 9999);
    // A fatal check, since the loop below indexes up to this size.
    ASSERT_EQ(listed.size(), 9999);
    for (int i = 0; i < listed.size(); ++i)
        ASSERT_EQ(listed.at(i).serialNumber(), serials.at(i)) << i;
    // A tertiary key alone leaves the identifier order, uncut.
    EXPECT_EQ(store.history({ 0, 0, 5 }, 9999).size(), 12000);
}

namespace {

struct OrderCase
{
    const char *name;
    HistorySortKeys keys;
    QStringList expected;
};

class EntryOrder : public ::testing::TestWithParam<OrderCase> {};

} // namespace

TEST_P(EntryOrder, SortsByTheKeys)
{
    HistoryManager store(QString(), 1);
    // Sets rating and hits directly on the entry before it is stored, so each case starts from
    // exact values without going through visits.
    const auto add = [&](const char *url, const char *title, int rating, int hits) {
        Bookmark entry = place(QString::fromUtf8(url), QString::fromUtf8(title));
        entry.setRating(rating);
        entry.setHits(hits);
        store.storeEntry(entry);
    };
    add("/b.c", "beta", 0, 1);
    add("/a.c", "alpha", 5, 3);
    add("/c.c", "gamma", 1, 3);
    EXPECT_EQ(urls(store.history(GetParam().keys, 9999)), GetParam().expected);
}

// The ratings are 0, 5 and 1 in the order the entries are added. By plain rating they run 5, 1, 0
// and /b.c comes last. By importance the unrated /b.c moves up to the middle. By serial they come
// as they were added.
INSTANTIATE_TEST_SUITE_P(HistoryManager, EntryOrder,
    ::testing::Values(OrderCase { "title", { 1, 0, 0 }, { "/a.c", "/b.c", "/c.c" } },
        // Unrated counts as 3, between 5 and 1.
        OrderCase { "importance", { 2, 0, 0 }, { "/a.c", "/b.c", "/c.c" } },
        OrderCase { "rating", { 3, 0, 0 }, { "/a.c", "/c.c", "/b.c" } },
        OrderCase { "relevanceThenTitle", { 26, 1, 0 }, { "/a.c", "/c.c", "/b.c" } },
        OrderCase { "serial", { 24, 0, 0 }, { "/b.c", "/a.c", "/c.c" } }),
    [](const auto &info) { return std::string(info.param.name); });

// Stepping follows the serial numbers, and a step past either end gives a bookmark with an empty
// address.
TEST_F(HistoryStoreTest, WaypointsStepBySerial)
{
    HistoryManager store(QString(), 1);
    // Declarators are initialised from left to right, so a, b and c get rising serial numbers.
    Bookmark a = place("/a.c"), b = place("/b.c"), c = place("/c.c");
    // Pointers let storeEntry() work on a, b and c themselves; a list of bookmarks would hold
    // copies.
    for (Bookmark *entry : { &a, &b, &c })
        store.storeEntry(*entry);
    EXPECT_EQ(store.bookmarkBefore(b).location(), "/a.c");
    EXPECT_EQ(store.bookmarkAfter(b).location(), "/c.c");
    EXPECT_TRUE(store.bookmarkBefore(a).location().isEmpty());
    EXPECT_TRUE(store.bookmarkAfter(c).location().isEmpty());

    // Removes the given entry and those with later serials, so /c.c goes together with /b.c.
    store.removeFrom(b);
    EXPECT_EQ(urls(store.history({ 24, 0, 0 }, 9999)), QStringList { "/a.c" });
    store.removeFrom(Bookmark()); // an empty address removes nothing
    EXPECT_EQ(store.count(), 1);
}

TEST_F(HistoryStoreTest, SavedWaypointsComeBackInOrder)
{
    {
        // The block ends the life of this store before reopen() replaces the settings, so the
        // second store can get its entries only from the saved file.
        HistoryManager store(QStringLiteral("Environment/History/Waypoints"), 1);
        for (int i = 0; i < 50; ++i) {
            Bookmark entry = place(QStringLiteral("/w%1.c").arg(i));
            store.storeEntry(entry);
        }
        saveAll();
    }
    reopen();
    HistoryManager loaded(QStringLiteral("Environment/History/Waypoints"), 1);
    // Identifiers are random, so fifty entries would come back in this order only by rare chance
    // if the saved sequence did not follow the serials.
    const QStringList order = urls(loaded.history({ 24, 0, 0 }, 9999));
    ASSERT_EQ(order.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order.at(i), QStringLiteral("/w%1.c").arg(i));
    EXPECT_TRUE(loaded.loadError().isEmpty());
}

TEST_F(HistoryStoreTest, EmptyStoreIsTheVersionAlone)
{
    HistoryManager store(QStringLiteral("Environment/History/Empty"), 0);
    Bookmark entry = place("/a.c");
    store.storeEntry(entry);
    // Clearing is a change like others: the next save must write the text of an empty store, not
    // skip it.
    store.clear();
    saveAll();
    EXPECT_EQ(storedText("Environment/History/Empty"), "AAAACg==");
}

// Of five entries written, the one last visited 61 days ago is dropped and the one of 60 days ago
// stays. Mode 0 allows one entry per address, which leaves /kept.c and /never.c. Mode 1 also tells
// titles apart, so /kept.c stays twice, as "Kept" and "Other". An unknown mode loads nothing.
TEST_F(HistoryStoreTest, LoadingDropsOldAndDuplicateEntries)
{
    const QDateTime now = QDateTime::currentDateTime();
    setStoredText("Environment/History/Files",
        storeBytes({ { "/old.c", "Old", now.addDays(-61), {}, {} },
            { "/kept.c", "Kept", now.addDays(-60), {}, {} },
            { "/kept.c", "Kept", now, {}, {} }, { "/kept.c", "Other", now, {}, {} },
            { "/never.c", "Never", QDateTime(), { "t" }, "p" } }));
    HistoryManager byAddress(QStringLiteral("Environment/History/Files"), 0);
    EXPECT_EQ(byAddress.count(), 2);
    HistoryManager byTitle(QStringLiteral("Environment/History/Files"), 1);
    EXPECT_EQ(urls(byTitle.history({ 24, 0, 0 }, 9999)),
        (QStringList { "/kept.c", "/kept.c", "/never.c" }));
    HistoryManager unknownMode(QStringLiteral("Environment/History/Files"), 2);
    EXPECT_EQ(unknownMode.count(), 0);
}

// Two ages count, that of the last visit and that of publication, and a pin overrides both. /stale
// was visited just now but published 400 days ago, so it goes, while the pinned /news with the
// same dates stays.
TEST_F(HistoryStoreTest, PinnedEntriesAreKeptWhateverTheirAge)
{
    const QDateTime now = QDateTime::currentDateTime();
    setStoredText("Environment/History/Pinned",
        storeBytes({ { "/old.c", "Old", now.addDays(-400), {}, {} },
            { "/pinned.c", "Pinned", now.addDays(-400), {}, {}, true },
            { "/news", "News", now, {}, {}, true, now.addDays(-400) },
            { "/stale", "Stale", now, {}, {}, false, now.addDays(-400) } }));
    HistoryManager store(QStringLiteral("Environment/History/Pinned"), 0);
    QStringList kept = urls(store.history({ 24, 0, 0 }, 9999));
    // Sorted by address because this test is about which entries stay and not about their order.
    kept.sort();
    EXPECT_EQ(kept, (QStringList { "/news", "/pinned.c" }));
}

// Loaded entries get fresh random identifiers, are keyed by them and are
// found by address afterwards, as entries added in this run are.
TEST_F(HistoryStoreTest, LoadedEntriesHaveIdentifiersAndAreFoundByAddress)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<FixtureEntry> fixture;
    // Each address occurs twice, for example /f7.c with the titles T7 and T107. The titles all
    // differ, so mode 1 drops none of the 200 entries as duplicates.
    for (int i = 0; i < 200; ++i)
        fixture.append({ QStringLiteral("/f%1.c").arg(i % 100), QStringLiteral("T%1").arg(i), now,
            {}, {} });
    setStoredText("Environment/History/Ids", storeBytes(fixture));
    HistoryManager store(QStringLiteral("Environment/History/Ids"), 1);
    ASSERT_EQ(store.count(), 200);
    QSet<QUuid> seen;
    for (auto it = store.entries().cbegin(); it != store.entries().cend(); ++it) {
        EXPECT_EQ(it.key(), it->uuid());
        EXPECT_EQ(it.key().version(), QUuid::Random);
        EXPECT_EQ(it.key().variant(), QUuid::DCE);
        seen.insert(it.key());
    }
    EXPECT_EQ(seen.size(), 200);

    Bookmark visit = place("/f7.c");
    store.visit(visit);
    EXPECT_EQ(store.count(), 200);
    int visited = 0;
    // Both entries of the address must go from one hit to two. Counting the matches shows that the
    // visit did not stop at the first one.
    for (const Bookmark &entry : store.entries())
        visited += entry.location() == "/f7.c" && entry.hits() == 2 ? 1 : 0;
    EXPECT_EQ(visited, 2);
    // Two entries have this address, so by the third call there is nothing left to remove and the
    // count must stay at 198.
    store.removeUrl("/f7.c");
    store.removeUrl("/f7.c");
    store.removeUrl("/f7.c");
    EXPECT_EQ(store.count(), 198);
}

// While recording is off, visiting, storing and rating have no effect. Clearing still works and
// still announces the change.
TEST_F(HistoryStoreTest, RecordingOffIgnoresChangesButNotClear)
{
    HistoryManager store(QString(), 0);
    Bookmark entry = place("/a.c");
    store.visit(entry);
    store.setRecording(false);
    Bookmark other = place("/b.c");
    store.visit(other);
    store.storeEntry(other);
    store.setRating(entry, 4);
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(store.entries().first().rating(), 0);
    QSignalSpy changed(&store, &HistoryManager::changed);
    store.clear();
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(HistoryStoreTest, RegistryFollowsLifetimes)
{
    // Taken first and compared relatively, so the test does not depend on other stores being
    // alive. A new store joins at the end of the registry and leaves it when destroyed.
    const qsizetype before = HistoryManager::registry().size();
    {
        HistoryManager one(QString(), 0);
        HistoryManager two(QString(), 0);
        EXPECT_EQ(HistoryManager::registry().size(), before + 2);
        EXPECT_EQ(HistoryManager::registry().last(), &two);
    }
    EXPECT_EQ(HistoryManager::registry().size(), before);
}

// A damaged stored text loses nothing beyond the damage: what is whole
// loads, the reason is reported, and saving leaves the text as it was.
namespace {

// The name selects the text built by damagedText() as well as naming the test, so the two must
// agree. The number is how many entries still load.
struct DamageCase
{
    const char *name;
    int kept;
};

// A name that matches none of the checks falls through to the last form of damage, the tag count.
QString damagedText(const std::string &name)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray whole = storeBytes({ { "/a.c", "A", now, {}, {} },
        { "/b.c", "B", now, {}, {} } });
    if (name == "garbage")
        return QStringLiteral("%%not base64%%");
    // The entry itself is well formed here; the version number alone makes the store refuse the
    // text.
    if (name == "version9")
        return QString::fromLatin1(storeBytes({ { "/a.c", "A", now, {}, {} } }, 9).toBase64());
    // The third entry stops after its title, so the reader runs out of data inside it. The two
    // entries before it are whole and must load.
    if (name == "cutAfterTitle") {
        QByteArray bytes = whole;
        QDataStream out(&bytes, QIODevice::Append);
        out.setVersion(QDataStream::Qt_4_6);
        out << QStringLiteral("/c.c") << QStringLiteral("C");
        return QString::fromLatin1(bytes.toBase64());
    }
    // A third entry whose tag count runs past the data.
    QByteArray bytes = whole;
    // Append puts the stream at the end of the bytes, so the damaged entry follows the whole ones
    // and does not overwrite them.
    QDataStream out(&bytes, QIODevice::Append);
    out.setVersion(QDataStream::Qt_4_6);
    // The entry claims a million tags and supplies one. The reader has to notice the end of the
    // data and not trust the count.
    out << QStringLiteral("/c.c") << QStringLiteral("C") << qint32(1) << now << QDateTime()
        << qint32(0) << QStringLiteral("X") << qint32(0) << qint32(1000000)
        << QStringLiteral("t");
    return QString::fromLatin1(bytes.toBase64());
}

// HistoryStoreTest already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DamagedStore : public HistoryStoreTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

TEST_P(DamagedStore, KeepsWhatIsWholeAndTheStoredText)
{
    const QString text = damagedText(GetParam().name);
    // Set directly and not through setStoredText(), which would encode the text as base64 and so
    // turn the garbage case into a readable value.
    second->setValue(QStringLiteral("Environment/History/Damaged"), text);
    ASSERT_TRUE(second->write());
    reopen();
    // Must start before the damaged store is made, because the error is printed while its
    // constructor loads the text.
    DebugPrintCapture capture(DebugPrint::Errors);

    // A second, healthy store shows that one damaged text does not keep the others from being
    // saved.
    HistoryManager good(QStringLiteral("Environment/History/Good"), 0);
    Bookmark entry = place("/good.c");
    good.visit(entry);
    HistoryManager damaged(QStringLiteral("Environment/History/Damaged"), 0);
    EXPECT_EQ(damaged.count(), GetParam().kept);
    EXPECT_FALSE(damaged.loadError().isEmpty());
    EXPECT_TRUE(capture.output().contains("History store Environment/History/Damaged:"))
        << capture.output().constData();

    saveAll();
    EXPECT_EQ(storedText("Environment/History/Damaged"), text);
    EXPECT_FALSE(storedText("Environment/History/Good").isEmpty());
    {
        // A separate file object reads from disk, so the check does not rely on values still held
        // in memory.
        SettingsFile onDisk(Path(dir.filePath(QStringLiteral("second.xml"))));
        ASSERT_TRUE(onDisk.reload());
        EXPECT_EQ(onDisk.value(QStringLiteral("Environment/History/Damaged")), text);
    }

    // Once the store changes, what it holds is what gets saved.
    Bookmark added = place("/new.c");
    // The old text is kept only as long as the store is unchanged. One visit ends that, and the
    // next save replaces the damaged text with the store's present entries.
    damaged.visit(added);
    saveAll();
    EXPECT_NE(storedText("Environment/History/Damaged"), text);
    EXPECT_FALSE(damaged.keepsStoredText());
}

INSTANTIATE_TEST_SUITE_P(HistoryManager, DamagedStore,
    ::testing::Values(DamageCase { "garbage", 0 }, DamageCase { "version9", 0 },
        DamageCase { "cutAfterTitle", 2 }, DamageCase { "tagCountPastEnd", 2 }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- news feeds ----

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller gets an empty document. The cast to bool works for setContent() returning either a
// bool or a result object.
QDomDocument feedDocument(const char *name)
{
    QFile file(QStringLiteral(ZORVAN_SOURCE_DIR "/tests/editortools/data/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    EXPECT_TRUE(bool(document.setContent(&file)));
    return document;
}

// The pointer leads into the store's own entries, so it must not be used after the store changes;
// a test that goes on to change the store copies the entry first. Gives null if no title matches.
const Bookmark *entryWithTitle(const HistoryManager &store, const QString &title)
{
    for (const Bookmark &entry : store.entries())
        if (entry.title() == title)
            return &entry;
    return nullptr;
}

TEST(HistoryFeed, RssItemsBecomeEntries)
{
    HistoryManager store{QString()};
    QSignalSpy changed(&store, &HistoryManager::changed);
    QDomDocument document = feedDocument("news.rss");
    store.loadFeed(document);
    // One signal stands for the whole feed, not one for each item.
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(store.count(), 3); // the untitled item is skipped

    const Bookmark *release = entryWithTitle(store, "Toolchain 12.1 released");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->location(), "https://news.example.org/toolchain-12-1");
    EXPECT_EQ(release->project(), "Board News");
    EXPECT_EQ(release->category(), "Releases");
    EXPECT_EQ(release->content(), "<p>New <b>compilers</b></p>");
    // The RSS date is expected in local time. Dates compare as moments in time, so a reading in
    // another zone would fail wherever local time differs from it.
    EXPECT_EQ(release->published(),
        QDateTime(QDate(2025, 2, 3), QTime(17, 45, 10), Qt::LocalTime));

    const Bookmark *shortDate = entryWithTitle(store, "Short date");
    ASSERT_TRUE(shortDate);
    EXPECT_FALSE(shortDate->published().isValid());
    // The category is the same text that the release above has as its project.
    EXPECT_EQ(shortDate->category(), "Board News");
    EXPECT_EQ(shortDate->content(), "<p></p>");
    // RSS titles are not decoded a second time.
    EXPECT_TRUE(entryWithTitle(store, "A &amp; B"));
}

// Titles are decoded here, so "&" appears as a plain character, while the RSS test keeps "&amp;"
// as it stands. The ISO date is expected in UTC, unlike the RSS one.
TEST(HistoryFeed, AtomEntriesReadIsoDatesAndDecodeTitles)
{
    HistoryManager store{QString()};
    QDomDocument document = feedDocument("news.atom");
    store.loadFeed(document);
    ASSERT_EQ(store.count(), 2);
    const Bookmark *first = entryWithTitle(store, "Firmware A & B");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->location(), "https://fw.example.org/a-b");
    EXPECT_EQ(first->category(), "Probe Firmware");
    EXPECT_EQ(first->project(), "Probe Firmware");
    EXPECT_EQ(first->published(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    EXPECT_EQ(first->content(), "<p>Fixed</p>");
    EXPECT_EQ(first->contentType(), "html");
    const Bookmark *plain = entryWithTitle(store, "Plain entry");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->published().isValid());
    EXPECT_EQ(plain->content(), "Just text");
}

// Importing the feed again replaces the entry: identifier and serial are new, while rating, pin,
// category and hits carry over. Two visits before the second import still give two hits, so
// importing counts no visit.
TEST(HistoryFeed, ReimportedItemKeepsWhatTheUserGaveIt)
{
    HistoryManager store{QString()};
    QDomDocument document = feedDocument("news.rss");
    store.loadFeed(document);
    // A copy, because the second import replaces the entry and the old identifier and serial are
    // compared afterwards.
    Bookmark release = *entryWithTitle(store, "Toolchain 12.1 released");
    store.setRating(release, 4);
    store.setPinned(release, true);
    store.setCategory(release, "Mine");
    store.visit(release);
    store.visit(release);
    store.loadFeed(document);
    ASSERT_EQ(store.count(), 3);
    const Bookmark *again = entryWithTitle(store, "Toolchain 12.1 released");
    ASSERT_TRUE(again);
    EXPECT_NE(again->uuid(), release.uuid());
    EXPECT_NE(again->serialNumber(), release.serialNumber());
    EXPECT_EQ(again->rating(), 4);
    EXPECT_TRUE(again->isPinned());
    EXPECT_EQ(again->category(), "Mine");
    EXPECT_EQ(again->hits(), 2);
}

TEST(HistoryFeed, TakesAtMostTheCapOfItems)
{
    QByteArray xml = "<rss><channel><title>Big</title>";
    // The loop runs up to and including the cap, which makes one item more than may be taken.
    for (int i = 0; i <= HistoryManager::MaximumFeedItems; ++i)
        xml += "<item><title>t" + QByteArray::number(i) + "</title><link>https://b/"
            + QByteArray::number(i) + "</link></item>";
    xml += "</channel></rss>";
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(xml)));
    HistoryManager store{QString()};
    store.loadFeed(document);
    EXPECT_EQ(store.count(), HistoryManager::MaximumFeedItems);
}

// A document whose root is neither kind of feed adds no entry, yet listeners still get their one
// signal.
TEST(HistoryFeed, DocumentOfNeitherKindOnlyAnnouncesAChange)
{
    HistoryManager store{QString()};
    QSignalSpy changed(&store, &HistoryManager::changed);
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(QByteArray("<html><body/></html>"))));
    store.loadFeed(document);
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(changed.size(), 1);
}

// A kept listing order must match a plain sort of every entry after each
// kind of change, however the change reached the entry.
struct KeptOrderCase
{
    const char *name;
    HistorySortKeys keys;
    // Gets the store after fillForOrders() and a first listing, so it acts on an order that has
    // already been built.
    std::function<void(HistoryManager &)> change;
};

class KeptOrder : public ::testing::TestWithParam<KeptOrderCase> {};

// Few distinct titles, categories and ratings, so that many entries tie on
// one key and the next one decides.
void fillForOrders(HistoryManager &store)
{
    // The differing divisors make ties on one field fall apart on the next. Entries 5 and 12 both
    // get the title t5, but entry 5 has category c1 and rating 5, while entry 12 has no category
    // and rating 0.
    for (int i = 0; i < 40; ++i) {
        Bookmark entry = place(QStringLiteral("/p/f%1.c").arg(i), QStringLiteral("t%1").arg(i % 7));
        entry.setCategory(i % 3 == 0 ? QString() : QStringLiteral("c%1").arg(i % 4));
        entry.setRating(i % 6);
        entry.setHits(i % 5);
        entry.setPinned(i % 9 == 0);
        entry.setPackages(i % 4 == 0 ? QStringLiteral("pk;a") : QString());
        store.storeEntry(entry);
    }
}

// Returns a copy that carries the stored identifier, so it can be passed back to the store to
// change that entry. An unknown address marks the test as failed and gives an empty bookmark.
Bookmark storedAt(const HistoryManager &store, const QString &url)
{
    for (const Bookmark &entry : store.entries())
        if (entry.location() == url)
            return entry;
    ADD_FAILURE() << "no entry at " << qPrintable(url);
    return Bookmark();
}

// The identifiers of every entry sorted by the keys from identifier order,
// ties kept in that order, cut to the count.
QList<QUuid> plainSort(const HistoryManager &store, const HistorySortKeys &keys, int maxCount)
{
    std::vector<const Bookmark *> all;
    for (const Bookmark &entry : store.entries())
        all.push_back(&entry);
    // Has to be stable: entries equal on the given keys stay in identifier order, which is also
    // what a listing must return.
    std::stable_sort(all.begin(), all.end(), [&keys](const Bookmark *a, const Bookmark *b) {
        return historyEntryBefore(*a, *b, keys);
    });
    QList<QUuid> ids;
    for (size_t i = 0; i < all.size() && ids.size() < maxCount; ++i)
        ids << all[i]->uuid();
    return ids;
}

// Takes the identifiers at once, because the listed pointers lead into the store and a later
// change may end them.
QList<QUuid> listedIds(const HistoryManager &store, const HistorySortKeys &keys, int maxCount)
{
    QList<QUuid> ids;
    for (const Bookmark *entry : store.listing(keys, maxCount))
        ids << entry->uuid();
    return ids;
}

TEST_P(KeptOrder, MatchesAPlainSortAfterTheChange)
{
    const HistorySortKeys keys = GetParam().keys;
    // The first listing sorts as far as it reaches: a short one leaves most
    // entries unsorted, a long one sorts them all. Either way the change
    // must then keep the order.
    for (const int firstReach : { 5, 9999 }) {
        SCOPED_TRACE(firstReach);
        // A new store for each first reach, so that the order built by the other one cannot help
        // or hide anything.
        HistoryManager store{QString()};
        fillForOrders(store);
        ASSERT_EQ(listedIds(store, keys, firstReach), plainSort(store, keys, firstReach));
        GetParam().change(store);
        // The reaches rise, so short listings are checked before a longer one makes the store sort
        // further.
        for (const int reach : { 3, 7, 30, 9999 })
            EXPECT_EQ(listedIds(store, keys, reach), plainSort(store, keys, reach)) << reach;
        QList<QUuid> copies;
        for (const Bookmark &entry : store.history(keys, 9999))
            copies << entry.uuid();
        EXPECT_EQ(copies, plainSort(store, keys, 9999));
    }
}

INSTANTIATE_TEST_SUITE_P(HistoryManager, KeptOrder,
    ::testing::Values(
        KeptOrderCase { "insertInTheMiddle", { 9, 1, 0 },
            [](HistoryManager &store) {
                // Title t3 and category c2 both occur already, so the new entry has to find its
                // place among existing groups.
                Bookmark entry = place("/p/new.c", "t3");
                entry.setCategory("c2");
                store.storeEntry(entry);
            } },
        KeptOrderCase { "ratingMovesAnEntry", { 3, 1, 0 },
            [](HistoryManager &store) {
                Bookmark entry = storedAt(store, "/p/f5.c");
                store.setRating(entry, 0);
                entry = storedAt(store, "/p/f6.c");
                store.setRating(entry, 5);
            } },
        KeptOrderCase { "importanceAfterRating", { 2, 24, 0 },
            [](HistoryManager &store) {
                // Unrated counts as 3 for importance, so going from rating 1 to 0 moves this entry
                // up although the number gets smaller.
                Bookmark entry = storedAt(store, "/p/f1.c");
                store.setRating(entry, 0);
            } },
        KeptOrderCase { "categoryMovesAnEntry", { 9, 1, 0 },
            [](HistoryManager &store) {
                // /p/f0.c has no category and gets one no other entry has, while /p/f2.c goes from
                // c2 to none.
                Bookmark entry = storedAt(store, "/p/f0.c");
                store.setCategory(entry, "c9");
                entry = storedAt(store, "/p/f2.c");
                store.setCategory(entry, QString());
            } },
        KeptOrderCase { "pinMovesAnEntry", { 10, 1, 24 },
            [](HistoryManager &store) {
                Bookmark entry = storedAt(store, "/p/f3.c");
                store.setPinned(entry, true);
                entry = storedAt(store, "/p/f0.c");
                store.setPinned(entry, false);
            } },
        KeptOrderCase { "visitCountsAndRenames", { 6, 1, 0 },
            [](HistoryManager &store) {
                // The visits change both sort keys of the case: the hits go from 1 to 3 and the
                // title from t4 to a new one.
                Bookmark entry = place("/p/f11.c", "a new title");
                store.visit(entry);
                store.visit(entry);
            } },
        KeptOrderCase { "visitOfANewAddress", { 7, 1, 0 },
            [](HistoryManager &store) {
                Bookmark entry = place("/p/visited.c", "t1");
                store.visit(entry);
            } },
        KeptOrderCase { "addUrlOfAKnownEntry", { 3, 9, 1 },
            [](HistoryManager &store) {
                // 12 % 7 is 5, so t5 is the title /p/f12.c already has. Address and title both
                // match, the case in which addUrl() overwrites the other fields.
                store.addUrl("t5", "/p/f12.c", "c0", 5, true, QString());
            } },
        KeptOrderCase { "storedAgainWithOtherFields", { 1, 3, 0 },
            [](HistoryManager &store) {
                // The copy keeps its identifier, so storing it replaces the entry. Title t1
                // becomes t0 and rating 2 becomes 1, so both keys change at once.
                Bookmark entry = storedAt(store, "/p/f8.c");
                entry.setTitle("t0");
                entry.setRating(1);
                store.storeEntry(entry);
            } },
        KeptOrderCase { "storedAgainAtAnotherAddress", { 5, 0, 0 },
            [](HistoryManager &store) {
                // The identifier stays while the address changes, so the store must treat this as
                // a move and not as a second entry.
                Bookmark entry = storedAt(store, "/p/f8.c");
                entry.setLocation("/q/a0.c");
                store.storeEntry(entry);
            } },
        KeptOrderCase { "remove", { 9, 1, 0 },
            [](HistoryManager &store) {
                Bookmark entry = storedAt(store, "/p/f4.c");
                store.remove(entry);
            } },
        KeptOrderCase { "removeUrl", { 17, 24, 0 },
            [](HistoryManager &store) { store.removeUrl("/p/f16.c"); } },
        // The plain sort picks the entries, so that the change itself
        // sorts nothing.
        KeptOrderCase { "removeMoreThanWasSorted", { 1, 24, 0 },
            [](HistoryManager &store) {
                for (const QUuid &id : plainSort(store, { 1, 24, 0 }, 30)) {
                    Bookmark entry;
                    // The identifier alone is enough for remove() to find the entry. Thirty of the
                    // forty entries go, far more than the five that the short first listing asked
                    // for.
                    entry.setUuid(id);
                    store.remove(entry);
                }
            } },
        KeptOrderCase { "lastComesFirst", { 3, 1, 0 },
            [](HistoryManager &store) {
                Bookmark last = store.entries().value(plainSort(store, { 3, 1, 0 }, 9999).last());
                store.setRating(last, 5);
                // The rating is set on the copy too, so that storing it cannot bring back the old
                // one. The empty title then puts the entry ahead of the others rated 5.
                last.setRating(5);
                last.setTitle(QString());
                store.storeEntry(last);
            } },
        KeptOrderCase { "removeFrom", { 24, 0, 0 },
            [](HistoryManager &store) { store.removeFrom(storedAt(store, "/p/f30.c")); } },
        KeptOrderCase { "removeItemsOfPackage", { 9, 17, 1 },
            [](HistoryManager &store) { store.removeItemsOfPackage("pk"); } },
        KeptOrderCase { "clearThenStore", { 1, 0, 0 },
            [](HistoryManager &store) {
                store.clear();
                Bookmark entry = place("/p/only.c", "t");
                store.storeEntry(entry);
            } },
        KeptOrderCase { "writeWhileTheEntriesAreCopied", { 3, 1, 0 },
            [](HistoryManager &store) {
                // The copy shares its data with the store until the store writes. That write gives
                // the store a new set of entries in other memory, so an order that still pointed
                // to the old ones would go wrong.
                const QMap<QUuid, Bookmark> copy = store.entries();
                Bookmark entry = storedAt(store, "/p/f7.c");
                store.setRating(entry, 5);
                Bookmark added = place("/p/added.c", "t0");
                store.storeEntry(added);
            } },
        KeptOrderCase { "feedReimportedWithARating", { 3, 1, 0 },
            [](HistoryManager &store) {
                QDomDocument document = feedDocument("news.rss");
                store.loadFeed(document);
                Bookmark release = *entryWithTitle(store, "Toolchain 12.1 released");
                // The second import replaces the rated entry with a new one of the same rating, so
                // the order must drop the old entry and place the new one by its carried-over
                // rating.
                store.setRating(release, 4);
                store.loadFeed(document);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeptOrders, MoreKeyOrdersThanAreKeptStayRight)
{
    HistoryManager store{QString()};
    fillForOrders(store);
    const QList<HistorySortKeys> orders { { 1, 0, 0 }, { 3, 1, 0 }, { 9, 1, 0 }, { 6, 7, 0 },
        { 2, 9, 1 }, { 24, 0, 0 } };
    // The test means something only while there are more key orders than the store keeps; this
    // fails if the constant grows to reach them.
    ASSERT_GT(orders.size(), HistoryManager::KeptOrders);
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < orders.size(); ++k) {
            // round * 7 + k runs from 0 to 19, within the forty entries, and picks a different
            // entry each time because k stays below 7.
            Bookmark entry = storedAt(store, QStringLiteral("/p/f%1.c").arg(round * 7 + k));
            store.setRating(entry, (entry.rating() + 2) % 6);
            store.setCategory(entry, QStringLiteral("c%1").arg(k));
            // Alternates between short and full listings, so orders are rebuilt and extended from
            // different states.
            const int reach = (round + k) % 2 ? 6 : 9999;
            for (const HistorySortKeys &keys : orders)
                ASSERT_EQ(listedIds(store, keys, reach), plainSort(store, keys, reach))
                    << round << " " << keys.primary << "," << keys.secondary;
        }
    }
}

// Stores large enough that grouping texts are ranked and the first key's
// groups are counted, listed ever further while entries change between the
// listings: each longer listing extends what the order holds.
struct GrowingReachCase
{
    const char *name;
    HistorySortKeys keys;
};

class GrowingReach : public ::testing::TestWithParam<GrowingReachCase> {};

TEST_P(GrowingReach, MatchesAPlainSortAsListingsReachFurther)
{
    const HistorySortKeys keys = GetParam().keys;
    HistoryManager store{QString()};
    // 300 entries spread over 11 folders, 13 titles and few categories, so groups are large and
    // ties are common.
    for (int i = 0; i < 300; ++i) {
        Bookmark entry = place(QStringLiteral("/p/m%1/f%2.c").arg(i % 11).arg(i),
            QStringLiteral("t%1").arg(i % 13));
        entry.setCategory(i % 5 == 0 ? QString() : QStringLiteral("c%1").arg(i % 4));
        entry.setRating(i % 6);
        entry.setHits(i % 7);
        entry.setPinned(i % 9 == 0);
        store.storeEntry(entry);
    }
    // Listings with no change between them extend the head as it is.
    for (const int reach : { 5, 40 })
        ASSERT_EQ(listedIds(store, keys, reach), plainSort(store, keys, reach)) << reach;
    int step = 0;
    for (const int reach : { 10, 60, 150, 9999 }) {
        SCOPED_TRACE(reach);
        ASSERT_EQ(listedIds(store, keys, reach), plainSort(store, keys, reach));
        ++step;
        // An entry an earlier step removed is not there to change.
        const auto stored = [&store](int i) {
            const QString url = QStringLiteral("/p/m%1/f%2.c").arg(i % 11).arg(i);
            for (const Bookmark &entry : store.entries())
                if (entry.location() == url)
                    return std::optional<Bookmark>(entry);
            return std::optional<Bookmark>();
        };
        if (std::optional<Bookmark> rated = stored(step * 7))
            store.setRating(*rated, (rated->rating() + 3) % 6);
        // The categories start out as c0 to c3, so the fourth step brings in c4, which no other
        // entry has.
        if (std::optional<Bookmark> moved = stored(step * 13))
            store.setCategory(*moved, QStringLiteral("c%1").arg(step));
        // The entry the last listing ended with leaves, and one that came
        // first comes back later.
        const QList<QUuid> listed = listedIds(store, keys, reach);
        Bookmark gone;
        gone.setUuid(listed.last());
        store.remove(gone);
        // Read after the removal above and changed on both pin and rating, so it may leave its
        // first place under several of the tested keys.
        Bookmark first = store.entries().value(listed.first());
        store.setPinned(first, !first.isPinned());
        store.setRating(first, (first.rating() + 1) % 6);
        Bookmark added = place(QStringLiteral("/p/new%1.c").arg(step), QStringLiteral("t%1").arg(step));
        added.setRating(step % 6);
        store.storeEntry(added);
        // The address follows the pattern of the initial entries, so this is normally a visit to a
        // known one. If an earlier step removed it, the visit adds it again as a new entry.
        Bookmark visited = place(QStringLiteral("/p/m%1/f%2.c").arg(step * 5 % 11).arg(step * 5), "a visit");
        store.visit(visited);
        // The short listing must come out right from an order that reaches further, and the second
        // one must make up for the entry that was removed.
        for (const int shorter : { 3, reach })
            EXPECT_EQ(listedIds(store, keys, shorter), plainSort(store, keys, shorter)) << shorter;
    }
}

// The first keys differ widely in how they divide the entries: at the start the pin makes two
// groups, with 34 entries pinned, while the ratings make six groups of 50.
INSTANTIATE_TEST_SUITE_P(HistoryManager, GrowingReach,
    ::testing::Values(GrowingReachCase { "categoryThenTitle", { 9, 1, 0 } },
        GrowingReachCase { "ratingThenTitle", { 3, 1, 0 } },
        GrowingReachCase { "importanceThenSerial", { 2, 24, 0 } },
        GrowingReachCase { "fileNameMadeFromTheAddress", { 5, 0, 0 } },
        GrowingReachCase { "siteThenCategoryThenTitle", { 11, 9, 1 } },
        GrowingReachCase { "lastVisitThenTitle", { 7, 1, 0 } },
        GrowingReachCase { "pinThenVisitsThenSerial", { 10, 6, 24 } }),
    [](const auto &info) { return std::string(info.param.name); });

// A count of zero or a negative one asks for no entries and gives an empty list, even though the
// store holds forty.
TEST(KeptOrders, NothingForNoRoom)
{
    HistoryManager store{QString()};
    fillForOrders(store);
    EXPECT_TRUE(store.listing({ 1, 0, 0 }, 0).isEmpty());
    EXPECT_TRUE(store.listing({ 1, 0, 0 }, -1).isEmpty());
    EXPECT_EQ(store.listing({ 1, 0, 0 }, 1).size(), 1);
}

} // namespace
