// The single-pass scanner that turns XML text into the program's own tree.
// It is forgiving (many malformed inputs just end the parse) and never
// throws; a malformed tag stops it with a message and a line.
#pragma once

#include <QByteArray>

class XMLDocument;

class XMLReader
{
public:
    // Hard caps, so that a forged file cannot exhaust the stack of the
    // writer and the copiers or make attribute lookups quadratic without end.
    static constexpr int MaxDepth = 10000;
    static constexpr int MaxAttributes = 4096;

    static bool parse(XMLDocument &document, const char *text);
};

// A text run with references decoded and its line ends (CR LF, LF or a lone
// CR) read as LF.
QByteArray decodeXmlEntities(const char *begin, const char *end);
// Decodes the reference starting at the "&" at *position (inside an
// attribute value ending at end), appends the result to out and leaves
// *position on its last byte; an unknown reference appends the "&" alone.
void decodeXmlEntity(const char **position, const char *end, QByteArray &out);
