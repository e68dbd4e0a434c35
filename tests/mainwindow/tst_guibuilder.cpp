/*
 * Exercises the caption texts that GUIBuilder serves through its static lookupText, filled either
 * directly with setTextTable or from an XML file with loadTextTable. A builder has to exist and
 * hold a table before a lookup can find anything, so each test makes one first or checks the null
 * answer without it. The distinction kept throughout is null for an unknown key against empty for
 * a key whose text is blank. Dialogs read the same table for their captions.
 */
#include "mainwindow/guibuilder.h"

#include "gui/zorvandialog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(GUIBuilder, LookupTellsAbsentFromEmpty)
{
    EXPECT_TRUE(GUIBuilder::lookupText("find.caption").isNull()); // no builder yet
    GUIBuilder builder;
    builder.setTextTable({ { "find.caption", "Find" }, { "blank.caption", "" } });
    EXPECT_EQ(GUIBuilder::lookupText("find.caption"), "Find");
    EXPECT_FALSE(GUIBuilder::lookupText("blank.caption").isNull());
    EXPECT_TRUE(GUIBuilder::lookupText("blank.caption").isEmpty());
    EXPECT_TRUE(GUIBuilder::lookupText("other.caption").isNull());
}

namespace {

// An ASSERT here leaves only this helper; the calling test is marked as failed but runs on. The
// file is closed when the function returns, so a loader called next sees all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

const QByteArray TextTable = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<texts>\n"
                             "  <!-- the find dialog -->\n"
                             "  <text key=\"find.caption\">Find</text>\n"
                             "  <text key=\"blank.caption\"/>\n"
                             "  <text key=\"open.caption\"></text>\n"
                             "  <text key=\"save.menu\">&amp;Save &lt;%1&gt; \xC3\xA9</text>\n"
                             "  <text key=\"raw.text\"><![CDATA[a<b>]]></text>\n"
                             "  <text key=\"twice.text\">first</text>\n"
                             "  <text key=\"twice.text\">second</text>\n"
                             "  <text>no key</text>\n"
                             "</texts>\n";

struct TextCase
{
    const char *name;
    const char *key;
    // Checked apart from the text because QString counts a null string and an empty one as equal,
    // so comparing text alone would pass for an absent key.
    bool null;
    QString text;
};

class TextTableFile : public ::testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(TextTableFile, ReadsEachEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xml"));
    writeFile(path, TextTable);
    GUIBuilder builder;
    ASSERT_TRUE(builder.loadTextTable(path));
    const QString text = GUIBuilder::lookupText(QString::fromLatin1(GetParam().key));
    EXPECT_EQ(text.isNull(), GetParam().null);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
        Keys, TextTableFile,
        ::testing::Values(TextCase{ "plain", "find.caption", false, "Find" },
                          TextCase{ "empty_element", "blank.caption", false, "" },
                          TextCase{ "empty_pair", "open.caption", false, "" },
                          TextCase{ "entities_and_utf8", "save.menu", false,
                                    QString::fromUtf8("&Save <%1> \xC3\xA9") },
                          TextCase{ "cdata", "raw.text", false, "a<b>" },
                          TextCase{ "later_duplicate_wins", "twice.text", false, "second" },
                          TextCase{ "absent", "other.caption", true, "" }),
        [](const auto &info) { return std::string(info.param.name); });

// The broken document stops inside a closing tag, after the entry "a" already has its text.
// Finding "a" null afterwards shows that entries read before the error are not kept.
TEST(GUIBuilder, UnreadableTextTableLeavesTheTableAlone)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    writeFile(broken, "<texts><text key=\"a\">x</text");
    GUIBuilder builder;
    builder.setTextTable({ { "kept.caption", "Kept" } });
    EXPECT_FALSE(builder.loadTextTable(dir.filePath(QStringLiteral("absent.xml"))));
    EXPECT_FALSE(builder.loadTextTable(broken));
    EXPECT_FALSE(builder.loadTextTable(dir.path())); // a folder
    EXPECT_EQ(GUIBuilder::lookupText("kept.caption"), "Kept");
    EXPECT_TRUE(GUIBuilder::lookupText("a").isNull());
}

// The name "find:1" gets the text of "find.caption", so the part from the colon on plays no role
// in the key. A blank caption adds no " - " to the title.
TEST(GUIBuilder, NamedDialogTakesItsCaptionFromTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xml"));
    writeFile(path, TextTable);
    GUIBuilder builder;
    ASSERT_TRUE(builder.loadTextTable(path));
    ZorvanDialog dialog(nullptr, "find:1");
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" - Find"))) << qPrintable(dialog.windowTitle());
    ZorvanDialog blank(nullptr, "blank");
    EXPECT_FALSE(blank.windowTitle().contains(QStringLiteral(" - ")));
}
