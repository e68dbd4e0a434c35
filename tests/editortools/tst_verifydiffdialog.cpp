/*
 * Tests the binary comparison at three levels: the hex dump rows, the dialog that shows two dumps
 * side by side, and the command that asks for two files and reports failures. File bytes go
 * through BinaryLoadFile into sections, then into coloured text rows that SimpleTextDiffWidget
 * pairs by index. The command tests replace the file dialog with a scripted runner and answer
 * message boxes in advance, so nothing waits for a user.
 */
#include "editortools/verifydiffdialog.h"

#include "binaryedit/binaryloadfile.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "editortools/simpletextdiffwidget.h"
#include "gui/filedialog.h"
#include "gui/textlog/textview.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("\x1b[1;46;37mdata\x1b[22;30m");
const QString kShaded = QStringLiteral("\x1b[45m");
// Also used on its own, without address or bytes, as the separator row that ends a dump.
const QString kPlain = QStringLiteral("\x1b[47m");

// Each byte's value is its offset, up to 255, so a dumped byte shows where it came from.
QByteArray counting(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char(i));
    return bytes;
}

QString hexRow(const QString &shade, uint32_t address, const QByteArray &bytes)
{
    // toUpper binds to the address alone; applied to the shade as well, it would alter the final m
    // of the escape sequence.
    QString row = shade + QStringLiteral("%1:").arg(address, 8, 16, QLatin1Char('0')).toUpper();
    // The uchar cast keeps bytes from 0x80 up from turning negative where char is signed, which
    // would print more than two digits.
    for (char b : bytes)
        row += QStringLiteral(" %1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
    return row;
}

struct DumpCase
{
    const char *name;
    int size;
    QStringList rows;
};

class HexDump : public ::testing::TestWithParam<DumpCase>
{
};

TEST_P(HexDump, RowsOfSixteenBytesShadedAlternately)
{
    const DumpCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = testsupport::writeFile(dir.filePath("f.bin"), counting(c.size));
    BinaryLoadFile file(path.toStdString());
    QStringList rows;
    dumpSections(file.sections(), 16, 8, rows);
    EXPECT_EQ(rows, c.rows);
}

// No bytes still give the name and the separator. With 20 bytes the second row holds the last 4;
// with 33 the third holds one and is shaded again.
INSTANTIATE_TEST_SUITE_P(Sizes, HexDump,
    ::testing::Values(DumpCase{"Empty", 0, {kName, kPlain}},
        DumpCase{"TwentyBytes", 20,
            {kName, hexRow(kShaded, 0, counting(16)), hexRow(kPlain, 16, counting(20).mid(16)),
                kPlain}},
        DumpCase{"ThirtyThreeBytes", 33,
            {kName, hexRow(kShaded, 0, counting(16)), hexRow(kPlain, 0x10, counting(32).mid(16)),
                hexRow(kShaded, 0x20, counting(33).mid(32)), kPlain}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HexDump, AddressesAreUpperCaseAndPadded)
{
    const uint8_t bytes[] = {0xAB, 0x0C};
    QStringList rows;
    hexDumpLines(bytes, 0xBEEF0, 2, rows, 16, 8);
    EXPECT_EQ(rows, QStringList{kShaded + "000BEEF0: AB 0C"});
}

struct Pair
{
    QTemporaryDir dir;
    std::unique_ptr<BinaryLoadFile> left;
    std::unique_ptr<BinaryLoadFile> right;

    Pair(const QByteArray &a, const QByteArray &b)
    {
        left = std::make_unique<BinaryLoadFile>(testsupport::writeFile(dir.filePath("a"), a).toStdString());
        right = std::make_unique<BinaryLoadFile>(testsupport::writeFile(dir.filePath("b"), b).toStdString());
    }
};

TEST(VerifyDiffDialog, EqualFilesHaveNoDifferingRow)
{
    Pair files(counting(40), counting(40));
    VerifyDiffDialog dialog("a", files.left->sections(), "b", files.right->sections(), 8);
    EXPECT_EQ(dialog.windowTitle().contains("Binary Comparison"), true);
    EXPECT_TRUE(dialog.diffWidget()->differingLines().empty());
    // 40 bytes make rows of 16, 16 and 8, and the name and the separator bring the count to 5.
    EXPECT_EQ(dialog.diffWidget()->pairCount(), 5);
}

TEST(VerifyDiffDialog, OneDifferingByteMarksItsTwoDigits)
{
    QByteArray changed = counting(33);
    changed[18] = char(0xF2);
    Pair files(counting(33), changed);
    VerifyDiffDialog dialog("a", files.left->sections(), "b", files.right->sections(), 8);
    EXPECT_EQ(dialog.diffWidget()->differingLines(), std::vector<int>{2});
    const QString left = dialog.diffWidget()->leftPane()->lineText(2);
    const QString right = dialog.diffWidget()->rightPane()->lineText(2);
    EXPECT_TRUE(left.contains(" 11 \x1b[31m12\x1b[30m 13")) << left.toStdString();
    EXPECT_TRUE(right.contains(" 11 \x1b[31mF2\x1b[30m 13")) << right.toStdString();
}

TEST(VerifyDiffDialog, ExtraRowsOfALongerFileDiffer)
{
    Pair files(counting(16), counting(32));
    VerifyDiffDialog dialog("a", files.left->sections(), "b", files.right->sections(), 8);
    // name, row 0, then the right's row 1 faces the left's separator, and
    // its separator faces nothing.
    EXPECT_EQ(dialog.diffWidget()->differingLines(), (std::vector<int>{2, 3}));
}

class BinaryCompareCommand : public ::testing::Test
{
protected:
    // The lambda owns a copy of the list and takes one name per question; once the list is empty,
    // the answer is left unaccepted, which stands for a cancelled dialog.
    void answer(QStringList files)
    {
        setFileDialogRunner([files](const FileDialogRequest &) mutable {
            FileDialogAnswer a;
            if (!files.isEmpty()) {
                a.accepted = true;
                a.files = {files.takeFirst()};
            }
            return a;
        });
    }
    void TearDown() override { setFileDialogRunner({}); }
    QTemporaryDir dir;
};

TEST_F(BinaryCompareCommand, ShowsTheTwoFilesByName)
{
    answer({testsupport::writeFile(dir.filePath("one.bin"), "ab"), testsupport::writeFile(dir.filePath("two.bin"), "ac")});
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        auto *dialog = qobject_cast<VerifyDiffDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown << dialog->diffWidget()->leftPane()->lineText(1)
              << dialog->diffWidget()->rightPane()->lineText(1);
        dialog->reject();
    });
    VerifyDiffDialog::compareBinaryFiles(nullptr);
    EXPECT_EQ(shown, (QStringList{kShaded + "00000000: 61 \x1b[31m62\x1b[30m",
                         kShaded + "00000000: 61 \x1b[31m63\x1b[30m"}));
}

TEST_F(BinaryCompareCommand, UnreadableFileIsReportedNotThrown)
{
    // missing.bin is never created, so loading it fails and the one message box must name its
    // path.
    answer({testsupport::writeFile(dir.filePath("one.bin"), "ab"), dir.filePath("missing.bin")});
    ScriptedAnswers answers("OK");
    EXPECT_NO_THROW(VerifyDiffDialog::compareBinaryFiles(nullptr));
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("cannot open " + dir.filePath("missing.bin")))
        << answers.messages.first().toStdString();
}

TEST_F(BinaryCompareCommand, OversizedFileIsRefused)
{
    QFile big(dir.filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(VerifyDiffDialog::MaximumFileSize + 1)); // sparse
    big.close();
    answer({testsupport::writeFile(dir.filePath("one.bin"), "ab"), big.fileName()});
    ScriptedAnswers answers("OK");
    VerifyDiffDialog::compareBinaryFiles(nullptr);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("larger than 64 MiB")) << answers.messages.first().toStdString();
}

TEST_F(BinaryCompareCommand, CancellingEitherQuestionComparesNothing)
{
    // One name answers the first question and the second is cancelled; the empty script fits,
    // since no message is expected either.
    answer({testsupport::writeFile(dir.filePath("one.bin"), "ab")});
    ScriptedAnswers answers(QStringList{});
    VerifyDiffDialog::compareBinaryFiles(nullptr);
    EXPECT_TRUE(answers.messages.isEmpty());
}

} // namespace
