// The document that the preprocessor rewrites: the program's own XML tree plus
// the named fragments that "xmldef" stores for "xmlput", and the one place its
// warnings go. Each document kind decides what a warning does.
#pragma once

#include "foundation/xml/xmldocument.h"

#include <QString>

#include <map>
#include <memory>

class XMLPP2 : public QXMLDocument
{
public:
    using QXMLDocument::QXMLDocument;
    ~XMLPP2() override;

    // Receives every problem the preprocessor meets; processing goes on.
    virtual void warning(const QString &text) = 0;

    // As XMLDocument::load, for the project model's documents.
    bool load(const QString &path) { return XMLDocument::load(path); }

    // Detached "xmldef" elements by name; a later definition of a name frees
    // the earlier one.
    std::map<QString, std::unique_ptr<XMLElement>> definitions;
};
