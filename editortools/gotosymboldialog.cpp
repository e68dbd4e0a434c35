/*
 * Shows a symbol list whose message for an empty result follows the state of the project: the
 * constructor starts a timer if the solution or the index is not ready, and the timer runs poll()
 * until both are. That last poll stops the timer and fills the list again, since the constructor's
 * own fill came too early.
 */
#include "editortools/gotosymboldialog.h"

#include "editortools/symbolmatcher.h"
#include "editortools/symbolsource.h"
#include "gui/lists/match.h"
#include "gui/zorvanlineedit.h"
#include "project/projectsystem.h"

#include <QTimerEvent>

namespace {

bool solutionLoaded()
{
    return projectSystem && projectSystem->solution();
}

bool indexComplete()
{
    // With no symbol source installed the index counts as complete, as polling would otherwise go
    // on with nothing to wait for.
    const SymbolSource *source = SymbolSource::installed();
    return !source || source->isIndexComplete();
}

} // namespace

GotoSymbolDialog::GotoSymbolDialog(const QString &text, QWidget *parent, const char *name,
                                   Qt::WindowFlags flags, bool popup)
    : ChoiceNarrowingWidget(new SymbolMatcher, parent, name, flags, popup)
{
    lineEdit()->setHintText(tr("Search Symbols"));
    if (!text.isEmpty()) {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(text);
    }
    if (!solutionLoaded() || !indexComplete()) {
        poll();
        m_timerId = startTimer(pollInterval);
    }
    refreshMatches(true);
}

GotoSymbolDialog::~GotoSymbolDialog() = default;

void GotoSymbolDialog::poll()
{
    QString text;
    if (!solutionLoaded()) {
        text = tr("No project loaded");
    } else if (!indexComplete()) {
        text = tr("Not indexed");
    } else {
        text = tr("No matches");
        if (m_timerId != 0) {
            killTimer(m_timerId);
            m_timerId = 0;
            refreshMatches(true);
        }
    }
    ++m_pollCount;
    if (text != noMatchText) {
        // The old message is compared before it is overwritten: the status changes only where it
        // still shows that message, so other status text stays.
        if (lineEdit()->statusText() == noMatchText)
            lineEdit()->setStatusText(text);
        noMatchText = text;
    }
}

void GotoSymbolDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        ChoiceNarrowingWidget::timerEvent(event);
        return;
    }
    poll();
}

void GotoSymbolDialog::syncItem(int)
{
}

void GotoSymbolDialog::itemClicked(Q3ListBoxItem *item)
{
    auto *row = dynamic_cast<MatchListBoxItem *>(item);
    if (!row)
        return;
    void *symbol = row->match().data;
    close();
    if (SymbolSource *source = SymbolSource::installed())
        source->goToDefinition(symbol);
}
