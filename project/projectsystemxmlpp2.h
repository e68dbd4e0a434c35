// The document of a solution file: every element it reads is a
// ProjectElement of its tag's kind; preprocessor warnings are not shown.
#pragma once

#include "foundation/xml/xmlpp2.h"

class ProjectSystemXMLPP2 : public XMLPP2
{
public:
    XMLElement *createElement(const QByteArray &tagName) override;
    void warning(const QString &text) override;
};
