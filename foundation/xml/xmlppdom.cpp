// The DOM twin of the preprocessor, the predefined variables and the loaders
// of the package files.
#include "foundation/xml/xmlpp.h"

#include "foundation/debugprint.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"
#include "foundation/textcodecs.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/xmlppsupport.h"

#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

// The message goes through "%s", so a percent sign in a path or macro name is printed as it is and
// not read as a format. The level is tested first, so the conversion to the local 8-bit encoding
// is done just when it will be printed.
void printWarning(const QString &text)
{
    if (DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 1, "%s", text.toLocal8Bit().constData());
}

void printError(const QString &text)
{
    if (DebugPrint::enabled(DebugPrint::Errors))
        debugPrintf("error", 1, "%s", text.toLocal8Bit().constData());
}

// The document element's place belongs to one element; a directive there
// cannot be dropped or replaced by text or by several nodes.
bool atDocumentRoot(const QDomNode &node)
{
    // A detached node counts as being at the root too, because it has no parent into which its
    // children could be moved.
    const QDomNode parent = node.parentNode();
    return parent.isNull() || parent.isDocument();
}

// The state of one run. processConditionals makes a new walk per call, and included files are
// processed by the same walk, so the include count, the bytes read, the text budget and the cycle
// check cover the whole tree of files. process() and include() call each other.
class DomWalk
{
public:
    explicit DomWalk(const QString &path)
    {
        // The starting file opens the chain, so a file that includes itself is found at the first
        // include. A path that does not exist has no canonical form and is left out, since an
        // empty entry would identify no file.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            m_includeChain.append(canonical);
    }

    // Processes the node and the siblings after it. The path is the file these nodes came from,
    // which relative include names are resolved against, and depth goes on counting across include
    // borders.
    void process(QDomNode node, const QString &path, MacroMap &macros, bool expand, int depth);

    // Empty while the run stays within what it may make; else the limit it
    // passed.
    const QString &stopped() const { return m_stopped; }

private:
    // Expands the element's attributes within what the run may still make.
    void expandAttributes(QDomElement &element, const MacroMap &macros)
    {
        // A refusal does not end the walk. Conditionals and includes are still evaluated after it,
        // but the budget stays spent, so later expansions fail as well and the run as a whole
        // reports false.
        if (!expandDomAttributeMacros(element, macros, &m_made))
            madeTooMuch(QStringLiteral("the attributes of <%1> are left as written")
                            .arg(element.tagName()));
    }
    // The error, once, that the run made what it may: what stopped.
    void madeTooMuch(const QString &what)
    {
        // The text doubles as the flag: it is empty until a limit is passed, so later refusals in
        // the same run print nothing.
        if (!m_stopped.isEmpty())
            return;
        m_stopped = MadeBudget::limitText();
        printError(QStringLiteral("XmlPP::processConditionals(): %1; %2").arg(m_stopped, what));
    }

    // The node itself stays where it is, and its children are processed one level deeper. It
    // serves ordinary elements, directives that cannot be carried out, and chosen branches before
    // they are spliced.
    void keep(const QDomNode &node, const QString &path, MacroMap &macros, bool expand, int depth)
    {
        process(node.firstChild(), path, macros, expand, depth + 1);
    }
    // Moves the chosen node's children into the directive's place.
    static void splice(QDomElement &directive, QDomNode chosen)
    {
        QDomNode parent = directive.parentNode();
        // insertBefore takes the child out of its old parent, so firstChild() moves on by itself
        // and the loop ends when the node is empty. Children a and b land before the directive as
        // a, b, so their order is kept. The chosen node may be the directive itself or an element
        // inside it.
        while (!chosen.firstChild().isNull()) {
            QDomNode child = chosen.firstChild();
            // A node the parent refuses is left out rather than tried again.
            if (parent.insertBefore(child, directive).isNull())
                chosen.removeChild(child);
        }
        // Whatever was not moved goes with the directive, such as the other cases of a switch.
        parent.removeChild(directive);
    }
    void include(
        QDomElement &element, const QString &path, MacroMap &macros, bool expand, int depth);

    // Canonical paths of the files being processed now, outermost first. A file leaves the chain
    // when its content is done, so including it twice side by side is no cycle.
    QStringList m_includeChain;
    int m_includes = 0;
    qint64 m_includedBytes = 0; // read by the includes so far
    // Set at the first subtree that is too deep, so that a file with many of them gives one
    // warning per run.
    bool m_nestingWarned = false;
    MadeBudget m_made;
    QString m_stopped;
};

