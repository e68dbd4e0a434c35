// The XML preprocessor: directives written as elements in solution, template,
// property-group and package files (conditionals, switches, includes,
// definitions, loops and named fragments) are evaluated and replaced by their
// result, once after reading and before the caller interprets the tree. One
// walk works on the program's own tree, its twin on Qt's DOM for the package
// files; the DOM object also carries the predefined variables of the IDE.
#pragma once

#include "foundation/xml/macroexpander.h"

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

class QDomElement;
class QDomNode;
class MadeBudget;
class XMLDocument;
class XMLElement;
class XMLNode;
class XMLPP2;

class XmlPP
{
public:
    // Limits on what a file can make the preprocessor do. Directives come
    // from project, template and package files, so none of them may make it
    // run for ever, recurse without end or exhaust memory.
    static constexpr int MaxNesting = 512; // levels of elements processed
    static constexpr int MaxIncludeDepth = 16; // files including files
    static constexpr int MaxIncludes = 1024; // include directives per run, text ones too
    static constexpr qint64 MaxIncludeSize = 64 * 1024 * 1024; // bytes per file
    static constexpr qint64 MaxIncludedBytes = 64 * 1024 * 1024; // per run, all included files
    static constexpr quint32 MaxForIterations = 10000; // per "for"
    static constexpr int MaxCombinations = 10000; // per "foreach"
    static constexpr qint64 MaxCopiedElements = 250000; // per run, all copies
    // Bytes of text that macro expansion and copies may make in one run:
    // expanded attribute values and macro texts put in the document, and
    // the names, values and texts of copied elements. An expanded text
    // counts two bytes a character, as Qt holds it while it is made; a
    // copied name or text its bytes.
    static constexpr qint64 MaxMadeBytes = 64 * 1024 * 1024;

    // An empty DOM document and a copy of the predefined variables.
    XmlPP();
    virtual ~XmlPP();

    // Processes the node and its following siblings of the program's own
    // tree in place; path is the file they came from. Problems go to the
    // document's warning; nothing throws. False when the run made what it
    // may (MaxMadeBytes, MaxCopiedElements): the tree is then only partly
    // processed, and *error (when given) names the limit, as the warning did.
    static bool processConditionals(XMLPP2 &document, XMLNode *first, const QString &path,
        MacroMap macros, bool expand, QString *error = nullptr);

    // The DOM twin. The whole walk shares the one map, so a definition made
    // anywhere is seen by every node visited after it. Problems go to the
    // debug print; false, with *error, as for the own tree.
    static bool processConditionals(QDomNode node, const QString &path, MacroMap &macros,
        bool expand, QString *error = nullptr);

    // Reads the file into the DOM document and preprocesses it with the
    // object's macros, merged with the macro list when one is given. False
    // when the file does not open (outputs untouched), does not parse, or
    // makes more than a run may (the message names the limit, line 0).
    bool load(const QString &path, const QString &macroList, bool expand,
        QString *errorMessage = nullptr, int *errorLine = nullptr, int *errorColumn = nullptr);

    QDomDocument document;
    MacroMap macros;
};

// The IDE that is running, as the package files see it; made on first use.
const MacroMap &predefinedVariables();

// Reads and preprocesses a package file. Output kind 1 sets the macro
// "output" to "print", kind 2 to "html". Throws HException when the file does
// not open, does not parse, or makes more than a run may.
QDomDocument loadPreprocessedDomDocument(const QString &path, int outputKind);

// Attribute values holding a macro reference, expanded with this map alone.
// With a budget, what an expansion makes is counted against it: false once
// it ran out, the attributes from there on left as written.
bool expandAttributeMacros(
    XMLElement *element, const MacroMap &macros, MadeBudget *budget = nullptr);
// A copy of the element and its element children with every attribute value
// expanded with the map; text, comments and CDATA are not copied. With a
// budget, the copy's names and values count against it: null once it ran out.
XMLElement *cloneWithMacros(XMLDocument &document, const XMLElement *element,
    const MacroMap &macros, MadeBudget *budget = nullptr);
// A copy of a node of any kind with its whole subtree, appended to the parent
// when one is given.
XMLNode *copyTree(XMLDocument &document, const XMLNode *node, XMLNode *parent);
// Every combination of one value per list, the first list varying slowest.
// At most limit combinations are made (negative: no limit).
QList<QStringList> combineValueLists(const QList<QStringList> &lists, qsizetype limit = -1);
// Every attribute value of the element expanded with this map alone; with a
// budget as expandAttributeMacros.
bool expandDomAttributeMacros(
    QDomElement &element, const MacroMap &macros, MadeBudget *budget = nullptr);
