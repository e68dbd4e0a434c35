/*
 * Rewrites an XML tree in place by carrying out the directive elements in it: conditions,
 * switches, includes, macro definitions, loops and reusable fragments. A TreeWalk visits one
 * sibling list in document order, hands each directive to its handler and recurses into what
 * remains. Macros and the expansion flag are copied for each list, so a definition reaches later
 * siblings and their content but not the list around them. The budgets are shared by the whole
 * walk; when copies or text run out, the directive at hand gives up while the walk goes on.
 */
#include "foundation/xml/xmlpp.h"

#include "foundation/expression/expressionparser.h"
#include "foundation/expression/simpleexpressionparser.h"
#include "foundation/wildcard.h"
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmlpp2.h"
#include "foundation/xml/xmlppsupport.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// An absent attribute reads as an empty string, just like one set without a value; handlers that
// must tell the two apart ask hasAttribute.
QString attributeText(const XMLElement *element, const char *name)
{
    return QString::fromUtf8(element->attribute(name));
}

bool isElement(const XMLNode *node)
{
    return node && node->type() == XMLNode::Element;
}

// Elements in the subtree, for the copy budget; non-elements count too when
// the whole subtree is copied.
qint64 subtreeSize(const XMLNode *node, bool elementsOnly)
{
    // The node itself counts, so the result is at least 1: an element holding two empty elements
    // and a text gives 3 with elementsOnly and 4 without.
    qint64 count = 0;
    std::vector<const XMLNode *> pending { node };
    while (!pending.empty()) {
        const XMLNode *n = pending.back();
        pending.pop_back();
        ++count;
        for (const XMLNode *c = n->firstChild(); c; c = c->nextSibling()) {
            if (!elementsOnly || isElement(c))
                pending.push_back(c);
        }
    }
    return count;
}

// The bytes a whole copy of the subtree holds: names, values and texts.
qint64 subtreeBytes(const XMLNode *node)
{
    qint64 bytes = 0;
    std::vector<const XMLNode *> pending { node };
    while (!pending.empty()) {
        const XMLNode *n = pending.back();
        pending.pop_back();
        if (isElement(n)) {
            const auto *element = static_cast<const XMLElement *>(n);
            bytes += element->tagName().size();
            for (const XMLAttribute &attribute : element->attributes())
                bytes += attribute.name.size() + attribute.value.size();
        } else {
            // Whatever is not an element is one of the three leaf classes, which all derive from
            // XMLTextNode; that makes this cast valid. A further node type would need its own
            // branch.
            bytes += static_cast<const XMLTextNode *>(n)->text().size();
        }
        for (const XMLNode *c = n->firstChild(); c; c = c->nextSibling())
            pending.push_back(c);
    }
    return bytes;
}

// Detaches the children of a node as a linked chain, in order; null when it
// has none.
XMLNode *takeChildren(XMLNode *node)
{
    XMLNode *first = node->firstChild();
    XMLNode *previous = nullptr;
    // removeChild leaves the child's own links alone, so the chain is joined here link by link and
    // closed with null. insertAfter later follows it to that null.
    while (XMLNode *child = node->firstChild()) {
        node->removeChild(child);
        if (previous)
            previous->setNextSibling(child);
        previous = child;
    }
    if (previous)
        previous->setNextSibling(nullptr);
    return first;
}

// The state of one run. The budgets, the include and fragment chains and the stop reason are
// shared by all recursion levels, while macros and the expansion flag travel as arguments. A
// handler decides what becomes of its directive: it stays linked, or it is unlinked and then
// deleted or stored.
class TreeWalk
{
public:
    TreeWalk(XMLPP2 &document, const QString &path)
        : m_document(document)
    {
        // The starting file goes on the chain too, so that a file including itself is caught. The
        // canonical path is empty for a file that does not exist, and such a path is not recorded.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            m_includeChain.append(canonical);
    }

    // Handles first and the siblings behind it. macros and expand come by value: whatever
    // definitions change in this list is gone when the call returns.
    void process(XMLNode *first, const QString &path, MacroMap macros, bool expand, int depth);

    // Empty while the run stays within what it may make; else the limit it
    // passed.
    const QString &stopped() const { return m_stopped; }

private:
    // What a handler needs to know about the sibling list it works in. macros and expand refer to
    // the variables of the running process() call, so a change made by define holds for the rest
    // of that list and for everything below it.
    struct Level
    {
        const QString &path;
        MacroMap &macros;
        bool &expand;
        int depth;
        // The node before the directive in its parent's list (null when it
        // is the first): the child lists are singly linked, and unlinking by
        // a search from the first child would make a level of many copies
        // quadratic.
        XMLNode *previous;
    };

    // Unlinks the directive from its parent without deleting it.
    static void unlink(XMLElement *directive, const Level &level);

    // Leaves the element in the tree and processes its children. It also serves directives that
    // cannot be carried out, so directives nested inside those still run.
    void keep(XMLElement *element, const Level &level);
    // Deletes the element with its content unprocessed, so that definitions and includes in a
    // rejected branch have no effect.
    void drop(XMLElement *element, const Level &level);
    // Moves the chosen element's children, processed first unless they
    // already were, into the directive's place; the directive is deleted.
    void splice(XMLElement *directive, XMLElement *chosen, bool processed, const Level &level);

