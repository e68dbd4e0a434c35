#include "foundation/xml/settingsfile.h"

#include "foundation/damagedfile.h"
#include "foundation/lockfile.h"
#include "../childrole.h"
#include "common/childsave.h"
#include "common/datalimit.h"
#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>
#include <pwd.h>
#include <sys/stat.h>

namespace {

QByteArray settingsfileReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

const QByteArray Header = "<!DOCTYPE Tamsolin_Settings_File>\n<settings>\n";
const QByteArray Footer = "</settings>\n";

// Child role: open the store, change one key and save, as another running
// instance would.
TEST(SettingsFileChild, ChangeKey)
{
    if (childrole::role() != QLatin1String("change-key"))
        GTEST_SKIP() << "runs only as a child process";
    SettingsFile store(childrole::argument(0));
    ASSERT_TRUE(store.reload());
    store.setValue(childrole::argument(1), childrole::argument(2));
    store.save();
    ASSERT_FALSE(store.isDirty());
}

void changeInOtherProcess(const QString &path, const QString &key, const QString &value)
{
    QProcess child;
    childrole::start(child, QStringLiteral("SettingsFileChild.ChangeKey"),
                     QStringLiteral("change-key"), { path, key, value });
    ASSERT_TRUE(child.waitForStarted(120000));
    ASSERT_TRUE(child.waitForFinished(300000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << out.constData();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

class SettingsFileTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("settings/env.xml")); }
};

} // namespace

TEST_F(SettingsFileTest, ExactFileForOneEscapedEntry)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("Environment/Win \"1\" & <2>"),
                   QString::fromUtf8("a<b>&\"c\" 'd' \xC2\xB7 \xC3\xA9"));
    ASSERT_TRUE(store.write());
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(settingsfileReadAll(path()),
              Header
                  + "  <setting name=\"Environment/Win &quot;1&quot; &amp; &lt;2&gt;\">"
                    "a&lt;b&gt;&amp;&quot;c&quot; &apos;d&apos; \xC2\xB7 \xC3\xA9</setting>\n"
                  + Footer);
    SettingsFile again(path());
    ASSERT_TRUE(again.reload());
    EXPECT_EQ(again.value(QStringLiteral("Environment/Win \"1\" & <2>")),
              QString::fromUtf8("a<b>&\"c\" 'd' \xC2\xB7 \xC3\xA9"));
}

struct RoundTripCase
{
    const char *name;
    QString value;
};

class SettingsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The text reads back unchanged both as a value and inside a key (which is
// written in an attribute).
TEST_P(SettingsRoundTrip, ValueAndKeyReadBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.xml"));
    SettingsFile store(path);
    const QString key = QStringLiteral("k/") + GetParam().value;
    store.setValue(QStringLiteral("k"), GetParam().value);
    store.setValue(key, QStringLiteral("keyed"));
    store.setValue(QStringLiteral("z"), QStringLiteral("after"));
    ASSERT_TRUE(store.write());
    SettingsFile reader(path);
    ASSERT_TRUE(reader.reload());
    EXPECT_EQ(reader.value(QStringLiteral("k"), QStringLiteral("<absent>")), GetParam().value);
    EXPECT_EQ(reader.value(key, QStringLiteral("<absent>")), QStringLiteral("keyed"));
    EXPECT_EQ(reader.value(QStringLiteral("z")), QStringLiteral("after"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRoundTrip,
    ::testing::Values(RoundTripCase { "literal_lt_reference", QStringLiteral("&lt;") },
                      RoundTripCase { "blanks_only", QStringLiteral("   ") },
                      RoundTripCase { "empty", QString() },
                      RoundTripCase { "line_feeds", QStringLiteral("a\n\nb\n") },
                      RoundTripCase { "carriage_return", QStringLiteral("x\r\ny\r") },
                      RoundTripCase { "tab", QStringLiteral("\t") },
                      RoundTripCase { "tab_and_line_feed_inside", QStringLiteral("a\tb\nc") },
                      RoundTripCase { "middle_dot", QString(QChar(0xB7)) },
                      RoundTripCase { "non_ascii", QString::fromUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80") },
                      RoundTripCase { "markup", QStringLiteral("<a href=\"x\">'y'</a>") },
                      RoundTripCase { "legacy_entity_text", QStringLiteral("&middot;&nbsp;") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, LegacyEntitiesStillRead)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    writeAll(path(), Header + "  <setting name=\"a\">x&middot;y&nbsp;z</setting>\n"
                              "  <setting name=\"b\">&amp;middot;</setting>\n"
                              "  <setting name=\"\">dropped</setting>\n"
                              "  <setting name=\"c\"/>\n"
                              "  <setting name=\"a\">later</setting>\n"
                     + Footer);
    SettingsFile store(path());
    ASSERT_TRUE(store.reload());
    EXPECT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.value(QStringLiteral("a")), QStringLiteral("later"));
    EXPECT_EQ(store.value(QStringLiteral("b")), QStringLiteral("&middot;"));
    EXPECT_EQ(store.value(QStringLiteral("c"), QStringLiteral("d")), QString());

    writeAll(path(), Header + "  <setting name=\"a\">x&middot;y&nbsp;z</setting>\n" + Footer);
    ASSERT_TRUE(store.reload());
    EXPECT_EQ(store.value(QStringLiteral("a")), QString::fromUtf8("x\xC2\xB7y z"));
}

TEST_F(SettingsFileTest, SecondWriteKeepsBackupAndLeavesNoNewFile)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(store.write());
    const QByteArray first = settingsfileReadAll(path());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".bak")));

    store.setValue(QStringLiteral("a"), QStringLiteral("2"));
    ASSERT_TRUE(store.write());
    EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".bak")), first);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".new")));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".lck")));
    EXPECT_TRUE(settingsfileReadAll(path()).contains("\">2</setting>"));
}

