/*
 * Offers the templates in a narrowing list and closes only once one is chosen. The constructor
 * copies the template names and element pointers into a sorted table and hands that table and the
 * offered names to the match iterator behind the chooser. A click on a row, Return and the OK
 * button all end in accept(), which asks chosenName() before it lets the dialog close. The caller
 * reads chosenName() and useForAllProjects() afterwards.
 */
#include "projectwindow/projecttemplatechooserdialog.h"

#include "editortools/templatematchiterator.h"
#include "gui/fontscale.h"
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "project/projecttemplates.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The chooser of the dialog: choosing a row (click or Return) accepts.
class TemplateChooser : public ChoiceNarrowingWidget
{
public:
    // The dialog is both the parent widget and the target of accept(), so the kept pointer needs
    // no ownership.
    TemplateChooser(MatchIterator *iterator, QDialog *dialog)
        : ChoiceNarrowingWidget(iterator, dialog, "ProjectTemplateChooser")
        , m_dialog(dialog)
    {
    }
    void itemClicked(Q3ListBoxItem *item) override
    {
        // The cast filters out a null item and rows that are not matches, so those leave the
        // dialog open. accept() is virtual, so the call through QDialog still reaches the check
        // for a chosen name.
        if (dynamic_cast<MatchListBoxItem *>(item))
            m_dialog->accept();
    }

private:
    QDialog *m_dialog;
};

} // namespace

ProjectTemplateChooserDialog::ProjectTemplateChooserDialog(QWidget *parent,
                                                           ProjectTemplates &templates,
                                                           const QString &projectName,
                                                           const QString &initialText,
                                                           const QStringList &names,
                                                           const QString &message)
    : ZorvanDialog(parent, "ProjectTemplateChooserDialog", true, "Project Template Chooser Dialog",
                   QSize(600, 400))
    , m_names(names)
{
    setMinimumSize(scaledToFont(QSize(600, 400), this));
    setCaption(QStringLiteral("Project Template Chooser"));
    for (const QString &name : templates.projects.names())
        m_table.append({ name, templates.projects.find(name) });
    // Names are compared by QString's own order, which is case-sensitive: "Zeta" comes before
    // "alpha".
    std::sort(m_table.begin(), m_table.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->addWidget(new QLabel(message.isEmpty()
                                     ? QStringLiteral("Select a template for the project '")
                                         + projectName + QLatin1Char('\'')
                                     : message,
                                 this));
    mainLayout()->addLayout(header);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(5);
    // The iterator is given the addresses of the two members, not copies, so the table has to be
    // filled and sorted before this point.
    m_chooser = new TemplateChooser(new TemplateMatchIterator(&m_table, &m_names), this);
    m_chooser->lineEdit()->setHintText(QStringLiteral("Search Project Templates"));
    content->addWidget(m_chooser, 100);
    content->addSpacing(15);
    m_useForAll = new QCheckBox(QStringLiteral("&Use template for all projects in the solution"), this);
    m_useForAll->setChecked(true);
    content->addWidget(m_useForAll);
    mainLayout()->addLayout(content, 100);

    auto *buttons = new QHBoxLayout(buttonFrame(true));
    buttons->setContentsMargins(11, 11, 11, 11);
    buttons->setSpacing(8);
    buttons->addStretch(100);
    auto *ok = new QPushButton(QStringLiteral("OK"), buttonFrame(true));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), buttonFrame(true));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &ProjectTemplateChooserDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_chooser->setFocus();
    // Setting a text is left to start the narrowing by itself. With no text nothing is typed, so
    // the list is filled by hand or it would open empty.
    if (!initialText.isEmpty())
        m_chooser->lineEdit()->setText(initialText);
    else
        m_chooser->refreshMatches(false);
}

ProjectTemplateChooserDialog::~ProjectTemplateChooserDialog() = default;

QString ProjectTemplateChooserDialog::chosenName() const
{
    ZorvanListBox *list = m_chooser->listBox();
    // With no current row the cast gives null and the name comes back empty, which accept() takes
    // as nothing chosen.
    auto *row = dynamic_cast<MatchListBoxItem *>(list->item(list->currentItem()));
    return row ? row->match().name : QString();
}

bool ProjectTemplateChooserDialog::useForAllProjects() const
{
    return m_useForAll->isChecked();
}

void ProjectTemplateChooserDialog::accept()
{
    // Returning without calling the base leaves the dialog open, with the typed text still there
    // to be changed.
    if (chosenName().isEmpty())
        return;
    ZorvanDialog::accept();
}