    void ifMacro(XMLElement *element, bool wanted, const Level &level);
    void ifExpression(XMLElement *element, const Level &level);
    void ifDefined(XMLElement *element, bool wanted, const Level &level);
    void switchCase(XMLElement *element, const Level &level);
    void include(XMLElement *element, const Level &level);
    void define(XMLElement *element, const Level &level);
    // The loops put their copies behind the loop element and drop it; they
    // return the first copy (or what followed the loop), visited next.
    XMLNode *forLoop(XMLElement *element, const Level &level);
    XMLNode *forEach(XMLElement *element, const Level &level);
    XMLNode *dropLoop(XMLElement *element, const Level &level);
    void fragmentDefinition(XMLElement *element, const Level &level);
    void fragmentPlacement(XMLElement *element, const Level &level);

    // Clones the leading element children of the loop element behind the
    // insertion point with one loop map; false when the copy budget ran out.
    bool stampCopies(XMLElement *loop, XMLNode *&insertAfter, const MacroMap &loopMacros);
    bool spendCopies(qint64 count, const QByteArray &tag);
    // Expands the element's attributes within what the run may still make.
    void expandAttributes(XMLElement *element, const MacroMap &macros);
    // A directive's text expanded with the map within what the run may still
    // make, and counted; false, the run stopped naming the directive, once
    // it ran out.
    bool expandCounted(const QString &source, const MacroMap &macros, const QByteArray &tag,
        QString *expanded);
    // The warning, once, that the run made what it may: what stopped.
    void madeTooMuch(const QString &limit, const QString &what);

    void warn(const QString &text) { m_document.warning(text); }

    XMLPP2 &m_document;
    QStringList m_includeChain; // canonical paths of the files being read
    QStringList m_fragmentChain; // names of the fragments being placed
    // Counts the includes that pass the cycle and depth checks, whether or not the file can then
    // be read.
    int m_includes = 0;
    qint64 m_includedBytes = 0; // read by the includes so far
    // What loops and fragment placements may still copy; -1 once a request did not fit, after
    // which all further ones are refused.
    qint64 m_copyBudget = XmlPP::MaxCopiedElements;
    MadeBudget m_made;
    QString m_stopped;
    bool m_nestingWarned = false;
};

// Tags are compared exactly, case included. A new directive needs a constant here, an entry in
// isDirective and a branch in process(); without the branch the element would stay in the tree
// with its children unvisited.
const QByteArray tagIf("if"), tagIfNot("ifnot"), tagIfEx("ifex"), tagIfDef("ifdef"),
    tagIfNDef("ifndef"), tagSwitch("switch"), tagInclude("include"), tagDefine("define"),
    tagFor("for"), tagForEach("foreach"), tagXmlDef("xmldef"), tagXmlPut("xmlput");

bool isDirective(const QByteArray &tag)
{
    return tag == tagIf || tag == tagIfNot || tag == tagIfEx || tag == tagIfDef || tag == tagIfNDef
        || tag == tagSwitch || tag == tagInclude || tag == tagDefine || tag == tagFor
        || tag == tagForEach || tag == tagXmlDef || tag == tagXmlPut;
}

// Where expansion is on, an element's attributes are expanded before its tag is looked at, so a
// condition or a file name may itself hold macros. Order matters: a definition applies only to
// siblings behind it. The recursion runs through keep, splice, include and fragment placement,
// each adding one to depth.
void TreeWalk::process(XMLNode *first, const QString &path, MacroMap macros, bool expand, int depth)
{
    if (!first)
        return;
    // The starting list has depth 0, so a list at exactly MaxNesting is still processed. Content
    // about to be spliced counts as one level deeper, although it ends up in its directive's list.
    if (depth > XmlPP::MaxNesting) {
        // The walk recurses once per level; a forged file could nest deep
        // enough to exhaust the stack. The deeper levels stay as they are.
        if (!m_nestingWarned) {
            warn(QStringLiteral("XmlPP::processConditionals(): elements nested deeper than %1 "
                                "levels in %2 are left unprocessed")
                     .arg(XmlPP::MaxNesting)
                     .arg(path));
            m_nestingWarned = true;
        }
        return;
    }
    XMLNode *node = first;
    XMLNode *previous = nullptr;
    while (node) {
        if (!isElement(node)) {
            previous = node;
            node = node->nextSibling();
            continue;
        }
        XMLNode *parent = node->parent();
        const Level level { path, macros, expand, depth, previous };
        auto *element = static_cast<XMLElement *>(node);
        if (expand)
            expandAttributes(element, macros);
        // Taken before the directive rewrites its place, so that spliced
        // content (already processed) is not visited again; the loops insert
        // their copies behind the element and set it themselves.
        node = element->nextSibling();
        const QByteArray tag = element->tagName();
        if (!isDirective(tag)) {
            keep(element, level);
            previous = element;
            continue;
        }
        if (!element->parent() && tag != tagInclude) {
            // The document's root has no parent to take a result in its place.
            warn(QStringLiteral("XmlPP::processConditionals(): <%1> at the root of %2 is kept as "
                                "an ordinary element")
                     .arg(text(tag), path));
            keep(element, level);
            previous = element;
            continue;
        }
        if (tag == tagIf || tag == tagIfNot) {
            ifMacro(element, tag == tagIf, level);
        } else if (tag == tagIfEx) {
            ifExpression(element, level);
        } else if (tag == tagIfDef || tag == tagIfNDef) {
            ifDefined(element, tag == tagIfDef, level);
        } else if (tag == tagSwitch) {
            switchCase(element, level);
        } else if (tag == tagInclude) {
            include(element, level);
        } else if (tag == tagDefine) {
            define(element, level);
        } else if (tag == tagFor) {
            // The first copy becomes the next node, so the copies are processed in this same list
            // with the macros in force here. A loop nested inside a copy runs at that point.
            node = forLoop(element, level);
        } else if (tag == tagForEach) {
            node = forEach(element, level);
        } else if (tag == tagXmlDef) {
            fragmentDefinition(element, level);
        } else if (tag == tagXmlPut) {
            fragmentPlacement(element, level);
        }
        // Whatever now stands before the next node: the kept element, the
        // last spliced node, or the same node as before.
        XMLNode *n = previous ? previous->nextSibling() : (parent ? parent->firstChild() : nullptr);
        // If a directive left A and B before node, previous ends on B; if it vanished, the loop
        // does not run and previous stays. Loop copies are not skipped, as node is already the
        // first of them.
        while (n && n != node) {
            previous = n;
            n = n->nextSibling();
        }
    }
}

