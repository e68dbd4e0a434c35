// The description of one setting: its name (also the key its values are
// stored under), the texts that present it, its type code, default text,
// choices and limits. Values (PropertyValue) refer to a class and take
// everything else from it.
#pragma once

#include <QString>
#include <QStringList>

class PropertyClass
{
public:
    // Type codes: they decide how a value's text is converted, which widget an
    // options page builds and which editor a property list opens.
    enum Type {
        Boolean = 0,
        Integer = 1,
        HexInteger = 2, // written "0x..." padded to the digits the maximum needs
        BoundedInteger = 3,
        Text = 4,
        ExistingFile = 5,
        ExistingFileAlternative = 6,
        AccumulatingList = 7, // ';'-joined; the inheriting lookup gathers every level
        Directory = 8,
        PlainText = 9,
        Enumeration = 10,
        Colour = 11,
        Font = 12,
        FontAlternative = 13,
        NoEditor = 14,
        Script = 15,
        LongText = 16,
        SerialPort = 17,
        NewFileName = 18,
    };

    // The Boolean constructor's default, a type of its own so that a call of
    // the all-texts constructor (a text or {} in that place) cannot land on it.
    struct BooleanDefault
    {
        explicit constexpr BooleanDefault(bool yes) : yes(yes) { }
        bool yes;
    };

    // All texts given: classes made in code (dialog geometry, column widths).
    PropertyClass(const QString &name, const QString &page, const QString &group,
                  const QString &shortText, const QString &longText, const QString &defaultValue,
                  int type, int sortRank = 0);
    // Texts, default, choices and limits from the GUI text table under the
    // name followed by ".page", ".group", ".short", ".long", ".default",
    // ".enumerates", ".suffix", ".minimum" and ".maximum".
    PropertyClass(const QString &name, int type, int sortRank);
    // A Boolean class: choices "No", "Yes" and the default one of them.
    PropertyClass(const QString &name, const QString &page, const QString &group,
                  const QString &shortText, const QString &longText, BooleanDefault defaultYes,
                  int sortRank);
    virtual ~PropertyClass();

    PropertyClass(const PropertyClass &) = delete;
    PropertyClass &operator=(const PropertyClass &) = delete;

    QString name() const { return m_name; }
    QString group() const { return m_group; }
    QString shortText() const { return m_shortText; }
    QString suffix() const { return m_suffix; }
    QString defaultValue() const { return m_defaultValue; }
    QString specialValueText() const { return m_specialValueText; }
    QString page() const { return m_page; }
    bool readOnly() const { return m_readOnly; }
    // False: project values of the class always live in "Common".
    bool perConfiguration() const { return m_perConfiguration; }
    int type() const { return m_type; }
    QStringList enumerateNotes() const { return m_enumerateNotes; }
    // An enumeration's combo box also takes texts that are not choices.
    bool editable() const { return m_editable; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int sortRank() const { return m_sortRank; }
    // Set whenever a project value of this class is set (see linkedValue).
    PropertyClass *linkedClass() const { return m_linkedClass; }
    // A change in the property list dialog makes it reload configurations.
    bool changesConfigurations() const { return m_changesConfigurations; }

    void setGroup(const QString &group) { m_group = group; }
    void setShortText(const QString &text) { m_shortText = text; }
    void setLongText(const QString &text) { m_longText = text; }
    void setSuffix(const QString &suffix) { m_suffix = suffix; }
    void setDefaultValue(const QString &text) { m_defaultValue = text; }
    void setSpecialValueText(const QString &text) { m_specialValueText = text; }
    void setPage(const QString &page) { m_page = page; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void setPerConfiguration(bool perConfiguration) { m_perConfiguration = perConfiguration; }
    void setEditable(bool editable) { m_editable = editable; }
    void setMinimum(int minimum) { m_minimum = minimum; }
    void setMaximum(int maximum) { m_maximum = maximum; }
    void setSortRank(int rank) { m_sortRank = rank; }
    void setLinkedClass(PropertyClass *linked) { m_linkedClass = linked; }
    void setChangesConfigurations(bool changes) { m_changesConfigurations = changes; }

    virtual QString longText() const;
    // The choices of a Boolean or enumeration class; a Boolean class without
    // its own list answers "No", "Yes" so that index 1 means true.
    virtual QStringList enumerates() const;
    // Whether setting this text on a project value must also set the linked
    // class's value, and to what. Host classes answer true where they link.
    virtual bool linkedValue(const QString &value, QString &linkedText) const;

    // Replaces both choice lists. Entries written "choice~~note" (decided by
    // the first entry) are split into the choices and their notes.
    void setEnumerates(const QStringList &choices);

    // Cuts the group at " Options" (else at " Settings") and folds the pages
    // that share one options page into it.
    void normaliseGroup();

private:
    QString m_name;
    QString m_group;
    QString m_shortText;
    QString m_longText;
    QString m_suffix;
    QString m_defaultValue;
    QString m_specialValueText;
    QString m_page;
    bool m_readOnly = false;
    bool m_perConfiguration = true;
    int m_type;
    QStringList m_enumerates;
    QStringList m_enumerateNotes;
    bool m_editable = false;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_sortRank = 0;
    PropertyClass *m_linkedClass = nullptr; // not owned
    bool m_changesConfigurations = false;
};
