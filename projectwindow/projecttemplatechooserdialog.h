// The chooser of a project template: a type-to-narrow list of the offered
// templates by name and description, and whether the choice holds for every
// templated project of the solution.
#pragma once

#include "gui/zorvandialog.h"

#include <QList>
#include <QPair>
#include <QStringList>

class ChoiceNarrowingWidget;
class ProjectTemplates;
class QCheckBox;
class XMLElement;

class ProjectTemplateChooserDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // message: the heading, else "Select a template for the project '...'".
    // initialText: typed into the search field at once.
    ProjectTemplateChooserDialog(QWidget *parent, ProjectTemplates &templates,
                                 const QString &projectName, const QString &initialText,
                                 const QStringList &names, const QString &message = QString());
    ~ProjectTemplateChooserDialog() override;

    // The name of the chosen template; empty while none is chosen.
    QString chosenName() const;
    bool useForAllProjects() const;
    ChoiceNarrowingWidget *chooser() const { return m_chooser; }
    QCheckBox *useForAllBox() const { return m_useForAll; }

public slots:
    // Accepts only with a template chosen: Return with an empty list stays.
    void accept() override;

private:
    QList<QPair<QString, XMLElement *>> m_table;
    QStringList m_names;
    ChoiceNarrowingWidget *m_chooser;
    QCheckBox *m_useForAll;
};
