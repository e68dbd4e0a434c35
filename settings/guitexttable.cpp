/*
 * Finds texts by key in a table read from XML. Loading fills one object's entries, but lookups
 * consult only the object last installed, so with none installed they return a null string.
 */
#include "settings/guitexttable.h"

#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"
#include "foundation/xml/xmlelement.h"

namespace {

GuiTextTable *theTable = nullptr;

// The character data of an element, CDATA sections included; a text that is
// present but empty stays non-null.
QString elementText(const XMLElement *element)
{
    QByteArray text;
    for (const XMLNode *node = element->firstChild(); node; node = node->nextSibling()) {
        if (node->type() == XMLNode::Data || node->type() == XMLNode::CDATASection)
            text += static_cast<const XMLTextNode *>(node)->text();
    }
    // The non-null empty string lets a caller of lookup tell an entry with no text from an unknown
    // key, which gives a null string.
    return text.isEmpty() ? QStringLiteral("") : QString::fromUtf8(text);
}

} // namespace

GuiTextTable::~GuiTextTable()
{
    uninstall();
}

QString GuiTextTable::lookup(const QString &key)
{
    if (!theTable)
        return {};
    const auto it = theTable->m_entries.constFind(key);
    return it == theTable->m_entries.cend() ? QString() : it.value();
}

GuiTextTable *GuiTextTable::installed()
{
    return theTable;
}

void GuiTextTable::install()
{
    theTable = this;
}

void GuiTextTable::uninstall()
{
    // A table that a later install has replaced must not clear its successor's pointer, even from
    // its destructor.
    if (theTable == this)
        theTable = nullptr;
}

bool GuiTextTable::load(const QString &path)
{
    XMLDocument document(true);
    if (!document.load(path) || !document.root())
        return false;
    // Filled apart from m_entries, so a failed load keeps the old entries; a repeated key keeps
    // its last text.
    QMap<QString, QString> table;
    for (const XMLNode *node = document.root()->firstChild(); node; node = node->nextSibling()) {
        if (node->type() != XMLNode::Element)
            continue;
        const auto *element = static_cast<const XMLElement *>(node);
        if (element->tagName() != "text" || !element->hasAttribute("key"))
            continue;
        table.insert(QString::fromUtf8(element->attribute("key")), elementText(element));
    }
    m_entries = std::move(table);
    return true;
}
