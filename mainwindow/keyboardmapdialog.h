// The keyboard map command's window: a table of every command with the menu
// it sits in, its keys and its description, and a report of all commands'
// texts put on the clipboard. It only reads the commands; keys are edited on
// the keyboard page of the options.
#pragma once

#include "gui/zorvandialog.h"

#include <QMap>

class ZorvanListView;

// The menu path of a command or popup menu as the GUI builder placed it:
// the holders' texts from the menu bar down, then its own, joined by " > ",
// every "&" and "..." removed; empty for an object the record does not know.
QString menuPath(QObject *entry, const QMap<QObject *, QWidget *> &parents);
QString menuPath(QObject *entry);

class KeyboardMapDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // owner: the object whose child actions are the commands (by default the
    // main window's); parents: where each menu entry sits (by default the
    // GUI builder's record).
    explicit KeyboardMapDialog(QWidget *parent = nullptr, QObject *owner = nullptr,
                               const QMap<QObject *, QWidget *> *parents = nullptr);

    ZorvanListView *listView() const { return m_listView; }

public slots:
    // Puts an XML-like listing of every command's texts on the clipboard.
    void generateReport();

private:
    QObject *m_owner;
    ZorvanListView *m_listView;
};