void TreeWalk::keep(XMLElement *element, const Level &level)
{
    process(element->firstChild(), level.path, level.macros, level.expand, level.depth + 1);
}

// Relies on level.previous still standing directly before the directive: a handler may link nodes
// behind the directive, but not between the two.
void TreeWalk::unlink(XMLElement *directive, const Level &level)
{
    if (level.previous)
        level.previous->setNextSibling(directive->nextSibling());
    else
        directive->parent()->removeChild(directive); // the first child: no search
}

void TreeWalk::drop(XMLElement *element, const Level &level)
{
    unlink(element, level);
    delete element;
}

// Replaces a directive by the content of chosen, which may be the directive itself, one of its
// children or a separate copy. With P, D, N in the list and A, B inside D, the children are first
// hung behind D, giving P, D, A, B, N; taking D out leaves P, A, B, N.
void TreeWalk::splice(XMLElement *directive, XMLElement *chosen, bool processed, const Level &level)
{
    // The macros are passed by value, so a definition inside an accepted condition or case holds
    // for that content only and not for what follows the directive.
    if (!processed)
        process(chosen->firstChild(), level.path, level.macros, level.expand, level.depth + 1);
    XMLNode *parent = directive->parent();
    // The children have to leave chosen before the delete below, which frees everything still
    // hanging under the directive. If there are none, the directive simply disappears.
    if (XMLNode *chain = takeChildren(chosen))
        parent->insertAfter(directive, chain);
    unlink(directive, level);
    // This also frees chosen when it is the directive or one of its children; a separate fragment
    // copy remains with its caller.
    delete directive;
}

// The single attribute names a macro and lists the accepted values: MODE="a,b" matches when MODE
// is a or b. Parts are compared exactly and not trimmed, so a blank after the comma belongs to the
// value. An undefined macro reads as empty, which is never listed because empty parts are skipped;
// "if" then drops its content and "ifnot" keeps it.
void TreeWalk::ifMacro(XMLElement *element, bool wanted, const Level &level)
{
    if (element->attributes().size() != 1) {
        warn(QStringLiteral("XmlPP::processConditionals(): one condition required for <if[not]>"));
        keep(element, level);
        return;
    }
    const XMLAttribute &condition = element->attributes().constFirst();
    const QString value = level.macros.value(text(condition.name));
    const bool listed
        = text(condition.value).split(QLatin1Char(','), Qt::SkipEmptyParts).contains(value);
    if (listed == wanted)
        splice(element, element, false, level);
    else
        drop(element, level);
}

// The expression is expanded with the macros even where attribute expansion is off. If it is
// missing or the text budget has run out, nothing can be decided, and the element stays with its
// content processed as usual.
void TreeWalk::ifExpression(XMLElement *element, const Level &level)
{
    const QString expression = attributeText(element, "expression");
    if (expression.isEmpty()) {
        keep(element, level);
        return;
    }
    QString expanded;
    if (!expandCounted(expression, level.macros, tagIfEx, &expanded)) {
        keep(element, level);
        return;
    }
    if (ExpressionParser::evaluateBooleanExpression(SimpleExpressionParser::instance(), expanded))
        splice(element, element, false, level);
    else
        drop(element, level);
}

// Only the existence of the macro counts: one defined with an empty value is defined.
void TreeWalk::ifDefined(XMLElement *element, bool wanted, const Level &level)
{
    if (level.macros.contains(attributeText(element, "name")) == wanted)
        splice(element, element, false, level);
    else
        drop(element, level);
}

// The first case whose comma-separated values contain the macro's value wins and ends the search.
// A default is merely remembered, so it may stand before the cases, and the last one seen counts.
// With neither, the whole switch is deleted.
void TreeWalk::switchCase(XMLElement *element, const Level &level)
{
    const QString value = level.macros.value(attributeText(element, "name"));
    XMLElement *chosen = nullptr;
    XMLElement *fallback = nullptr;
    for (XMLNode *child = element->firstChild(); child && !chosen; child = child->nextSibling()) {
        if (!isElement(child))
            continue;
        auto *option = static_cast<XMLElement *>(child);
        if (option->tagName() == "case") {
            if (attributeText(option, "value")
                    .split(QLatin1Char(','), Qt::SkipEmptyParts)
                    .contains(value))
                chosen = option;
        } else if (option->tagName() == "default") {
            fallback = option;
        }
    }
    if (!chosen)
        chosen = fallback;
    if (chosen)
        splice(element, chosen, false, level);
    else
        drop(element, level);
}

