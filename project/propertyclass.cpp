/*
 * Holds the description of one setting and adjusts two parts of it: the list of choices falls back
 * to a default for Boolean classes, and normaliseGroup rewrites group and page in place.
 */
#include "project/propertyclass.h"

PropertyClass::PropertyClass(const QString &name, const QString &page, const QString &group,
                             const QString &shortText, const QString &longText,
                             const QString &defaultValue, int type)
    : m_name(name)
    , m_page(page)
    , m_group(group)
    , m_shortText(shortText)
    , m_longText(longText)
    , m_defaultValue(defaultValue)
    , m_type(type)
{
}

PropertyClass::~PropertyClass() = default;

QString PropertyClass::longText() const
{
    return m_longText;
}

QStringList PropertyClass::enumerates() const
{
    // The order matters, as a choice's index is its value: "No" is 0 and "Yes" is 1.
    if (m_type == Boolean && m_enumerates.isEmpty())
        return { QStringLiteral("No"), QStringLiteral("Yes") };
    return m_enumerates;
}

void PropertyClass::setEnumerates(const QStringList &choices)
{
    m_enumerates = choices;
}

void PropertyClass::normaliseGroup()
{
    // "Build Options" becomes "Build"; " Settings" is searched only when " Options" is absent.
    int cut = m_group.indexOf(QLatin1String(" Options"));
    if (cut < 0)
        cut = m_group.indexOf(QLatin1String(" Settings"));
    if (cut >= 0)
        m_group.truncate(cut);

    // The comparison is case-sensitive, and pages not named here keep their text.
    if (m_page == QLatin1String("General") || m_page == QLatin1String("C/C++")
        || m_page == QLatin1String("Linker"))
        m_page = QStringLiteral("Code");
    else if (m_page == QLatin1String("Debugging"))
        m_page = QStringLiteral("Debug");
}
