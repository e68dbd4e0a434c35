#include "webhostwindow.h"

#include "foundation/hexception.h"

void WebHostWindow::openSolution(const QString &path, bool clearBuildLog)
{
    if (path.endsWith(QLatin1String(".bad")))
        throw HException("cannot load");
    opened << path + (clearBuildLog ? QStringLiteral(" clear") : QStringLiteral(" keep"));
}

void WebHostWindow::setActiveProjectByName(const QString &name)
{
    // A host whose project window fails, for the page's false answer.
    if (name == QLatin1String("throws"))
        throw HException("broken");
    active = projects.contains(name) ? name : projects.value(0);
}