// Loops over siblings and recurses for children, so the depth counts levels and not nodes. A whole
// document enters at depth 0 as a node without a tag, which puts its root element at depth 1.
// Children are processed while still inside their directive and moved out afterwards, so no node
// is visited twice.
void DomWalk::process(QDomNode node, const QString &path, MacroMap &macros, bool expand, int depth)
{
    // Tested before the depth: an element on the last permitted level that has no children must
    // not cause the nesting warning.
    if (node.isNull())
        return;
    // Nodes at depth 512 are still processed and those at 513 are not. They stay in the document
    // with their directives as written.
    if (depth > XmlPP::MaxNesting) {
        if (!m_nestingWarned) {
            printWarning(QStringLiteral("XmlPP::processConditionals(): elements nested deeper "
                                        "than %1 levels in %2 are left unprocessed")
                             .arg(XmlPP::MaxNesting)
                             .arg(path));
            m_nestingWarned = true;
        }
        return;
    }
    while (!node.isNull()) {
        // Taken before the node is removed, spliced away or replaced.
        const QDomNode next = node.nextSibling();
        // Text, comments and other nodes that are not elements give a null element and an empty
        // tag, match no directive and fall through to keep().
        QDomElement element = node.toElement();
        QString tag;
        if (!element.isNull()) {
            // Attributes are expanded before the tag is examined, so a directive tests and stores
            // expanded values. The cases of a switch are an exception: their attributes are
            // compared before the walk has reached them.
            if (expand) {
                expandAttributes(element, macros);
            } else if (element.hasAttribute(QStringLiteral("expand_attributes"))) {
                // Names the attributes to expand on this one element when the run does not expand
                // everything. It is an instruction to the preprocessor, so it is removed from the
                // result.
                const QStringList names = element.attribute(QStringLiteral("expand_attributes"))
                                              .split(QLatin1Char(','), Qt::SkipEmptyParts);
                element.removeAttribute(QStringLiteral("expand_attributes"));
                for (const QString &name : names) {
                    QString value;
                    // expand() bounds the result by what is left but subtracts nothing; spend()
                    // does the subtracting. Both must succeed before the attribute is written, so
                    // on refusal this attribute and the names after it keep their text.
                    if (!m_made.expand(element.attribute(name), macros, &value)
                        || !m_made.spend(MadeBudget::bytesOf(value))) {
                        madeTooMuch(QStringLiteral("the attributes of <%1> are left as written")
                                        .arg(element.tagName()));
                        break;
                    }
                    element.setAttribute(name, value);
                }
            }
            tag = element.tagName();
        }

        const bool conditional = tag == QLatin1String("if") || tag == QLatin1String("ifnot")
            || tag == QLatin1String("ifdef") || tag == QLatin1String("ifndef")
            || tag == QLatin1String("switch");
        const bool definition = tag == QLatin1String("define")
            || tag == QLatin1String("define_macro") || tag == QLatin1String("expand_definition");
        // An include is not held back here, because it puts exactly one element in its place and
        // the document keeps a root.
        if ((conditional || definition) && atDocumentRoot(element)) {
            printWarning(QStringLiteral("XmlPP::processConditionals(): <%1> at the root of %2 is "
                                        "kept as an ordinary element")
                             .arg(tag, path));
            keep(node, path, macros, expand, depth);
        } else if (tag == QLatin1String("if") || tag == QLatin1String("ifnot")) {
            // The attribute's name is the macro and its value a comma-separated list of accepted
            // values, so a second attribute would make the condition ambiguous.
            const QDomNamedNodeMap attributes = element.attributes();
            if (attributes.count() != 1) {
                printWarning(QStringLiteral(
                    "XmlPP::processConditionals(): one condition required for <if[not]>"));
                keep(node, path, macros, expand, depth);
            } else {
                const QDomAttr condition = attributes.item(0).toAttr();
                // With the macro "output" set to "html", output="print,html" splits into two
                // entries and is listed. An undefined or empty macro gives an empty string, which
                // is never in the list because empty parts are skipped: "if" then drops its
                // content and "ifnot" keeps it.
                const bool listed = condition.value()
                                        .split(QLatin1Char(','), Qt::SkipEmptyParts)
                                        .contains(macros.value(condition.name()));
                if (listed == (tag == QLatin1String("if"))) {
                    keep(node, path, macros, expand, depth);
                    splice(element, element);
                } else {
                    // Removed without a visit, so definitions and includes inside a rejected
                    // branch have no effect.
                    element.parentNode().removeChild(element);
                }
            }
        } else if (tag == QLatin1String("ifdef") || tag == QLatin1String("ifndef")) {
            // Asks whether the name is in the map and not what it holds: a macro defined with an
            // empty value counts as defined here, though it matches no list in "if".
            const bool defined = macros.contains(element.attribute(QStringLiteral("name")));
            if (defined == (tag == QLatin1String("ifdef"))) {
                keep(node, path, macros, expand, depth);
                splice(element, element);
            } else {
                element.parentNode().removeChild(element);
            }
        } else if (tag == QLatin1String("switch")) {
            const QString value = macros.value(element.attribute(QStringLiteral("name")));
            QDomElement chosen;
            QDomElement fallback;
            // The first matching case wins and ends the search. A default may stand before or
            // after the cases, since it is just remembered; of several defaults passed on the way,
            // the last is used. An undefined macro matches no case and so reaches the default.
            for (QDomElement option = element.firstChildElement(); !option.isNull();
                 option = option.nextSiblingElement()) {
                if (option.tagName() == QLatin1String("case")) {
                    if (option.attribute(QStringLiteral("value"))
                            .split(QLatin1Char(','), Qt::SkipEmptyParts)
                            .contains(value)) {
                        chosen = option;
                        break;
                    }
                } else if (option.tagName() == QLatin1String("default")) {
                    fallback = option;
                }
            }
            if (chosen.isNull())
                chosen = fallback;
            // With neither a matching case nor a default, the switch leaves nothing behind.
            if (chosen.isNull()) {
                element.parentNode().removeChild(element);
            } else {
                // Just the chosen option is processed, so a definition in another case never
                // reaches the map.
                keep(chosen, path, macros, expand, depth);
                splice(element, chosen);
            }
        } else if (tag == QLatin1String("define") || tag == QLatin1String("define_macro")) {
            // An empty value is accepted, as the test is whether the attribute exists. The map
            // belongs to the caller, so following siblings and the levels above see the
            // definition.
            if (element.hasAttribute(QStringLiteral("name"))
                && element.hasAttribute(QStringLiteral("value")))
                macros.insert(element.attribute(QStringLiteral("name")),
                    element.attribute(QStringLiteral("value")));
            else
                printWarning(QStringLiteral("XmlPP::processConditionals(): missing name and/or "
                                            "value in <define_macro>"));
            // The directive disappears in both cases, also when it was incomplete and defined
            // nothing.
            element.parentNode().removeChild(element);
        } else if (tag == QLatin1String("expand_definition")) {
            const QString name = element.attribute(QStringLiteral("name"));
            QString value;
            if (macros.contains(name))
                value = macros.value(name);
            else
                expandBuiltinDateMacro(name, value);
            // The default also replaces a macro that is defined but empty. The built-in date names
            // are tried just for names missing from the map, so a definition overrides them.
            if (value.isEmpty())
                value = element.attribute(QStringLiteral("default"));
            QDomNode parent = element.parentNode();
            if (value.isEmpty()) {
                parent.removeChild(element);
            } else if (!m_made.spend(MadeBudget::bytesOf(value))) {
                // Each placement is a text of the document's own.
                madeTooMuch(QStringLiteral("<expand_definition> of %1 is left as written").arg(name));
            } else {
                // Case first, then spaces: with both attributes, "My Product" becomes
                // "my_product". The text node is put in afterwards and is not walked, so its
                // content is not expanded again.
                if (element.hasAttribute(QStringLiteral("lowercase")))
                    value = value.toLower();
                if (element.hasAttribute(QStringLiteral("underscore_spaces")))
                    value.replace(QLatin1Char(' '), QLatin1Char('_'));
                parent.replaceChild(element.ownerDocument().createTextNode(value), element);
            }
        } else if (tag == QLatin1String("include")) {
            include(element, path, macros, expand, depth);
        } else {
            keep(node, path, macros, expand, depth);
        }
        node = next;
    }
}

