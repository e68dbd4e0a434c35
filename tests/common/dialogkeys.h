// A dialog driven by keys alone, as a keyboard user drives it: shown and
// active, the keys sent to whichever widget has the focus. The walks and
// presses here are what the dialogs' keyboard tests share.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace dialogkeys {

// Shows the dialog and makes it the active window, so that the focus and
// the mnemonics work as they do for a person.
inline void showActive(QWidget *dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
}

inline QWidget *focus()
{
    return QApplication::focusWidget();
}

// One key to the widget with the focus (the dialog when none has it).
inline void press(QWidget *dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focus();
    QTest::keyClick(target ? target : dialog, Qt::Key(key), modifiers);
}

// A short readable name of a widget for a failure message.
inline QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// The widgets Tab (or Shift+Tab) visits from the focus until it comes back
// to where it began; the first entry is the start. A date field's sections,
// which Tab steps through as Qt has it, count as one visit. A widget that
// keeps the key ends the walk, listed twice; so does a walk of limit keys.
inline QList<QWidget *> tabWalk(QWidget *dialog, bool forward, int limit = 80)
{
    QList<QWidget *> seen;
    QWidget *start = focus();
    seen << start;
    for (int i = 0; i < limit; ++i) {
        QWidget *before = focus();
        press(dialog, forward ? Qt::Key_Tab : Qt::Key_Backtab);
        QWidget *now = focus();
        if (now == start)
            break;
        if (now == before) {
            if (qobject_cast<QDateTimeEdit *>(now))
                continue;
            seen << now;
            break;
        }
        seen << now;
    }
    return seen;
}

inline QStringList describeAll(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names << describe(widget);
    return names;
}

// The push buttons of the dialog in the order they stand, left to right.
inline QList<QPushButton *> buttonsInRow(QWidget *dialog)
{
    QList<QPushButton *> buttons;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isVisibleTo(dialog))
            buttons << button;
    std::sort(buttons.begin(), buttons.end(), [dialog](QPushButton *a, QPushButton *b) {
        return a->mapTo(dialog, QPoint()).x() < b->mapTo(dialog, QPoint()).x();
    });
    return buttons;
}

// Whether this platform's button box puts OK before Cancel.
inline bool platformPutsOkFirst()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box.resize(box.sizeHint());
    box.show();
    box.layout()->activate();
    const bool okFirst
        = box.button(QDialogButtonBox::Ok)->x() < box.button(QDialogButtonBox::Cancel)->x();
    box.hide();
    return okFirst;
}

} // namespace dialogkeys