// Reads another file through this document and puts its root in the directive's place. The root's
// children are then processed with the included file's path, which thereby becomes the base for
// includes nested in it. Definitions made in there do not reach the including file, as it works on
// its own copy of the macros.
void TreeWalk::include(XMLElement *element, const Level &level)
{
    if (!element->hasAttribute("filename")) {
        warn(QStringLiteral("XmlPP::processConditionals(): missing filename in <include>"));
        keep(element, level);
        return;
    }
    const QString file = resolveIncludePath(
        MacroExpander::instance()->expandSystem(attributeText(element, "filename")), level.path);
    const bool noRoot = element->hasAttribute("no_root");
    const bool atRoot = !element->parent();

    // A failed include stands for its own content: with "no_root" its
    // children take its place, otherwise it stays as an ordinary element.
    auto failed = [&] {
        // At the document's root there is no list that could take the children, so the element
        // stays there even with "no_root".
        if (noRoot && !atRoot)
            splice(element, element, false, level);
        else
            keep(element, level);
    };

    // Canonical paths have links resolved, so two names of one file compare equal; a file that
    // does not exist has an empty path and skips the cycle check. The starting file normally holds
    // one place in the chain, which is why the depth test is "greater than". The counter rises
    // last, only for includes the other checks let through.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    QString refusal;
    if (!canonical.isEmpty() && m_includeChain.contains(canonical))
        refusal = QStringLiteral("XmlPP::processConditionals(): include cycle: %1 is already being "
                                 "included")
                      .arg(file);
    else if (m_includeChain.size() > XmlPP::MaxIncludeDepth)
        refusal = QStringLiteral("XmlPP::processConditionals(): include file %1 nested deeper than "
                                 "%2 levels")
                      .arg(file)
                      .arg(XmlPP::MaxIncludeDepth);
    else if (++m_includes > XmlPP::MaxIncludes)
        refusal = QStringLiteral("XmlPP::processConditionals(): more than %1 includes; %2 is not "
                                 "read")
                      .arg(XmlPP::MaxIncludes)
                      .arg(file);
    if (!refusal.isEmpty()) {
        warn(refusal);
        failed();
        return;
    }

    // The include is read into this same document (it makes the elements),
    // so the current root is set aside while it is read.
    std::unique_ptr<XMLElement> remembered(m_document.takeRoot());
    QByteArray bytes;
    QByteArray readError;
    qint64 bytesRead = 0;
    // What is left of the run's allowance is passed as the limit, held at 0 so that it never turns
    // negative.
    const bool opened = readIncludeFile(
        file, &bytes, &readError, std::max<qint64>(XmlPP::MaxIncludedBytes - m_includedBytes, 0), &bytesRead);
    // Refused or not, what was read counts: an endless file read up to the
    // limit must not be read again by every include that names it.
    m_includedBytes += bytesRead;
    bool parsed = false;
    if (opened) {
        const char *start = bytes.constData();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            start += 3;
        parsed = m_document.parse(start);
    } else {
        m_document.setError(readError, 0);
    }
    // Taken out before the remembered root returns, since setRoot deletes the root it replaces.
    // Held by a smart pointer, a partly read tree is freed when the include fails.
    std::unique_ptr<XMLElement> included(m_document.takeRoot());
    m_document.setRoot(remembered.release());

    if (!opened || (!parsed && included)) {
        int line = 0;
        const QByteArray &error = m_document.errorString(&line);
        warn(QStringLiteral("XmlPP::processConditionals(): error \"%1\" in include file %2 line:%3")
                 .arg(text(error), file)
                 .arg(line));
    } else if (!included) {
        warn(QStringLiteral("XmlPP::processConditionals(): error: include file '%1' is empty")
                 .arg(file));
    }
    if (!opened || !parsed || !included) {
        failed();
        return;
    }

    // From here on the file's root stands where the directive stood. The directive itself is kept
    // alive until the end of the method, because its macros and inherit_attributes are still read
    // through element.
    XMLElement *root = included.release();
    std::unique_ptr<XMLElement> directive;
    if (atRoot) {
        directive.reset(m_document.takeRoot());
        m_document.setRoot(root);
    } else {
        XMLNode *parent = element->parent();
        if (level.previous) {
            root->setParent(parent);
            root->setNextSibling(element->nextSibling());
            level.previous->setNextSibling(root);
        } else {
            parent->replaceChild(element, root); // the first child: no search
        }
        directive.reset(element);
    }
    // A root named "envelope" is dissolved as with "no_root", so that one file can supply several
    // siblings. At the document's root it stays, as its children would have no list to go into.
    const bool envelope = !atRoot && root->tagName() == "envelope";

    MacroMap macros = level.macros;
    bool expand = level.expand;
    // A "macros" list takes effect only where expansion is already on or "expand_macros" asks for
    // it; it then turns expansion on for the included content alone. Line feeds are removed, so
    // the list may be wrapped.
    if ((expand || element->hasAttribute("expand_macros")) && element->hasAttribute("macros")) {
        macros = mergeMacroMaps(
            macros, parseMacroList(attributeText(element, "macros").remove(QLatin1Char('\n'))));
        expand = true;
        expandAttributes(root, macros);
    } else if (expand) {
        // The call to process() below gets only the root's children, so the root's own attributes
        // have to be expanded here.
        expandAttributes(root, macros);
    }
    // The file is on the chain only while its content is processed: it may be included again next
    // to this place, but not from within itself.
    m_includeChain.append(canonical);
    process(root->firstChild(), file, macros, expand, level.depth + 1);
    m_includeChain.removeLast();

    const QStringList inherited
        = attributeText(element, "inherit_attributes").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Inherited values replace the root's own. With inherit_attributes="id;title" and only id="5"
    // on the include, the root ends up with id 5 and a title without a value.
    for (const QString &name : inherited) {
        const QByteArray key = name.toUtf8();
        root->setAttribute(
            key, element->hasAttribute(key) ? element->attribute(key) : QByteArray());
    }
    // The children were processed with the file's own path and macros; passing true keeps splice
    // from going over them again with those of the including list.
    if ((noRoot || envelope) && !atRoot)
        splice(root, root, true, level);
}

