#include "mainwindow/guibuilder.h"

#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"
#include "foundation/xml/xmlelement.h"

#include <QMultiHash>
#include <QPointer>

GUIBuilder *guiBuilder = nullptr;

GUIBuilder::GUIBuilder(QObject *parent)
    : QObject(parent)
{
    if (!guiBuilder)
        guiBuilder = this;
}

GUIBuilder::~GUIBuilder()
{
    if (guiBuilder == this)
        guiBuilder = nullptr;
}

QString GUIBuilder::lookupText(const QString &key)
{
    if (!guiBuilder)
        return {};
    const auto it = guiBuilder->m_textTable.constFind(key);
    return it == guiBuilder->m_textTable.cend() ? QString() : it.value();
}

namespace {

// The character data of an element, CDATA sections included; a text that is
// present but empty stays non-null.
QString elementText(const XMLElement *element)
{
    QByteArray text;
    for (const XMLNode *node = element->firstChild(); node; node = node->nextSibling()) {
        if (node->type() == XMLNode::Data || node->type() == XMLNode::CDATASection)
            text += static_cast<const XMLTextNode *>(node)->text();
    }
    return text.isEmpty() ? QStringLiteral("") : QString::fromUtf8(text);
}

QMultiHash<QString, QPointer<QObject>> &registry()
{
    static QMultiHash<QString, QPointer<QObject>> objects;
    return objects;
}

QString registryKey(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.left(colon);
}

} // namespace

bool GUIBuilder::loadTextTable(const QString &path)
{
    XMLDocument document(true);
    if (!document.load(path) || !document.root())
        return false;
    QMap<QString, QString> table;
    for (const XMLNode *node = document.root()->firstChild(); node; node = node->nextSibling()) {
        if (node->type() != XMLNode::Element)
            continue;
        const auto *element = static_cast<const XMLElement *>(node);
        if (element->tagName() != "text" || !element->hasAttribute("key"))
            continue;
        table.insert(QString::fromUtf8(element->attribute("key")), elementText(element));
    }
    m_textTable = std::move(table);
    return true;
}

void GUIBuilder::registerObject(QObject *object)
{
    if (!object)
        return;
    const QString key = registryKey(object->objectName());
    registry().insert(key, object);
    // A widget announces its end before its guards are cleared, so the
    // entry goes by address as well as by its cleared guard.
    QObject::connect(object, &QObject::destroyed, [key, object] {
        auto &objects = registry();
        for (auto it = objects.find(key); it != objects.end() && it.key() == key;) {
            if (it.value().isNull() || it.value().data() == object)
                it = objects.erase(it);
            else
                ++it;
        }
    });
}

QObject *GUIBuilder::lookupObject(const QString &name)
{
    // values() gives the entries of a key newest first.
    for (const QPointer<QObject> &object : registry().values(name))
        if (object)
            return object;
    return nullptr;
}
