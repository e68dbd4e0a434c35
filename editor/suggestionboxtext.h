// One row of the suggestion list: two spaces and the suggestion's label after
// its icon, carrying the suggestion that accepting the row expands. A
// selected row paints its own rounded highlight.
#pragma once

#include "editor/suggestion.h"
#include "gui/qt3/q3listbox.h"

class SuggestionBoxText : public Q3ListBoxPixmap
{
public:
    SuggestionBoxText(Q3ListBox *listBox, const Suggestion &suggestion);

    const Suggestion &suggestion() const { return m_suggestion; }

protected:
    void paint(QPainter *painter) override;

private:
    Suggestion m_suggestion;
};
