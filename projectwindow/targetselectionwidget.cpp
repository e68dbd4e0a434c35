#include "projectwindow/targetselectionwidget.h"

#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/match.h"
#include "gui/zorvanlineedit.h"

namespace {

// The choices whose text holds the typed text, in list order, with the
// typed part marked.
class ChoiceMatcher : public MatchIterator
{
public:
    explicit ChoiceMatcher(const QStringList &choices)
        : m_choices(choices)
    {
    }

    QList<Match> matches(const QString &text) override
    {
        QList<Match> result;
        for (const QString &choice : m_choices) {
            const qsizetype at = choice.toLower().indexOf(text);
            if (at < 0)
                continue;
            Match match;
            match.text = choice;
            match.ranges.append({ int(at), int(text.size()) });
            result.append(match);
        }
        return result;
    }

private:
    QStringList m_choices;
};

QWidget *makeTargetSelector(const QStringList &choices, const QStringList &second,
                            QWidget *parent, const QString &text)
{
    auto *selector
            = new TargetSelectionWidget(true, true, true, choices, second, parent, nullptr, Qt::Popup);
    selector->refreshMatches(text);
    return selector;
}

// Adorned rows sit below this level and reach the selector through this.
[[maybe_unused]] const bool factoryInstalled = [] {
    AdornedListViewItem::setTargetSelectorFactory(&makeTargetSelector);
    return true;
}();

} // namespace

TargetSelectionWidget::TargetSelectionWidget(bool, bool, bool, const QStringList &choices,
                                             const QStringList &, QWidget *parent,
                                             const char *name, Qt::WindowFlags flags)
    : ChoiceNarrowingWidget(new ChoiceMatcher(choices), parent, name, flags, true)
{
}

void TargetSelectionWidget::refreshMatches(const QString &text)
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    ChoiceNarrowingWidget::refreshMatches(true);
}

void TargetSelectionWidget::itemClicked(Q3ListBoxItem *item)
{
    if (auto *entry = dynamic_cast<MatchListBoxItem *>(item))
        emit selected(entry->match().text);
}
