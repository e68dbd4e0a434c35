// What the find dialogs and bars share: their environment options by role
// (a missing option reads as off and takes no writes), the flags of the
// find-in-files check boxes, and the options panel of a find dialog.
#pragma once

#include "settings/environmentsettings.h"

class DisclosurePanel;
class FindComboBox;
class QCheckBox;
class QVBoxLayout;
class ZorvanDialog;

using EnvironmentOptionRole = EnvironmentPropertyValue *EnvironmentSettings::*;

EnvironmentPropertyValue *findOption(EnvironmentOptionRole role);
bool findOptionOn(EnvironmentOptionRole role);

// The flags of the regular expression, match case, whole word and
// dependencies boxes.
int findFlagsOf(const QCheckBox *regularExpression, const QCheckBox *matchCase,
                const QCheckBox *wholeWord, const QCheckBox *dependencies);

// Records the combo's text in its history (an empty one only where the box
// keeps empty entries).
void recordComboText(FindComboBox *combo);

// The dialog's options extension under the content, set out as every find
// dialog has it: ten pixels below, no spacing, a margin of 2, the header's
// button shown and its title flush left.
DisclosurePanel *addFindOptionsPanel(ZorvanDialog *dialog, QVBoxLayout *content);