TEST_F(SettingsFileTest, SettingTheStoredValueLeavesTheStoreClean)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(store.write());
    SettingsFile reader(path());
    ASSERT_TRUE(reader.reload());
    EXPECT_TRUE(reader.setValue(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_FALSE(reader.isDirty());
    reader.setValue(QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_TRUE(reader.isDirty());
}

TEST_F(SettingsFileTest, FailedWriteIsReportedAndStaysDirty)
{
    // The settings live on a disk that fills up: the data cannot be written,
    // and the settings file must stay as it was.
    testsupport::ScratchFileSystem disk(m_dir.path());
    const QString file = disk.filePath(QStringLiteral("env.xml"));
    SettingsFile store(file);
    store.setValue(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(store.write());
    const QByteArray before = settingsfileReadAll(file);

    ASSERT_TRUE(disk.fill());
    store.setValue(QStringLiteral("a"), QString(64 * 1024, QLatin1Char('2')));
    EXPECT_FALSE(store.write());
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.isDirty());
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_EQ(store.errorString(), reason);
    disk.empty();
    EXPECT_EQ(settingsfileReadAll(file), before);
    QStringList left = disk.entries();
    left.removeAll(QStringLiteral("env.xml.bak"));
    EXPECT_EQ(left, QStringList({ "env.xml", "env.xml.lck" })) << "no temporary file is left";

    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(settingsfileReadAll(file).contains("\">222"));
}

// The settings file the user keeps behind a link, with mode 0640 and a
// group of its own: every write keeps the link, the mode and the group.
TEST_F(SettingsFileTest, WritesKeepTheUsersLinkModeAndGroup)
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    testsupport::KeptFile kept(path(), Header + Footer);
    SettingsFile store(path());
    ASSERT_TRUE(store.reload());
    store.setValue(QStringLiteral("a"), QStringLiteral("kept"));
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(kept.keptWith("\">kept</setting>"));
}

TEST_F(SettingsFileTest, FailedRenameIsReportedAndStaysDirty)
{
    // A folder where the file should be: the new file cannot replace it.
    QDir().mkpath(path() + QStringLiteral("/occupied"));
    SettingsFile store(path());
    store.setValue(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_FALSE(store.write());
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".new")));
}

