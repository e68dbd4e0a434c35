/*
 * Writes small files into a temporary folder and checks which entry of a three-entry map
 * findFileType returns for each. One test body serves every row: it creates the row's file, looks
 * up its path and compares the text behind the returned pointer. A row with a null expectation
 * demands a null pointer instead.
 */
#include "foundation/filetypelookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString makeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // Leaving the function destroys the QFile, which flushes and closes it, so the lookup finds
    // the full contents on disk.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

// File-type lookup by document type and extension.
struct FileTypeCase
{
    const char *name;
    const char *fileName;
    QByteArray contents;
    const char *expected; // the entry's key, null for none
};

class FindFileType : public ::testing::TestWithParam<FileTypeCase> {};

TEST_P(FindFileType, ChoosesTheEntry)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, GetParam().fileName, GetParam().contents);
    // Each value repeats its own key, so the text found tells which entry was chosen.
    QString xml = "xml", c = "c", solution = "Tamsolin_Solution_File";
    QMap<QString, QString *> types { { "xml", &xml }, { "c", &c }, { solution, &solution } };
    const QString *found = findFileType(types, path);
    if (!GetParam().expected) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, GetParam().expected);
    }
    EXPECT_EQ(types.size(), 3); // the table is only read
}

// The doctype wins only when it is a key: Build.XML naming Other_File falls back to "xml".
INSTANTIATE_TEST_SUITE_P(
    Table, FindFileType,
    ::testing::Values(
        FileTypeCase{"doctype_known", "Build.XML",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE Tamsolin_Solution_File>\n<solution/>",
                     "Tamsolin_Solution_File"},
        FileTypeCase{"doctype_unknown", "Build.XML", "<!DOCTYPE Other_File>\n<x/>", "xml"},
        FileTypeCase{"xml_without_doctype", "plain.xml", "<x/>", "xml"},
        FileTypeCase{"extension_in_upper_case", "main.C", "int main;", "c"},
        FileTypeCase{"last_extension_counts", "archive.xml.c", "", "c"},
        FileTypeCase{"doctype_ignored_outside_xml", "notes.txt",
                     "<!DOCTYPE Tamsolin_Solution_File>", nullptr},
        FileTypeCase{"no_extension", "Makefile", "all:", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });
