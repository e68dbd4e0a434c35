/*
 * Reaches environment options through pointers to members of the settings object, so a caller
 * names an option by role and need not know whether the settings exist. findOptionOn and
 * recordComboText both cope with a null option, which is what makes the find windows usable
 * without any settings. The other two functions turn check boxes into a flag word and lay out a
 * dialog's options panel.
 */
#include "editortools/findoptions.h"

#include "editortools/findcombobox.h"
#include "foundation/findparameters.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/titlelabel.h"
#include "gui/zorvandialog.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"

#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

// The result is null when there are no settings or when the member itself is null, so test it
// before use.
EnvironmentPropertyValue *findOption(EnvironmentOptionRole role)
{
    return environmentSettings ? environmentSettings->*role : nullptr;
}

bool findOptionOn(EnvironmentOptionRole role)
{
    const EnvironmentPropertyValue *option = findOption(role);
    return option && option->toBool();
}

int findFlagsOf(const QCheckBox *regularExpression, const QCheckBox *matchCase,
                const QCheckBox *wholeWord, const QCheckBox *dependencies)
{
    // Each box adds its own bit: match case and whole word checked together give MatchCase |
    // WholeWord, and no box checked gives 0.
    int flags = 0;
    if (regularExpression->isChecked())
        flags |= FindParameters::RegularExpression;
    if (matchCase->isChecked())
        flags |= FindParameters::MatchCase;
    if (wholeWord->isChecked())
        flags |= FindParameters::WholeWord;
    if (dependencies->isChecked())
        flags |= FindParameters::IncludeDependencies;
    return flags;
}

DisclosurePanel *addFindOptionsPanel(ZorvanDialog *dialog, QVBoxLayout *content)
{
    content->addSpacing(10);
    DisclosurePanel *panel = dialog->extension();
    content->addWidget(panel);
    panel->contentLayout()->setSpacing(0);
    panel->contentLayout()->setContentsMargins(2, 2, 2, 2);
    panel->header()->toggleButton()->show();
    panel->header()->titleLabel()->setIndent(0);
    return panel;
}

void recordComboText(FindComboBox *combo)
{
    PropertyHistoryComboBox *box = combo->comboBox();
    EnvironmentPropertyValue *history = box->propertyValue();
    const QString text = combo->currentText();
    if (history && (box->keepEmpty() || !text.isEmpty()))
        history->addToHistory(text, box->keepEmpty());
}