TEST_F(SettingsFileTest, OtherProcessChangeIsMergedWithOurs)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("A"), QStringLiteral("0"));
    store.setValue(QStringLiteral("B"), QStringLiteral("0"));
    store.setValue(QStringLiteral("C"), QStringLiteral("0"));
    ASSERT_TRUE(store.write());

    store.setValue(QStringLiteral("A"), QStringLiteral("mine"));
    store.remove(QStringLiteral("C"));
    changeInOtherProcess(path(), QStringLiteral("B"), QStringLiteral("theirs"));

    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.value(QStringLiteral("B")), QStringLiteral("theirs"));
    SettingsFile check(path());
    ASSERT_TRUE(check.reload());
    EXPECT_EQ(check.value(QStringLiteral("A")), QStringLiteral("mine"));
    EXPECT_EQ(check.value(QStringLiteral("B")), QStringLiteral("theirs"));
    EXPECT_EQ(check.value(QStringLiteral("C"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(check.entries().size(), 2);
}

TEST_F(SettingsFileTest, OtherProcessChangeWithoutOursReloadsAndWritesNothing)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("A"), QStringLiteral("0"));
    ASSERT_TRUE(store.write());
    changeInOtherProcess(path(), QStringLiteral("B"), QStringLiteral("theirs"));
    const auto stamp = SettingsFile::stampOf(path());
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.value(QStringLiteral("B")), QStringLiteral("theirs"));
    EXPECT_EQ(SettingsFile::stampOf(path()), stamp);
    EXPECT_FALSE(store.save()); // now in step with the file
}

struct DamagedCase
{
    const char *name;
    QByteArray content;
};

class SettingsDamagedFile : public ::testing::TestWithParam<DamagedCase>
{
protected:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("env.xml")); }
};

// A file that cannot be parsed once stopped every save, in this run and the
// next ones; it is moved aside and the settings are written.
TEST_P(SettingsDamagedFile, IsMovedAsideAndTheSettingsWritten)
{
    writeAll(path(), GetParam().content);
    for (const bool loadedFirst : {true, false}) {
        SCOPED_TRACE(loadedFirst ? "damaged at load" : "damaged after a write");
        SettingsFile store(path());
        if (loadedFirst) {
            EXPECT_FALSE(store.reload());
        } else {
            store.setValue(QStringLiteral("A"), QStringLiteral("0"));
            ASSERT_TRUE(store.write());
            writeAll(path(), GetParam().content);
        }
        store.setValue(QStringLiteral("A"), QStringLiteral("1"));
        EXPECT_FALSE(store.save());
        EXPECT_FALSE(store.isDirty());
        EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".damaged")), GetParam().content);
        SettingsFile check(path());
        ASSERT_TRUE(check.reload());
        EXPECT_EQ(check.value(QStringLiteral("A")), QStringLiteral("1"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDamagedFile,
    ::testing::Values(DamagedCase{"empty", {}},
                      DamagedCase{"cut_short", Header + "  <setting name=\"B\">bro"},
                      DamagedCase{"garbage", QByteArray("\x7f\x45\x4c\x46\x02\x01\x00\x00", 8)},
                      DamagedCase{"unclosed_root", Header}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing of it could be read, and nothing is written in its place until
// there is something to save; the damaged bytes are kept as they were.
TEST_F(SettingsFileTest, DamagedFileWithNothingToWriteIsKeptAsideAndNothingWritten)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    writeAll(path(), "<settings><setting name=\"B\">broken");
    SettingsFile store(path());
    EXPECT_FALSE(store.reload());
    EXPECT_FALSE(store.isDirty());
    store.save();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".damaged")),
              QByteArray("<settings><setting name=\"B\">broken"));
}

// A settings file cut in half (a full disk under another program, a crash
// of the file system) keeps every setting that was whole before the cut: they
// are saved to a new file, the cut one is kept aside byte for byte, and an
// older damaged copy is never replaced.
TEST_F(SettingsFileTest, ACutFileKeepsTheSettingsBeforeTheCut)
{
    SettingsFile seed(path());
    seed.setValue(QStringLiteral("A"), QStringLiteral("one"));
    seed.setValue(QStringLiteral("B"), QStringLiteral("two"));
    seed.setValue(QStringLiteral("C"), QStringLiteral("three"));
    ASSERT_TRUE(seed.write());
    const QByteArray whole = settingsfileReadAll(path());
    const QByteArray cut = whole.left(whole.indexOf("name=\"C\"") + 8);
    writeAll(path(), cut);
    writeAll(path() + QStringLiteral(".damaged"), "an older damaged copy");

    SettingsFile store(path());
    EXPECT_FALSE(store.reload());
    EXPECT_EQ(store.value(QStringLiteral("A")), QStringLiteral("one"));
    EXPECT_EQ(store.value(QStringLiteral("B")), QStringLiteral("two"));
    EXPECT_EQ(store.value(QStringLiteral("C"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".damaged-2")), cut);
    EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".damaged")), "an older damaged copy");
    EXPECT_TRUE(store.isDirty());
    store.save();
    EXPECT_FALSE(store.isDirty());

    SettingsFile check(path());
    ASSERT_TRUE(check.reload());
    EXPECT_EQ(check.value(QStringLiteral("A")), QStringLiteral("one"));
    EXPECT_EQ(check.value(QStringLiteral("B")), QStringLiteral("two"));
    EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".damaged-2")), cut);
}

