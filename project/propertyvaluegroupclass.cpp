/*
 * Builds an enumeration class from a group element: the attributes fill the base class and the
 * flags, and the groupEntry children become the choices. The element itself is kept, so
 * findGroupEntry() reads the entries from the live XML tree at each call.
 */
#include "project/propertyvaluegroupclass.h"

#include "project/projectxml.h"

namespace {

QString pageOf(const XMLElement *group)
{
    const QString page = attributeText(group, "page");
    // A page attribute that is present but empty stays empty; "General" stands in for a missing
    // one.
    return group->hasAttribute("page") ? page : QStringLiteral("General");
}

bool isYes(const XMLElement *element, const char *name)
{
    return attributeText(element, name) == QLatin1String("Yes");
}

} // namespace

PropertyValueGroupClass::PropertyValueGroupClass(XMLElement *group, bool package)
    : PropertyClass(attributeText(group, "name"), pageOf(group), attributeText(group, "group"),
                    attributeText(group, "short"), attributeText(group, "long"),
                    attributeText(group, "default"), Enumeration)
    , m_group(group)
    , m_package(package)
    , m_hidden(isYes(group, "hidden"))
    , m_executablesOnly(isYes(group, "executables_only"))
{
    setEnumerates({});
    normaliseGroup();
    // Base 0 follows the C prefixes, so "0x10" ranks as 16; text that is no number ranks as 0.
    if (group->hasAttribute("order"))
        setSortRank(attributeText(group, "order").toInt(nullptr, 0));

    QStringList choices;
    forEachChildElement(group, [&](const XMLElement *child) {
        if (child->tagName() != "groupEntry")
            return;
        // Name "Fast" with family "Speed" becomes the choice "Fast~~Speed", while findGroupEntry()
        // compares with the bare "Fast".
        const QString name = attributeText(child, "name");
        choices.append(child->hasAttribute("family")
                               ? QStringLiteral("%1~~%2").arg(name, attributeText(child, "family"))
                               : name);
    });
    setEnumerates(choices);
}

PropertyValueGroupClass::~PropertyValueGroupClass() = default;

XMLElement *PropertyValueGroupClass::findGroupEntry(const QString &entryName) const
{
    XMLElement *found = nullptr;
    forEachChildElement(m_group, [&](XMLElement *child) {
        if (!found && child->tagName() == "groupEntry"
            && attributeText(child, "name") == entryName)
            found = child;
    });
    return found;
}