// Replaces the directive by the file's text in a holder element, or by its parsed root, which is
// then processed as part of this run. When the include cannot be carried out, the element stays
// and its own children are processed, so they can serve as fallback content.
void DomWalk::include(
    QDomElement &element, const QString &path, MacroMap &macros, bool expand, int depth)
{
    if (!element.hasAttribute(QStringLiteral("filename"))) {
        printError(QStringLiteral("XmlPP::processConditionals(): missing filename in <include>"));
        keep(element, path, macros, expand, depth);
        return;
    }
    QString name = element.attribute(QStringLiteral("filename"));
    if (element.hasAttribute(QStringLiteral("expand_macros")))
        name = MacroExpander::instance()->expandSystem(name);
    // A relative name starts from the directory of the file holding the directive, which inside an
    // included file is that file. In /a/main.xml the name "sub\x.xml" becomes /a/sub/x.xml.
    const QString file = resolveIncludePath(name, path);
    // Taken now, because the element has no parent any more once it has been replaced.
    QDomDocument document = element.ownerDocument();
    QDomNode parent = element.parentNode();
    // The reader's reason names the limit a file passes, or that it could
    // not be read at all.
    auto notRead = [&](const QByteArray &error) {
        printError(QStringLiteral("XmlPP::processConditionals(): error \"%1\" in include file %2")
                       .arg(QString::fromLocal8Bit(error), file));
        keep(element, path, macros, expand, depth);
    };
    // Reads the include within what the run may still read. Refused or
    // not, what was read counts: an endless file read up to the limit must
    // not be read again by every include that names it.
    auto read = [&](QByteArray &bytes) {
        QByteArray error;
        // The room must not go below zero, since readIncludeFile takes a negative room as no limit
        // for the run. A file without a reported size is read one byte past its limit, so the sum
        // can exceed MaxIncludedBytes by one; the difference of -1 becomes 0, and then no byte
        // more is accepted.
        qint64 bytesRead = 0;
        const bool kept = readIncludeFile(
            file, &bytes, &error, std::max<qint64>(XmlPP::MaxIncludedBytes - m_includedBytes, 0), &bytesRead);
        m_includedBytes += bytesRead;
        if (!kept)
            notRead(error);
        return kept;
    };
    // Counts the attempt even when the file turns out to be unreadable, and is called before
    // read(), so an include over the limit opens no file.
    auto tooMany = [&] {
        if (++m_includes <= XmlPP::MaxIncludes)
            return false;
        printError(QStringLiteral("XmlPP::processConditionals(): more than %1 includes; %2 is not "
                                  "read")
                       .arg(XmlPP::MaxIncludes)
                       .arg(file));
        keep(element, path, macros, expand, depth);
        return true;
    };

    // No cycle or depth check is needed for this kind: the content becomes a text node and its
    // directives are never evaluated, so it cannot include anything.
    if (element.attribute(QStringLiteral("type")) == QLatin1String("text")) {
        // Text is held whole in the document: it counts as every include.
        QByteArray bytes;
        if (tooMany() || !read(bytes))
            return;
        QString tag = element.attribute(QStringLiteral("tag"));
        if (tag.isEmpty())
            tag = QStringLiteral("pre");
        QDomElement holder = document.createElement(tag);
        for (const char *copied : { "class", "id", "style" }) {
            const QString value = element.attribute(QLatin1String(copied));
            if (!value.isEmpty())
                holder.setAttribute(QLatin1String(copied), value);
        }
        const QString encoding = element.attribute(QStringLiteral("encoding"));
        // A codec Qt does not know falls back to the plain 8-bit reading.
        QTextCodec *codec = textCodecForName(encoding.toLatin1());
        holder.appendChild(document.createTextNode(
            codec ? textCodecDecode(codec, bytes) : QString::fromLocal8Bit(bytes)));
        // The holder takes the directive's place, and the walk goes on with the sibling noted
        // earlier, so the holder is not processed.
        parent.replaceChild(holder, element);
        return;
    }

    // Canonical paths are compared, so a link or a detour through ".." to a file already being
    // processed is recognised as the same file.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    QString refusal;
    // The starting file fills one place in the chain, so at the sixteenth nested include the size
    // is 16 and passes; at the seventeenth it is 17 and is refused.
    if (!canonical.isEmpty() && m_includeChain.contains(canonical))
        refusal = QStringLiteral("XmlPP::processConditionals(): include cycle: %1 is already being "
                                 "included")
                      .arg(file);
    else if (m_includeChain.size() > XmlPP::MaxIncludeDepth)
        refusal = QStringLiteral("XmlPP::processConditionals(): include file %1 nested deeper than "
                                 "%2 levels")
                      .arg(file)
                      .arg(XmlPP::MaxIncludeDepth);
    if (!refusal.isEmpty()) {
        printError(refusal);
        keep(element, path, macros, expand, depth);
        return;
    }
    QByteArray bytes;
    if (tooMany() || !read(bytes))
        return;
    // Must be worked out before the replacement, after which the element has no parent and would
    // look like a root. At the document root the attribute is ignored, because several nodes
    // cannot stand there.
    const bool noRoot = element.hasAttribute(QStringLiteral("no_root")) && !atDocumentRoot(element);
    QDomDocument included;
    QString message;
    int line = 0;
    int column = 0;
    if (!DomDocumentBuilder::build(included, QString::fromUtf8(bytes), &message, &line, &column)) {
        printError(QStringLiteral("XmlPP: error reading XML - %1 on line %2 column %3 of include "
                                  "file %4")
                       .arg(message)
                       .arg(line)
                       .arg(column)
                       .arg(file));
        // As with other failures the children are processed, but with no_root they also take the
        // directive's place, so the include element itself does not remain.
        keep(element, path, macros, expand, depth);
        if (noRoot)
            splice(element, element);
        return;
    }
    // Imported, so that the nodes belong to the including document and the
    // included one can go at once.
    QDomElement root = document.importNode(included.documentElement(), true).toElement();
    parent.replaceChild(root, element);

    // Appended without a condition, to match the removeLast() below. It has to come before the
    // content is processed, or a cycle would go unnoticed.
    m_includeChain.append(canonical);
    // The element has left the tree, but its handle keeps it alive, so its attributes can still be
    // read.
    if ((expand || element.hasAttribute(QStringLiteral("expand_macros")))
        && element.hasAttribute(QStringLiteral("macros"))) {
        // The included file works on a map of its own here, so definitions made in it end with it.
        // Without a macro list it gets the caller's map, and its definitions hold for the nodes
        // that follow the include.
        MacroMap merged = mergeMacroMaps(macros,
            parseMacroList(element.attribute(QStringLiteral("macros")).remove(QLatin1Char('\n'))));
        expandAttributes(root, merged);
        // The included content is expanded in full, even when the including file is not.
        // Processing starts at the root's children: the root's own tag is not evaluated as a
        // directive.
        process(root.firstChild(), file, merged, true, depth + 1);
    } else {
        if (expand)
            expandAttributes(root, macros);
        process(root.firstChild(), file, macros, expand, depth + 1);
    }
    m_includeChain.removeLast();
    // Done last, when the content has been processed in its place; the root's children then move
    // up and the root goes.
    if (noRoot)
        splice(root, root);
}

} // namespace

