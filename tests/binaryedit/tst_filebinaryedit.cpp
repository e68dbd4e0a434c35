/*
 * Checks a byte editor against real files in temporary folders, the undo history that replays
 * steps on it, and the gap buffer on its own. In the saving tests makeFile writes known bytes, the
 * editor loads them, edits change the copy in memory, and the result is read back from disk with
 * QFile. The history does not watch the editor, so a test has to record each edit itself. The
 * message box answerer, the write confirmation, the file-size limit and the signal handler are
 * shared by the whole process and are put back after use.
 */
#include "binaryedit/binaryeditaction.h"
#include "binaryedit/bytegapbuffer.h"
#include "binaryedit/filebinaryedit.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/zorvanmessagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The QFile destructor closes the file on return, so the bytes are on disk before a caller opens
// the path. A plain literal passed as bytes ends at its first zero byte.
QString makeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

TEST(FileBinaryEdit, MissingFileIsEmptyReadOnlyAndFixedSize)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(dir.filePath("none.bin")));
    EXPECT_EQ(edit.size(), 0u);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_TRUE(edit.isFixedSize());

    // With no path there is no missing file, and the empty editor can be changed and can grow.
    FileBinaryEdit unnamed;
    EXPECT_FALSE(unnamed.isReadOnly());
    EXPECT_FALSE(unnamed.isFixedSize());
}

TEST(FileBinaryEdit, FixedSizeAndReadOnlyRules)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(makeFile(dir, "a.bin", "\x01\x02\x03\x04")));
    ASSERT_FALSE(edit.isReadOnly());
    ASSERT_EQ(edit.size(), 4u);

    // From here the length is held at 4. Calls that would change it return false, while removeByte
    // still succeeds because it has a form that keeps the length.
    EXPECT_TRUE(edit.setFixedSize(true));
    EXPECT_FALSE(edit.insertByte(0, 9));
    EXPECT_FALSE(edit.resize(8));
    EXPECT_TRUE(edit.removeByte(1)); // writes 0 in place
    // The explicit length is needed because the literal holds a zero byte, where a plain
    // conversion would stop.
    EXPECT_EQ(edit.data(), QByteArray("\x01\x00\x03\x04", 4));
    EXPECT_TRUE(edit.overwriteByte(1, 7));

    edit.setReadOnly(true);
    EXPECT_FALSE(edit.overwriteByte(0, 5));
    EXPECT_FALSE(edit.removeByte(0)); // read-only data are never changed
    // Fixed-size cannot be cleared while read-only is set. The toggle below returns the new
    // read-only state, so false means that editing is allowed again.
    EXPECT_FALSE(edit.setFixedSize(false));
    EXPECT_TRUE(edit.isFixedSize());
    EXPECT_FALSE(edit.toggleReadOnly());
    EXPECT_TRUE(edit.isFixedSize()); // clearing read-only keeps fixed-size
    EXPECT_EQ(edit.data(), QByteArray("\x01\x07\x03\x04", 4));
}

TEST(FileBinaryEdit, InsertPastTheEndGrowsWithZeros)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(makeFile(dir, "a.bin", "abcd")));
    // The file has 4 bytes, so an insert at 10 first fills 4 to 9 with zeros and puts z at 10,
    // which gives 11 bytes.
    EXPECT_TRUE(edit.insertByte(10, 'z'));
    EXPECT_EQ(edit.data(), QByteArray("abcd\0\0\0\0\0\0z", 11));
    EXPECT_TRUE(edit.insertByte(1, 'X'));
    EXPECT_EQ(edit.data().left(3), QByteArray("aXb"));
    EXPECT_TRUE(edit.isModified());
    // The insert at 1 moved z from 10 to 11 and b from 1 to 2. A search for b that starts at 3
    // therefore finds nothing.
    EXPECT_EQ(edit.indexOf('z'), 11);
    EXPECT_EQ(edit.indexOf('b', 3), -1);
    // Both start with the opposite of the expected result, which proves that byteAt sets them even
    // when the index is out of range.
    uint8_t byte = 1;
    bool valid = true;
    edit.byteAt(100, byte, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(byte, 0);
}

TEST(FileBinaryEdit, SaveKeepsABackupAndClearsModified)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, "a.bin", "old!");
    // The braces matter: with round brackets, edit(Path(path)) would declare a function that takes
    // a Path instead of creating an editor.
    FileBinaryEdit edit{Path(path)};
    edit.overwriteByte(0, 'n');
    ASSERT_TRUE(edit.save());
    EXPECT_FALSE(edit.isModified());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("nld!"));
    // The suffix is added to the full name, so the backup of a.bin is a.bin.bak, and it holds the
    // bytes from before the save.
    QFile backup(path + ".bak");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("old!"));
}

// Opened through a symbolic link (made by ln -s, relative, and a chain of
// two), a save writes the target and keeps the link a link.
TEST(FileBinaryEdit, SaveThroughASymbolicLinkWritesItsTarget)
{
    QTemporaryDir dir;
    const QString target = makeFile(dir, "real.bin", "old!");
    QProcess ln;
    ln.setWorkingDirectory(dir.path());
    // Running ln inside the folder puts link.bin there with the bare name real.bin as its target.
    // chain.bin then points to link.bin.
    ln.start("ln", { "-s", "real.bin", "link.bin" });
    ASSERT_TRUE(ln.waitForFinished(300000) && ln.exitCode() == 0);
    ASSERT_TRUE(QFile::link(dir.filePath("link.bin"), dir.filePath("chain.bin")));
    for (const char *name : { "link.bin", "chain.bin" }) {
        const QString link = dir.filePath(name);
        FileBinaryEdit edit{Path(link)};
        // Each pass writes the first letter of its link's name, l and then c, so the second pass
        // cannot succeed on the byte left by the first.
        edit.overwriteByte(0, uint8_t(name[0]));
        ASSERT_TRUE(edit.save()) << name;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << name;
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().at(0), name[0]) << name;
        EXPECT_TRUE(QFileInfo::exists(target + ".bak")) << name;
        EXPECT_FALSE(QFileInfo::exists(link + ".bak")) << name;
    }
}

TEST(FileBinaryEdit, ShortWriteKeepsTheFileAndTheModifiedFlag)
{
    // A file-size limit makes the write come up short for real (EFBIG), as a
    // full disk would.
    QTemporaryDir dir;
    const QString path = makeFile(dir, "a.bin", "keep");
    FileBinaryEdit edit{Path(path)};
    // The two inserts make the data 6 bytes long, twice what the limit set below lets through.
    edit.insertByte(4, 'X');
    edit.insertByte(5, 'Y');

    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Only the soft limit is lowered. An ordinary process may raise it again up to the hard limit,
    // but could not raise a lowered hard limit.
    small.rlim_cur = 3;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write returns an error that save can report.
    auto *oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = edit.save();
    // Limit and handler are restored before the first check, because a failed ASSERT leaves the
    // function at once and later tests would then run under the 3-byte limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(edit.isModified());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

TEST(FileBinaryEdit, SaveAsTakesTheNewPathOnlyAfterAFullWrite)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(makeFile(dir, "a.bin", "data")));
    edit.overwriteByte(0, 'D');
    const Path target(dir.filePath("b.bin"));
    ASSERT_TRUE(edit.saveAs(target));
    EXPECT_EQ(edit.path(), target);
    EXPECT_FALSE(edit.isModified());

    // Writing into a folder that does not exist, when the user declines to
    // create it, fails and changes nothing.
    struct DeclineFolder : MessageBoxAnswerProvider
    {
        DeclineFolder() { ZorvanMessageBox::setAnswerProvider(this); }
        ~DeclineFolder() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
        void answer(ZorvanMessageBox *box) override
        {
            ++shown;
            // This picks by position and so relies on No being the second button. The count in
            // shown proves that the question was really asked.
            box->button(1)->click(); // "&No"
        }
        int shown = 0;
    } decline;
    edit.overwriteByte(0, 'E');
    const Path nowhere(dir.filePath("missing/c.bin"));
    EXPECT_FALSE(edit.saveAs(nowhere));
    EXPECT_EQ(decline.shown, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    // After the refusal the editor still belongs to b.bin, and the E written above is still
    // unsaved.
    EXPECT_EQ(edit.path(), target);
    EXPECT_TRUE(edit.isModified());

    // The callback refuses the write, so saveAs returns false and creates no file. It is static,
    // so the empty function below has to remove it or it would affect later tests.
    FileBinaryEdit::setConfirmWrite([](const QString &) { return false; });
    EXPECT_FALSE(edit.saveAs(Path(dir.filePath("d.bin"))));
    FileBinaryEdit::setConfirmWrite({});
    EXPECT_FALSE(QFile::exists(dir.filePath("d.bin")));
}