// "value" wins over "expression", and that over "hex_expression". A value is stored as it stands,
// while expressions are expanded, evaluated and reduced to 32 bits. If an evaluation fails, the
// macro keeps whatever value it had before.
void TreeWalk::define(XMLElement *element, const Level &level)
{
    const QString name = attributeText(element, "name");
    auto evaluate = [&](const char *attribute, bool *ok) {
        QString expanded;
        if (!expandCounted(
                attributeText(element, attribute), level.macros, tagDefine, &expanded)) {
            *ok = false;
            return quint32(0);
        }
        return quint32(ExpressionParser::evaluateIntegerExpression(
            SimpleExpressionParser::instance(), expanded, ok));
    };
    if (!element->hasAttribute("name")) {
        warn(QStringLiteral("XmlPP::processConditionals(): missing name in <define>"));
    } else if (element->hasAttribute("value")) {
        level.macros.insert(name, attributeText(element, "value"));
    } else if (element->hasAttribute("expression")) {
        bool ok = false;
        const quint32 value = evaluate("expression", &ok);
        if (ok)
            level.macros.insert(name, QString::number(value));
    } else if (element->hasAttribute("hex_expression")) {
        bool ok = false;
        const quint32 value = evaluate("hex_expression", &ok);
        if (ok)
            level.macros.insert(name, hexText(value));
    } else {
        warn(QStringLiteral(
            "XmlPP::processConditionals(): missing value or expression in <define>"));
    }
    // Works even when no macro was set: exactly "Yes" turns expansion on and any other text turns
    // it off, for the siblings that follow and everything below them.
    if (element->hasAttribute("expand_macros"))
        level.expand = element->attribute("expand_macros") == "Yes";
    drop(element, level);
}

// Charged before the copying, so a subtree that does not fit is not begun. With 10 left, a request
// for 12 is refused and the budget drops to -1 instead of staying at 10; a later request for 3
// then fails as well, without another warning.
bool TreeWalk::spendCopies(qint64 count, const QByteArray &tag)
{
    if (count > m_copyBudget) {
        if (m_copyBudget >= 0)
            madeTooMuch(QStringLiteral("more than %1 elements copied in one run")
                            .arg(XmlPP::MaxCopiedElements),
                QStringLiteral("<%1> stopped").arg(text(tag)));
        m_copyBudget = -1;
        return false;
    }
    m_copyBudget -= count;
    return true;
}

// Only the first limit passed is recorded, and it becomes the error text of processConditionals.
// Nothing is interrupted here; the caller has to give up its own directive.
void TreeWalk::madeTooMuch(const QString &limit, const QString &what)
{
    if (!m_stopped.isEmpty())
        return;
    m_stopped = limit;
    warn(QStringLiteral("XmlPP::processConditionals(): %1; %2").arg(limit, what));
}

void TreeWalk::expandAttributes(XMLElement *element, const MacroMap &macros)
{
    if (!expandAttributeMacros(element, macros, &m_made))
        madeTooMuch(MadeBudget::limitText(),
            QStringLiteral("the attributes of <%1> are left as written").arg(text(element->tagName())));
}

bool TreeWalk::expandCounted(const QString &source, const MacroMap &macros, const QByteArray &tag,
    QString *expanded)
{
    if (m_made.expand(source, macros, expanded) && m_made.spend(MadeBudget::bytesOf(*expanded)))
        return true;
    madeTooMuch(MadeBudget::limitText(), QStringLiteral("<%1> stopped").arg(text(tag)));
    return false;
}

bool TreeWalk::stampCopies(XMLElement *loop, XMLNode *&insertAfter, const MacroMap &loopMacros)
{
    XMLNode *parent = loop->parent();
    // The first comment or text ends the pattern: elements behind it are not copied.
    for (XMLNode *child = loop->firstChild(); isElement(child); child = child->nextSibling()) {
        if (!spendCopies(subtreeSize(child, true), loop->tagName()))
            return false;
        // The loop macros are filled in now, because they no longer exist when process() visits
        // the copies; that visit uses the macros of the surrounding list.
        XMLElement *copy = cloneWithMacros(
            m_document, static_cast<XMLElement *>(child), loopMacros, &m_made);
        if (!copy) {
            madeTooMuch(MadeBudget::limitText(),
                QStringLiteral("<%1> stopped").arg(text(loop->tagName())));
            return false;
        }
        parent->insertAfter(insertAfter, copy);
        // The insertion point moves on and is carried over to the next round through the
        // reference, so children a and b in two rounds come out as a1, b1, a2, b2.
        insertAfter = copy;
    }
    return true;
}

XMLNode *TreeWalk::dropLoop(XMLElement *element, const Level &level)
{
    // Read before the delete. After stamping, this is the first copy; if none was made, it is the
    // node that followed the loop.
    XMLNode *next = element->nextSibling();
    drop(element, level);
    return next;
}

