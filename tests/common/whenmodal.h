// Runs an action on each modal dialog of a type that opens while it lives,
// so that a test can answer a dialog that the code under test runs with
// exec(). The dialogs are looked for on a short timer, as exec() returns
// only when the action has closed them.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename Dialog>
class WhenModal
{
public:
    explicit WhenModal(std::function<void(Dialog *)> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++seen;
            action(dialog);
        });
        m_timer.start(5);
    }
    int seen = 0;

private:
    QTimer m_timer;
    QPointer<Dialog> m_last;
};