// "Restore default window settings" removes keys by pattern; another
// instance that still has them and saves first must not bring them back.
TEST_F(SettingsFileTest, RemovalByPatternSurvivesAMergeWithAnotherStore)
{
    {
        SettingsFile seed(path());
        seed.setValue(QStringLiteral("Environment/Main Window/Geometry"), QStringLiteral("1,2"));
        seed.setValue(QStringLiteral("Environment/Main Window/State"), QStringLiteral("s"));
        seed.setValue(QStringLiteral("Other"), QStringLiteral("o"));
        ASSERT_TRUE(seed.write());
    }
    SettingsFile first(path());
    SettingsFile second(path());
    ASSERT_TRUE(first.reload());
    ASSERT_TRUE(second.reload());

    first.removeMatching(QStringLiteral("Environment/Main Window/*"));
    second.setValue(QStringLiteral("Other"), QStringLiteral("changed"));
    EXPECT_FALSE(second.save()); // writes its copy, the window keys included
    EXPECT_TRUE(first.save());   // merges with it

    for (SettingsFile *store : {&first, &second}) {
        store->save();
        SettingsFile check(path());
        ASSERT_TRUE(check.reload());
        EXPECT_EQ(check.entries().keys(), QStringList{QStringLiteral("Other")});
        EXPECT_EQ(check.value(QStringLiteral("Other")), QStringLiteral("changed"));
    }
    EXPECT_EQ(second.value(QStringLiteral("Environment/Main Window/State"), QStringLiteral("-")),
              QStringLiteral("-"));
}

