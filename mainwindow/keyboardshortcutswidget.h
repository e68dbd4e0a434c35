// The keyboard page of the environment options: the user picks a command,
// sees its keys, types a key (seeing which commands already use it), assigns
// or removes it, checks the whole key set for conflicts and resets it to the
// installation's default. Changes act on the commands at once; the modified
// flag tells the page's owner to write the user's copy of the map.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Q3Action;

class KeyboardShortcutsWidget : public QWidget
{
    Q_OBJECT
public:
    // owner: the object whose child actions are the commands (by default the
    // main window's).
    explicit KeyboardShortcutsWidget(QWidget *parent = nullptr, QObject *owner = nullptr);

    bool isModified() const { return m_modified; }
    // What accepting the options does with a modified page: writes the
    // user's copy of the map; true when nothing needed writing or it was
    // written.
    bool save();
    // Why the last save failed: the system's reason.
    QString saveError() const { return m_saveError; }

    QListWidget *actionList() const { return m_actionList; }
    QLineEdit *currentKeysField() const { return m_currentKeys; }
    QLineEdit *keyField() const { return m_keyField; }
    QLineEdit *conflictsField() const { return m_conflicts; }
    QPushButton *assignButton() const { return m_assign; }
    QPushButton *removeButton() const { return m_remove; }
    // Selects the command of that name in the list.
    void selectAction(const QString &name);

public slots:
    void actionChanged();
    void keySequenceChanged(const QString &text);
    void removeClicked();
    void assignClicked();
    void resetClicked();
    void checkClicked();

private:
    Q3Action *selectedAction() const;
    void updateAssignButton();

    QObject *m_owner;
    QListWidget *m_actionList;
    QLabel *m_currentKeysLabel;
    QLineEdit *m_currentKeys;
    QPushButton *m_remove;
    QLabel *m_keyLabel;
    QLineEdit *m_keyField;
    QPushButton *m_assign;
    QLabel *m_conflictsLabel;
    QLineEdit *m_conflicts;
    bool m_modified = false;
    QString m_saveError;
    bool m_showsKey = false;
};
