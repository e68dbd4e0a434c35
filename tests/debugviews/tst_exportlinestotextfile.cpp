/*
 * Checks the export of list lines into a new text editor in three stages: building the suggested
 * file name, opening the editor through the host window, and filling it. The name is built from
 * folder, solution, title and time. The opening tests replace the clock and the filler through
 * hooks, so the name is predictable and the exported data can be captured before it reaches an
 * editor. The last tests call fillEditor directly.
 */
#include "debughostwindow.h"

#include "debugviews/exportlinestotextfile.h"
#include "editor/codeedit.h"
#include "gui/lists/listviewtextexporter.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"

#include "common/qtprinters.h"
#include "debugviews/exportlinestotextfile_p.h"

#include <gtest/gtest.h>

namespace {

struct NameRow
{
    const char *name;
    const char *folder;
    const char *solution;
    const char *title;
    const char *expected;
};

class ExportFileName : public testing::TestWithParam<NameRow>
{
};

// A fixed time at the end of a year, with two-digit day, hour and minute, which the names must
// show as 31-Dec-24 at 23h59.
const QDateTime lastMinuteOf2024(QDate(2024, 12, 31), QTime(23, 59));

} // namespace

TEST_P(ExportFileName, JoinsFolderSolutionTitleAndTime)
{
    const NameRow &row = GetParam();
    EXPECT_EQ(exportFileName(row.folder, row.solution, row.title, lastMinuteOf2024), row.expected);
}

// An empty part takes its separator with it: without a solution the title follows the folder's
// slash directly, and with nothing but the time the " - " is gone too.
INSTANTIATE_TEST_SUITE_P(
        Names, ExportFileName,
        testing::Values(
                NameRow { "SolutionFolderAndTitle", "/w/demo", "Demo", "Memory",
                          "/w/demo/Demo Memory - 31-Dec-24 at 23h59.txt" },
                NameRow { "TitleOnly", "", "", "Trace", "Trace - 31-Dec-24 at 23h59.txt" },
                NameRow { "NothingButTheTime", "", "", "", "31-Dec-24 at 23h59.txt" },
                NameRow { "FolderWithoutSolution", "/w/demo", "", "Memory",
                          "/w/demo/Memory - 31-Dec-24 at 23h59.txt" }),
        [](const testing::TestParamInfo<NameRow> &info) { return info.param.name; });

TEST(ExportLinesToTextFile, TheListExporterOpensANewEditorNamedByTheClock)
{
    DebugHostWindow window;
    QList<ExportedLines> exports;
    setExportedLinesFiller([&](CodeEdit *, const ExportedLines &exported) { exports.append(exported); });
    // Day, hour and minute have one digit here, so the name must pad them with zeros: 01-Jan-25 at
    // 09h05.
    setExportClock([] { return QDateTime(QDate(2025, 1, 1), QTime(9, 5)); });

    Q3ListView view;
    view.addColumn("Symbol");
    view.addColumn("Address");
    new Q3ListViewItem(&view, "main", "0x08000120");
    ListViewTextExporter exporter(&view);
    exporter.exportToText("Symbols");

    // Both hooks are global to the export code and are reset before the first check. The filler
    // refers to the local list, and a failing ASSERT_EQ leaves the test at once, so a later reset
    // could be skipped.
    setExportedLinesFiller({});
    setExportClock({});
    EXPECT_EQ(window.requests, QStringList({ "newTextEditor File%1.txt" }));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.at(0).lines, exporter.lines());
    EXPECT_EQ(exports.at(0).fileName, "Symbols - 01-Jan-25 at 09h05.txt");
    // The title alone makes up this name, without any folder.
    EXPECT_FALSE(exports.at(0).folderExists);
    EXPECT_TRUE(exports.at(0).modified);
}

// No lines and a null first argument must not stop the export: the editor is requested all the
// same.
TEST(ExportLinesToTextFile, AnEmptyListStillOpensAnEditor)
{
    DebugHostWindow window;
    exportLinesToTextFile(nullptr, "Trace", {});
    EXPECT_EQ(window.requests, QStringList({ "newTextEditor File%1.txt" }));
}

struct FillRow
{
    const char *name;
    bool folderExists;
    bool named;
};

class ExportFill : public testing::TestWithParam<FillRow>
{
};

// The path is set in both cases, but the editor counts as named only if the folder exists. The
// text stays marked as modified either way.
TEST_P(ExportFill, TheSuggestedNameIsTheEditorsOwnOnlyWhereItsFolderExists)
{
    DebugHostWindow window;
    CodeEdit editor(nullptr);
    ExportedLines exported;
    exported.lines = QStringList { "main 0x08000120" };
    exported.fileName = "/w/demo/Demo Symbols - 01-Jan-25 at 09h05.txt";
    exported.folderExists = GetParam().folderExists;
    exported.modified = true;
    fillEditor(&editor, exported);
    EXPECT_EQ(editor.path(), Path(exported.fileName));
    EXPECT_EQ(editor.isNamed(), GetParam().named);
    EXPECT_TRUE(editor.modified());
}

INSTANTIATE_TEST_SUITE_P(Folders, ExportFill,
                         testing::Values(FillRow { "FolderThere", true, true }, FillRow { "FolderMissing", false, false }),
                         [](const testing::TestParamInfo<FillRow> &info) { return info.param.name; });
