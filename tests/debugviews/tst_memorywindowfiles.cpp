/*
 * Saves and loads target memory through MemoryWindow and compares the files with the simulated
 * target. A replaced file dialog answers with the path in chosen and keeps its requests, while
 * ScriptedAnswers catches the message boxes. Saved text formats are converted back by the external
 * tool srec_cat, and loads are checked by reading the target afterwards. The debugger's journal,
 * emptied by show(), tells whether a refused or cancelled action still touched memory.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "binaryedit/binaryedit.h"
#include "binaryedit/binaryeditinterface.h"
#include "debugviews/debugwindows.h"
#include "debugviews/memorywindow.h"
#include "debugviews/memorywindowview.h"
#include "gui/filedialog.h"

#include "common/keptfile.h"
#include "common/qtprinters.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MemoryFileTest : public testing::Test
{
protected:
    MemoryFileTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.resize(900, 400);
        window.show();
        session.start();
        // Stands in for the real dialog: an empty chosen acts as Cancel, and a set one is returned
        // as the single selected file.
        setFileDialogRunner([this](const FileDialogRequest &request) {
            requests.append(request);
            FileDialogAnswer answer;
            answer.accepted = !chosen.isEmpty();
            if (answer.accepted)
                answer.files = QStringList { chosen };
            return answer;
        });
    }
    // The runner outlives the fixture and captured its this pointer, so it is removed here.
    ~MemoryFileTest() override { setFileDialogRunner({}); }

    void show(const QString &address, const QString &size)
    {
        window.sizeBox()->setText(size);
        window.addressBox()->setText(address);
        window.addressUpdated();
        // Drops the reads made for the display. Later filters on readMemory( with its bracket also
        // do not match readMemoryEntries(.
        debugger.journal.clear();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Reads the simulated target itself, in the window's current space, and so gives the bytes a
    // file is compared with.
    QByteArray target(quint32 address, quint32 count)
    {
        return debugger.target().read(window.spaceName(), address, count);
    }

    // The file as srec_cat reads it, the bytes from address on.
    QByteArray readBack(const QString &file, const char *format, quint32 address, quint32 count)
    {
        const QString out = path(QStringLiteral("readback.bin"));
        QStringList arguments { file };
        // An empty format adds no argument, and srec_cat then reads its default format, S-record.
        if (*format)
            arguments << QString::fromLatin1(format);
        // The crop keeps address up to, but not including, address + count. The negative offset
        // then moves the data to 0; without it the binary output would begin with a filler as long
        // as the address, 512 MiB for 0x20000000.
        arguments << QStringLiteral("-crop") << QString::number(address) << QString::number(address + count)
                  << QStringLiteral("-offset") << QStringLiteral("-%1").arg(address) << QStringLiteral("-o")
                  << out << QStringLiteral("-binary");
        QProcess peer;
        peer.start(QStringLiteral("srec_cat"), arguments);
        EXPECT_TRUE(peer.waitForFinished(300000));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        QFile result(out);
        // If the output cannot be opened, an empty array comes back and the caller's comparison
        // fails.
        return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        // A failed assertion here ends only this helper, and the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    MemoryWindow window;
    QString chosen;
    QList<FileDialogRequest> requests;
};

struct PeerRow
{
    const char *name;
    void (MemoryWindow::*save)();
    const char *extension;
    const char *peerFormat;
};

class SavedFormats : public MemoryFileTest, public testing::WithParamInterface<PeerRow>
{
};

TEST_P(SavedFormats, TheDisplayedRangeReadsBackThroughTheReferenceTool)
{
    const PeerRow &row = GetParam();
    show("0x20000000", "64");
    // Given without an extension, so the save has to add the one of its format.
    chosen = path("dump");
    (window.*row.save)();
    const QString written = path(QStringLiteral("dump.") + row.extension);
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(readBack(written, row.peerFormat, 0x20000000, 64), target(0x20000000, 64));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().title, "Choose a file");
    EXPECT_EQ(requests.first().filters, QStringList({ QStringLiteral("*.") + row.extension }));
}

INSTANTIATE_TEST_SUITE_P(
    MemoryWindow, SavedFormats,
    testing::Values(PeerRow { "SRecord", &MemoryWindow::saveToSRecord, "srec", "" },
                    PeerRow { "IntelHex", &MemoryWindow::saveToIntelHex, "hex", "-intel" },
                    PeerRow { "TiTxt", &MemoryWindow::saveToTIHex, "txt", "-ti-txt" }),
    [](const testing::TestParamInfo<PeerRow> &info) { return std::string(info.param.name); });

TEST_F(MemoryFileTest, ABinarySaveHoldsExactlyTheTargetBytes)
{
    show("0x20000000", "32");
    chosen = path("plain.bin");
    window.saveToBinary();
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), target(0x20000000, 32));
}

TEST_F(MemoryFileTest, ASelectionOfHalfwordsIncludesItsUpperElementWhole)
{
    show("0x20000200", "32");
    window.sizeInBytesSelected(2);
    // The selection runs downwards, from 0x20000206 to 0x20000200. Its upper end names a 2-byte
    // element that takes up 0x206 and 0x207, so the save covers 0x200 to 0x207: 8 bytes, not 6 or
    // 7.
    window.view()->setSelection(0x20000206, 0x20000200);
    debugger.journal.clear();
    chosen = path("part.bin");
    window.saveSelectionToBinary();
    EXPECT_EQ(debugger.journal.filter("readMemory("), QStringList({ "readMemory(RAM, 0x20000200, 8)" }));
    EXPECT_EQ(QFileInfo(chosen).size(), 8);
}

TEST_F(MemoryFileTest, WithoutASelectionTheSelectionSaveAsksNothing)
{
    show("0x20000000", "16");
    // With a path set, a dialog would be accepted and a file written, so the checks below can fail
    // if the save asks.
    chosen = path("none.bin");
    window.saveSelectionToSRecord();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(MemoryFileTest, ACancelledDialogWritesNothing)
{
    show("0x20000000", "16");
    // chosen is still empty, so the dialog is cancelled. The memory is read only after a file has
    // been accepted.
    window.saveToSRecord();
    EXPECT_EQ(requests.size(), 1);
    EXPECT_TRUE(debugger.journal.filter("readMemory(").isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MemoryFileTest, ASecuredRangeWritesNoFileAndShowsTheError)
{
    show("0x20000000", "16");
    debugger.fail("readMemory", SimDebugger::Failure::MemoryAccess, "Memory is secured");
    chosen = path("secured");
    ScriptedAnswers answers("OK");
    window.saveToSRecord();
    EXPECT_FALSE(QFile::exists(path("secured.srec")));
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("Memory is secured"));
}

TEST_F(MemoryFileTest, AnExistingReadOnlyFileIsWarnedAboutAndKept)
{
    show("0x20000000", "16");
    writeFile("locked.srec", "keep");
    QFile::setPermissions(path("locked.srec"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    chosen = path("locked.srec");
    ScriptedAnswers answers("OK");
    window.saveToSRecord();
    EXPECT_EQ(answers.headings, QStringList({ "locked.srec read-only" }));
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("This file exists and is not writable."));
    // The check for a writable file comes before the read of the target.
    EXPECT_TRUE(debugger.journal.filter("readMemory(").isEmpty());
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
}

// "Save as" S-record over a file the user keeps behind a link, with mode
// 0640 and a group of its own: the link, the mode and the group stay; then
// onto a full disk: the old file stays whole and a box says why.
TEST_F(MemoryFileTest, SaveAsKeepsTheUsersFileAndSaysWhyAFullDiskStopsIt)
{
    show("0x20000000", "16");
    testsupport::ScratchFileSystem disk(dir.path());
    testsupport::KeptFile kept(disk.filePath(QStringLiteral("kept.srec")), "old\n");
    chosen = kept.link();
    window.saveToSRecord();
    // S0 starts the header record of an S-record file, so the new contents are in place behind the
    // link.
    EXPECT_TRUE(kept.keptWith("S0"));

    const QByteArray before = kept.bytes();
    ASSERT_TRUE(disk.fill());
    QStringList messages;
    {
        ScriptedAnswers answers("OK");
        window.saveToBinary();
        // Copied out because answers ends with this block, before the disk is emptied and the file
        // compared.
        messages = answers.messages;
    }
    disk.empty();
    EXPECT_EQ(kept.bytes(), before);
    ASSERT_EQ(messages.size(), 1);
    // The reason depends on how the scratch disk sets its limit: a mounted one runs out of space,
    // otherwise the file hits a size limit.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_EQ(messages.first(),
              QStringLiteral("Cannot write %1: %2.").arg(kept.link(), reason).toHtmlEscaped());
}

TEST_F(MemoryFileTest, ABinaryFileLoadsAtTheCurrentAddress)
{
    show("0x20000100", "16");
    writeFile("four.bin", QByteArray::fromHex("deadbeef"));
    chosen = path("four.bin");
    window.loadFromBinary();
    EXPECT_EQ(debugger.journal.filter("writeMemory(").size(), 1);
    EXPECT_EQ(target(0x20000100, 4), QByteArray::fromHex("deadbeef"));
    EXPECT_EQ(window.view()->lineText(0).left(21), "20000100  DE AD BE EF");
}

TEST_F(MemoryFileTest, AnIntelHexFileLoadsItsSectionsAtTheirOwnAddresses)
{
    show("0x20000000", "16");
    chosen = path("made.hex");
    QProcess peer;
    // The end address is exclusive, so this makes four bytes of 0x5A at 0x20000300.
    peer.start("srec_cat", { "-generate", "0x20000300", "0x20000304", "-constant", "0x5A", "-o", chosen, "-intel" });
    ASSERT_TRUE(peer.waitForFinished(300000));
    ASSERT_EQ(peer.exitCode(), 0);
    window.loadFromIntelHex();
    EXPECT_EQ(target(0x20000300, 4), QByteArray(4, 0x5A));
    // The bytes at the window's address are untouched: a hex file brings its own addresses, while
    // a binary file is placed at the current one.
    EXPECT_EQ(target(0x20000000, 4), QByteArray::fromHex("2a000000"));
}

struct BadFileRow
{
    const char *name;
    void (MemoryWindow::*load)();
    const char *file;
    const char *contents;
    const char *message;
};

class MalformedFiles : public MemoryFileTest, public testing::WithParamInterface<BadFileRow>
{
};

TEST_P(MalformedFiles, AreReportedAndWriteNothing)
{
    const BadFileRow &row = GetParam();
    show("0x20000000", "16");
    // Null contents mean that no file is made, which is the case of the missing file.
    if (row.contents)
        writeFile(row.file, row.contents);
    chosen = path(row.file);
    ScriptedAnswers answers("OK");
    (window.*row.load)();
    // Boxes with an empty text are dropped, so that last() below is one with a message.
    answers.messages.removeAll(QString());
    ASSERT_GE(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.last().contains(row.message)) << answers.messages.last().toStdString();
    EXPECT_TRUE(debugger.journal.filter("writeMemory(").isEmpty());
}

// The checksums are wrong on purpose. The S-record bytes 07 00 00 41 42 43 44 add up to 0x111,
// whose low byte inverted is EE, not 0A. The Intel HEX bytes 04 00 00 00 41 42 43 44 add up to
// 0x10E, whose two's complement is F2, not FF. The last row has letters that are no hex digits.
INSTANTIATE_TEST_SUITE_P(
    MemoryWindow, MalformedFiles,
    testing::Values(
        BadFileRow { "MissingFile", &MemoryWindow::loadFromBinary, "absent.bin", nullptr, "cannot open" },
        BadFileRow { "SRecordChecksum", &MemoryWindow::loadFromSRecord, "bad.srec",
                     "S1070000414243440A\n", "checksum" },
        BadFileRow { "IntelHexChecksum", &MemoryWindow::loadFromIntelHex, "bad.hex",
                     ":0400000041424344FF\n:00000001FF\n", "checksum" },
        BadFileRow { "IntelHexNotHex", &MemoryWindow::loadFromIntelHex, "text.hex", ":04zz0000\n", "invalid" }),
    [](const testing::TestParamInfo<BadFileRow> &info) { return std::string(info.param.name); });

TEST_F(MemoryFileTest, TheExportPutsTheFirstDisplayedByteAtOffsetZero)
{
    // Written before the display is shown, so that the 16 bytes exported begin with a1.
    debugger.target().write(QString(), 0x20000100, QByteArray::fromHex("a1b2c3d4"));
    show("0x20000100", "16");
    window.exportToBinary();
    ASSERT_EQ(host.binaryEditors.size(), 1u);
    BinaryEditInterface *store = host.binaryEditors.front()->store();
    // The export holds the displayed range alone: offset 0 stands for address 0x20000100, with
    // nothing in front of it.
    ASSERT_EQ(store->size(), 16u);
    uint8_t byte = 0;
    bool valid = false;
    store->byteAt(0, byte, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(byte, 0xa1);
    EXPECT_EQ(host.binaryEditors.front()->caret(), 0u);
}

} // namespace
