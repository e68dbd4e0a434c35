#include "editor/codeedit.h"
#include "editor/codeeditencoding.h"
#include "foundation/directories.h"
#include "foundation/savefile.h"
#include "common/childsave.h"
#include "common/scriptedanswers.h"
#include "editor/codeedit_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void codeeditrecoveryWriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray codeeditrecoveryReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A recovery copy as the editor writes it: the text, then a tag, the text's
// length (64 bits, little-endian) and its SHA-256.
QByteArray checkedCopy(const QByteArray &text)
{
    QByteArray copy = text + "ZRVCOPY1";
    for (int i = 0; i < 8; ++i)
        copy.append(char((quint64(text.size()) >> (8 * i)) & 0xff));
    return copy + QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

// The text of a copy whose check holds; "<bad copy>" otherwise.
QByteArray copyText(const QString &path)
{
    const QByteArray copy = codeeditrecoveryReadBytes(path);
    const QByteArray text = copy.left(std::max<qsizetype>(copy.size() - 48, 0));
    return copy == checkedCopy(text) ? text : QByteArray("<bad copy>");
}

void ageFile(const QString &path, int days)
{
    const time_t when = ::time(nullptr) - time_t(days) * 86400 - 3600;
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ::utimes(QFile::encodeName(path).constData(), times);
}

// A process of its own that holds the lock on a file until it is told to
// go, as a second running IDE holds its copies.
class LockHolder
{
public:
    explicit LockHolder(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::pipe(m_ready) != 0 || ::pipe(m_release) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            (void)!::write(m_ready[1], &ok, 1);
            char c;
            (void)!::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        char ok = 'n';
        (void)!::read(m_ready[0], &ok, 1);
        m_locked = ok == 'y';
    }
    ~LockHolder()
    {
        if (m_child > 0) {
            (void)!::write(m_release[1], "x", 1);
            ::waitpid(m_child, nullptr, 0);
        }
        for (int fd : {m_ready[0], m_ready[1], m_release[0], m_release[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool locked() const { return m_locked; }

private:
    int m_ready[2] = {-1, -1};
    int m_release[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_locked = false;
};

class CodeEditRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("TAMSOLIN_ROOT_USER_DIR", QFile::encodeName(dir.filePath(QStringLiteral("root"))));
        clearRootUserDirectoryCache();
        CodeEditOptions o;
        o.defaultLineEnding = CodeEditEncoding::Lf;
        o.defaultTextEncoding = QStringLiteral("UTF-8");
        o.autoRecoveryInterval = 5;
        o.autoRecoveryDays = 3;
        CodeEdit::environmentOptions() = o;
        setCodeEditAutoRecoveryInterval(5);
        edit = std::make_unique<CodeEdit>();
        edit->settingChanged();
        path = dir.filePath(QStringLiteral("src/f.txt"));
        codeeditrecoveryWriteBytes(path, "a\r\nb");
    }
    void TearDown() override
    {
        edit.reset();
        setCodeEditAutoRecoveryInterval(0);
        CodeEdit::environmentOptions() = CodeEditOptions();
        qunsetenv("TAMSOLIN_ROOT_USER_DIR");
        clearRootUserDirectoryCache();
    }
    QString copyOf(const QString &file) const
    {
        const QString folder = QFileInfo(file).path();
        return dir.filePath(QStringLiteral("root/Morvec Halvorin/v3/backups/"))
            + QString::fromLatin1(
                QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Md5).toHex())
            + QLatin1Char('/') + QFileInfo(file).fileName();
    }

    QTemporaryDir dir;
    std::unique_ptr<CodeEdit> edit;
    QString path;
};

TEST_F(CodeEditRecoveryTest, ModifiedDocumentGetsACopyThatUndoRemoves)
{
    ASSERT_TRUE(edit->load(Path(path)));
    const QString copy = copyOf(path);
    EXPECT_EQ(CodeEdit::autoRecoveryFileName(Path(path)), copy);
    EXPECT_FALSE(edit->autoRecoveryTimerActive());
    edit->core().insertText({0, 1}, QStringLiteral("x"));
    EXPECT_TRUE(edit->autoRecoveryTimerActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return copyText(copy) == QByteArray("ax\r\nb"); }, 120000));
    EXPECT_TRUE(edit->ownsRecoveryCopy());
    edit->undo();
    EXPECT_FALSE(edit->modified());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
    EXPECT_FALSE(edit->autoRecoveryTimerActive());
}

TEST_F(CodeEditRecoveryTest, SaveRemovesTheCopy)
{
    ASSERT_TRUE(edit->load(Path(path)));
    edit->core().insertText({0, 0}, QStringLiteral("y"));
    edit->autoRecoveryTimeout();
    ASSERT_TRUE(QFileInfo::exists(copyOf(path)));
    ASSERT_TRUE(edit->save());
    EXPECT_FALSE(QFileInfo::exists(copyOf(path)));
}

TEST_F(CodeEditRecoveryTest, UnsavedEditorsShareTheUnsavedFolder)
{
    EXPECT_EQ(CodeEdit::autoRecoveryFileName(Path(QStringLiteral("File1.txt"))),
              dir.filePath(QStringLiteral("root/Morvec Halvorin/v3/backups/unsaved/File1.txt")));
}

TEST_F(CodeEditRecoveryTest, FoldersDifferingOutsideLatin1KeepApart)
{
    EXPECT_NE(CodeEdit::autoRecoveryFileName(Path(QStringLiteral("/tmp/\u0410/f.c"))),
              CodeEdit::autoRecoveryFileName(Path(QStringLiteral("/tmp/\u0411/f.c"))));
}

struct RecoverCase
{
    const char *name;
    const char *button;
    QStringList lines;
    bool modified;
    bool copyKept;
};

void PrintTo(const RecoverCase &c, std::ostream *os) { *os << c.name; }

class RecoverOnLoad : public CodeEditRecoveryTest, public ::testing::WithParamInterface<RecoverCase>
{
};

TEST_P(RecoverOnLoad, AsksAndFollowsTheAnswer)
{
    const RecoverCase &c = GetParam();
    codeeditrecoveryWriteBytes(copyOf(path), checkedCopy("a\r\nrecovered\r\n"));
    ScriptedAnswers answers(QStringList{c.button});
    ASSERT_TRUE(edit->load(Path(path)));
    EXPECT_EQ(answers.headings, QStringList{QStringLiteral("Recover File")});
    EXPECT_EQ(edit->getAllLines(), c.lines);
    EXPECT_EQ(edit->modified(), c.modified);
    EXPECT_EQ(QFileInfo::exists(copyOf(path)), c.copyKept);
    EXPECT_EQ(edit->ownsRecoveryCopy(), c.modified);
}

INSTANTIATE_TEST_SUITE_P(Answers, RecoverOnLoad, ::testing::Values(
    RecoverCase{"Recover", "Recover", {"a", "recovered", ""}, true, true},
    RecoverCase{"Discard", "Discard", {"a", "b"}, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeEditRecoveryTest, RecoveredDocumentUndoesToTheFile)
{
    codeeditrecoveryWriteBytes(copyOf(path), checkedCopy("a\nrecovered\n"));
    ScriptedAnswers answers(QStringList{"Recover"});
    ASSERT_TRUE(edit->load(Path(path)));
    edit->undo();
    EXPECT_EQ(edit->getAllLines(), (QStringList{"a", "b"}));
    EXPECT_FALSE(edit->modified());
}

TEST_F(CodeEditRecoveryTest, CopyLockedByAnotherProcessIsNeitherOfferedNorPurged)
{
    const QString copy = copyOf(path);
    codeeditrecoveryWriteBytes(copy, "theirs\n");
    ageFile(copy, 4);
    const QString stale = dir.filePath(QStringLiteral("root/Morvec Halvorin/v3/backups/old/g.txt"));
    codeeditrecoveryWriteBytes(stale, "old\n");
    ageFile(stale, 4);
    const QString fresh = dir.filePath(QStringLiteral("root/Morvec Halvorin/v3/backups/new/h.txt"));
    codeeditrecoveryWriteBytes(fresh, "new\n");
    ageFile(fresh, 2);
    LockHolder holder(copy);
    ASSERT_TRUE(holder.locked());
    ScriptedAnswers answers(QStringList{});
    ASSERT_TRUE(edit->load(Path(path)));
    EXPECT_TRUE(answers.headings.isEmpty());
    EXPECT_FALSE(edit->modified());
    // A modified editor does not take over the copy either.
    edit->core().insertText({0, 0}, QStringLiteral("z"));
    edit->autoRecoveryTimeout();
    EXPECT_FALSE(edit->ownsRecoveryCopy());
    EXPECT_EQ(edit->removeExpiredAutoRecoveryFiles(), 3);
    EXPECT_EQ(codeeditrecoveryReadBytes(copy), QByteArray("theirs\n"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(stale).path()));
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST_F(CodeEditRecoveryTest, NoIntervalWritesNoCopyButOffersOne)
{
    setCodeEditAutoRecoveryInterval(0);
    CodeEdit::environmentOptions().autoRecoveryInterval = 0;
    edit->settingChanged();
    codeeditrecoveryWriteBytes(copyOf(path), checkedCopy("x\n"));
    {
        ScriptedAnswers answers(QStringList{"Discard"});
        ASSERT_TRUE(edit->load(Path(path)));
        EXPECT_EQ(answers.headings.size(), 1);
    }
    edit->core().insertText({0, 0}, QStringLiteral("z"));
    EXPECT_FALSE(edit->autoRecoveryTimerActive());
}

TEST_F(CodeEditRecoveryTest, CrOnlyAndUtf16CopiesSplitAsALoadDoes)
{
    codeeditrecoveryWriteBytes(path, QByteArray("\xFF\xFE" "a\0\r\0b\0", 8));
    {
        ScriptedAnswers none(QStringList{});
        ASSERT_TRUE(edit->load(Path(path)));
    }
    EXPECT_EQ(edit->lineEnding(), 2);
    edit->core().insertText({1, 1}, QStringLiteral("c"));
    edit->autoRecoveryTimeout();
    EXPECT_EQ(copyText(copyOf(path)), QByteArray("\xFF\xFE" "a\0\r\0b\0c\0", 10));
    // A second editor (after the first is gone, leaving its copy) recovers it.
    edit.reset();
    edit = std::make_unique<CodeEdit>();
    edit->settingChanged();
    ScriptedAnswers answers(QStringList{"Recover"});
    ASSERT_TRUE(edit->load(Path(path)));
    EXPECT_EQ(edit->getAllLines(), (QStringList{"a", "bc"}));
}

} // namespace

namespace {

// A copy whose check fails (cut short by a full disk or a crash while an
// older version wrote it in place, or written by an older version without
// the check) must never stand in for the file: it is not offered, and the
// file loads as it is. It may hold the only copy of unsaved text: it is
// kept aside, unchanged, and the user told where; an empty one holds nothing
// and goes.
struct CutCopyCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &)> damage;
    bool keptAside;
};

void PrintTo(const CutCopyCase &c, std::ostream *os) { *os << c.name; }

class CutCopy : public CodeEditRecoveryTest, public ::testing::WithParamInterface<CutCopyCase>
{
};

} // namespace

TEST_P(CutCopy, IsNeverOfferedAndKeptAsideUnlessEmpty)
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    const QString copy = copyOf(path);
    const QByteArray damaged = GetParam().damage(checkedCopy(text));
    codeeditrecoveryWriteBytes(copy, damaged);
    QSignalSpy messages(edit.get(), &CodeEdit::message);
    {
        ScriptedAnswers none(QStringList{});
        ASSERT_TRUE(edit->load(Path(path)));
        EXPECT_TRUE(none.headings.isEmpty());
    }
    EXPECT_EQ(edit->getAllLines(), (QStringList{"a", "b"}));
    EXPECT_FALSE(edit->modified());
    ASSERT_EQ(messages.size(), 1);
    const QString message = messages.first().first().toString();
    const QString aside = copy + QStringLiteral(".damaged");
    EXPECT_FALSE(QFileInfo::exists(copy));
    if (GetParam().keptAside) {
        EXPECT_EQ(codeeditrecoveryReadBytes(aside), damaged);
        EXPECT_TRUE(message.contains(QStringLiteral("kept unchanged as ") + aside)) << message.toStdString();
        // The next copy of the file does not replace the kept one.
        edit->core().insertText({0, 0}, QStringLiteral("new "));
        edit->autoRecoveryTimeout();
        EXPECT_EQ(copyText(copy), QByteArray("new a\r\nb"));
        EXPECT_EQ(codeeditrecoveryReadBytes(aside), damaged);
    } else {
        EXPECT_FALSE(QFileInfo::exists(aside));
        EXPECT_TRUE(message.contains(QStringLiteral("discarded"))) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, CutCopy, ::testing::Values(
    CutCopyCase{"CutInTheText", [](const QByteArray &copy) { return copy.left(copy.size() / 2); }, true},
    CutCopyCase{"CutInTheCheck", [](const QByteArray &copy) { return copy.left(copy.size() - 5); }, true},
    CutCopyCase{"OneByteChanged", [](const QByteArray &copy) { QByteArray c = copy; c[10] = 'X'; return c; }, true},
    CutCopyCase{"WithoutACheck", [](const QByteArray &) { return QByteArray("line 0\r\nline 1\r\nli"); }, true},
    CutCopyCase{"Empty", [](const QByteArray &) { return QByteArray(); }, false}
), [](const auto &info) { return std::string(info.param.name); });

// A kept-aside copy is the user's: the expiry of old copies leaves it.
TEST_F(CodeEditRecoveryTest, AKeptAsideCopyOutlivesTheExpiry)
{
    const QString copy = copyOf(path);
    codeeditrecoveryWriteBytes(copy, "an older version's copy\n");
    {
        ScriptedAnswers none(QStringList{});
        ASSERT_TRUE(edit->load(Path(path)));
    }
    const QString aside = copy + QStringLiteral(".damaged");
    ASSERT_TRUE(QFileInfo::exists(aside));
    ageFile(aside, 30);
    edit->removeExpiredAutoRecoveryFiles();
    EXPECT_EQ(codeeditrecoveryReadBytes(aside), QByteArray("an older version's copy\n"));
}

// The copy is replaced whole: an editor killed at any moment of writing it
// leaves the previous copy or the new one, each passing its check.
TEST_F(CodeEditRecoveryTest, AKillWhileTheCopyIsWrittenLeavesAWholeCopy)
{
    QByteArray text;
    for (int i = 0; i < 400000; ++i)
        text += "int value_" + QByteArray::number(i) + " = " + QByteArray::number(i * 7) + ";\n";
    codeeditrecoveryWriteBytes(path, text);
    {
        ScriptedAnswers none(QStringList{});
        ASSERT_TRUE(edit->load(Path(path)));
    }
    edit->core().insertText({0, 0}, QStringLiteral("// changed\n"));
    const QByteArray previous = checkedCopy("an older copy\n");
    const QByteArray next = checkedCopy("// changed\n" + text);
    const QString copy = copyOf(path);
    const testsupport::KillRounds rounds = testsupport::killAtRandomMoments(
        20, [&] { QTx::removeSaveLeftovers(copy); codeeditrecoveryWriteBytes(copy, previous); },
        [&] { edit->autoRecoveryTimeout(); },
        [&](int) { return testsupport::oldOrNew(copy, previous, next); }, 10);
    EXPECT_EQ(rounds.failures, QStringList());
    EXPECT_GE(rounds.killedMidway, 10);
}

// An editor killed while it wrote its first copy of a file leaves the copy's
// temporary file in the recovery folder: it goes when the file is opened
// again (and its copy offered and recovered, where a whole one was left).
TEST_F(CodeEditRecoveryTest, AKilledFirstCopyLeavesNoTemporaryOnceTheFileIsReopened)
{
    QByteArray text;
    for (int i = 0; i < 200000; ++i)
        text += "int value_" + QByteArray::number(i) + " = " + QByteArray::number(i * 7) + ";\n";
    codeeditrecoveryWriteBytes(path, text);
    {
        ScriptedAnswers none(QStringList{});
        ASSERT_TRUE(edit->load(Path(path)));
    }
    // At the end, so that a recovery changes one line.
    const int last = edit->core().buffer().lineCount() - 1;
    edit->core().insertText({last, 0}, QStringLiteral("// changed"));
    ASSERT_FALSE(edit->ownsRecoveryCopy());
    const QString copy = copyOf(path);
    const QString folder = QFileInfo(copy).path();
    const auto temporaries = [&folder] {
        return QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    };
    int recovered = 0;
    const testsupport::KillRounds rounds = testsupport::killAtRandomMoments(
        20, [&] { QDir(folder).removeRecursively(); },
        [&] { edit->autoRecoveryTimeout(); },
        [&](int) {
            auto reopened = std::make_unique<CodeEdit>();
            reopened->settingChanged();
            ScriptedAnswers answers("Recover");
            if (!reopened->load(Path(path)))
                return QStringLiteral("the file did not load");
            if (!answers.headings.isEmpty()) {
                ++recovered;
                if (reopened->getAllLines().last() != QStringLiteral("// changed"))
                    return QStringLiteral("the recovered text is not the editor's");
            }
            const QStringList left = temporaries();
            return left.isEmpty() ? QString() : QStringLiteral("left %1").arg(left.join(QLatin1Char(' ')));
        },
        10);
    EXPECT_EQ(rounds.failures, QStringList());
    EXPECT_GE(rounds.killedMidway, 10);
    // Every save that ended was offered; so was one killed after its rename.
    EXPECT_GE(recovered, rounds.finished);
}

namespace {

// An editor killed while it wrote a copy, after previous (a copy renamed
// into place before; empty: none) and with written of the new copy's
// temporary file on disk.
struct KilledCopyWriteCase
{
    const char *name;
    bool previous;
    // Of the newer copy, what reached the temporary file.
    std::function<QByteArray(const QByteArray &)> written;
    // The text offered (its last line), or empty when nothing is.
    const char *offeredLastLine;
    bool keptAside;
};

void PrintTo(const KilledCopyWriteCase &c, std::ostream *os) { *os << c.name; }

class KilledCopyWrite : public CodeEditRecoveryTest, public ::testing::WithParamInterface<KilledCopyWriteCase>
{
};

} // namespace

// The newest unsaved text is never swept: a copy written whole whose write
// was killed just before its rename is newer than the copy at the name and
// is the one offered; a cut one is kept aside as any damaged copy, and the
// copy before it offered; an empty one goes.
TEST_P(KilledCopyWrite, TheNewestWholeCopyIsOfferedAndNoTextIsLost)
{
    const KilledCopyWriteCase &row = GetParam();
    const QString copy = copyOf(path);
    QDir().mkpath(QFileInfo(copy).path());
    if (row.previous)
        codeeditrecoveryWriteBytes(copy, checkedCopy("a\r\nolder copy\r\n"));
    QByteArray newer = "a\r\n";
    for (int i = 0; i < 20000; ++i)
        newer += "line " + QByteArray::number(i) + "\r\n";
    newer += "newest copy\r\n";
    const QByteArray written = row.written(checkedCopy(newer));
    ASSERT_GT(written.size() == 0 ? 1 << 17 : written.size(), 1 << 16) << "reaches the file in one write";
    testsupport::runInChild([&] {
        QTx::SaveFile killed(copy);
        killed.open(QIODevice::WriteOnly);
        killed.write(written);
        ::_exit(0); // as a kill before the rename: no commit, no destructor
        return QByteArray();
    });
    const QString folder = QFileInfo(copy).path();
    ASSERT_EQ(QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).size(), 1);

    QSignalSpy messages(edit.get(), &CodeEdit::message);
    ScriptedAnswers answers(QStringList{QStringLiteral("Recover")});
    ASSERT_TRUE(edit->load(Path(path)));
    const QString offered = QString::fromLatin1(row.offeredLastLine);
    EXPECT_EQ(answers.headings,
              offered.isEmpty() ? QStringList() : QStringList{QStringLiteral("Recover File")});
    const QStringList lines = edit->getAllLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(lines.size() - 2), offered.isEmpty() ? QStringLiteral("a") : offered);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden), QStringList());
    const QString aside = copy + QStringLiteral(".damaged");
    EXPECT_EQ(QFileInfo::exists(aside), row.keptAside);
    if (row.keptAside) {
        EXPECT_EQ(codeeditrecoveryReadBytes(aside), written);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().first().toString().contains(QStringLiteral("kept unchanged as ") + aside));
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, KilledCopyWrite, ::testing::Values(
    KilledCopyWriteCase{"WholeAfterAnOlderCopy", true, [](const QByteArray &c) { return c; }, "newest copy", false},
    KilledCopyWriteCase{"WholeAndTheFirst", false, [](const QByteArray &c) { return c; }, "newest copy", false},
    KilledCopyWriteCase{"CutAfterAnOlderCopy", true, [](const QByteArray &c) { return c.left(c.size() - 20); },
                        "older copy", true},
    KilledCopyWriteCase{"CutAndTheFirst", false, [](const QByteArray &c) { return c.left(c.size() / 2); }, "", true},
    KilledCopyWriteCase{"EmptyAfterAnOlderCopy", true, [](const QByteArray &) { return QByteArray(); },
                        "older copy", false}
), [](const auto &info) { return std::string(info.param.name); });
