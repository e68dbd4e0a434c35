/*
 * Turns an element tree into XML by taking elements from a work list. For each one,
 * writtenChildren picks and orders the children, elementToXml converts them, and solutionToXml
 * attaches the results and queues them in turn. Writing can change the source tree, because
 * unwanted properties are removed from the elements themselves. The global projectSystem decides
 * which folders are dynamic; while it is null, none are.
 */
#include "project/solutionwriter.h"

#include "foundation/xml/xmldocument.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <algorithm>
#include <vector>

namespace {

// Lower groups are written first. Kinds without a case of their own share group 3 and are mixed
// there by name.
int sortGroup(const ProjectElement *element)
{
    switch (element->kind) {
    case ProjectElement::Configuration:
        return 0;
    case ProjectElement::Folder:
        return 1;
    case ProjectElement::File:
        return 2;
    default:
        return 3;
    }
}

// The element is marked modified only if the property was there, so writing a tree with nothing to
// drop leaves the flags alone.
void dropProperty(ProjectElement *element, const QString &name)
{
    if (element->properties.remove(name))
        element->modified = true;
}

// The element itself, without its children.
XMLElement *elementToXml(XMLDocument &document, ProjectElement *element)
{
    // Only a reference is written for an import. It returns before the drops below, so an imported
    // root keeps its properties.
    if (element->kind == ProjectElement::Solution && element->imported) {
        XMLElement *xml = document.createElement(QByteArrayLiteral("import"));
        xml->setAttribute("file_name", element->getFileName().toUtf8());
        if (!element->canModify)
            xml->setAttribute("can_modify_solution", "No");
        // The macros the import gave the file's preprocessing, kept on the
        // imported root when it was read.
        if (element->hasProperty(QStringLiteral("macros")))
            xml->setAttribute("macros", element->property(QStringLiteral("macros")).toUtf8());
        return xml;
    }
    // Both drops must come before writeAttributes, or the unwanted properties would still reach
    // the XML.
    if (element->properties.contains(QStringLiteral("Name"))
        && element->property(QStringLiteral("Name")).isEmpty())
        dropProperty(element, QStringLiteral("Name"));
    if (element->kind == ProjectElement::Folder)
        dropProperty(element, QStringLiteral("file_name"));
    XMLElement *xml = document.createElement(ProjectElement::tagOfKind(element->kind));
    element->writeAttributes(*xml);
    return xml;
}

// The children the file holds: none for an import, only the configurations
// of a dynamic folder.
std::vector<ProjectElement *> writtenChildren(ProjectElement *element, bool sorted)
{
    std::vector<ProjectElement *> children;
    if (element->kind == ProjectElement::Solution && element->imported)
        return children;
    const bool dynamic = projectSystem && projectSystem->isDynamicFolder(element);
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        if (!dynamic || child->kind == ProjectElement::Configuration)
            children.push_back(child);
    }
    // A dynamic folder's configurations keep their tree order even when sorting is asked for.
    if (sorted && !dynamic) {
        // Stable, so children of the same group and name keep their tree order.
        std::stable_sort(children.begin(), children.end(),
                         [](const ProjectElement *a, const ProjectElement *b) {
                             const int ga = sortGroup(a), gb = sortGroup(b);
                             // The name decides only within a group: file "a.c", project "app",
                             // folder "src" and configuration "Release" come out as Release, src,
                             // a.c, app.
                             return ga != gb ? ga < gb : a->name() < b->name();
                         });
    }
    return children;
}

} // namespace

XMLElement *solutionToXml(XMLDocument &document, ProjectElement *element, bool sorted)
{
    if (!element)
        return nullptr;
    XMLElement *top = elementToXml(document, element);
    // Element and XML element pairs whose children are still to be written;
    // a tree read from a file may be deep.
    std::vector<std::pair<ProjectElement *, XMLElement *>> pending{ { element, top } };
    while (!pending.empty()) {
        // The pair is copied, since a reference into the vector would dangle after pop_back.
        const auto [source, target] = pending.back();
        pending.pop_back();
        for (ProjectElement *child : writtenChildren(source, sorted)) {
            XMLElement *xml = elementToXml(document, child);
            // Attaching here fixes the order of siblings, even though the stack then expands the
            // last child's subtree first.
            target->appendChild(xml);
            pending.emplace_back(child, xml);
        }
    }
    return top;
}
