/*
 * Finds the projects whose names contain a typed text and turns each into a list row. matches()
 * takes its input from two global objects, the project system and the main window, and hands it to
 * matchesIn(), which needs neither. Without a project system the result is empty.
 */
#include "editortools/projectiterator.h"

#include "gui/images/imagecatalogue.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"

QString ProjectIterator::activeProjectName()
{
    if (!mainWindow)
        return QString();
    // The host's answer first; the stored property until a host gives one.
    const QString name = mainWindow->activeProjectName();
    return name.isEmpty() ? mainWindow->activeProject() : name;
}

QList<Match> ProjectIterator::matches(const QString &text)
{
    if (!projectSystem)
        return {};
    return matchesIn(projectSystem->projectNames(), text, activeProjectName());
}

QList<Match> ProjectIterator::matchesIn(const QStringList &entries, const QString &text, const QString &active)
{
    const QString filter = text.toLower();
    QList<Match> result;
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        QString name = entry;
        QString shown = entry;
        const qsizetype open = entry.indexOf(QLatin1Char('('));
        if (open >= 0) {
            // "App(Tools,Net)" gives the name "App" and shows as "App in Tools > Net". A second
            // "(" ends the folder part.
            name = entry.left(open);
            const qsizetype next = entry.indexOf(QLatin1Char('('), open + 1);
            QString folders = entry.mid(open + 1, next < 0 ? -1 : next - open - 1);
            folders.remove(QLatin1Char(')'));
            folders.replace(QLatin1Char(','), QLatin1String(" > "));
            shown = name + QLatin1String(" in ") + folders;
        }
        // Folders are not searched. The shown text begins with the name, so the offset fits both;
        // an empty filter matches at 0.
        const int at = int(name.toLower().indexOf(filter));
        if (at < 0)
            continue;
        Match match;
        match.text = shown;
        match.ranges.append({ at, int(filter.size()) });
        match.value = entry;
        if (const QPixmap *pixmap = executablePixmap())
            match.pixmap = *pixmap;
        match.line = i;
        if (!active.isEmpty() && entry == active)
            match.note = QStringLiteral("Active");
        result.append(std::move(match));
    }
    return result;
}
