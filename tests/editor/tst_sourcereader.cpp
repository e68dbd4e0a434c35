/*
 * Reads source files line by line through the reader, first from disk and then from an open
 * editor. Each test drains the reader with a shared helper and compares the lines, and an editor
 * that holds the same file must win over the contents on disk.
 */
#include "editor/codeedit.h"
#include "editor/sourcereader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList readAll(SourceReader &reader)
{
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines << line;
    return lines;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

TEST(SourceReader, ReadsAFileFromDiskWithTheDefaultTabSize)
{
    QTemporaryDir dir;
    // Mixes both line endings, an empty line and a last line without an ending. The endings must
    // be gone from the lines, and "end" still counts, which makes four.
    const QString name = writeFile(dir, QStringLiteral("a.c"), "int a;\r\nint b;\n\nend");
    SourceReader reader {Path(name)};
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.tabSize(), 8);
    EXPECT_EQ(readAll(reader), QStringList({"int a;", "int b;", "", "end"}));
    EXPECT_EQ(reader.linesRead(), 4);
}

TEST(SourceReader, MissingFileReadsNothing)
{
    QTemporaryDir dir;
    SourceReader reader {Path(dir.filePath(QStringLiteral("none.c")))};
    EXPECT_FALSE(reader.isOpen());
    EXPECT_TRUE(readAll(reader).isEmpty());
}

TEST(SourceReader, PrefersTheBufferOfAnOpenEditor)
{
    QTemporaryDir dir;
    const QString name = writeFile(dir, QStringLiteral("b.c"), "on disk\n");
    CodeEdit editor;
    // The name is the link between the two: the reader is given just the path, yet must return
    // this editor's unsaved text and its tab size of 3.
    editor.setFileName(name);
    editor.setTabSize(3);
    editor.setText(QStringLiteral("unsaved\nlines"));
    SourceReader reader {Path(name)};
    EXPECT_EQ(reader.tabSize(), 3);
    EXPECT_EQ(readAll(reader), QStringList({"unsaved", "lines"}));
}

} // namespace