TEST(BinaryEditHistory, UndoRedoAndRecordingAfterUndo)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(makeFile(dir, "a.bin", QByteArray(16, 'a'))));
    BinaryEditHistory history;

    edit.overwriteByte(2, 'b');
    // The last two arguments are the byte before and after the edit. For Extend further down they
    // are sizes instead, 16 and 17.
    history.record(BinaryEditAction::Overwrite, 2, 'a', 'b');
    edit.insertByte(0, 'i');
    history.record(BinaryEditAction::Insert, 0, 0, 'i');
    edit.removeByte(5);
    // The removed byte is recorded because undo has to put it back.
    history.record(BinaryEditAction::Delete, 5, 'a', 0);
    edit.resize(17);
    history.record(BinaryEditAction::Extend, 16, 16, 17);
    const QByteArray edited = edit.data();

    // Steps are undone last first. The size goes from 17 back to 16, and the caret lands on the
    // last remaining byte, 15.
    auto step = history.undo(edit); // extend
    EXPECT_EQ(edit.size(), 16u);
    EXPECT_EQ(step.caret, 15);
    history.undo(edit);                          // delete
    history.undo(edit);                          // insert
    step = history.undo(edit);                   // overwrite
    EXPECT_EQ(step.caret, 2);
    EXPECT_EQ(edit.data(), QByteArray(16, 'a'));
    EXPECT_FALSE(history.undo(edit).applied);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(history.redo(edit).applied);
    EXPECT_EQ(edit.data(), edited);
    EXPECT_FALSE(history.redo(edit).applied);

    // Two undos leave the overwrite and the insert. Recording a new action drops the two undone
    // ones, so three remain and nothing can be redone. No edit goes with this record, since just
    // the list is checked.
    history.undo(edit);
    history.undo(edit);
    history.record(BinaryEditAction::Overwrite, 0, 'i', 'j');
    EXPECT_EQ(history.actions().size(), 3);
    EXPECT_FALSE(history.redo(edit).applied);
}

// Edits at scattered and neighbouring points, each checked against the same
// edit on a plain byte array.
struct GapEditRow
{
    const char *name;
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    unsigned seed;
    int spread; // how far apart successive edit points may be
};

class GapBufferEdits : public testing::TestWithParam<GapEditRow>
{
};

