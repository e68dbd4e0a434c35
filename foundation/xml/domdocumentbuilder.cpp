#include "foundation/xml/domdocumentbuilder.h"

#include <QDomImplementation>
#include <QXmlStreamReader>

bool DomDocumentBuilder::build(QDomDocument &document, const QString &text, QString *errorMessage,
    int *errorLine, int *errorColumn)
{
    document = QDomDocument();
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);

    // Null while at the top: a default-made document gets its storage only
    // with its first created node, so a handle taken now would stay null.
    QDomNode current;
    auto append = [&](const QDomNode &node) {
        QDomNode parent = current.isNull() ? QDomNode(document) : current;
        parent.appendChild(node);
    };
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The document type can only be given when the document is made.
            if (!document.hasChildNodes()) {
                QDomImplementation implementation;
                document
                    = QDomDocument(implementation.createDocumentType(reader.dtdName().toString(),
                        reader.dtdPublicId().toString(), reader.dtdSystemId().toString()));
            }
            break;
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDepth) {
                reader.raiseError(
                    QStringLiteral("elements nested deeper than %1 levels").arg(MaxDepth));
                break;
            }
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &a : attributes)
                element.setAttribute(a.qualifiedName().toString(), a.value().toString());
            // Without namespace processing the reader reports declarations
            // apart from the attributes; they are attributes of the element.
            const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
            for (const QXmlStreamNamespaceDeclaration &d : declarations) {
                const QString name = d.prefix().isEmpty()
                    ? QStringLiteral("xmlns")
                    : QStringLiteral("xmlns:") + d.prefix().toString();
                if (!element.hasAttribute(name))
                    element.setAttribute(name, d.namespaceUri().toString());
            }
            append(element);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current.parentNode();
            if (current.isDocument())
                current = QDomNode();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root element is only the blanks between the
            // prolog's parts; a document node cannot hold text.
            if (current.isNull())
                break;
            if (reader.isCDATA())
                current.appendChild(document.createCDATASection(reader.text().toString()));
            else
                current.appendChild(document.createTextNode(reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            append(document.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(document.createProcessingInstruction(
                reader.processingInstructionTarget().toString(),
                reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::EntityReference: {
            // An entity the reader could not resolve itself: kept as a
            // reference holding whatever text the reader gave for it.
            QDomEntityReference reference
                = document.createEntityReference(reader.name().toString());
            if (!reader.text().isEmpty())
                reference.appendChild(document.createTextNode(reader.text().toString()));
            if (!current.isNull())
                current.appendChild(reference);
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError() || document.documentElement().isNull()) {
        if (errorMessage) {
            *errorMessage
                = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
        }
        if (errorLine)
            *errorLine = int(reader.lineNumber());
        if (errorColumn)
            *errorColumn = int(reader.columnNumber());
        document = QDomDocument();
        return false;
    }
    return true;
}
