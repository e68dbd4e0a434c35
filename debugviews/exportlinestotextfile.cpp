#include "debugviews/exportlinestotextfile.h"

#include "gui/lists/listviewtextexporter.h"

namespace {

ExportLinesSink &sink()
{
    static ExportLinesSink installed;
    return installed;
}

// The list exporter reaches this routine through its hook, since the lists
// sit below the debugger views.
[[maybe_unused]] const bool hookInstalled = [] {
    ListViewTextExporter::setExportHook(&exportLinesToTextFile);
    return true;
}();

} // namespace

void exportLinesToTextFile(QWidget *, const QString &title, const QStringList &lines)
{
    if (sink())
        sink()(title, lines);
}

void setExportLinesSink(ExportLinesSink newSink)
{
    sink() = std::move(newSink);
}
