/*
 * Runs the editor's loading and saving against real files in a temporary folder and compares
 * bytes, modes, inodes and folder listings afterwards. A typical test writes a file, loads it,
 * types at the caret, saves, and then looks at the disk and at the editor's modified state.
 * Message boxes are answered by a scripted object whose recorded headings show what was asked, and
 * file dialogs by a runner function. Options and dialog runner are global, so the fixture sets
 * them up before each test and resets them after it. The later tests cover saves that fail, saves
 * killed midway and files that another program changed since the load.
 */
#include "editor/codeedit.h"
#include "editor/codeeditencoding.h"
#include "foundation/directories.h"
#include "foundation/fileoperations.h"
#include "gui/filedialog.h"
#include "foundation/savefile.h"
#include "common/childsave.h"
#include "common/nextchangetime.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that can't be opened yields a marker text, so a comparison tells it from an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed open ends only this helper: the failure is recorded, but the calling test runs on. The
// file closes on return, so the bytes can be read back at once.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Follows symbolic links and masks the file type away, so a regular file with st_mode 0100640
// gives 0640. It gives 0 when the file can't be examined.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class CodeEditFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CodeEditOptions o;
        // Line ending and encoding are fixed here, so the expected bytes don't depend on the
        // defaults.
        o.defaultLineEnding = CodeEditEncoding::Lf;
        o.defaultTextEncoding = QStringLiteral("UTF-8");
        CodeEdit::environmentOptions() = o;
        edit = std::make_unique<CodeEdit>();
        edit->settingChanged();
    }
    void TearDown() override
    {
        // The editor goes first, while the options it was set up with are still in place.
        edit.reset();
        CodeEdit::environmentOptions() = CodeEditOptions();
        setFileDialogRunner({});
    }
    // Edits the global options in place and then has the editor reread them, so whatever the
    // callback leaves alone keeps the value from SetUp.
    void setOptions(const std::function<void(CodeEditOptions &)> &change)
    {
        change(CodeEdit::environmentOptions());
        edit->settingChanged();
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    // The caret moves past what is inserted, so typing x, y and z in three calls gives "xyz".
    // After a load the text lands at the start of the document.
    void type(const QString &text)
    {
        edit->core().insertText(edit->caret(), text);
    }

    QTemporaryDir dir;
    std::unique_ptr<CodeEdit> edit;
};

// ---------------------------------------------------------------------------
// Bytes in, lines out, bytes back.

struct LoadCase
{
    const char *name;
    QByteArray bytes;
    // When empty, the file is loaded without naming a codec, which leaves the choice to the
    // editor.
    QString explicitCodec;
    bool detectUtf8;
    QString defaultEncoding;
    QString codec;
    // The byte order mark found: 0 for none, 1 for UTF-8, 2 for UTF-16LE, 3 for UTF-16BE.
    int mark;
    QStringList lines;
    // 0 stands for CR LF, 1 for LF and 2 for a lone CR.
    int ending;
    int warnings;
    // What the file must hold after a save without any edit. It differs from the bytes read only
    // where loading unified mixed line endings.
    QByteArray saved;
};

// Without this, googletest would print the struct as raw bytes in its reports.
void PrintTo(const LoadCase &c, std::ostream *os) { *os << c.name; }

class LoadBytes : public CodeEditFileTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadBytes, DecodesAndWritesBack)
{
    const LoadCase &c = GetParam();
    setOptions([&](CodeEditOptions &o) {
        o.detectUtf8 = c.detectUtf8;
        o.defaultTextEncoding = c.defaultEncoding;
    });
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, c.bytes);
    ScriptedAnswers answers("OK");
    const bool loaded = c.explicitCodec.isEmpty() ? edit->load(Path(path))
                                                  : edit->load(Path(path), c.explicitCodec);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(edit->codecName(), c.codec);
    EXPECT_EQ(edit->byteOrderMark(), c.mark);
    EXPECT_EQ(edit->getAllLines(), c.lines);
    EXPECT_EQ(edit->lineEnding(), c.ending);
    // Counted before the save, so only boxes raised by the load are included.
    EXPECT_EQ(answers.headings.size(), c.warnings);
    EXPECT_EQ(edit->sizeOnDisk(), c.bytes.size());
    // Nothing was typed, yet the save must still write: the row with mixed endings depends on it.
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(readBytes(path), c.saved);
}

