/*
 * Feeds small images in several load file formats to their readers and checks the sections, the
 * entry address or the error that results. The table test writes each row to a file whose suffix
 * is the row's type, opens it through openReader and compares what comes out. The later tests
 * build the reader classes directly, to check line splitting, load addresses, merging into one
 * section and private copies of the data. Format errors come out of the constructor as an
 * HException, so the construction itself stands inside the try blocks.
 */
#include "loadfiletestsupport.h"

#include "foundation/hexception.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loadfiletest;

namespace {

struct Section
{
    uint32_t address;
    const char *hexBytes; // bytes as hex digits, no spaces
};

struct ReaderCase
{
    const char *name;
    const char *type;
    std::string content;
    std::vector<Section> sections;
    // When this is set, the test ends after the error check and looks at neither sections nor
    // entry.
    const char *error = nullptr; // expected HException text instead of sections
    // -1 means that no entry address is expected. The type is wider than 32 bits so that this
    // value cannot clash with a real address.
    int64_t entry = -1;
};

class Readers : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Readers, ParseOrReportTheLine)
{
    const ReaderCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("image." + QString::fromLatin1(c.type));
    writeFile(path, QByteArray::fromStdString(c.content));
    if (c.error) {
        try {
            openReader(c.type, path);
            FAIL() << "no error";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), c.error);
        }
        return;
    }
    auto file = openReader(c.type, path);
    const auto &list = file->sections().sections;
    // This has to stop the test on a mismatch, because the loop indexes the expected sections by
    // the reader's count.
    ASSERT_EQ(list.size(), c.sections.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->address(), c.sections[i].address) << "section " << i;
        const QByteArray bytes(reinterpret_cast<const char *>(list[i]->data()), list[i]->length());
        // toHex gives lower-case digits and the table uses upper case.
        EXPECT_EQ(bytes.toHex().toUpper(), QByteArray(c.sections[i].hexBytes)) << "section " << i;
    }
    EXPECT_EQ(file->hasEntryAddress(), c.entry >= 0);
    if (c.entry >= 0)
        EXPECT_EQ(file->entryAddress(), uint32_t(c.entry));
}