XmlPP::XmlPP()
    : macros(predefinedVariables())
{ }

XmlPP::~XmlPP() = default;

// Limits start afresh with each call. The map is changed in place and keeps the definitions made
// during the run, and *error is set to an empty text on success.
bool XmlPP::processConditionals(
    QDomNode node, const QString &path, MacroMap &macros, bool expand, QString *error)
{
    DomWalk walk(path);
    walk.process(node, path, macros, expand, 0);
    if (error)
        *error = walk.stopped();
    return walk.stopped().isEmpty();
}

bool XmlPP::load(const QString &path, const QString &macroList, bool expand, QString *errorMessage,
    int *errorLine, int *errorColumn)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The run works on this copy, so definitions in the file do not change the object's macros and
    // a later load starts from the same set.
    MacroMap loadMacros = macros;
    if (!macroList.isEmpty())
        loadMacros = mergeMacroMaps(macros, parseMacroList(macroList));
    if (file.size() > MaxIncludeSize) {
        if (errorMessage)
            *errorMessage = QStringLiteral("file larger than %1 bytes").arg(MaxIncludeSize);
        if (errorLine)
            *errorLine = 0;
        if (errorColumn)
            *errorColumn = 0;
        return false;
    }
    if (!DomDocumentBuilder::build(
            document, QString::fromUtf8(file.readAll()), errorMessage, errorLine, errorColumn))
        return false;
    QString stopped;
    // On failure the partly processed tree stays in the document member, so the result has to be
    // checked before the document is used.
    if (processConditionals(document, path, loadMacros, expand, &stopped))
        return true;
    if (errorMessage)
        *errorMessage = stopped;
    if (errorLine)
        *errorLine = 0;
    if (errorColumn)
        *errorColumn = 0;
    return false;
}