TEST_P(GapBufferEdits, MatchPlainArrayEdits)
{
    std::mt19937 random(GetParam().seed);
    QByteArray plain("0123456789abcdef");
    ByteGapBuffer buffer = ByteGapBuffer::fromByteArray(plain);
    qsizetype point = 8;
    for (int step = 0; step < 2000; ++step) {
        // A spread of 1 gives a remainder of 0, 1 or 2 and so a move of -1, 0 or 1. A spread of 20
        // gives -20 to 20.
        const int delta = int(random() % (2 * GetParam().spread + 1)) - GetParam().spread;
        // The upper bound is the size itself, so the point may lie just past the last byte. Insert
        // appends there, but remove and set have no byte to act on, hence their checks.
        point = std::clamp<qsizetype>(point + delta, 0, plain.size());
        const char byte = char('A' + random() % 26);
        // Two cases of five insert and one removes, so the data tend to grow from their 16 bytes
        // during the run.
        switch (random() % 5) {
        case 0:
        case 1:
            plain.insert(point, byte);
            buffer.insert(point, &byte, 1);
            break;
        case 2:
            if (point < plain.size()) {
                plain.remove(point, 1);
                buffer.remove(point, 1);
            }
            break;
        case 3:
            if (point < plain.size()) {
                plain[point] = byte;
                buffer.set(point, byte);
            }
            break;
        default: {
            // Starting at half the point lets the search run across the place of recent edits,
            // where a gap buffer's bytes are split in two.
            const qsizetype from = point / 2;
            const qsizetype hit = plain.indexOf(byte, from);
            ASSERT_EQ(buffer.indexOf(byte, from, buffer.size()), hit) << "step " << step;
        }
        }
        ASSERT_EQ(buffer.size(), plain.size());
    }
    EXPECT_EQ(buffer.toByteArray(), plain);
    // The new bytes must read as zero even if earlier edits left other values in the spare room.
    buffer.resize(plain.size() + 5);
    EXPECT_EQ(buffer.toByteArray(), plain + QByteArray(5, '\0'));
    buffer.resize(3);
    EXPECT_EQ(buffer.toByteArray(), plain.left(3));
}

INSTANTIATE_TEST_SUITE_P(
    Points, GapBufferEdits,
    testing::Values(GapEditRow { "Neighbouring", 1, 1 }, GapEditRow { "Scattered", 2, 400 },
                    GapEditRow { "Mixed", 3, 20 }),
    [](const testing::TestParamInfo<GapEditRow> &info) { return std::string(info.param.name); });

TEST(FileBinaryEdit, BlockInsertIsOneInsertOfEveryByte)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(makeFile(dir, "a.bin", "abcd")));
    EXPECT_TRUE(edit.insertBytes(2, "XYZ"));
    EXPECT_EQ(edit.data(), QByteArray("abXYZcd"));
    // The data are 7 bytes long, so 7 and 8 become zeros and the mark lands at 9.
    EXPECT_TRUE(edit.insertBytes(9, "!"));
    EXPECT_EQ(edit.data(), QByteArray("abXYZcd\0\0!", 10));
    // The last argument is an end that is not searched itself: 9 lies below 10 but not below 9.
    EXPECT_EQ(edit.find('!', 0, 10), 9);
    EXPECT_EQ(edit.find('!', 0, 9), -1);
    edit.setFixedSize(true);
    EXPECT_FALSE(edit.insertBytes(0, "q"));
    EXPECT_EQ(edit.size(), 10u);
}

TEST(FileBinaryEdit, FilesAtTheSizeLimitAreNotRead)
{
    // A sparse file takes no room on disk, and the store must not read it.
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is exactly as long as the limit, which shows that the limit itself is already too
    // large.
    ASSERT_TRUE(file.resize(qint64(FileBinaryEdit::sizeLimit)));
    file.close();
    FileBinaryEdit edit { Path(path) };
    EXPECT_TRUE(edit.tooLarge());
    EXPECT_EQ(edit.size(), 0u);

    FileBinaryEdit small(Path(makeFile(dir, "s.bin", "ab")));
    EXPECT_FALSE(small.tooLarge());
    // Growth obeys the same limit. An insert at sizeLimit - 1 would make the size exactly
    // sizeLimit, so it is refused too, and the two bytes stay as they were.
    EXPECT_FALSE(small.resize(FileBinaryEdit::sizeLimit));
    EXPECT_FALSE(small.insertByte(FileBinaryEdit::sizeLimit - 1, 1));
    EXPECT_EQ(small.size(), 2u);
}

} // namespace