// The bytes of a record, checksum included, add up to 0 modulo 256. Here the length 0x10 and the
// data sum 0x78 give 0x88, and the checksum 0x78 brings that to 0x100. A changed row needs a new
// checksum, or it fails for the wrong reason.
const std::string ihex16at0 = ":10000000000102030405060708090A0B0C0D0E0F78\n";
const std::string ihex16at10 = ":10001000101112131415161718191A1B1C1D1E1F68\n";
const std::string ihexEnd = ":00000001FF\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Readers,
    ::testing::Values(
        // Intel hex
        ReaderCase{"ihex_adjacent_records_merge", "hex",
                   ihex16at0 + ihex16at10 + ihexEnd,
                   {{0, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"}}},
        ReaderCase{"ihex_gap_starts_new_section", "hex",
                   ihex16at0 + ":0100200011CE\n" + ihexEnd,
                   {{0, "000102030405060708090A0B0C0D0E0F"}, {0x20, "11"}}},
        ReaderCase{"ihex_extended_linear", "hex", ":020000040001F9\n:01000000AA55\n:00000001FF\n",
                   {{0x10000, "AA"}}},
        ReaderCase{"ihex_extended_segment", "hex", ":020000021000EC\n:01000400AA51\n:00000001FF\n",
                   {{0x10004, "AA"}}},
        ReaderCase{"ihex_start_linear", "hex", ":0400000500001000E7\n:00000001FF\n", {}, nullptr,
                   0x1000},
        ReaderCase{"ihex_lines_after_end_ignored", "hex", ":00000001FF\ngarbage\n", {}},
        ReaderCase{"ihex_missing_end", "hex", ":01000000AA55\n", {},
                   "invalid end of file in hex file : line 2"},
        ReaderCase{"ihex_bad_checksum", "hex", ":01000000AA56\n:00000001FF\n", {},
                   "invalid checksum : line 1"},
        ReaderCase{"ihex_missing_mark", "hex", "01000000AA55\n", {},
                   "missing record mark in hex file : line 1"},
        ReaderCase{"ihex_truncated_record", "hex", ":01000000\n", {},
                   "invalid ASCII encoded byte : line 1"},
        // S-record
        ReaderCase{"srec_count_record", "srec",
                   "S1040000AA51\nS1040001BB3F\nS1040002CC2D\nS5030003F9\n",
                   {{0, "AABBCC"}}},
        ReaderCase{"srec_wrong_count", "srec",
                   "S1040000AA51\nS1040001BB3F\nS1040002CC2D\nS5030002FA\n", {},
                   "incorrect data record count : line 4"},
        ReaderCase{"srec_s6_count_record", "srec",
                   "S1040000AA51\nS1040001BB3F\nS1040002CC2D\nS604000003F8\n",
                   {{0, "AABBCC"}}},
        ReaderCase{"srec_wrong_s6_count", "srec", "S1040000AA51\nS604000002F9\n", {},
                   "incorrect data record count : line 2"},
        ReaderCase{"srec_reserved_s4_skipped", "srec", "S4040000AA51\nS1040000AA51\n",
                   {{0, "AA"}}},
        ReaderCase{"srec_entry_s9", "srec", "S9030100FB\n", {}, nullptr, 0x100},
        ReaderCase{"srec_s3_and_s2", "srec", "S20501000011E8\nS3060100000022D6\n",
                   {{0x10000, "11"}, {0x1000000, "22"}}},
        ReaderCase{"srec_bad_checksum", "srec", "S1040000AA52\n", {}, "invalid checksum : line 1"},
        ReaderCase{"srec_no_s", "srec", "X1040000AA51\n", {}, "no leading 'S' character : line 1"},
        // hex dump
        ReaderCase{"dump_three_bytes", "lst", "00000100 01 02 03\n", {{0x100, "010203"}}},
        ReaderCase{"dump_crlf", "lst", "00000100 01 02 03\r\n", {{0x100, "010203"}}},
        ReaderCase{"dump_bad_separator", "lst", "00000100,01\n", {}, "invalid seperator : line 1"},
        ReaderCase{"dump_empty_line", "lst", "00000100 01\n\n", {}, "invalid address : line 2"},
        ReaderCase{"dump_bad_digit", "lst", "0000010G 01\n", {},
                   "invalid ASCII encoded byte : line 1"},
        // TI hex
        ReaderCase{"ti_two_bytes", "txt", "@0100\n01 02\nq\n", {{0x100, "0102"}}},
        ReaderCase{"ti_missing_q", "txt", "@0100\n01 02\n", {}, "unexpected end of file : line 3"},
        ReaderCase{"ti_address_advances", "txt", "@0100\n01 02\n03\nq\n", {{0x100, "010203"}}},
        ReaderCase{"ti_address_space_is_zero", "txt", "@ 12\n05\nq\n", {{0, "05"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LoadFiles, LongDumpLineIsSplitByTheLineBuffer)
{
    // 8 + 20 * 3 + 1 = 69 characters: the buffer takes 63, the rest is a line of
    // its own, which here is too short to hold an address.
    QByteArray line = "00000000";
    for (int i = 0; i < 20; ++i)
        line += " 11";
    QTemporaryDir dir;
    writeFile(dir.filePath("a.lst"), line + "\n");
    try {
        HexLoadFile f(dir.filePath("a.lst").toStdString());
        FAIL();
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "invalid address : line 2");
    }
}

TEST(LoadFiles, BinaryFileTakesItsLoadAddressOnFirstUse)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("empty.bin"), {});
    BinaryLoadFile empty(dir.filePath("empty.bin").toStdString());
    EXPECT_FALSE(empty.hasAddresses());
    // The address is set before the sections are first asked for. An empty file still yields one
    // section, with length 0.
    empty.setLoadAddress(0x8000);
    ASSERT_EQ(empty.sections().sections.size(), 1u);
    EXPECT_STREQ(empty.sections().sections[0]->name(), "data");
    EXPECT_EQ(empty.sections().sections[0]->address(), 0x8000u);
    EXPECT_EQ(empty.sections().sections[0]->length(), 0u);

    writeFile(dir.filePath("four.bin"), QByteArray("\x01\x02\x03\x04", 4));
    BinaryLoadFile four(dir.filePath("four.bin").toStdString());
    // Here the section exists before the address is known, so setLoadAddress has to move it to
    // 0x100 and keep its data.
    four.sortSections(); // reads the file first
    EXPECT_EQ(four.sections().sections.size(), 1u);
    four.setLoadAddress(0x100);
    EXPECT_EQ(four.sections().sections[0]->address(), 0x100u);
    EXPECT_EQ(four.sections().sections[0]->data()[3], 4);

    try {
        BinaryLoadFile missing(dir.filePath("none.bin").toStdString());
        FAIL();
    } catch (const HException &e) {
        EXPECT_EQ(e.text(), "cannot open " + dir.filePath("none.bin"));
    }
}

TEST(LoadFiles, DecodeHexByte)
{
    // Starting at 1 shows that the byte is added to the sum and does not replace it: 1 + 0x7F =
    // 0x80, then 0x80 + 0x7F = 0xFF.
    uint8_t sum = 1;
    const char *text = "7f7F7G";
    EXPECT_EQ(decodeHexByte(text, &sum), 0x7F);
    EXPECT_EQ(sum, 0x80);
    EXPECT_EQ(decodeHexByte(text, &sum), 0x7F);
    EXPECT_EQ(sum, 0xFF);
    try {
        // The error proves that each call moved text on by two characters. Without that, this call
        // would read 7f again and succeed.
        decodeHexByte(text);
        FAIL();
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "invalid ASCII encoded byte");
    }
}

TEST(LoadFiles, MakeContiguousFillsGapsAndOverlaysLaterSections)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "@0100\n01 02 03 04\n@0108\n05 06\n@0101\nAA\nq\n");
    TIHexLoadFile file(dir.filePath("a.txt").toStdString());
    // The result spans 0x100 to 0x109, ten bytes. AA at 0x101 replaces the 02 read earlier, and
    // the gap from 0x104 to 0x107 takes the fill value 0xFF.
    file.makeContiguous(0xFF);
    const auto &list = file.sections().sections;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0]->name(), "Contiguous section");
    EXPECT_EQ(list[0]->address(), 0x100u);
    const QByteArray bytes(reinterpret_cast<const char *>(list[0]->data()), list[0]->length());
    EXPECT_EQ(bytes.toHex(), QByteArray("01aa0304ffffffff0506"));
}