const QString utf8 = QStringLiteral("UTF-8");
const QString latin1 = QStringLiteral("ISO-8859-1");

// Byte strings holding NULs carry an explicit length: the UTF-16LE row has 2 bytes of mark and 4
// characters of 2 bytes, 10 in all. Literals are split after a hex escape because a following a
// would be read as another hex digit. When detection fails on the DEL byte, the Latin-1 default
// applies and C3 A9 becomes two characters. A lone E9 isn't valid UTF-8, so it is read as Latin-1
// with one warning. Mixed endings also warn once and become the native LF, turning "a\nb\r\nc"
// into "a\nb\nc".
INSTANTIATE_TEST_SUITE_P(Files, LoadBytes, ::testing::Values(
    LoadCase{"Utf16LeMark", QByteArray("\xFF\xFE"), {}, false, utf8, "UTF-16LE", 2, {""}, 1, 0,
             QByteArray("\xFF\xFE")},
    LoadCase{"Utf16BeMark", QByteArray("\xFE\xFF"), {}, false, utf8, "UTF-16BE", 3, {""}, 1, 0,
             QByteArray("\xFE\xFF")},
    LoadCase{"Utf16LeLines", QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10), {}, false, utf8,
             "UTF-16LE", 2, {"a", "b"}, 0, 0, QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10)},
    LoadCase{"Utf8MarkAlone", QByteArray("\xEF\xBB\xBF"), {}, false, latin1, "UTF-8", 1, {""}, 1,
             0, QByteArray("\xEF\xBB\xBF")},
    LoadCase{"DetectedUtf8", QByteArray("caf\xC3\xA9"), {}, true, latin1, "UTF-8", 0,
             {QStringLiteral("caf\u00e9")}, 1, 0, QByteArray("caf\xC3\xA9")},
    LoadCase{"DelByteFailsDetection", QByteArray("a\x7F\xC3\xA9"), {}, true, latin1, latin1, 0,
             {QStringLiteral("a\x7F\u00c3\u00a9")}, 1, 0, QByteArray("a\x7F\xC3\xA9")},
    LoadCase{"ExplicitLatin1KeepsMark", QByteArray("\xEF\xBB\xBF" "a\n"), latin1, false, utf8,
             latin1, 1, {"a", ""}, 1, 0, QByteArray("\xEF\xBB\xBF" "a\n")},
    LoadCase{"UndecodableAsLatin1", QByteArray("\xE9\n"), {}, false, utf8, latin1, 0,
             {QStringLiteral("\u00e9"), ""}, 1, 1, QByteArray("\xE9\n")},
    LoadCase{"CrLf", QByteArray("a\r\nb\r\n"), {}, false, utf8, utf8, 0, {"a", "b", ""}, 0, 0,
             QByteArray("a\r\nb\r\n")},
    LoadCase{"LoneCr", QByteArray("a\rb"), {}, false, utf8, utf8, 0, {"a", "b"}, 2, 0,
             QByteArray("a\rb")},
    LoadCase{"MixedEndingsBecomeNative", QByteArray("a\nb\r\nc"), {}, false, utf8, utf8, 0,
             {"a", "b", "c"}, 1, 1, QByteArray("a\nb\nc")},
    LoadCase{"TextAfterNulIsKept", QByteArray("a\0b\n", 4), {}, false, utf8, utf8, 0,
             {QString::fromLatin1("a\0b", 3), ""}, 1, 0, QByteArray("a\0b\n", 4)},
    LoadCase{"NoTerminatorTakesNative", QByteArray("abc"), {}, false, utf8, utf8, 0, {"abc"}, 1,
             0, QByteArray("abc")},
    LoadCase{"CodePage", QByteArray("\x80 x"), QStringLiteral("CP 1252"), false, utf8,
             "CP 1252", 0, {QStringLiteral("\u20ac x")}, 1, 0, QByteArray("\x80 x")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodeEditEncodingTest, EveryOfferedNameHasACodec)
{
    const QStringList names = CodeEditEncoding::textCodecNames();
    ASSERT_EQ(names.size(), 43);
    EXPECT_EQ(names.first(), QStringLiteral("UTF-8"));
    EXPECT_EQ(names.last(), QStringLiteral("HP-Roman8"));
    // Expectations instead of assertions, so one run names every codec that is absent.
    for (const QString &name : names)
        EXPECT_NE(CodeEditEncoding::codecForName(name), nullptr) << name.toStdString();
    EXPECT_EQ(CodeEditEncoding::textCodecNames(true, true).first(), QStringLiteral("Default~~Common"));
}

