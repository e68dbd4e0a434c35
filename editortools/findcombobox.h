// The find and replace fields of the find dialogs: a history combo box on a
// string-list option with an arrow button beside it that offers pieces of a
// regular expression (or capture references) to insert. The button shows
// only while regular expressions are switched on, in every open field at once.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class EnvironmentPropertyValue;
class PropertyHistoryComboBox;
class QToolButton;

class FindComboBox : public QWidget
{
    Q_OBJECT
public:
    // A piece the menu inserts: an empty label is a separator. The cursor
    // offset places the cursor relative to the end of the inserted text
    // (0 after it, -1 one character back).
    struct MenuEntry
    {
        QString label;
        QString text;
        int cursorOffset = 0;
    };

    // An object name ending in ":flat" gives a flat arrow button.
    FindComboBox(EnvironmentPropertyValue *history, EnvironmentPropertyValue *regularExpression,
                 QWidget *parent, bool keepEmpty, const char *name = nullptr);

    PropertyHistoryComboBox *comboBox() const { return m_combo; }
    QToolButton *arrowButton() const { return m_arrowButton; }
    QString currentText() const;
    void setCurrentText(const QString &text);
    const QList<MenuEntry> &menuEntries() const { return m_menuEntries; }

signals:
    void textChanged(const QString &text);

public slots:
    // The grey text the line edit shows while it is empty.
    void setDescription(const QString &text);
    void buttonClicked();
    void shortcutSelected(int id);
    void regexpPropertyChanged();

protected:
    void addMenuEntry(const QString &label, const QString &text, int cursorOffset = 0);
    void addMenuSeparator();

private:
    PropertyHistoryComboBox *m_combo;
    EnvironmentPropertyValue *m_regularExpression; // not owned
    QToolButton *m_arrowButton;
    QList<MenuEntry> m_menuEntries;
};

// The find field: history of find texts, menu of pattern pieces.
class FindStringComboBox : public FindComboBox
{
public:
    explicit FindStringComboBox(QWidget *parent, const char *name = nullptr);
};

// The replacement field: history of replacements (empty ones kept), menu
// of capture references.
class ReplaceStringComboBox : public FindComboBox
{
public:
    explicit ReplaceStringComboBox(QWidget *parent, const char *name = nullptr);
};
