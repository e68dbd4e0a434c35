/*
 * Implements the node of the project tree: an XML element whose attributes live in a property map
 * and whose kind follows from its tag. Configuration children are also indexed by name in their
 * parent, and appendChild() and setProperty() keep that index in step. Paths are worked out on
 * demand by resolvePath() and cached; a file asks its project for a base folder, and a project
 * asks its solution. Readers such as name() and equalsFileName() trigger that step themselves.
 */
#include "project/projectelement.h"

#include "foundation/xml/macroexpander.h"
#include "project/projectsystem.h"
#include "settings/propertyclass.h"

#include <QDir>

namespace {

const QString &fileNameKey()
{
    static const QString key = QStringLiteral("file_name");
    return key;
}

// The part after the last separator of a file name as written (either
// separator, since solution files written elsewhere may use "\").
QString lastComponent(const QString &fileName)
{
    // Without a separator both searches give -1, so mid(0) returns the whole name.
    const qsizetype at = std::max(fileName.lastIndexOf(QLatin1Char('/')),
                                  fileName.lastIndexOf(QLatin1Char('\\')));
    return fileName.mid(at + 1);
}

// Whether a folder lies below a base folder, answered from the texts alone
// when both are absolute and hold no "..": the usual case, which would
// otherwise split both into their parts for every file of a solution.
// A relative name made only of ordinary parts ("src/a.c", not "", ".",
// "src//a.c" or "../a.c") stays below the folder it is joined to, so a file
// named so is inside its project's folder without comparing the two paths.
bool plainRelativeName(const QString &name)
{
    qsizetype start = 0;
    const qsizetype size = name.size();
    if (size == 0)
        return false;
    // The loop runs one step past the end so that the last part is checked like the others; a
    // trailing "/" thus leaves an empty part and gives false.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && name.at(i) != QLatin1Char('/'))
            continue;
        const qsizetype length = i - start;
        if (length == 0 || (length == 1 && name.at(start) == QLatin1Char('.'))
            || (length == 2 && name.at(start) == QLatin1Char('.')
                && name.at(start + 1) == QLatin1Char('.')))
            return false;
        start = i + 1;
    }
    return true;
}

// Relative as the file information reads it on this system: not from the
// root, and not a resource name (":..."), without building that information.
bool isRelativeName(const QString &name)
{
    return !name.startsWith(QLatin1Char('/')) && !name.startsWith(QLatin1Char(':'));
}

// True is certain, while false only means that the texts do not settle it, and the caller then
// compares properly. The character after the base must be "/", so "/work/app2" is not below
// "/work/app". The size is tested before that character is read.
bool plainlyBelow(const QString &folder, const QString &normalisedBase)
{
    const auto plain = [](const QString &text) {
        return text.startsWith(QLatin1Char('/')) && !text.contains(QLatin1String("/.."));
    };
    return plain(folder) && plain(normalisedBase) && folder.size() > normalisedBase.size()
        && folder.at(normalisedBase.size()) == QLatin1Char('/')
        && folder.startsWith(normalisedBase, Path::caseSensitivity)
        && !folder.startsWith(QLatin1String("//")) && !normalisedBase.startsWith(QLatin1String("//"));
}

// The folder of a solution's file; empty for a solution that was not read
// from a file (a tree being built, a clone), so that nothing is resolved
// against whatever the process's working directory happens to be.
QString solutionFolder(ProjectElement *solution)
{
    if (!solution)
        return {};
    solution->resolvePath(commonConfiguration());
    if (solution->resolvedPath.isEmpty())
        return {};
    return solution->resolvedPath.dirPath(true);
}

} // namespace

// A null trace means that nobody wants the history, so callers can pass it on unchecked.
void appendPropertyChange(PropertyTrace *trace, const ProjectElement *element,
                          const QString &configuration, const QString &value)
{
    if (trace)
        trace->append(PropertyTraceEntry{ element, configuration, value });
}

ProjectElement::ProjectElement(const QByteArray &tagName)
    : XMLElement(tagName)
    , kind(kindOfTag(tagName))
{
}

// Copies only kind and properties. The copy has no parent, children or configuration index, and
// its path is not resolved yet.
ProjectElement::ProjectElement(const ProjectElement &other)
    : XMLElement(tagOfKind(other.kind))
    , properties(other.properties)
    , kind(other.kind)
{
}

ProjectElement::~ProjectElement() = default;

ProjectElement::Kind ProjectElement::kindOfTag(const QByteArray &tagName)
{
    if (tagName == "solution")
        return Solution;
    if (tagName == "configuration")
        return Configuration;
    if (tagName == "project")
        return Project;
    if (tagName == "folder")
        return Folder;
    if (tagName == "file")
        return File;
    return NoKind;
}

QByteArray ProjectElement::tagOfKind(Kind kind)
{
    switch (kind) {
    case Solution:
        return QByteArrayLiteral("solution");
    case Configuration:
        return QByteArrayLiteral("configuration");
    case Project:
        return QByteArrayLiteral("project");
    case Folder:
        return QByteArrayLiteral("folder");
    case File:
        return QByteArrayLiteral("file");
    case NoKind:
        break;
    }
    return QByteArray("");
}