// The index runs from start up to, but not including, end: start 0, end 32 and incr 8 give 0, 8,
// 16 and 24. Each round offers the index under its own name and in "_alpha" and "_hex" forms, and
// a scaled value from add or sub and mul as "_ap" and "_ap_hex".
XMLNode *TreeWalk::forLoop(XMLElement *element, const Level &level)
{
    if (!element->hasAttribute("index") || !element->hasAttribute("start")
        || !element->hasAttribute("end") || !element->hasAttribute("incr")
        || !element->firstChild()) {
        warn(QStringLiteral("XmlPP::processConditionals(): <for index=\"i\" start=\"0\" end=\"32\" "
                            "incr=\"1\">"));
        return dropLoop(element, level);
    }
    bool stopped = false;
    // One failed expansion sets stopped, which turns the calls after it into no-ops, so a single
    // test below covers the offset and the factor.
    auto evaluateSigned = [&](const char *attribute) -> qint64 {
        QString expanded;
        if (stopped
            || !expandCounted(attributeText(element, attribute), level.macros, tagFor, &expanded)) {
            stopped = true;
            return 0;
        }
        return ExpressionParser::evaluateSignedExpression(
            SimpleExpressionParser::instance(), expanded);
    };
    auto evaluateUnsigned = [&](const char *attribute) {
        return quint32(ExpressionParser::evaluateIntegerExpression(
            SimpleExpressionParser::instance(), attributeText(element, attribute)));
    };
    // When both are given, "add" wins and "sub" is not looked at.
    qint64 offset = 0;
    if (element->hasAttribute("add"))
        offset = evaluateSigned("add");
    else if (element->hasAttribute("sub"))
        offset = -evaluateSigned("sub");
    const qint64 factor = element->hasAttribute("mul") ? evaluateSigned("mul") : 1;
    if (stopped)
        return dropLoop(element, level);
    const quint32 start = evaluateUnsigned("start");
    const quint32 end = evaluateUnsigned("end");
    const quint32 step = evaluateUnsigned("incr");
    if (step == 0) {
        // The index would never reach the end.
        warn(QStringLiteral("XmlPP::processConditionals(): <for> with incr 0 never ends; "
                            "dropped"));
        return dropLoop(element, level);
    }
    const QString index = attributeText(element, "index");
    XMLNode *insertAfter = element;
    quint32 iterations = 0;
    // A start at or above end makes no copies, and the loop element is just removed.
    for (quint32 i = start; i < end;) {
        // Tested at the beginning of a round, so a loop with exactly MaxForIterations rounds ends
        // without the warning.
        if (iterations == XmlPP::MaxForIterations) {
            warn(QStringLiteral("XmlPP::processConditionals(): <for> stopped after %1 iterations")
                     .arg(XmlPP::MaxForIterations));
            break;
        }
        // Computed unsigned, since signed overflow would be undefined, and cut to the low 32 bits.
        // With add 16 and mul 4, index 3 gives 28; with sub 1 and no mul, index 0 gives
        // 4294967295.
        const quint32 ap = quint32(quint64(offset) + quint64(factor) * i);
        MacroMap loopMacros;
        loopMacros.insert(index, QString::number(i));
        loopMacros.insert(index + QLatin1String("_alpha"), alphaText(i));
        loopMacros.insert(index + QLatin1String("_hex"), hexText(i));
        loopMacros.insert(index + QLatin1String("_ap"), QString::number(ap));
        loopMacros.insert(index + QLatin1String("_ap_hex"), hexText(ap));
        if (!stampCopies(element, insertAfter, loopMacros))
            break;
        ++iterations;
        // Stop rather than wrap round to an index below the end again.
        if (i > std::numeric_limits<quint32>::max() - step)
            break;
        // With incr 2147483648 and end 4294967295 the indexes 0 and 2147483648 run; then the check
        // above leaves the loop, where this sum would have come round to 0.
        i += step;
    }
    return dropLoop(element, level);
}

// Each attribute that is not a control is a loop macro with a list of values, and the children are
// copied once for every combination. A="1,2" and B="x,y" give 1x, 1y, 2x and 2y. Attributes are
// taken in their order, so "split_by", "expand_macros" and the excludes act only on attributes
// behind them.
XMLNode *TreeWalk::forEach(XMLElement *element, const Level &level)
{
    QString separator = QStringLiteral(",");
    bool expandValues = false;
    QStringList excluded;
    QStringList patterns;
    QStringList names;
    QList<QStringList> lists;
    // Line breaks go first, so that a long list may be wrapped. Empty parts vanish: "a,,b," gives
    // a and b. The separator is captured by reference, so a "split_by" met later is used from then
    // on.
    auto split = [&](QString value) {
        value.remove(QLatin1Char('\n'));
        value.remove(QLatin1Char('\r'));
        return value.split(separator, Qt::SkipEmptyParts);
    };
    for (const XMLAttribute &attribute : element->attributes()) {
        QString value = text(attribute.value);
        if (attribute.name == "split_by") {
            // An empty separator would cut every character apart.
            separator = value.isEmpty() ? QStringLiteral(",") : value;
            continue;
        }
        if (attribute.name == "expand_macros") {
            expandValues = true;
            continue;
        }
        if (expandValues && !expandCounted(value, level.macros, tagForEach, &value))
            return dropLoop(element, level);
        if (attribute.name == "exclude_entries") {
            // A second "exclude_entries" replaces the first, whereas each "exclude_wildcard" adds
            // to the patterns.
            excluded = split(value);
            continue;
        }
        if (attribute.name == "exclude_wildcard") {
            patterns += split(value);
            continue;
        }
        QStringList values = split(value);
        for (const QString &entry : std::as_const(excluded)) {
            if (!values.contains(entry))
                warn(QStringLiteral("XmlPP::processConditionals(): exclude_entries cannot find "
                                    "entry named ")
                    + entry);
        }
        values.removeIf([&](const QString &v) {
            if (excluded.contains(v))
                return true;
            for (const QString &pattern : std::as_const(patterns)) {
                // Wrapped in asterisks, a pattern matches anywhere in the value: "tmp" also
                // removes "my_tmp_1".
                if (wildcardMatch(QLatin1Char('*') + pattern + QLatin1Char('*'), v))
                    return true;
            }
            return false;
        });
        names.append(text(attribute.name));
        lists.append(values);
    }
    // One combination more than allowed is requested, which tells a set that just fits from one
    // cut short without building the rest. If a list ended up empty there is no combination, and
    // the loop leaves nothing behind.
    QList<QStringList> combinations = combineValueLists(lists, XmlPP::MaxCombinations + 1);
    if (combinations.size() > XmlPP::MaxCombinations) {
        warn(QStringLiteral("XmlPP::processConditionals(): <foreach> stopped after %1 "
                            "combinations")
                 .arg(XmlPP::MaxCombinations));
        combinations.resize(XmlPP::MaxCombinations);
    }
    XMLNode *insertAfter = element;
    for (const QStringList &combination : std::as_const(combinations)) {
        MacroMap loopMacros;
        // names and lists grew together, so entry i of a combination belongs to name i. If no
        // attribute gave a list, there is one empty combination, and the children are copied once
        // without loop macros.
        for (qsizetype i = 0; i < names.size(); ++i)
            loopMacros.insert(names.at(i), combination.at(i));
        if (!stampCopies(element, insertAfter, loopMacros))
            break;
    }
    return dropLoop(element, level);
}

