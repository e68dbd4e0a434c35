/*
 * Lists the build configurations whose names contain all the typed words, ignoring case and word
 * order, and records where each word occurs for marking.
 */
#include "editortools/configurationiterator.h"

#include "editortools/projectiterator.h"
#include "gui/images/imagecatalogue.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

QList<Match> ConfigurationIterator::matches(const QString &text)
{
    if (!projectSystem)
        return {};
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ProjectElement *solution = projectSystem->solution();
    // The solution stands in when there is no active project or it cannot be found.
    ProjectElement *element = solution;
    const QString active = ProjectIterator::activeProjectName();
    if (solution && !active.isEmpty()) {
        if (ProjectElement *project = ProjectSystem::findProject(solution, active))
            element = project;
    }
    const QStringList names = projectSystem->configurationNames(element, ProjectSystem::WithSelected);
    QList<Match> result;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        QList<QPair<int, int>> ranges;
        int found = 0;
        for (const QString &word : words) {
            bool seen = false;
            // Each search resumes after the previous hit, so occurrences do not overlap: "aa" in
            // "aaaa" is marked at 0 and 2.
            for (qsizetype at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + word.size())) {
                ranges.append({ int(at), int(word.size()) });
                seen = true;
            }
            found += seen ? 1 : 0;
        }
        // Empty input has no words, so each name passes with nothing marked.
        if (found < words.size())
            continue;
        Match match;
        match.text = name;
        match.ranges = std::move(ranges);
        if (const QPixmap *pixmap = configurationPixmap())
            match.pixmap = *pixmap;
        result.append(std::move(match));
    }
    return result;
}