const MacroMap &predefinedVariables()
{
    // Built by the first call and shared from then on. The language makes this initialisation
    // happen once even when several threads arrive together.
    static const MacroMap variables = [] {
        MacroMap map;
        map.insert(QStringLiteral("ide"), QString::fromUtf8(productName()));
        map.insert(QStringLiteral("ide_branding"), QString::fromUtf8(applicationTitle()));
        map.insert(QStringLiteral("ide_owner"), QString::fromUtf8(makerName()));
        map.insert(QStringLiteral("ide_url"), QString::fromUtf8(makerWebAddress()));
        map.insert(QStringLiteral("ide_product_generic_name"), QString::fromUtf8(productTitle()));
        map.insert(QStringLiteral("ide_major_version"), QString::number(majorVersion()));
        map.insert(QStringLiteral("ide_minor_version"), QString::fromUtf8(minorVersionText()));
        map.insert(QStringLiteral("platform"), QString::fromUtf8(targetFamilyName()));
        map.insert(QStringLiteral("release"), QString::fromUtf8(versionText()));
        // Package files test these values as written; they name the host
        // family the packages were made for, not the machine we run on.
        map.insert(QStringLiteral("host_os"), QStringLiteral("win"));
        map.insert(QStringLiteral("build"), QStringLiteral("RELEASE"));
        map.insert(QStringLiteral("host"), QStringLiteral("WIN32"));
        return map;
    }();
    return variables;
}