struct ScanCase
{
    const char *name;
    QByteArray bytes;
    bool passes;
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class Utf8Scan : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(Utf8Scan, Decides)
{
    EXPECT_EQ(CodeEditEncoding::passesUtf8Scan(GetParam().bytes), GetParam().passes);
}

// DEL fails although it is valid ASCII, so the scan is stricter than a UTF-8 decoder. E2 announces
// two continuation bytes and "CutSequence" has just one, 41 is no continuation byte after C3, and
// FE can't start a sequence at all. An empty file passes.
INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Scan, ::testing::Values(
    ScanCase{"Empty", QByteArray(), true},
    ScanCase{"Ascii", QByteArray("abc~"), true},
    ScanCase{"TwoByteEndingOnLastByte", QByteArray("caf\xC3\xA9"), true},
    ScanCase{"Del", QByteArray("a\x7F"), false},
    ScanCase{"LoneContinuation", QByteArray("\x80"), false},
    ScanCase{"CutSequence", QByteArray("a\xE2\x82"), false},
    ScanCase{"BadContinuation", QByteArray("\xC3\x41"), false},
    ScanCase{"FeByte", QByteArray("\xFE"), false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Failed loads, saves, backups and modes.

TEST_F(CodeEditFileTest, FailedLoadLeavesTheDocument)
{
    // Content that exists before the load is needed to show that a failed load doesn't clear it.
    edit->setText(QStringLiteral("keep\nme"));
    ScriptedAnswers answers("OK");
    QSignalSpy messages(edit.get(), &CodeEdit::message);
    EXPECT_FALSE(edit->load(Path(file(QStringLiteral("missing.txt")))));
    EXPECT_EQ(edit->getAllLines(), (QStringList{"keep", "me"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().first().toString().startsWith(QStringLiteral("Can't open")));
    EXPECT_EQ(answers.headings, QStringList{QStringLiteral("Can't read file")});
}

TEST_F(CodeEditFileTest, SaveKeepsTheOldContentAsBackup)
{
    const QString path = file(QStringLiteral("f.c"));
    writeBytes(path, "old\n");
    ASSERT_TRUE(edit->load(Path(path)));
    type(QStringLiteral("new "));
    ASSERT_TRUE(edit->modified());
    QSignalSpy saved(edit.get(), &CodeEdit::saved);
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(readBytes(path), QByteArray("new old\n"));
    EXPECT_EQ(readBytes(path + QStringLiteral(".bak")), QByteArray("old\n"));
    EXPECT_FALSE(edit->modified());
    EXPECT_EQ(saved.size(), 1);
    // "new old\n" is 8 bytes: the remembered size must follow the save and not stay at the 4 bytes
    // loaded.
    EXPECT_EQ(edit->sizeOnDisk(), 8);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CodeEditFileTest, SaveAsOntoReadOnlyFileReturnsToTheDialog)
{
    const QString readOnly = file(QStringLiteral("ro.txt"));
    writeBytes(readOnly, "x");
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    const QString other = file(QStringLiteral("other.txt"));
    // Handed out in order: the first dialog picks the read-only file and the second, after the
    // refusal, a writable one.
    QStringList answersGiven{readOnly, other};
    int dialogs = 0;
    setFileDialogRunner([&](const FileDialogRequest &request) {
        ++dialogs;
        EXPECT_EQ(request.title, QStringLiteral("Save As"));
        FileDialogAnswer a;
        a.accepted = true;
        a.files << answersGiven.takeFirst();
        return a;
    });
    // Setting the text gives the document no file name, which is what sends save() to the dialog.
    edit->setText(QStringLiteral("text"));
    ScriptedAnswers answers(QStringList{"OK"});
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(answers.headings, QStringList{QStringLiteral("Write to read-only file")});
    EXPECT_EQ(readBytes(other), QByteArray("text"));
    EXPECT_EQ(readBytes(readOnly), QByteArray("x"));
    EXPECT_EQ(edit->fileName().toString(), other);
}

TEST_F(CodeEditFileTest, WriteFailureLeavesFileAndModeAndModifiedState)
{
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, "original\n");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    ASSERT_TRUE(edit->load(Path(path)));
    // Far more than the 4096 bytes allowed below, so the write must hit the limit.
    type(QString(20000, QLatin1Char('x')));
    ScriptedAnswers answers("OK");
    QSignalSpy messages(edit.get(), &CodeEdit::message);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the file size limit raises SIGXFSZ, which kills the process by default. With the
    // signal ignored, the write fails with an error that the save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // privileges.
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after limit and signal handler are back, so the checks
    // and their output run under normal conditions.
    const bool saved = edit->save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(path), QByteArray("original\n"));
    EXPECT_EQ(modeOf(path), mode_t(0640));
    EXPECT_TRUE(edit->modified());
    EXPECT_EQ(answers.headings, QStringList{QStringLiteral("Can't write file")});
    EXPECT_EQ(messages.size(), 1);
    // Just the original remains: a failed save leaves neither a temporary file nor a backup.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A save that fails says which file and why, and the file on disk and the
// editor's modified text stay as they were.
struct FailedSaveCase
{
    const char *name;
    // Done to the loaded file's folder before the save; gives the reason.
    std::function<QString(testsupport::ScratchFileSystem &, const QString &)> breakIt;
    // The break cannot be undone within the process (a system call made to
    // fail), so the save runs in a process of its own.
    bool ownProcess = false;
};

void PrintTo(const FailedSaveCase &c, std::ostream *os) { *os << c.name; }

class FailedSave : public CodeEditFileTest, public ::testing::WithParamInterface<FailedSaveCase>
{
protected:
    void saveFails();
};

// Loads a file, edits it, breaks its surroundings through the row's function and then saves. Box,
// signal, editor and disk must all tell the same story afterwards. It is a method of its own so
// that the test can run it either directly or in a child process.
void FailedSave::saveFails()
{
    testsupport::ScratchFileSystem disk(dir.path());
    const QString folder = disk.filePath(QStringLiteral("src"));
    const QString path = folder + QStringLiteral("/main.c");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeBytes(path, "int a;\n");
    // Includes hidden entries, so a leftover temporary file with a leading dot would show up in
    // the comparison.
    const auto entries = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    ASSERT_TRUE(edit->load(Path(path)));
    type(QString(8192, QLatin1Char('x')));
    const QStringList before = entries();
    // The break comes after the load and the typing, so it is the save that meets it and not the
    // load.
    const QString reason = GetParam().breakIt(disk, path);
    QStringList headings, messages, notes;
    bool saved = true;
    {
        // The block ends the life of the scripted answers and the spy before the checks, so what
        // they recorded is copied out first.
        ScriptedAnswers answers("OK");
        QSignalSpy spy(edit.get(), &CodeEdit::message);
        saved = edit->save();
        headings = answers.headings;
        messages = answers.messages;
        for (const QList<QVariant> &note : spy)
            notes << note.first().toString();
    }
    disk.empty();
    // The signal carries this text as it is, while the message box gets it HTML-escaped, so an
    // ampersand in the path would differ between the two.
    const QString text = QStringLiteral("Cannot write %1: %2.").arg(path, reason);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(edit->modified());
    EXPECT_EQ(headings, QStringList{QStringLiteral("Can't write file")});
    EXPECT_EQ(messages, QStringList{text.toHtmlEscaped()});
    EXPECT_EQ(notes, QStringList{text});
    // Skipped where the break itself took the file away: a removed folder, a directory at the path
    // or a link loop is not a regular file. It applies to the full disk and the failing sync.
    if (QFileInfo(path).isFile()) {
        EXPECT_EQ(readBytes(path), QByteArray("int a;\n"));
        EXPECT_EQ(entries(), before);
    }
}

TEST_P(FailedSave, SaysCannotWriteThePathAndWhy)
{
    if (!GetParam().ownProcess) {
        saveFails();
        return;
    }
    // This style starts the test program afresh for the child instead of continuing from a bare
    // fork, so the child goes through SetUp and has an editor and folder of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's failures reach the report through its error output.
    const auto run = [this] {
        // An assertion that fails in there only returns from that method, so the outcome is read
        // from the recorded test result and not from the call.
        saveFails();
        const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result->total_part_count(); ++i)
            std::fprintf(stderr, "%s\n", result->GetTestPartResult(i).message());
        return ::testing::Test::HasFailure() ? 1 : 0;
    };
    // The child's exit code is the verdict, 0 for no failures. _Exit ends it on the spot, without
    // static destructors or exit handlers.
    EXPECT_EXIT(std::_Exit(run()), ::testing::ExitedWithCode(0), "");
}

// Each function breaks one thing and returns the system's wording for the error that the save
// should run into, which must then appear in the message after the path.
INSTANTIATE_TEST_SUITE_P(Cases, FailedSave, ::testing::Values(
    FailedSaveCase{"FullDisk", [](testsupport::ScratchFileSystem &disk, const QString &) {
        EXPECT_TRUE(disk.fill());
        // The expected reason depends on whether a file system could be mounted: a full one
        // reports no space, otherwise a file size error is expected.
        return disk.mounted() ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    }},
    FailedSaveCase{"FolderGone", [](testsupport::ScratchFileSystem &, const QString &path) {
        EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
        return QStringLiteral("No such file or directory");
    }},
    FailedSaveCase{"FolderInTheWay", [](testsupport::ScratchFileSystem &, const QString &path) {
        EXPECT_TRUE(QFile::remove(path));
        EXPECT_TRUE(QDir().mkdir(path));
        return QStringLiteral("Is a directory");
    }},
    FailedSaveCase{"LinkLoop", [](testsupport::ScratchFileSystem &, const QString &path) {
        EXPECT_TRUE(QFile::remove(path));
        // A link that points to itself can't be resolved, so opening it fails with the error for
        // too many links.
        EXPECT_TRUE(QFile::link(path, path));
        return QStringLiteral("Too many levels of symbolic links");
    }},
    FailedSaveCase{"SyncFails", [](testsupport::ScratchFileSystem &, const QString &) {
        EXPECT_EQ(testsupport::failEverySync(), QString());
        return QStringLiteral("Input/output error");
    }, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The editor is given the link but must write the file behind it. Renaming a new file over the
// link's own name would turn the link into a plain file and leave the target unchanged, and a new
// file would lose mode 0751 unless it is carried over.
TEST_F(CodeEditFileTest, SaveKeepsModeAndSymbolicLink)
{
    const QString target = file(QStringLiteral("target.txt"));
    const QString link = file(QStringLiteral("link.txt"));
    writeBytes(target, "a\n");
    ::chmod(QFile::encodeName(target).constData(), 0751);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(edit->load(Path(link)));
    type(QStringLiteral("b"));
    ASSERT_TRUE(edit->save());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("ba\n"));
    EXPECT_EQ(modeOf(target), mode_t(0751));
}

// Taking 0200 from 0754 leaves 0554, and the second toggle adds it again. The bits of group and
// others must stay as they were.
TEST_F(CodeEditFileTest, ToggleReadOnlyFlipsOnlyTheOwnerWriteBit)
{
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, "a");
    ::chmod(QFile::encodeName(path).constData(), 0754);
    ASSERT_TRUE(edit->load(Path(path)));
    EXPECT_FALSE(edit->readOnly());
    edit->toggleReadOnly();
    EXPECT_EQ(modeOf(path), mode_t(0554));
    EXPECT_TRUE(edit->readOnly());
    edit->toggleReadOnly();
    EXPECT_EQ(modeOf(path), mode_t(0754));
    EXPECT_FALSE(edit->readOnly());
}

TEST_F(CodeEditFileTest, SaveOfWriteProtectedFileOverwritesOnRequest)
{
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, "a");
    ::chmod(QFile::encodeName(path).constData(), 0444);
    ASSERT_TRUE(edit->load(Path(path)));
    EXPECT_EQ(edit->core().readOnlyMode(), 1);
    // A write-protected file loads as read-only, so this option has to be on before anything is
    // typed.
    setOptions([](CodeEditOptions &o) { o.editReadOnlyFiles = true; });
    type(QStringLiteral("b"));
    ScriptedAnswers answers(QStringList{"Overwrite"});
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(answers.headings, QStringList{QStringLiteral("File is write protected")});
    EXPECT_EQ(readBytes(path), QByteArray("ba"));
    // Overwriting also lifts the protection: the editor no longer treats the file as read-only
    // afterwards.
    EXPECT_FALSE(edit->readOnly());
}

TEST_F(CodeEditFileTest, SaveCopyAsLeavesTheEditorsFile)
{
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, "a");
    ASSERT_TRUE(edit->load(Path(path)));
    const QDateTime time = edit->fileTime;
    type(QStringLiteral("b"));
    const QString copy = file(QStringLiteral("copy.txt"));
    writeBytes(copy, "old");
    QSignalSpy renamed(edit.get(), &CodeEdit::renamed);
    // The target exists already, so the copy asks whether to replace it.
    ScriptedAnswers replace(QStringList{"Yes"});
    ASSERT_TRUE(edit->saveCopyAs(Path(copy)));
    EXPECT_EQ(readBytes(copy), QByteArray("ba"));
    // A copy replaces the existing file without keeping a backup, unlike an ordinary save.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".bak")));
    EXPECT_EQ(edit->fileName().toString(), path);
    EXPECT_TRUE(edit->modified());
    // The remembered time still belongs to the editor's own file. If it took the copy's time, a
    // later check for outside changes would compare the wrong file.
    EXPECT_EQ(edit->fileTime, time);
    // The signal is emitted once although the editor keeps its file name.
    EXPECT_EQ(renamed.size(), 1);
}

TEST_F(CodeEditFileTest, UnencodableTextAsksBeforeSaving)
{
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, "a");
    ASSERT_TRUE(edit->load(Path(path), latin1));
    // U+03A9 has no place in Latin-1, so saving would lose it. Cancelling the question must fail
    // the save and leave the disk untouched.
    type(QStringLiteral("\u03a9"));
    {
        ScriptedAnswers answers(QStringList{"Cancel"});
        EXPECT_FALSE(edit->save());
        EXPECT_EQ(answers.headings,
                  QStringList{QStringLiteral("Possible loss when encoding document")});
    }
    EXPECT_EQ(readBytes(path), QByteArray("a"));
}

TEST_F(CodeEditFileTest, ChoosingAnEncodingChangesOnlyTheNextSave)
{
    const QString path = file(QStringLiteral("f.txt"));
    writeBytes(path, "\xEF\xBB\xBF" "\xC3\xA9\n");
    ASSERT_TRUE(edit->load(Path(path)));
    EXPECT_EQ(edit->byteOrderMark(), 1);
    // Choosing a codec also drops the mark, from 1 to 0, but doesn't count as a modification.
    edit->setTextCodecByIndex(1); // ISO-8859-1
    edit->setLineEndingCRLF();
    EXPECT_FALSE(edit->modified());
    EXPECT_EQ(edit->byteOrderMark(), 0);
    EXPECT_EQ(readBytes(path), QByteArray("\xEF\xBB\xBF" "\xC3\xA9\n"));
    // The save writes even though the document is unmodified: C3 A9 becomes the single byte E9, LF
    // becomes CR LF and the mark is gone.
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(readBytes(path), QByteArray("\xE9\r\n"));
}

TEST_F(CodeEditFileTest, UnnamedSaveGoesThroughTheDialog)
{
    int dialogs = 0;
    setFileDialogRunner([&](const FileDialogRequest &) {
        ++dialogs;
        // An answer left at its defaults counts as a cancelled dialog, so save() returns false and
        // doesn't ask again.
        return FileDialogAnswer{};
    });
    edit->setText(QStringLiteral("x"));
    EXPECT_FALSE(edit->save());
    EXPECT_EQ(dialogs, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The save never leaves the path without a file.

// The backup is a second name of the old file, made before the new file is
// renamed over it: at no moment is there no file at the path.
TEST_F(CodeEditFileTest, TheBackupIsASecondNameOfTheOldFile)
{
    const QString path = file(QStringLiteral("w.c"));
    writeBytes(path, "old\n");
    // An older backup is already there, so the save must replace that name too and not fail
    // because it is taken.
    writeBytes(path + QStringLiteral(".bak"), "older\n");
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(edit->load(Path(path)));
    type(QStringLiteral("new "));
    // Starts after the load and just before the save, so the events seen belong to the save.
    testsupport::NameWatch watch(dir.path());
    ASSERT_TRUE(watch.watching());
    ASSERT_TRUE(edit->save());
    EXPECT_FALSE(watch.namesThatLeft().contains(QStringLiteral("w.c"))) << watch.namesThatLeft().join(' ').toStdString();
    struct stat backup;
    ASSERT_EQ(::stat(QFile::encodeName(path + QStringLiteral(".bak")).constData(), &backup), 0);
    // The same inode shows that the backup is the old file itself. A copy with equal bytes would
    // have another number.
    EXPECT_EQ(backup.st_ino, before.st_ino);
    EXPECT_EQ(readBytes(path), QByteArray("new old\n"));
    EXPECT_EQ(readBytes(path + QStringLiteral(".bak")), QByteArray("old\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("w.c"), QStringLiteral("w.c.bak")}));
}

// What a save killed half-way left beside the file goes at the next save;
// a file under an earlier version's temporary name is not provably a save's
// and stays.
TEST_F(CodeEditFileTest, ASaveRemovesWhatAKilledSaveLeft)
{
    const QString path = file(QStringLiteral("w.c"));
    writeBytes(path, "old\n");
    // The child opens a save, writes part of it and exits at once without committing. No
    // destructor runs, so its temporary file stays behind as after a kill.
    testsupport::runInChild([&] {
        QTx::SaveFile killed(path);
        killed.open(QIODevice::WriteOnly);
        killed.write(QByteArray(8192, 'k'));
        ::_exit(0);
        return QByteArray();
    });
    writeBytes(file(QStringLiteral(".w.c.save-1a2b3c")), QByteArray(4096, 'x'));
    // The original, the child's leftover and the file with the older style of name. Without this
    // check the test could pass with nothing to clean up.
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    ASSERT_TRUE(edit->load(Path(path)));
    type(QStringLiteral("new "));
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".w.c.save-1a2b3c"), QStringLiteral("w.c"), QStringLiteral("w.c.bak")}));
    EXPECT_EQ(readBytes(file(QStringLiteral(".w.c.save-1a2b3c"))), QByteArray(4096, 'x'));
}

// An editor killed at any moment of saving a large file leaves at the path
// the old bytes or the new, whole, and never nothing.
TEST_F(CodeEditFileTest, AKillAtAnyMomentOfASaveLeavesTheOldOrTheNewFile)
{
    const QString path = file(QStringLiteral("big.c"));
    QByteArray old;
    // Builds about 16.5 million bytes, so that writing takes long enough for a kill to land in the
    // middle.
    for (int i = 0; i < 600000; ++i)
        old += "int value_" + QByteArray::number(i) + " = " + QByteArray::number(i * 7) + ";\n";
    writeBytes(path, old);
    ASSERT_TRUE(edit->load(Path(path)));
    type(QStringLiteral("// changed\n"));
    // The complete new content. Any mixture of it with the old, or a shortened file, counts as a
    // failure.
    const QByteArray saved = "// changed\n" + old;
    // Each round restores the starting state, saves until killed, and then has the files checked
    // for old or new content.
    const testsupport::KillRounds rounds = testsupport::killAtRandomMoments(
        20,
        [&] {
            // The previous round may have been killed with a temporary file in place, so that is
            // cleared before the next one.
            QTx::removeSaveLeftovers(path);
            // Rewriting the file here looks like an outside change to the editor. Unless the new
            // state is remembered afterwards, the save would stop to ask instead of writing.
            writeBytes(path, old);
            // The file as the editor loaded it: no other program's change.
            edit->rememberDiskState(old.size());
        },
        [&] { edit->save(); },
        [&](int) {
            // An empty result means the file is whole. The path is judged first, and the backup
            // only if nothing is wrong there.
            const QString problem = testsupport::oldOrNew(path, old, saved);
            const QString backup = path + QStringLiteral(".bak");
            // A kill can come before the backup is made, so its absence is no failure, but once it
            // exists it must be whole as well.
            if (problem.isEmpty() && QFileInfo::exists(backup))
                return testsupport::oldOrNew(backup, old, saved);
            return problem;
        },
        10);
    EXPECT_EQ(rounds.failures, QStringList());
    // Guards against an empty success: if too few kills hit a running save, the rounds prove
    // little.
    EXPECT_GE(rounds.killedMidway, 10);
}

// ---------------------------------------------------------------------------
// A file another program changed since the load.

struct ChangedOnDiskCase
{
    const char *name;
    // What the other program does to the file ($0), and what it holds then.
    const char *change;
    const char *theirs;
    // The button the scripted user presses when asked about the changed file.
    const char *answer;
    bool saved;
};

void PrintTo(const ChangedOnDiskCase &c, std::ostream *os) { *os << c.name; }

class ChangedOnDisk : public CodeEditFileTest, public ::testing::WithParamInterface<ChangedOnDiskCase>
{
};

TEST_P(ChangedOnDisk, TheSaveAsksBeforeReplacingIt)
{
    const ChangedOnDiskCase &row = GetParam();
    const QString path = file(QStringLiteral("data.c"));
    writeBytes(path, "int a;\n");
    ASSERT_TRUE(edit->load(Path(path)));
    // The rows that restore the modification time leave little else to notice, so the file's
    // change time must be able to differ from the one at the load.
    testsupport::waitForTheNextChangeTime(path);
    // Another program changes the file, within the same second as the load.
    QProcess other;
    other.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(row.change), path});
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
    // Checks the row itself: the shell command must have had its effect before the editor's
    // reaction means anything.
    ASSERT_EQ(readBytes(path), QByteArray(row.theirs));
    type(QStringLiteral("x"));
    ASSERT_TRUE(edit->modified());
    ScriptedAnswers answers(QStringList{QString::fromLatin1(row.answer)});
    EXPECT_EQ(edit->save(), row.saved);
    EXPECT_EQ(answers.headings, QStringList{QStringLiteral("File changed on disk")});
    // Overwriting discards the other program's text completely: the result is "xint a;\n", without
    // the line it appended.
    EXPECT_EQ(readBytes(path), row.saved ? QByteArray("xint a;\n") : QByteArray(row.theirs));
    // After a cancel the text stays modified, so the edit can still be saved later.
    EXPECT_EQ(edit->modified(), !row.saved);
}

