// The description of one setting: its name (also the key its values are
// stored under), the texts that present it, its type code and default text.
// Values (PropertyValue) refer to a class and take everything else from it.
#pragma once

#include <QString>
#include <QStringList>

class PropertyClass
{
public:
    // Type codes that decide how a value's text is converted.
    enum Type { Boolean = 0, Integer = 1, Text = 4, Enumeration = 10 };

    PropertyClass(const QString &name, const QString &page, const QString &group,
                  const QString &shortText, const QString &longText, const QString &defaultValue,
                  int type);
    virtual ~PropertyClass();

    PropertyClass(const PropertyClass &) = delete;
    PropertyClass &operator=(const PropertyClass &) = delete;

    QString name() const { return m_name; }
    QString page() const { return m_page; }
    QString group() const { return m_group; }
    QString shortText() const { return m_shortText; }
    QString defaultValue() const { return m_defaultValue; }
    int type() const { return m_type; }

    virtual QString longText() const;
    // The choices of a Boolean or enumeration class; a Boolean class without
    // its own list answers "No", "Yes" so that index 1 means true.
    virtual QStringList enumerates() const;
    void setEnumerates(const QStringList &choices);

    // Cuts the group at " Options" (else at " Settings") and folds the pages
    // that share one options page into it.
    void normaliseGroup();

private:
    QString m_name;
    QString m_page;
    QString m_group;
    QString m_shortText;
    QString m_longText;
    QString m_defaultValue;
    int m_type;
    QStringList m_enumerates;
};