void ProjectElement::appendChild(XMLNode *child)
{
    // A link left from an earlier place in a tree would otherwise drag the old siblings along.
    child->setNextSibling(nullptr);
    XMLElement::appendChild(child);
    auto *element = dynamic_cast<ProjectElement *>(child);
    // The index uses the name the configuration has at this moment, so its Name should be set
    // before it is appended; a later change has to go through setProperty().
    if (element && element->kind == Configuration)
        configurations.insert(element->name(), element);
    modified = true;
}

void ProjectElement::setProperty(const QString &name, const QString &value)
{
    properties.insert(name, value);
    ProjectElement *parent = parentElement();
    if (kind != Configuration || name != QLatin1String("Name") || !parent)
        return;
    // The new name is already stored, so the old key is unknown and the entry is found by its
    // pointer.
    for (auto it = parent->configurations.begin(); it != parent->configurations.end();) {
        if (it.value() == this)
            it = parent->configurations.erase(it);
        else
            ++it;
    }
    parent->configurations.insert(this->name(), this);
}

// Writes straight to the map without the re-indexing of setProperty(), which is why a
// configuration's attributes belong before its appendChild().
void ProjectElement::setAttributesFromXml(const XMLElement &xml)
{
    for (const XMLAttribute &attribute : xml.attributes())
        properties.insert(QString::fromLatin1(attribute.name), QString::fromUtf8(attribute.value));
}

void ProjectElement::writeAttributes(XMLElement &xml) const
{
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        xml.setAttribute(it.key().toLatin1(), it.value().toUtf8());
}

// A missing file name gives a null string, a present but empty one does not; isFileLike() relies
// on the key's presence alone.
QString ProjectElement::getFileName() const
{
    const auto it = properties.constFind(fileNameKey());
    return it == properties.cend() ? QString() : it.value();
}

// The Name property comes first, then the last part of the file name, and "<NULL>" if there is
// neither.
QString ProjectElement::name() const
{
    const QString given = property(QStringLiteral("Name"));
    if (!given.isEmpty())
        return given;
    const auto it = properties.constFind(fileNameKey());
    if (it == properties.cend())
        return QStringLiteral("<NULL>");
    // The expansion can differ by configuration, so a name known to hold macros is given as
    // written.
    if (fileNameHasMacros)
        return lastComponent(it.value());
    // Resolution only fills the path cache, which is not part of what the
    // element is.
    auto *self = const_cast<ProjectElement *>(this);
    self->resolvePath(commonConfiguration());
    return resolvedPath.fileName();
}

// A folder that has a file name of its own is resolved and compared like a file.
bool ProjectElement::isFileLike() const
{
    return kind == File || (kind == Folder && properties.contains(fileNameKey()));
}

ProjectElement *ProjectElement::parentElement() const
{
    return dynamic_cast<ProjectElement *>(parent());
}

// Other XML nodes between the elements are skipped, so null means that no project element is left.
ProjectElement *ProjectElement::firstChildElement() const
{
    for (XMLNode *node = firstChild(); node; node = node->nextSibling()) {
        if (auto *element = dynamic_cast<ProjectElement *>(node))
            return element;
    }
    return nullptr;
}

ProjectElement *ProjectElement::nextSiblingElement() const
{
    for (XMLNode *node = nextSibling(); node; node = node->nextSibling()) {
        if (auto *element = dynamic_cast<ProjectElement *>(node))
            return element;
    }
    return nullptr;
}

// The search begins with the element itself; to look only at its ancestors, start from
// parentElement().
ProjectElement *ProjectElement::nearest(Kind wanted) const
{
    for (auto *element = const_cast<ProjectElement *>(this); element;
         element = element->parentElement()) {
        if (element->kind == wanted)
            return element;
    }
    return nullptr;
}

// Reads the element's own setting and puts it in front of what value already holds, so a caller
// can gather several levels: "a" found with "b" in value gives "a;b". To read just this setting,
// pass an empty value. On false, value is unchanged; true can also come with an empty text.
bool ProjectElement::configurationValue(const QString &configuration, const QString &propertyName,
                                        QString &value, PropertyTrace *trace) const
{
    const ProjectElement *child = configurations.value(configuration);
    if (!child)
        return false;
    const auto it = child->properties.constFind(propertyName);
    if (it == child->properties.cend())
        return false;
    appendPropertyChange(trace, this, child->name(), it.value());
    value = value.isEmpty() ? it.value() : it.value() + QLatin1Char(';') + value;
    return true;
}

void ProjectElement::resolvePath(const QString &configuration)
{
    if (resolved)
        return;
    if (isFileLike()) {
        resolveFileLike(configuration);
    } else if (kind == Project) {
        resolveProject();
    } else {
        insideBaseDirectory = false;
        fileNameHasMacros = false;
        madeAbsolute = false;
        resolvedPath = Path();
        expandedFileName = QString();
        baseDirectory = QString();
        resolved = true;
    }
}