QDomDocument loadPreprocessedDomDocument(const QString &path, int outputKind)
{
    // Other output kinds leave "output" undefined, so a condition on it matches nothing and a
    // switch on it takes its default.
    XmlPP preprocessor;
    if (outputKind == 1)
        preprocessor.macros.insert(QStringLiteral("output"), QStringLiteral("print"));
    else if (outputKind == 2)
        preprocessor.macros.insert(QStringLiteral("output"), QStringLiteral("html"));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open xml file ") + path);
    QString text;
    QString message;
    int line = 0;
    int column = 0;
    bool parsed = false;
    if (file.size() > XmlPP::MaxIncludeSize) {
        message = QStringLiteral("file larger than %1 bytes").arg(XmlPP::MaxIncludeSize);
    } else {
        QTextStream stream(&file);
        text = stream.readAll();
        parsed = DomDocumentBuilder::build(preprocessor.document, text, &message, &line, &column);
    }
    if (!parsed) {
        if (message.isEmpty())
            message = QStringLiteral("No error");
        // Carries the parser's line and column; both are 0 when the file was refused for its size.
        throw HException(
            (QStringLiteral("Cannot load xml file: ") + path + QStringLiteral(" - ") + message)
                .toStdString(),
            line, column);
    }
    QString stopped;
    // Runs without general expansion, so package files get attributes expanded where an element
    // asks with expand_attributes, or below an include that brings its own macro list. A partly
    // processed tree is not handed out: the exception takes its place.
    if (!XmlPP::processConditionals(preprocessor.document, path, preprocessor.macros, false, &stopped))
        throw HException(
            (QStringLiteral("Cannot load xml file: ") + path + QStringLiteral(" - ") + stopped)
                .toStdString());
    // A QDomDocument is a shared handle, so the tree outlives the local preprocessor.
    return preprocessor.document;
}

bool expandDomAttributeMacros(QDomElement &element, const MacroMap &macros, MadeBudget *budget)
{
    QDomNamedNodeMap attributes = element.attributes();
    // Setting a value neither adds nor removes attributes, so the index stays valid through the
    // loop.
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        if (!budget) {
            attribute.setValue(expandWithMap(attribute.value(), macros));
            continue;
        }
        // A value without the macro character comes out as it went in: it
        // makes nothing.
        const QString value = attribute.value();
        if (!value.contains(QLatin1Char(MacroExpander::instance()->macroCharacter)))
            continue;
        QString expanded;
        if (!budget->expand(value, macros, &expanded))
            return false;
        // A value that comes out unchanged costs nothing and is not written back. When the budget
        // refuses, the attributes before this one have already been changed and remain so.
        if (expanded == value)
            continue;
        if (!budget->spend(MadeBudget::bytesOf(expanded)))
            return false;
        attribute.setValue(expanded);
    }
    return true;
}