// Moves the element out of the tree into the document's definitions with its children unprocessed:
// directives inside run anew at each placement, with the macros in force there. A later definition
// of the same name deletes and replaces the earlier one, and a placement finds only what is
// defined by the time it is reached.
void TreeWalk::fragmentDefinition(XMLElement *element, const Level &level)
{
    if (!element->hasAttribute("name")) {
        keep(element, level);
        return;
    }
    unlink(element, level);
    // Unlinking leaves the element's own links untouched; they still point into the tree it has
    // left.
    element->setParent(nullptr);
    element->setNextSibling(nullptr);
    m_document.definitions[attributeText(element, "name")].reset(element);
}

// Puts a processed copy of the fragment's children in the directive's place. The fragment's top
// element serves as a container only, so its own attributes do not appear in the result.
void TreeWalk::fragmentPlacement(XMLElement *element, const Level &level)
{
    if (!element->hasAttribute("name")) {
        keep(element, level);
        return;
    }
    const QString name = attributeText(element, "name");
    const auto found = m_document.definitions.find(name);
    if (found == m_document.definitions.end()) {
        warn(QStringLiteral("XmlPP::processConditionals(): xmlput cannot fine xmldef named ")
            + name);
        keep(element, level);
        return;
    }
    if (m_fragmentChain.contains(name)) {
        // A fragment placed inside itself would be copied without end.
        warn(QStringLiteral("XmlPP::processConditionals(): xmlput of %1 inside itself is kept as "
                            "an ordinary element")
                 .arg(name));
        keep(element, level);
        return;
    }
    // Both budgets are charged before anything is copied: first nodes of every type, then the
    // bytes of names, values and texts.
    if (!spendCopies(subtreeSize(found->second.get(), false), element->tagName())) {
        keep(element, level);
        return;
    }
    if (!m_made.spend(subtreeBytes(found->second.get()))) {
        madeTooMuch(MadeBudget::limitText(),
            QStringLiteral("<%1> of %2 stopped").arg(text(element->tagName()), name));
        keep(element, level);
        return;
    }
    // Working on a copy leaves the stored fragment unprocessed for the next placement. It also
    // means that a definition of the same name inside the content cannot free the nodes being
    // walked.
    std::unique_ptr<XMLNode> copy(copyTree(m_document, found->second.get(), nullptr));
    MacroMap macros = level.macros;
    bool expand = level.expand;
    if ((expand || element->hasAttribute("expand_macros")) && element->hasAttribute("macros")) {
        macros = mergeMacroMaps(
            macros, parseMacroList(attributeText(element, "macros").remove(QLatin1Char('\n'))));
        expand = true;
    }
    // The name is listed only while the content is processed, so placing a fragment twice side by
    // side works, while A placing B placing A is caught.
    m_fragmentChain.append(name);
    process(copy->firstChild(), level.path, macros, expand, level.depth + 1);
    m_fragmentChain.removeLast();
    splice(element, static_cast<XMLElement *>(copy.get()), true, level);
}

} // namespace

// Each call starts with fresh budgets. It returns false only when the copy or text budget ran out,
// and error then names that limit; otherwise error is emptied. A failed include, a cycle, too deep
// nesting or a loop cut at its own limit gives a warning, but still true.
bool XmlPP::processConditionals(XMLPP2 &document, XMLNode *first, const QString &path,
    MacroMap macros, bool expand, QString *error)
{
    TreeWalk walk(document, path);
    walk.process(first, path, std::move(macros), expand, 0);
    if (error)
        *error = walk.stopped();
    return walk.stopped().isEmpty();
}

namespace {

// An attribute value expanded with the map, counted against the budget when
// one is given; false, and nothing made, once that ran out.
bool expandValue(const QByteArray &value, const MacroMap &macros, MadeBudget *budget,
    QByteArray *expanded)
{
    // Without a budget the expansion is not counted and cannot be refused.
    if (!budget) {
        *expanded = expandWithMap(text(value), macros).toUtf8();
        return true;
    }
    QString made;
    if (!budget->expand(text(value), macros, &made) || !budget->spend(MadeBudget::bytesOf(made)))
        return false;
    *expanded = made.toUtf8();
    return true;
}

} // namespace

bool expandAttributeMacros(XMLElement *element, const MacroMap &macros, MadeBudget *budget)
{
    // A second handle on the list, whose data Qt shares until one side changes: setAttribute below
    // alters the element's own list while this one is being walked.
    const QList<XMLAttribute> attributes = element->attributes();
    for (const XMLAttribute &attribute : attributes) {
        // Values without a dollar sign are passed over, which spares them the conversion to
        // QString and back.
        if (!attribute.value.contains('$'))
            continue;
        QByteArray expanded;
        if (budget) {
            // What stays as it was is not made: only a changed value counts.
            QString made;
            if (!budget->expand(text(attribute.value), macros, &made))
                return false;
            expanded = made.toUtf8();
            if (expanded == attribute.value)
                continue;
            if (!budget->spend(MadeBudget::bytesOf(made)))
                return false;
        } else {
            expanded = expandWithMap(text(attribute.value), macros).toUtf8();
        }
        if (expanded != attribute.value)
            element->setAttribute(attribute.name, expanded);
    }
    return true;
}

