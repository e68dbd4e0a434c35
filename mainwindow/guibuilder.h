// The process-wide builder of menus, tool bars and strips from the GUI
// description. It owns the GUI text table: the user-visible texts keyed by an
// object name and a suffix (".caption", ".description", ".text", ...).
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class GUIBuilder : public QObject
{
    Q_OBJECT
public:
    explicit GUIBuilder(QObject *parent = nullptr);
    ~GUIBuilder() override;

    // The text stored under the key, or a null text when the key is absent
    // (an empty, non-null text is a present key). Also null while no builder
    // exists, so widgets may ask without testing for one.
    static QString lookupText(const QString &key);

    // The named-object registry: enters the object under its object name up
    // to the first ":", so names that agree up to a colon share one key and
    // the object registered last is found. An entry dies with its object.
    static void registerObject(QObject *object);
    // The object registered last under the name that still exists, or null.
    static QObject *lookupObject(const QString &name);

    // The owner fills the table before the first named widget is built.
    void setTextTable(const QMap<QString, QString> &table) { m_textTable = table; }
    // Fills the table from an XML file holding one <text key="...">...</text>
    // per entry (an empty element is a present empty text; of two entries
    // with one key the later wins). An unreadable file leaves the table as it
    // was and answers false.
    bool loadTextTable(const QString &path);

private:
    QMap<QString, QString> m_textTable;
};

// The one GUI builder, or null in a program without one.
extern GUIBuilder *guiBuilder;