TEST_F(SettingsFileTest, RemoveAndRemoveMatching)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("Environment/Win/Geometry"), QStringLiteral("1,2,3,4"));
    store.setValue(QStringLiteral("Environment/Win/Splitters/a/b"), QStringLiteral("5"));
    store.setValue(QStringLiteral("Environment/Other"), QStringLiteral("x"));
    store.setValue(QStringLiteral("Keep"), QStringLiteral("k"));
    ASSERT_TRUE(store.write());
    store.remove(QStringLiteral("Keep"));
    EXPECT_EQ(store.value(QStringLiteral("Keep"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(store.isDirty());
    store.removeMatching(QStringLiteral("Environment/Win/*"));
    EXPECT_EQ(store.entries().size(), 4); // Other, and three removal markers
    EXPECT_EQ(store.value(QStringLiteral("Environment/Win/Geometry"), QStringLiteral("-")),
              QStringLiteral("-"));
    ASSERT_TRUE(store.write());
    EXPECT_EQ(store.entries().size(), 1); // the marker has done its work
    SettingsFile check(path());
    ASSERT_TRUE(check.reload());
    EXPECT_EQ(check.entries().keys(), QStringList { QStringLiteral("Environment/Other") });

    SettingsFile store2(path());
    store2.removeMatching(QStringLiteral("nothing"));
    EXPECT_TRUE(store2.isDirty());
    store2.setValue(QStringLiteral("x1"), QStringLiteral("1"));
    store2.setValue(QStringLiteral("xa"), QStringLiteral("1"));
    store2.removeMatching(QStringLiteral("x[0-9]"));
    EXPECT_EQ(store2.value(QStringLiteral("x1"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(store2.value(QStringLiteral("xa")), QStringLiteral("1"));
}

TEST_F(SettingsFileTest, ResetToDefaultsKeepsTheFileAsBackup)
{
    SettingsFile store(path());
    store.setValue(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(store.write());
    const QByteArray content = settingsfileReadAll(path());
    store.resetToDefaults();
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(settingsfileReadAll(path() + QStringLiteral(".bak")), content);
    EXPECT_FALSE(store.reload());
}

TEST(SettingsFileHelpers, UnescapeOrderNeverFormsNewReferences)
{
    EXPECT_EQ(unescapeXmlText(QStringLiteral("&amp;lt;&lt;&nbsp;&middot;&apos;&quot;&gt;")),
              QString::fromUtf8("&lt;< \xC2\xB7'\">"));
    EXPECT_EQ(escapeXml(QStringLiteral("&<>\"'\r\x01")), QStringLiteral("&amp;&lt;&gt;&quot;&apos;&#13;"));
    EXPECT_EQ(escapeXml(QStringLiteral("\t\n")), QStringLiteral("\t\n"));
    EXPECT_EQ(escapeXmlAttribute(QStringLiteral("a\tb\nc\r&")), QStringLiteral("a&#9;b&#10;c&#13;&amp;"));
}

// A large settings save killed at random moments: the file holds the old
// settings or the new, whole, never a cut file and never nothing; and the
// next save that finishes leaves none of the killed saves' temporary files.
TEST(SettingsFileKill, AKilledSaveLeavesTheOldOrTheNewFileAndTheNextSaveItsTemporary)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("env.xml"));
    const auto fill = [](SettingsFile &store, char digit) {
        for (int i = 0; i < 2000; ++i)
            store.setValue(QStringLiteral("Environment/Key %1").arg(i),
                           QString(4096, QLatin1Char(digit)));
    };
    QByteArray oldBytes;
    QByteArray newBytes;
    {
        SettingsFile store(file);
        fill(store, '2');
        ASSERT_TRUE(store.write());
        newBytes = settingsfileReadAll(file);
        fill(store, '1');
        ASSERT_TRUE(store.write());
        oldBytes = settingsfileReadAll(file);
    }
    ASSERT_GT(newBytes.size(), 8000000);
    const testsupport::KillRounds outcome = testsupport::killAtRandomMoments(
        20, [&] { writeAll(file, oldBytes); },
        [&] {
            SettingsFile store(file);
            store.reload();
            fill(store, '2');
            store.save();
        },
        [&](int) { return testsupport::oldOrNew(file, oldBytes, newBytes); }, 1);
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join('\n').toStdString();
    EXPECT_GT(outcome.killedMidway, 0);

    SettingsFile store(file);
    store.reload();
    fill(store, '3');
    ASSERT_TRUE(store.save() || !store.isDirty()) << store.errorString().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// A settings folder that refuses the save's lock file for a reason of the
// system's, or one whose lock another program holds.
struct LockSetting
{
    QTemporaryDir dir;
    std::unique_ptr<testsupport::ScratchFileSystem> disk;
    std::unique_ptr<QTx::LockFile> held;
    QString folder;
    // Last: destroyed first, so that the rest is undone as root.
    std::unique_ptr<testsupport::AsUnprivilegedUser> user;

    QString file() const { return folder + QStringLiteral("/env.xml"); }
};

// Whether a row can run here: a precondition this machine lacks (an
// unprivileged user, the right to mount) skips it, any other step of its
// preparation that fails fails it; both empty when the folder is ready.
struct Readiness
{
    QString missing;
    QString failed;
};

Readiness failedTo(const QString &step)
{
    return { {}, QStringLiteral("%1: %2").arg(step, QString::fromLocal8Bit(std::strerror(errno))) };
}

struct LockReasonCase
{
    const char *name;
    // Leaves folder holding env.xml (and no lock file) as the row needs it.
    std::function<Readiness(LockSetting &)> prepare;
    // The reason the save must give.
    std::function<QString(const LockSetting &)> reason;
    bool lockFileMade;
};

void PrintTo(const LockReasonCase &row, std::ostream *os) { *os << row.name; }

class SettingsLockReason : public ::testing::TestWithParam<LockReasonCase>
{
};

const QByteArray KeptSettings = Header + "<setting name=\"a\">kept</setting>\n" + Footer;

// The folder and its settings file, as the user left them.
Readiness makeSettings(LockSetting &s)
{
    if (!QDir().mkpath(s.folder))
        return failedTo(QStringLiteral("make the folder ") + s.folder);
    QFile file(s.file());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(KeptSettings) != KeptSettings.size())
        return { {}, QStringLiteral("write %1: %2").arg(s.file(), file.errorString()) };
    return {};
}

// A folder of mode that permissions bind: the user's own (given to nobody,
// whom the test becomes, when it runs as root), or one of root's seen as
// nobody.
Readiness plainFolder(LockSetting &s, mode_t mode, bool toNobody)
{
    s.folder = s.dir.filePath(QStringLiteral("settings"));
    if (Readiness made = makeSettings(s); !made.failed.isEmpty())
        return made;
    if (::chmod(QFile::encodeName(s.dir.path()).constData(), 0755) != 0)
        return failedTo(QStringLiteral("open ") + s.dir.path() + QStringLiteral(" to others"));
    if (::geteuid() == 0 && !::getpwnam("nobody"))
        return { QStringLiteral("needs an unprivileged user: there is no user nobody"), {} };
    if (toNobody && !testsupport::AsUnprivilegedUser::giveToNobody(s.folder))
        return failedTo(QStringLiteral("give ") + s.folder + QStringLiteral(" to nobody"));
    if (::chmod(QFile::encodeName(s.folder).constData(), mode) != 0)
        return failedTo(QStringLiteral("set the mode of ") + s.folder);
    s.user = std::make_unique<testsupport::AsUnprivilegedUser>();
    if (!s.user->bound())
        return { QStringLiteral("needs an unprivileged user: root could not become nobody"), {} };
    if (!toNobody && !s.user->switched())
        return { QStringLiteral("needs another user's folder: runs as root only"), {} };
    return {};
}

} // namespace

// A save that cannot take its lock says why: the system's reason where the
// lock file cannot be made, and another program's lock only where one is
// held. Nothing is written and the settings stay to be saved.
TEST_P(SettingsLockReason, ASaveNamesWhyItCannotLock)
{
    const LockReasonCase &row = GetParam();
    LockSetting setting;
    const Readiness ready = row.prepare(setting);
    ASSERT_TRUE(ready.failed.isEmpty()) << ready.failed.toStdString();
    if (!ready.missing.isEmpty())
        GTEST_SKIP() << ready.missing.toStdString();
    SettingsFile store(setting.file());
    store.setValue(QStringLiteral("a"), QStringLiteral("new"));
    EXPECT_FALSE(store.save());
    EXPECT_EQ(store.errorString(), row.reason(setting));
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(settingsfileReadAll(setting.file()), KeptSettings);
    EXPECT_EQ(QFileInfo::exists(setting.file() + QStringLiteral(".lck")), row.lockFileMade);
}

namespace {

// Folders where the lock file cannot be made.
const LockReasonCase unwritableFolders[] = {
    LockReasonCase{"ReadOnlyMount",
        [](LockSetting &s) -> Readiness {
            s.disk = std::make_unique<testsupport::ScratchFileSystem>(s.dir.path());
            s.folder = s.disk->path();
            // Without a file system of its own, the folder is made
            // read-only by its mode, which binds no one but root.
            if (!s.disk->mounted() && ::geteuid() == 0)
                return { QStringLiteral("needs the right to mount, or to run as a user other than root"), {} };
            if (Readiness made = makeSettings(s); !made.failed.isEmpty())
                return made;
            if (!s.disk->setReadOnly(true))
                return failedTo(QStringLiteral("make ") + s.folder + QStringLiteral(" read-only"));
            return {};
        },
        [](const LockSetting &s) {
            return QString::fromLocal8Bit(std::strerror(s.disk->mounted() ? EROFS : EACCES));
        },
        false},
    LockReasonCase{"TheUsersOwn0555Folder", [](LockSetting &s) { return plainFolder(s, 0555, true); },
        [](const LockSetting &) { return QString::fromLocal8Bit(std::strerror(EACCES)); }, false},
    LockReasonCase{"AFolderOfAnotherUser", [](LockSetting &s) { return plainFolder(s, 0755, false); },
        [](const LockSetting &) { return QString::fromLocal8Bit(std::strerror(EACCES)); }, false}
};

std::vector<LockReasonCase> lockReasonCases()
{
    std::vector<LockReasonCase> rows(std::begin(unwritableFolders), std::end(unwritableFolders));
    rows.push_back(
        LockReasonCase{"ALockAnotherProgramHolds",
            [](LockSetting &s) -> Readiness {
                s.folder = s.dir.filePath(QStringLiteral("settings"));
                if (Readiness made = makeSettings(s); !made.failed.isEmpty())
                    return made;
                s.held = std::make_unique<QTx::LockFile>(s.file() + QStringLiteral(".lck"));
                if (!s.held->tryLock(0))
                    return { {}, QStringLiteral("take the lock %1.lck").arg(s.file()) };
                return {};
            },
            [](const LockSetting &s) {
                return QStringLiteral("another running program holds its lock %1.lck").arg(s.file());
            },
            true});
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Reasons, SettingsLockReason, ::testing::ValuesIn(lockReasonCases()),
    [](const auto &info) { return std::string(info.param.name); });

// Settings in a folder where the lock file cannot be made are read all the
// same, by the store and by a plain read, and no lock file is left there:
// nothing of this user's can be writing them.
class SettingsReadWithoutLock : public SettingsLockReason
{
};

TEST_P(SettingsReadWithoutLock, TheSettingsAreRead)
{
    const LockReasonCase &row = GetParam();
    LockSetting setting;
    const Readiness ready = row.prepare(setting);
    ASSERT_TRUE(ready.failed.isEmpty()) << ready.failed.toStdString();
    if (!ready.missing.isEmpty())
        GTEST_SKIP() << ready.missing.toStdString();
    SettingsFile store(setting.file());
    EXPECT_TRUE(store.reload());
    EXPECT_EQ(store.value(QStringLiteral("a")), QStringLiteral("kept"));
    EXPECT_FALSE(store.isDirty());
    SettingsMap map;
    EXPECT_TRUE(SettingsFile::readFile(setting.file(), map));
    EXPECT_EQ(map.value(QStringLiteral("a")).value, QStringLiteral("kept"));
    EXPECT_FALSE(QFileInfo::exists(setting.file() + QStringLiteral(".lck")));
}

INSTANTIATE_TEST_SUITE_P(Folders, SettingsReadWithoutLock, ::testing::ValuesIn(unwritableFolders),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// What the store told the user of the file while the test ran (notices of
// other files, told earlier in the process, wait for a teller too).
class ToldTexts
{
public:
    explicit ToldTexts(const QString &path)
    {
        QTx::setUserTeller([this, path](const QString &heading, const QString &text) {
            if (text.contains(path))
                texts.append(heading + QStringLiteral(": ") + text);
        });
    }
    ~ToldTexts() { QTx::setUserTeller(nullptr); }
    ToldTexts(const ToldTexts &) = delete;
    ToldTexts &operator=(const ToldTexts &) = delete;

    QStringList texts;
};

// What stands at a name, without following a link: its type and, for a
// link, where it points.
QString thingAt(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    return QString::number(status.st_mode & S_IFMT, 8);
}

struct NotAFileCase
{
    const char *name;
    // Puts the thing at path, in folder; what else it put in the folder.
    std::function<QStringList(const QString &folder, const QString &path)> plant;
};

void PrintTo(const NotAFileCase &row, std::ostream *os) { *os << row.name; }

class SettingsNotAFile : public ::testing::TestWithParam<NotAFileCase>
{
};

} // namespace

// The settings file replaced by a FIFO, a device or a link to one: the
// start reads nothing from it and does not wait for it, tells the user why
// with the defaults in use, and writes nothing through it, not even by
// renaming a new file over it. In a child: a start that blocks is ended
// after a bound no start comes near, and one that reads without end under a
// data limit.
TEST_P(SettingsNotAFile, IsToldAndNeitherReadNorWrittenThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString path = folder + QStringLiteral("/env.xml");
    QStringList expected = GetParam().plant(folder, path);
    const QString before = thingAt(path);
    ASSERT_NE(before, QStringLiteral("nothing"));

    QElapsedTimer clock;
    clock.start();
    const testsupport::ChildResult start = testsupport::runInChild(
        [&] {
            testsupport::DataLimit limit(qint64(256) << 20);
            ToldTexts told(path);
            SettingsFile store(path);
            QStringList lines;
            lines << QStringLiteral("reload %1: %2").arg(store.reload()).arg(store.errorString());
            lines << QStringLiteral("a: '%1'").arg(store.value(QStringLiteral("a"), QStringLiteral("default")));
            store.setValue(QStringLiteral("a"), QStringLiteral("new"));
            store.save();
            lines << QStringLiteral("save dirty %1: %2").arg(store.isDirty()).arg(store.errorString());
            lines << QStringLiteral("write %1: %2").arg(store.write()).arg(store.errorString());
            store.resetToDefaults();
            lines << told.texts;
            return lines.join(QLatin1Char('\n')).toUtf8();
        },
        [&] { return clock.elapsed() > 120000; });
    ASSERT_TRUE(start.finished) << (start.endedEarly ? "the start blocked" : "the start died");
    const QStringList lines = QString::fromUtf8(start.output).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5) << start.output.constData();
    EXPECT_EQ(lines.at(0), QStringLiteral("reload 0: it is not a regular file"));
    EXPECT_EQ(lines.at(1), QStringLiteral("a: 'default'"));
    EXPECT_EQ(lines.at(2), QStringLiteral("save dirty 1: it is not a regular file"));
    EXPECT_EQ(lines.at(3), QStringLiteral("write 0: it is not a regular file"));
    EXPECT_EQ(lines.mid(4),
              QStringList({ QStringLiteral("Settings file not read: The settings file %1 could not be read: it is "
                                           "not a regular file. It was left where it is, unchanged. The settings "
                                           "are at their defaults, and none are saved there while it stands.")
                                .arg(path) }));
    EXPECT_EQ(thingAt(path), before);
    expected << QStringLiteral("env.xml") << QStringLiteral("env.xml.lck");
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Things, SettingsNotAFile,
    ::testing::Values(
        NotAFileCase { "AFifo",
            [](const QString &, const QString &path) {
                EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                return QStringList();
            } },
        NotAFileCase { "ALinkToAFifo",
            [](const QString &folder, const QString &path) {
                EXPECT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);
                EXPECT_TRUE(QFile::link(folder + QStringLiteral("/pipe"), path));
                return QStringList({ QStringLiteral("pipe") });
            } },
        NotAFileCase { "ALinkToADeviceWithoutEnd",
            [](const QString &, const QString &path) {
                EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
                return QStringList();
            } },
        NotAFileCase { "ALinkToAnEmptyDevice",
            [](const QString &, const QString &path) {
                EXPECT_TRUE(QFile::link(QStringLiteral("/dev/null"), path));
                return QStringList();
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// A link at the lock file's name, pointing nowhere yet: neither a read nor a
// save makes a file where it points. The read goes on without the lock, as
// where no lock file can be made; the save names the link and keeps the
// settings to be saved.
TEST_F(SettingsFileTest, ALinkAtTheLockFilesNameIsNotFollowed)
{
    const QString folder = QFileInfo(path()).path();
    QDir().mkpath(folder + QStringLiteral("/elsewhere"));
    writeAll(path(), KeptSettings);
    const QString pointed = folder + QStringLiteral("/elsewhere/made-by-the-lock");
    ASSERT_TRUE(QFile::link(pointed, path() + QStringLiteral(".lck")));

    SettingsFile store(path());
    EXPECT_TRUE(store.reload());
    EXPECT_EQ(store.value(QStringLiteral("a")), QStringLiteral("kept"));
    SettingsMap map;
    EXPECT_TRUE(SettingsFile::readFile(path(), map));
    store.setValue(QStringLiteral("a"), QStringLiteral("new"));
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.errorString(),
              QStringLiteral("its lock file %1.lck is a symbolic link, which is not followed").arg(path()));
    EXPECT_FALSE(store.write());
    EXPECT_EQ(settingsfileReadAll(path()), KeptSettings);
    EXPECT_FALSE(QFileInfo::exists(pointed));
    EXPECT_EQ(thingAt(path() + QStringLiteral(".lck")), QStringLiteral("link to ") + pointed);
}

// A read that waits a second for a lock another program holds fails, and
// says so: which lock, to the caller and to the user, with the settings at
// their defaults.
TEST_F(SettingsFileTest, AReadThatCannotTakeTheLockSaysWhoHoldsIt)
{
    QDir().mkpath(QFileInfo(path()).path());
    writeAll(path(), KeptSettings);
    QTx::LockFile held(path() + QStringLiteral(".lck"));
    ASSERT_TRUE(held.tryLock(0));
    ToldTexts told(path());
    SettingsFile store(path());
    EXPECT_FALSE(store.reload());
    const QString reason = QStringLiteral("another running program holds its lock %1.lck").arg(path());
    EXPECT_EQ(store.errorString(), reason);
    EXPECT_EQ(store.value(QStringLiteral("a"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(told.texts,
              QStringList({ QStringLiteral("Settings file not read: The settings file %1 could not be read: %2. It "
                                           "was left where it is, unchanged. The settings are at their defaults "
                                           "for now.")
                                .arg(path(), reason) }));
}
