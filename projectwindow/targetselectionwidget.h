// The popup that offers a choice of targets with a narrowing match list,
// over a plain list of choices. The device database of the debug probe
// will feed it later; for now the choices are the list it is given.
#pragma once

#include "gui/lists/choicenarrowingwidget.h"

#include <QStringList>

class TargetSelectionWidget : public ChoiceNarrowingWidget
{
    Q_OBJECT
public:
    // The three option flags and the second list are kept for the device
    // database's selector; this one only offers the choices.
    TargetSelectionWidget(bool firstOption, bool secondOption, bool thirdOption,
                          const QStringList &choices, const QStringList &second,
                          QWidget *parent = nullptr, const char *name = nullptr,
                          Qt::WindowFlags flags = {});

    // Fills the match list for the text, as if it had been typed.
    void refreshMatches(const QString &text);

signals:
    void selected(const QString &choice);

public slots:
    void itemClicked(Q3ListBoxItem *item) override;
};
