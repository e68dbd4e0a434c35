// The GUI text table: the user-visible texts keyed by an object name and a
// suffix such as ".caption", read from an XML file of <text key="..."> entries.
// One table is installed process-wide (the GUI builder installs its own);
// widgets and property classes look texts up without knowing who owns it.
#pragma once

#include <QMap>
#include <QString>

class GuiTextTable
{
public:
    GuiTextTable() = default;
    ~GuiTextTable();
    GuiTextTable(const GuiTextTable &) = delete;
    GuiTextTable &operator=(const GuiTextTable &) = delete;

    // The text stored under the key in the installed table, or a null text
    // when the key is absent (an empty, non-null text is a present key). Also
    // null while no table is installed, so callers may ask without testing.
    static QString lookup(const QString &key);

    // The table lookups read, or null in a program that builds no GUI.
    static GuiTextTable *installed();
    // Makes this table the one lookups read; a table uninstalls itself when
    // it goes.
    void install();
    void uninstall();

    void setEntries(const QMap<QString, QString> &entries) { m_entries = entries; }
    const QMap<QString, QString> &entries() const { return m_entries; }
    // Fills the table from an XML file holding one <text key="...">...</text>
    // per entry (an empty element is a present empty text; of two entries
    // with one key the later wins). An unreadable file leaves the table as it
    // was and answers false.
    bool load(const QString &path);

private:
    QMap<QString, QString> m_entries;
};
