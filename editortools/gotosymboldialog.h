// The go-to-symbol chooser: the symbols of the project index narrowed by
// the typed text; choosing one shows its definition in the source browser.
// While no solution is loaded or the index is still being built it says so
// and polls, filling the list by itself once the index is complete.
#pragma once

#include "gui/lists/choicenarrowingwidget.h"

class GotoSymbolDialog : public ChoiceNarrowingWidget
{
    Q_OBJECT
public:
    static constexpr int pollInterval = 100;

    GotoSymbolDialog(const QString &text, QWidget *parent, const char *name = nullptr,
                     Qt::WindowFlags flags = {}, bool popup = false);
    ~GotoSymbolDialog() override;

    bool isPolling() const { return m_timerId != 0; }
    int pollCount() const { return m_pollCount; }
    // One poll, as the timer runs it.
    void poll();

public slots:
    void itemClicked(Q3ListBoxItem *item) override;
    void syncItem(int index) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timerId = 0;
    int m_pollCount = 0;
};
