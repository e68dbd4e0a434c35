/*
 * Loads template files and indexes the elements in them by name. The constructor reads the files
 * first and then walks each tree, filling one list for projects and one for configurations. Both
 * lists hold plain pointers into the loaded documents, so they are valid only as long as the files
 * are kept. Lookups return the element registered last, which makes the order of files and of the
 * walk significant.
 */
#include "project/projecttemplates.h"

#include "foundation/path.h"
#include "foundation/xml/xmlpp.h"
#include "project/projectxml.h"

void ProjectTemplateFile::warning(const QString &text)
{
    printPreprocessorWarning(text);
}

void ProjectTemplateNodeList::add(const QString &name, XMLElement *element)
{
    m_nodes[name].push_back(element);
}

XMLElement *ProjectTemplateNodeList::find(const QString &name) const
{
    const auto it = m_nodes.find(name);
    return it == m_nodes.end() || it->second.empty() ? nullptr : it->second.back();
}

QList<QString> ProjectTemplateNodeList::names() const
{
    QList<QString> list;
    list.reserve(qsizetype(m_nodes.size()));
    for (const auto &[name, elements] : m_nodes)
        list.append(name);
    return list;
}

ProjectTemplates::ProjectTemplates(const QString &fileList)
{
    QList<Path> paths;
    for (const QString &part : fileList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        Path(part).expandWildcards(paths);
    for (const Path &path : std::as_const(paths)) {
        auto file = std::make_unique<ProjectTemplateFile>();
        const QString name = path.toString();
        // Conditionals are processed before registration, which stores pointers into the tree.
        if (file->load(name))
            XmlPP::processConditionals(*file, file->root(), name, parseMacroList(QString()), false);
        m_files.push_back(std::move(file));
    }
    // Files are registered in list order: if "a;b" define the same template name, the one from b
    // is found.
    for (const auto &file : m_files) {
        if (file->root())
            registerTree(file->root());
    }
}

ProjectTemplates::~ProjectTemplates() = default;

void ProjectTemplates::registerTree(XMLElement *root)
{
    // Depth-first in document order on a stack of its own, since template
    // files are outside input: a project element is registered when it is
    // entered, a child of "configurations" once its own subtree is done.
    struct Frame
    {
        XMLElement *element;
        XMLNode *next;
    };
    const auto enter = [&](std::vector<Frame> &stack, XMLElement *element) {
        if (element->tagName() == "project")
            projects.add(attributeText(element, "template_name"), element);
        stack.push_back({ element, element->firstChild() });
    };
    std::vector<Frame> stack;
    enter(stack, root);
    while (!stack.empty()) {
        Frame &top = stack.back();
        XMLNode *node = top.next;
        while (node && node->type() != XMLNode::Element)
            node = node->nextSibling();
        if (!node) {
            // The element is copied out because popping destroys its frame; the new top is then
            // its parent. Registering on the way out means that, of two nested entries with one
            // name, the outer comes later and is found.
            XMLElement *done = top.element;
            stack.pop_back();
            if (!stack.empty() && stack.back().element->tagName() == "configurations")
                configurations.add(attributeText(done, "name"), done);
            continue;
        }
        // This must precede enter, whose push_back may move the frames and invalidate the
        // reference.
        top.next = node->nextSibling();
        enter(stack, static_cast<XMLElement *>(node));
    }
}

// Projects without a "template_name" are registered under an empty name, which is left out here.
QStringList ProjectTemplates::nonEmptyNames() const
{
    QStringList names;
    for (const QString &name : projects.names())
        if (!name.isEmpty())
            names.append(name);
    return names;
}
