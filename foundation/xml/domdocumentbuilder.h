// Builds a QDomDocument from XML text through QXmlStreamReader. Qt 6's own
// DOM parser drops whitespace-only text and cannot be fed from a SAX reader;
// the package files and their documentation pages need that text kept, as
// well as comments, CDATA sections, processing instructions and the document
// type name. Namespace processing is off: prefixed names stay as written.
#pragma once

#include <QDomDocument>
#include <QString>

class DomDocumentBuilder
{
public:
    // Qt's DOM recurses once per level when it copies and frees a tree, so
    // a forged file must not nest without end.
    static constexpr int MaxDepth = 256;

    // Replaces the document by what the text holds. False on malformed text,
    // with the reader's message and its 1-based line and column.
    static bool build(QDomDocument &document, const QString &text, QString *errorMessage = nullptr,
        int *errorLine = nullptr, int *errorColumn = nullptr);
};