void ProjectElement::resolveFileLike(const QString &configuration)
{
    // The search starts at the parent, and the project's folder then serves as the base for
    // relative names.
    ProjectElement *project = parentElement() ? parentElement()->nearest(Project) : nullptr;
    if (project) {
        baseDirectory = project->getCommonPath();
    } else {
        // Outside any project the element's own solution gives the folder;
        // a tree that hangs under no solution file has none.
        baseDirectory = solutionFolder(nearest(Solution));
    }

    QString text = getFileName();
    if (text.isNull())
        text = QLatin1String("");
    fileNameHasMacros = text.contains(QLatin1Char('$'));
    if (fileNameHasMacros) {
        text = projectSystem ? projectSystem->replaceMacros(project, text, configuration)
                             : MacroExpander::instance()->expandAll(text);
    }
    expandedFileName = text;
    madeAbsolute = false;
    // Tested before the base is joined on, since the absolute text would fail the test.
    const bool plainName = plainRelativeName(text);
    if (isRelativeName(text) && !baseDirectory.isEmpty()) {
        // An empty name stands for the base folder itself. With base "/work/app", "src/a.c"
        // becomes "/work/app/src/a.c".
        text = text.isEmpty() ? baseDirectory : baseDirectory + QLatin1Char('/') + text;
        madeAbsolute = true;
    }
    resolvedPath = Path(text);

    insideBaseDirectory = false;
    if (madeAbsolute && plainName) {
        insideBaseDirectory = true;
    } else if (!baseDirectory.isEmpty()) {
        const QString folder = resolvedPath.dirPath(true);
        const Path base(baseDirectory);
        QString relative;
        // The checks run from cheap to costly: same folder, then a text comparison, and a relative
        // path only if those fail. A relative path that starts with ".." leads out of the base.
        if (Path(folder) == base)
            insideBaseDirectory = true;
        else if (plainlyBelow(folder, base.comparisonKey()))
            insideBaseDirectory = true;
        else if (relativePath(baseDirectory, folder, relative))
            insideBaseDirectory = !relative.startsWith(QLatin1String(".."));
    }
    // With macros the result holds for this configuration only, so it is not marked as cached and
    // the next call works it out again.
    resolved = !fileNameHasMacros;
}

void ProjectElement::resolveProject()
{
    const PropertyClass *directoryClass =
            projectSystem ? projectSystem->roleClass(ProjectSystem::ProjectDirectoryRole) : nullptr;
    QString directory;
    // Only the project's own common configuration is asked, and nothing is inherited here.
    const bool found = directoryClass
            && configurationValue(commonConfiguration(), directoryClass->name(), directory);
    const QString solutionDirectory = solutionFolder(nearest(Solution));
    if (found && !directory.isEmpty()) {
        directory = MacroExpander::instance()->expandAll(directory);
        // Without a solution folder a relative directory stays relative and is not tied to the
        // working directory.
        if (QDir::isRelativePath(directory) && !solutionDirectory.isEmpty())
            directory = solutionDirectory + QLatin1Char('/') + directory;
        baseDirectory = directory;
    } else {
        baseDirectory = solutionDirectory;
    }
    // A project has no file of its own, so only its base directory carries a result.
    resolvedPath = Path();
    resolved = true;
}

QString ProjectElement::getCommonPath()
{
    resolvePath(commonConfiguration());
    return baseDirectory;
}

bool ProjectElement::equalsFileName(const Path &path, const QString &configuration)
{
    if (!isFileLike()) {
        if (kind != Solution)
            return false;
        resolvePath(configuration);
        return !resolvedPath.isEmpty() && resolvedPath == path;
    }
    // Most files are ruled out by the last part of their name, without resolving any path. A name
    // with a macro cannot be judged that way and is resolved.
    const QString written = lastComponent(getFileName());
    if (!written.contains(QLatin1Char('$')) && written != path.fileName())
        return false;
    resolvePath(configuration);
    return resolvedPath == path;
}

// Adds the text after the element's own value in this configuration: "a" and then "b" gives "a;b".
// The result is stored through the project system and not written to the property map here.
void ProjectElement::appendPropertyValue(const QString &configuration,
                                         const PropertyClass *propertyClass, const QString &text)
{
    if (!propertyClass || !projectSystem)
        return;
    QString current;
    configurationValue(configuration, propertyClass->name(), current);
    projectSystem->setPropertyValue(this, propertyClass, configuration,
                                    current.isEmpty() ? text
                                                      : current + QLatin1Char(';') + text);
}

QStringList ProjectElement::inheritedConfigurations(const QString &configuration) const
{
    return inheritedConfigurationMap.value(configuration);
}

// Rebuilds the map from the configuration children. inheritedConfigurations() reads only this map,
// so changes to the children show there after the next call.
void ProjectElement::updateInheritedConfigurations()
{
    inheritedConfigurationMap.clear();
    const QString key = QStringLiteral("inherited_configurations");
    for (auto it = configurations.cbegin(); it != configurations.cend(); ++it) {
        const auto found = it.value()->properties.constFind(key);
        if (found != it.value()->properties.cend())
            inheritedConfigurationMap.insert(it.key(),
                                             found.value().split(QLatin1Char(';'), Qt::SkipEmptyParts));
    }
}
