// Packing the loaded solution and the files it names below its folder into
// one archive that opens again as a packaged solution.
#include "projectwindow/projectwindow.h"

#include "foundation/hexception.h"
#include "gui/filedialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QFile>
#include <QFileInfo>

void ProjectWindow::packageSolution()
{
    ProjectElement *element = selectedElement();
    if (!element && projectSystem)
        element = projectSystem->solution();
    ProjectElement *solution = element ? element->nearest(ProjectElement::Solution) : nullptr;
    if (!solution || !projectSystem)
        return;
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    solution->resolvePath(configuration.isEmpty() ? commonConfiguration() : configuration);
    const QFileInfo solutionFile(solution->resolvedPath.toString());
    FileDialogRequest request;
    request.save = true;
    request.folder = solutionFile.absolutePath();
    request.name = solutionFile.absolutePath() + QLatin1Char('/') + solutionFile.completeBaseName()
        + QStringLiteral(".hvArchive");
    request.title = QStringLiteral("Save Package Solution As");
    request.filters = { QStringLiteral("Packaged Solution Files (*.hvArchive)") };
    request.selectedFilter = 1;
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    const QString target = answer.files.first();
    // The archive is written beside the target and renamed over it, so the
    // older archive stays whole until the new one is complete; the writer
    // removes what a packaging that was cut short left beside it, and only
    // that: a file beside the target is not removed for its name.
    try {
        projectSystem->packageSolution(solution, target, QString());
    } catch (const HException &error) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                                QStringLiteral("Can't package solution"),
                                QStringLiteral("The solution could not be packaged into '%1'.\n\n")
                                        .arg(target.toHtmlEscaped())
                                    + QStringLiteral("The reported error is '")
                                    + error.text().toHtmlEscaped() + QLatin1Char('\''),
                                ZorvanDialog::Ok);
    }
}
