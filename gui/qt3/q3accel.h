// Keyboard accelerators of a widget's window, each with an id that the
// activated signal reports, as Qt 3 offered them. Built on QShortcut.
#pragma once

#include <QKeySequence>
#include <QMap>
#include <QObject>

class QShortcut;
class QWidget;

class Q3Accel : public QObject
{
    Q_OBJECT
public:
    explicit Q3Accel(QWidget *parent, const char *name = nullptr);
    ~Q3Accel() override;

    // Returns the id; -1 picks a new negative one. An id already in use
    // replaces its key.
    int insertItem(const QKeySequence &key, int id = -1);
    void removeItem(int id);
    void clear();
    int count() const { return int(m_items.size()); }
    QKeySequence key(int id) const;
    // A disabled item does not fire; unknown ids are ignored.
    void setItemEnabled(int id, bool enabled);
    bool isItemEnabled(int id) const;

    // The Alt key sequence of a text's mnemonic: the character after the first
    // single "&" ("&&" is a literal ampersand); empty when there is none.
    static QKeySequence shortcutKey(const QString &text);

signals:
    void activated(int id);

private:
    static void retire(QShortcut *shortcut);

    QWidget *m_widget;
    QMap<int, QShortcut *> m_items;
    int m_nextAutomaticId = -2;
};