// "int a;\n", "int b;\n" and "int c;\n" are all 7 bytes, and touch -r puts the modification time
// back, so size and time alone would miss the last two changes. The system still updates the
// change time, and the renamed file also has another inode.
INSTANTIATE_TEST_SUITE_P(Answers, ChangedOnDisk, ::testing::Values(
    ChangedOnDiskCase{"Overwrite", "echo 'int theirs;' >> \"$0\"", "int a;\nint theirs;\n", "Overwrite", true},
    ChangedOnDiskCase{"KeepTheFileOnDisk", "echo 'int theirs;' >> \"$0\"", "int a;\nint theirs;\n", "Cancel", false},
    // The same size, and the time set back to the load's.
    ChangedOnDiskCase{"SameSizeWithItsTimePutBack",
                      "touch -r \"$0\" \"$0.time\" && printf 'int b;\\n' > \"$0\" && touch -r \"$0.time\" \"$0\" && rm \"$0.time\"",
                      "int b;\n", "Cancel", false},
    // Another file renamed over it, with the same size and time.
    ChangedOnDiskCase{"ReplacedByARenameWithItsTime",
                      "printf 'int c;\\n' > \"$0.new\" && touch -r \"$0\" \"$0.new\" && mv \"$0.new\" \"$0\"",
                      "int c;\n", "Cancel", false}
), [](const auto &info) { return std::string(info.param.name); });

// Its own saves are not another program's change: a second save asks nothing.
TEST_F(CodeEditFileTest, TheEditorsOwnSavesAskNothing)
{
    const QString path = file(QStringLiteral("data.c"));
    writeBytes(path, "int a;\n");
    ASSERT_TRUE(edit->load(Path(path)));
    // No answers are prepared, and the empty list of headings at the end shows that none were
    // needed.
    ScriptedAnswers none(QStringList{});
    type(QStringLiteral("x"));
    ASSERT_TRUE(edit->save());
    type(QStringLiteral("y"));
    ASSERT_TRUE(edit->save());
    // Nor are its own changes of the file's write protection.
    edit->toggleReadOnly();
    // Two toggles bring the write bit back, but changing the mode still moves the file's change
    // time. The editor has to take up that new state, or the third save would ask about a change
    // it made itself.
    edit->toggleReadOnly();
    type(QStringLiteral("z"));
    ASSERT_TRUE(edit->save());
    EXPECT_TRUE(none.headings.isEmpty());
    EXPECT_EQ(readBytes(path), QByteArray("xyzint a;\n"));
}
