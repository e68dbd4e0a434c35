#include "debugviews/exportlinestotextfile.h"
#include "gui/lists/listviewtextexporter.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"

#include <gtest/gtest.h>

TEST(ExportLinesToTextFile, TheListExporterHandsTitleAndLinesToTheSink)
{
    QString title;
    QStringList lines;
    int calls = 0;
    setExportLinesSink([&](const QString &t, const QStringList &l) {
        title = t;
        lines = l;
        ++calls;
    });
    Q3ListView view;
    view.addColumn("Symbol");
    view.addColumn("Address");
    new Q3ListViewItem(&view, "main", "0x08000120");
    ListViewTextExporter exporter(&view);
    exporter.exportToText("Symbols");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(title, "Symbols");
    EXPECT_EQ(lines, exporter.lines());

    setExportLinesSink({});
    exporter.exportToText("Symbols");
    EXPECT_EQ(calls, 1);
}
