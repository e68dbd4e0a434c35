// Opens lines exported from a debugger window in a new text editor under a
// suggested file name made from the title. Until the editors can be opened
// from here, the lines go to a sink that the owner of the editors installs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

void exportLinesToTextFile(QWidget *parent, const QString &title, const QStringList &lines);

using ExportLinesSink = std::function<void(const QString &title, const QStringList &lines)>;
// Replaces the sink; an empty one drops exports.
void setExportLinesSink(ExportLinesSink sink);
