/*
 * Offers the current row's caption as drag data and turns a dropped solution or package into an
 * open call on the main window; the constructor connects the base list's dropped signal to the
 * handler.
 */
#include "projectwindow/projectlistview.h"

#include "foundation/hexception.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/projectwindow.h"
#include "gui/qt3/q3listviewitem.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

ProjectListView::ProjectListView(QWidget *parent, const char *name)
    : ZorvanListView(parent, name)
{
    connect(this, &Q3ListView::dropped, this, &ProjectListView::listViewDropEvent);
}

QMimeData *ProjectListView::dragObject()
{
    Q3ListViewItem *item = currentItem();
    if (!item || !item->dragEnabled())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(ProjectWindow::itemMimeType(), item->text(0).toUtf8());
    return data;
}

void ProjectListView::listViewDropEvent(QDropEvent *event)
{
    if (!event || !event->mimeData() || !event->mimeData()->hasUrls())
        return;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        // Both suffix tests count letter case. A solution need not exist to pass, so a missing one
        // still reaches openSolution.
        const bool solution = file.suffix() == QLatin1String("hvProject");
        const bool package = file.suffix() == QLatin1String("tzp") && file.exists();
        if (!solution && !package)
            continue;
        event->acceptProposedAction();
        // The rest of the addresses are left alone: one solution at a time.
        if (mainWindow) {
            // The error is shown here because Qt does not support exceptions leaving a slot called
            // from its event handling.
            try {
                mainWindow->openSolution(file.absoluteFilePath(), true);
            } catch (const HException &error) {
                mainWindow->displayError(error.text());
            }
        }
        return;
    }
}