TEST(LoadFiles, MakeContiguousLeavesDegenerateImagesAlone)
{
    QTemporaryDir dir;
    // A file with just the end mark has no sections, and merging must not create one.
    writeFile(dir.filePath("none.txt"), "q\n");
    TIHexLoadFile none(dir.filePath("none.txt").toStdString());
    none.makeContiguous(0);
    EXPECT_TRUE(none.sections().sections.empty());

    // The one byte sits at the last 32-bit address, so the end of the section is 2^32, which 32
    // bits cannot hold. The name stays empty, which shows that no merged section took its place.
    writeFile(dir.filePath("top.txt"), "@FFFFFFFF\n01\nq\n");
    TIHexLoadFile top(dir.filePath("top.txt").toStdString());
    top.makeContiguous(0);
    ASSERT_EQ(top.sections().sections.size(), 1u);
    EXPECT_STREQ(top.sections().sections[0]->name(), "");
}

TEST(LoadFiles, SectionsCrossingTheAddressSpaceAreRejected)
{
    // A raw binary file placed so that it runs past 2^32 cannot be merged.
    QTemporaryDir dir;
    writeFile(dir.filePath("a.bin"), QByteArray(16, '\1'));
    BinaryLoadFile file(dir.filePath("a.bin").toStdString());
    // 0xFFFFFFF8 + 16 is 8 bytes past 2^32. Setting the address is accepted, and the merge is what
    // throws.
    file.setLoadAddress(0xFFFFFFF8u);
    EXPECT_THROW(file.makeContiguous(0), HException);

    // A TI file whose data run past the top of the address space.
    writeFile(dir.filePath("wrap.txt"), "@FFFFFFFF\n01 02\nq\n");
    try {
        TIHexLoadFile wrap(dir.filePath("wrap.txt").toStdString());
        FAIL();
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "section crosses the end of the 32-bit address space : line 2");
    }
}

TEST(LoadFiles, ModifiableDataIsAPrivateCopy)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "@0000\n01 02\nq\n");
    TIHexLoadFile file(dir.filePath("a.txt").toStdString());
    auto &s = *file.sections().sections[0];
    uint8_t *copy = s.modifiableData();
    copy[0] = 0x55;
    // A second call returns the same copy. A fresh one would lose the 0x55 just written.
    EXPECT_EQ(s.modifiableData(), copy);
    // With false, data gives the bytes as loaded. With true it gives the copy if there is one, and
    // otherwise the loaded bytes, as the check after discardCopy shows.
    EXPECT_EQ(s.data(false)[0], 0x01);
    EXPECT_EQ(s.data(true)[0], 0x55);
    // The pointer in copy is not used after this. The next modifiableData call starts again from
    // the loaded bytes, so the 0x55 is gone.
    s.discardCopy();
    EXPECT_EQ(s.data(true)[0], 0x01);
    EXPECT_EQ(s.modifiableData()[0], 0x01);
}

} // namespace