// Copies the element tree with its attribute values expanded; texts, comments and CDATA sections
// are left out. Elements come from document.createElement, so a document subclass gets its own
// element class. The result has no parent and belongs to the caller.
XMLElement *cloneWithMacros(XMLDocument &document, const XMLElement *element,
    const MacroMap &macros, MadeBudget *budget)
{
    // Null once the budget ran out; the element made so far is deleted.
    auto cloneOne = [&](const XMLElement *source) -> XMLElement * {
        // Tag names, attribute names and expanded values are charged as the copy grows, so one
        // that is too large ends midway.
        if (budget && !budget->spend(source->tagName().size()))
            return nullptr;
        std::unique_ptr<XMLElement> clone(document.createElement(source->tagName()));
        clone->line = source->line;
        for (const XMLAttribute &attribute : source->attributes()) {
            QByteArray value;
            if (!expandValue(attribute.value, macros, budget, &value)
                || (budget && !budget->spend(attribute.name.size())))
                return nullptr;
            clone->setAttribute(attribute.name, value);
        }
        return clone.release();
    };
    // Iterative, so that a deep fragment cannot exhaust the stack.
    std::unique_ptr<XMLElement> result(cloneOne(element));
    if (!result)
        return nullptr;
    std::vector<std::pair<const XMLElement *, XMLElement *>> pending { { element, result.get() } };
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        XMLNode *last = nullptr;
        for (const XMLNode *child = source->firstChild(); child; child = child->nextSibling()) {
            if (!isElement(child))
                continue;
            const auto *sourceChild = static_cast<const XMLElement *>(child);
            XMLElement *copy = cloneOne(sourceChild);
            if (!copy)
                return nullptr; // the partial copy goes with result
            // Linking behind the last copy needs no search, whereas appendChild would walk the
            // target's list for each child. Linking at once also means that a later failure leaves
            // no loose element.
            if (last)
                target->insertAfter(last, copy);
            else
                target->appendChild(copy);
            last = copy;
            // The stack decides only which subtree is filled next; the order of siblings is
            // already fixed by the linking above.
            pending.emplace_back(sourceChild, copy);
        }
    }
    return result.release();
}

// Copies a subtree with every node type and its values as they stand. No budget is charged in
// here, so fragmentPlacement does that beforehand. With a null parent the caller owns the result;
// otherwise it becomes the parent's last child.
XMLNode *copyTree(XMLDocument &document, const XMLNode *node, XMLNode *parent)
{
    auto copyOne = [&](const XMLNode *source) -> XMLNode * {
        XMLNode *copy = nullptr;
        // All four node types have a case; a new one must be added here, since copy is used right
        // after the switch.
        switch (source->type()) {
        case XMLNode::Element: {
            const auto *element = static_cast<const XMLElement *>(source);
            XMLElement *e = document.createElement(element->tagName());
            for (const XMLAttribute &attribute : element->attributes())
                e->setAttribute(attribute.name, attribute.value);
            copy = e;
            break;
        }
        case XMLNode::Data:
            copy = new XMLData(static_cast<const XMLTextNode *>(source)->text());
            break;
        case XMLNode::Comment:
            copy = new XMLComment(static_cast<const XMLTextNode *>(source)->text());
            break;
        case XMLNode::CDATASection:
            copy = new XMLCDATASection(static_cast<const XMLTextNode *>(source)->text());
            break;
        }
        copy->line = source->line;
        return copy;
    };
    XMLNode *result = copyOne(node);
    std::vector<std::pair<const XMLNode *, XMLNode *>> pending { { node, result } };
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        XMLNode *last = nullptr;
        for (const XMLNode *child = source->firstChild(); child; child = child->nextSibling()) {
            XMLNode *copy = copyOne(child);
            if (last)
                target->insertAfter(last, copy);
            else
                target->appendChild(copy);
            last = copy;
            pending.emplace_back(child, copy);
        }
    }
    if (parent)
        parent->appendChild(result);
    return result;
}

// Builds every choice of one value from each list, up to limit of them; a negative limit sets no
// bound. An empty list makes the whole result empty, while no lists at all give one empty
// combination.
QList<QStringList> combineValueLists(const QList<QStringList> &lists, qsizetype limit)
{
    QList<QStringList> combinations;
    for (const QStringList &list : lists) {
        if (list.isEmpty())
            return combinations;
    }
    // An odometer over the lists, the last one turning fastest.
    QList<qsizetype> position(lists.size(), 0);
    for (;;) {
        if (limit >= 0 && combinations.size() >= limit)
            break;
        QStringList combination;
        combination.reserve(lists.size());
        for (qsizetype i = 0; i < lists.size(); ++i)
            combination.append(lists.at(i).at(position.at(i)));
        combinations.append(combination);
        // Moves to the next set of positions. Lists of 2 and 3 values run through 00, 01, 02; then
        // the last position returns to 0 and the first moves on, giving 10, 11, 12. When the first
        // one turns over as well, i reaches -1 and the work is done.
        qsizetype i = lists.size() - 1;
        for (; i >= 0; --i) {
            if (++position[i] < lists.at(i).size())
                break;
            position[i] = 0;
        }
        if (i < 0)
            break;
    }
    return combinations;
}
