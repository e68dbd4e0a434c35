#include "editor/codeedit.h"
#include "foundation/xml/macroexpander.h"
#include "gui/qt3/q3listview.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"
#include "settings/propertyclass.h"

#include "common/qtprinters.h"
#include "editortesthost.h"
#include "editortestsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CodeeditformatPos = CodeEditBufferPosition;

class FormatterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // mkpath makes the whole chain of folders, which fakeFormatter and QFile::link need
        // because neither creates a missing parent.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("zorvan/llvm/bin")));
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("ZorvanDir"),
                                                       folder.filePath(QStringLiteral("zorvan")));
        CodeEdit::setFormatterLog(&log);
        edit.resize(600, 400);
        edit.setFileName(folder.filePath(QStringLiteral("main.c")));
    }
    void TearDown() override
    {
        MacroExpander::instance()->systemMacros.remove(QStringLiteral("ZorvanDir"));
        CodeEdit::setFormatterLog(nullptr);
        // sourceFormat can leave this pointing at the fixture's log, which is destroyed with the
        // fixture.
        currentBuildLog = nullptr;
        CodeEdit::environmentOptions() = CodeEditOptions();
    }
    QString program() const { return folder.filePath(QStringLiteral("zorvan/llvm/bin/clang-format")); }
    void useOptions(const CodeEditOptions &options)
    {
        CodeEdit::environmentOptions() = options;
        edit.settingChanged();
    }
    // A formatter that writes the given shell commands' output.
    void fakeFormatter(const QByteArray &body)
    {
        QFile script(program());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        // A file created by QFile has no execute permission, and without it the script could not
        // be started.
        script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }

    QTemporaryDir folder;
    BuildLog log;
    CodeEdit edit;
};

TEST_F(FormatterTest, StyleFileIsTheSecondArgument)
{
    CodeEditOptions options;
    options.formatterUseStyleFile = true;
    useOptions(options);
    const QStringList command = edit.formatterCommand();
    ASSERT_EQ(command.size(), 3);
    EXPECT_EQ(command.at(0), program());
    EXPECT_EQ(command.at(1), QStringLiteral("-style=file"));
    EXPECT_EQ(command.at(2), folder.filePath(QStringLiteral("main.c")));
}

TEST_F(FormatterTest, StyleTextFromTheFormattingOptionsAndExtraEntries)
{
    EditorTestHost host;
    host.addOption(QStringLiteral("Text Editor/Formatting/S"), PropertyClass::Text, QString());
    host.addOption(QStringLiteral("Text Editor/Formatting/B"), PropertyClass::Boolean,
                   QStringLiteral("Yes"));
    host.addOption(QStringLiteral("Text Editor/Formatting/L"), PropertyClass::AccumulatingList,
                   QStringLiteral("a;b"));
    host.addOption(QStringLiteral("Text Editor/Formatting/E"), PropertyClass::Enumeration,
                   QStringLiteral("Allman"));
    // The options added as S, B, L, E come out as B, E, L, S, ahead of the extra entries. Yes
    // turns into true, a;b into [a, b] and an empty text into ''. In the extra text the empty
    // entry between the two semicolons is dropped, and the escaped semicolon stays inside b's
    // value.
    EXPECT_EQ(CodeEdit::formatterStyle(QStringLiteral("a: 1;;b: x\\;y")),
              QStringLiteral("-style={B: true, E: Allman, L: [a, b], S: '', a: 1, b: x;y}"));
}

TEST_F(FormatterTest, SelectionGivesTheLinesAfterThePath)
{
    edit.setText(QStringLiteral("a\nb\nc\nd"));
    edit.setSelection({0, 2}, {2, 0});
    const QStringList command = edit.formatterCommand();
    ASSERT_EQ(command.size(), 4);
    EXPECT_EQ(command.at(3), QStringLiteral("-lines=1:2"));
    edit.setSelection({3, 5}, {7, 2});
    EXPECT_EQ(edit.formatterCommand().at(3), QStringLiteral("-lines=4:8"));
}

TEST_F(FormatterTest, ErrorOutputLeavesTheDocumentAndGoesToTheLog)
{
    // The script exits with 0 and prints usable text, so the words on standard error are what
    // makes the editor drop the result.
    fakeFormatter("echo 'int formatted;'\necho 'warning: bad style' >&2");
    edit.setText(QStringLiteral("int  x ;"));
    edit.sourceFormat();
    EXPECT_EQ(edit.text(), QStringLiteral("int  x ;"));
    EXPECT_EQ(currentBuildLog, &log);
    EXPECT_TRUE(log.listView()->firstChild());
}

TEST_F(FormatterTest, FailureExitOrMissingProgramChangesNothing)
{
    // Here standard error stays empty, and the exit code alone has to reject the output.
    fakeFormatter("echo 'int formatted;'\nexit 3");
    edit.setText(QStringLiteral("int  x ;"));
    edit.sourceFormat();
    EXPECT_EQ(edit.text(), QStringLiteral("int  x ;"));
    QFile::remove(program());
    edit.sourceFormat();
    EXPECT_EQ(edit.text(), QStringLiteral("int  x ;"));
    EXPECT_TRUE(log.listView()->firstChild());
}

TEST_F(FormatterTest, RealClangFormatTidiesInOneUndoStep)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/clang-format")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/clang-format"), program()));
    CodeEditOptions options;
    options.formatterExtraStyleOptions = QStringLiteral("BasedOnStyle: LLVM");
    useOptions(options);
    edit.setText(QStringLiteral("int  x ;"));
    edit.sourceFormat();
    EXPECT_EQ(edit.text(), QStringLiteral("int x;"));
    // A single undo has to bring the old text back, so the replacement must be one undo step.
    edit.undo();
    EXPECT_EQ(edit.text(), QStringLiteral("int  x ;"));
}

TEST(TidyXml, KeepsElementsCommentsCdataAndCharacters)
{
    bool ok = false;
    const QString tidied = CodeEdit::tidyXml(
        QString::fromUtf8("<a>\n        <b x=\"1\">caf\xC3\xA9</b><!-- note --><c><![CDATA[<raw>]]></c></a>"),
        &ok);
    ASSERT_TRUE(ok);
    // White space between elements gives way to two-space indentation, while b and c, which hold
    // character data, stay on one line with their content untouched.
    EXPECT_EQ(tidied, QString::fromUtf8("<a>\n  <b x=\"1\">caf\xC3\xA9</b>\n  <!-- note -->\n"
                                        "  <c><![CDATA[<raw>]]></c>\n</a>"))
        << tidied.toStdString();
    CodeEdit::tidyXml(QStringLiteral("<a><b></a>"), &ok);
    EXPECT_FALSE(ok);
}

TEST(TidyXml, OnlyXmlDocumentsAreTidied)
{
    QTemporaryDir folder;
    CodeEdit edit;
    edit.setFileName(folder.filePath(QStringLiteral("notes.txt")));
    edit.setText(QStringLiteral("<a><b/></a>"));
    EXPECT_FALSE(edit.canTidyDocument());
    edit.tidyDocument();
    EXPECT_EQ(edit.text(), QStringLiteral("<a><b/></a>"));
    // The text stays as it was; the new name alone makes it tidyable, and its upper-case extension
    // shows that case is ignored.
    edit.setFileName(folder.filePath(QStringLiteral("board.TZP")));
    EXPECT_TRUE(edit.canTidyDocument());
    edit.tidyDocument();
    EXPECT_EQ(edit.text(), QStringLiteral("<a>\n  <b/>\n</a>"));
}

} // namespace
