/*
 * Ties the narrowing chooser to the main window: the constructor selects the window's current
 * build configuration after refreshing the matches, and a click stores the clicked row's text
 * there. Both steps are skipped when mainWindow is null.
 */
#include "projectwindow/configurationselector.h"

#include "editortools/configurationiterator.h"
#include "gui/lists/match.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"

ConfigurationSelector::ConfigurationSelector(QWidget *parent, const char *name,
                                             Qt::WindowFlags flags)
    : ChoiceNarrowingWidget(new ConfigurationIterator, parent, name, flags)
{
    ensurePolished();
    lineEdit()->setHintText(QStringLiteral("Search Build Configurations"));
    refreshMatches(true);
    if (mainWindow)
        setSelected(mainWindow->buildConfiguration());
}

void ConfigurationSelector::itemClicked(Q3ListBoxItem *item)
{
    // A null item or a row of another type fails the cast and leaves the chooser open.
    auto *row = dynamic_cast<MatchListBoxItem *>(item);
    if (!row)
        return;
    // Copied before close(), so the name does not depend on the row afterwards.
    const QString configuration = row->match().text;
    // Also closes the menu the chooser sits in, before the choice acts.
    close();
    if (mainWindow)
        mainWindow->setBuildConfiguration(configuration);
}
