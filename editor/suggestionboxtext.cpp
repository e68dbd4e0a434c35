/*
 * Builds a row of the suggestion list from an icon and a label and draws its highlight when it is
 * selected.
 */
#include "editor/suggestionboxtext.h"

#include "gui/zorvanlineargradient.h"

#include <QPainter>

namespace {

// The focused-selection fill of the program's lists.
constexpr ZorvanLinearGradient::Fill selectionFill = 40;

} // namespace

SuggestionBoxText::SuggestionBoxText(Q3ListBox *listBox, const Suggestion &suggestion)
    : Q3ListBoxPixmap(listBox, suggestion.icon, QStringLiteral("  ") + suggestion.label)
    , m_suggestion(suggestion)
{
    setCustomHighlighting(true);
}

void SuggestionBoxText::paint(QPainter *painter)
{
    if (isSelected() && listBox()) {
        const QRectF row(0, 0, listBox()->visibleWidth(), height(listBox()));
        // The half-pixel inset puts the outline on pixel centres.
        static const ZorvanLinearGradient gradient(selectionFill);
        gradient.paintRoundedRect(painter, row.adjusted(0.5, 0.5, -0.5, -0.5), true, 3);
    }
    // Comes last, so that icon and text lie on top of the gradient.
    Q3ListBoxPixmap::paint(painter);
}
