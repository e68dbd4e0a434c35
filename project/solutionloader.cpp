// Reading solution files into the element tree: imports, load commands,
// templated projects, project maps and dynamic folders.

#include "project/projectsystem.h"

#include "foundation/process.h"
#include "foundation/punctuationprovider.h"
#include "foundation/xml/macroexpander.h"
#include "foundation/xml/xmlpp.h"
#include "project/projectloadprogress.h"
#include "project/projectsystemprocess.h"
#include "project/projectsystemxmlpp2.h"
#include "project/projecttemplates.h"
#include "project/projectxml.h"
#include "project/solutionloaderror.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The system's own target platform code.
constexpr int ownTarget = 8;

// Closes a progress stage when the scope ends, also by an exception.
class StageGuard
{
public:
    // The progress object may be null, and the guard then does nothing. It is not owned and must
    // outlive the guard.
    StageGuard(ProjectLoadProgressInterface *progress, const QString &text, int kind)
        : m_progress(progress)
    {
        if (m_progress)
            m_progress->beginStage(text, kind);
    }
    ~StageGuard()
    {
        if (m_progress)
            m_progress->endStage();
    }
    // A copy would end the same stage a second time.
    StageGuard(const StageGuard &) = delete;
    StageGuard &operator=(const StageGuard &) = delete;

private:
    ProjectLoadProgressInterface *m_progress;
};

// "/work/app" and "lib/core" give "/work/app/lib/core". An absolute file name ignores the base
// directory, and a relative one without a base is taken from the process's current directory.
QString absoluteName(const QString &baseDirectory, const QString &fileName)
{
    const QString joined = QFileInfo(fileName).isRelative() && !baseDirectory.isEmpty()
            ? baseDirectory + QLatin1Char('/') + fileName
            : fileName;
    return QFileInfo(joined).absoluteFilePath();
}

QString quotedName(const QString &name)
{
    return PunctuationProvider::instance().quoted(name);
}

} // namespace

void ProjectSystem::resetSolution()
{
}

void ProjectSystem::unloadSolution()
{
    resetSolution();
    // The log points into the tree that goes now.
    clearChangeLog();
    setSolution(nullptr);
}

void ProjectSystem::solutionReady(ProjectElement *)
{
}

QString ProjectSystem::templatesFileName() const
{
    return m_templatesFile;
}

// Loads one solution file with the files it imports and returns the tree, which the caller then
// owns. The file is parsed, its conditionals are processed, its load commands run, and then
// buildElementTree() builds the elements and calls back here for each import. Failures found here
// are thrown as SolutionLoadError.
std::unique_ptr<ProjectElement>
ProjectSystem::loadSolutionFile(const QString &baseDirectory, const QString &fileName,
                                ProjectFileNotFoundErrorHandler *notFound,
                                ProjectLoadProgressInterface *progress, const QString &macroList)
{
    QString name = fileName;
    if (!QFileInfo::exists(name) && !baseDirectory.isEmpty() && QFileInfo(name).isRelative())
        name = baseDirectory + QLatin1Char('/') + name;
    if (!QFileInfo::exists(name) && (!notFound || !notFound->fileNotFound(name)))
        throw SolutionLoadError(name, QStringLiteral(" does not exist"));
    {
        // A handler that answers true lets the load go on, but it is the open that decides whether
        // the file can be read.
        QFile probe(name);
        if (!probe.open(QIODevice::ReadOnly))
            throw SolutionLoadError(name, QStringLiteral(" cannot access"));
    }
    StageGuard fileStage(progress, QStringLiteral("Loading solution ") + QFileInfo(fileName).fileName(), 2);

    const QString absolute = absoluteName(baseDirectory, name);
    // The list holds the files whose trees are being built at this moment, so a file that imports
    // itself, directly or through others, ends here instead of recursing without end. Importing
    // one file twice side by side passes this test, since the first load has left the list by
    // then.
    if (m_loadingSolutionFiles.contains(absolute))
        throw SolutionLoadError(absolute, QStringLiteral(" solution already loaded"));

    ProjectSystemXMLPP2 document;
    if (!document.load(absolute)) {
        int line = 0;
        const QByteArray text = document.errorString(&line);
        throw SolutionLoadError(name, QString::fromUtf8(text), line, 0);
    }
    QString stopped;
    // Whether the macro list is null is passed on separately from its contents, so a null list and
    // an empty one are different requests. loadSolution() and importSolution() pass a null one.
    if (!XmlPP::processConditionals(document, document.root(), absolute, parseMacroList(macroList),
                                    !macroList.isNull(), &stopped))
        throw SolutionLoadError(name, QStringLiteral(" was not loaded: ") + stopped);
    if (document.doctype() != "Quilldar_Project_File")
        throw SolutionLoadError(name, QStringLiteral(" not a solution file"));
    if (!document.root())
        throw SolutionLoadError(name, QStringLiteral(" is a malformed solution file (bad XML)"));

    // On the stack while this file's tree is built, whatever happens.
    m_loadingSolutionFiles.append(absolute);
    // Nested imports append and remove their own names in balance, so the last name is this file's
    // again when the destructor runs.
    struct Pop
    {
        QStringList &stack;
        ~Pop() { stack.removeLast(); }
    } pop{ m_loadingSolutionFiles };

    // The document still owns the root here; ownership moves to the tree pointer at takeRoot()
    // below. The cast relies on the document creating its elements as ProjectElement.
    auto *root = static_cast<ProjectElement *>(document.root());
    const QString directory = QFileInfo(absolute).absolutePath();
    MacroExpander *expander = MacroExpander::instance();
    // The commands run before the imports are followed, so they can generate the files that are
    // imported. This file itself has already been parsed, so a change they make to it has no
    // effect on this load.
    const QString commands =
            expander->expandAll(QString::fromUtf8(root->attribute("load_command")));
    if (!commands.isEmpty()) {
        StageGuard commandStage(progress, QStringLiteral("Executing load commands"), 2);
        const QString environmentText =
                expander->expandAll(QString::fromUtf8(root->attribute("load_command_environment")));
        const QStringList environment = environmentText.isEmpty()
                ? QStringList()
                : environmentText.split(QLatin1Char(';'));
        // "gen a && gen b" runs two commands in turn in the solution's directory, and the first
        // one that fails ends the load. Pieces without any words are skipped.
        for (const QString &command : commands.split(QStringLiteral("&&"), Qt::SkipEmptyParts)) {
            const QStringList arguments = splitCommandLine(command);
            if (arguments.isEmpty())
                continue;
            const int code =
                    ProjectSystemProcess(progress, arguments, directory, environment).exitCode();
            // -1 is treated as a program that could not be found; other codes except 0 are
            // reported with their number.
            if (code == -1)
                throw SolutionLoadError(fileName, QStringLiteral("solution load command \"")
                                                          + arguments.first()
                                                          + QStringLiteral("\" not found"));
            if (code != 0)
                throw SolutionLoadError(fileName, QStringLiteral("solution load command failed (")
                                                          + QString::number(code)
                                                          + QStringLiteral(") "));
        }
    }

    // This solution is not yet set as the current one, so its directory is handed to the expander
    // explicitly.
    MacroMap solutionMacros;
    if (!macroName(SolutionDirectoryMacro).isEmpty())
        solutionMacros.insert(macroName(SolutionDirectoryMacro), directory);
    const QString templates = expander->expand(
            QString::fromUtf8(root->attribute("templates_file")), solutionMacros, true, true);
    // Set before the imports are followed, so an imported file that names a templates file of its
    // own replaces this one. An empty name leaves the earlier value in place.
    if (!templates.isEmpty())
        m_templatesFile = templates;

    // Imported roots built so far are owned by the tree below the root, so
    // a failure deletes them with it.
    std::unique_ptr<ProjectElement> tree(static_cast<ProjectElement *>(document.takeRoot()));
    buildElementTree(directory, tree.get(), notFound, progress);
    tree->resolvedPath = Path(absolute);
    tree->resolved = true;
    tree->fileTime = QFileInfo(absolute).lastModified();

    // A file with another version, or none, is raised to "2" in memory. The modified flags and the
    // log are cleared afterwards so that this step does not count as an edit by the user.
    if (tree->property(QStringLiteral("version")) != QLatin1String("2")) {
        tree->properties.insert(QStringLiteral("version"), QStringLiteral("2"));
        clearModified(tree.get(), true);
        clearChangeLog();
    }
    // The import elements set aside by buildElementTree() can go now: the roots of the loaded
    // files have taken their places in the tree.
    m_pendingImports.clear();

    if (const PropertyClass *environmentClass = roleClass(EnvironmentRole)) {
        const QStringList entries = propertyValueList(QString(), tree.get(), environmentClass,
                                                      commonConfiguration(), true, false);
        for (const QString &entry : entries) {
            // The first '=' splits the entry, so "OPTS=a=b" sets OPTS to "a=b". An entry without
            // '=' or with nothing before it is skipped. The variables are set in this process
            // itself, and programs it starts later inherit them by default.
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq > 0)
                qputenv(entry.left(eq).toLocal8Bit().constData(), entry.mid(eq + 1).toLocal8Bit());
        }
    }
    return tree;
}

// Walks the elements depth first with a stack of its own instead of recursion, reads their
// properties from the XML, replaces imports and fills the lists of templated projects and dynamic
// folders. The result is the element passed in, or the loaded root when that element was itself an
// import below a parent.
ProjectElement *ProjectSystem::buildElementTree(const QString &baseDirectory,
                                                ProjectElement *element,
                                                ProjectFileNotFoundErrorHandler *notFound,
                                                ProjectLoadProgressInterface *progress)
{
    const PropertyClass *dynamicPath = roleClass(DynamicFolderPathRole);
    MacroExpander *expander = MacroExpander::instance();
    // Replaces an import element by the root of the file it names.
    const auto import = [&](ProjectElement *importElement) {
        const QString name = expander->expandAll(QString::fromUtf8(importElement->attribute("file_name")));
        const QString macros = expander->expandAll(QString::fromUtf8(importElement->attribute("macros")));
        // The tree is changed after this call, so an import that throws leaves its element where
        // it was.
        std::unique_ptr<ProjectElement> loaded =
                loadSolutionFile(baseDirectory, name, notFound, progress, macros);
        // The name is stored as written, with its macros unexpanded, and not as the path that was
        // loaded.
        loaded->properties.insert(QStringLiteral("file_name"),
                                  QString::fromUtf8(importElement->attribute("file_name")));
        if (importElement->hasAttribute("macros"))
            loaded->properties.insert(QStringLiteral("macros"),
                                      QString::fromUtf8(importElement->attribute("macros")));
        loaded->imported = true;
        // Changes are allowed unless the attribute is exactly "No", so a missing attribute allows
        // them too.
        loaded->canModify = importElement->attribute("can_modify_solution") != "No";
        loaded->modified = false;
        ProjectElement *root = loaded.release();
        XMLNode *parent = importElement->parent();
        parent->replaceChild(importElement, root);
        // The replaced element would otherwise still point into a tree it no longer belongs to. It
        // is kept in m_pendingImports rather than deleted here, while the walk is still handling
        // it.
        importElement->setParent(nullptr);
        importElement->setNextSibling(nullptr);
        m_pendingImports.emplace_back(importElement);
        return root;
    };

    // One element whose children are being visited: next is the child to take up next, and done
    // and total count its child elements for the progress display.
    struct Level
    {
        ProjectElement *element;
        XMLNode *next;
        int done = 0;
        int total = 0;
    };
    std::vector<Level> stack;
    const auto enter = [&](ProjectElement *e) -> ProjectElement * {
        // An import gets no level of its own, because loadSolutionFile() has already built
        // everything below the loaded root. One without a parent cannot be replaced and is read
        // like an ordinary element.
        if (e->tagName() == "import" && e->parent())
            return import(e);
        e->setAttributesFromXml(*e);
        // An element with a template name goes to the templated list alone, even if it is also a
        // folder with a dynamic path.
        if (e->hasProperty(QStringLiteral("template_name")))
            m_templatedProjects.append(e);
        else if (dynamicPath && e->kind == ProjectElement::Folder && e->hasProperty(dynamicPath->name()))
            m_dynamicFolders.append(e);
        // Starts empty and is filled again by the loop below as the Configuration children are
        // entered.
        e->configurations.clear();
        int total = 0;
        for (XMLNode *c = e->firstChild(); c; c = c->nextSibling())
            total += c->type() == XMLNode::Element;
        stack.push_back({ e, e->firstChild(), 0, total });
        return e;
    };
    ProjectElement *result = enter(element);
    while (!stack.empty()) {
        Level &level = stack.back();
        XMLNode *node = level.next;
        if (!node) {
            ProjectElement *done = level.element;
            stack.pop_back();
            // Cleared once the children are done, so that nothing set while building them counts
            // as an edit.
            done->modified = false;
            continue;
        }
        // Read before enter(), because an import unlinks its element from its siblings; reading it
        // afterwards would end this level at the first import.
        level.next = node->nextSibling();
        if (node->type() != XMLNode::Element)
            continue;
        ProjectElement *parent = level.element;
        // enter() may grow the stack, so the level is found again by index.
        const size_t at = stack.size() - 1;
        ProjectElement *built = enter(static_cast<ProjectElement *>(node));
        // The name is known here because enter() has already read the child's attributes.
        if (built->kind == ProjectElement::Configuration)
            parent->configurations.insert(built->name(), built);
        // Counts the direct children of the starting element, and just while a single stage is
        // open, so files imported further down do not move the bar. With four child elements it
        // goes from 1 of 4 to 4 of 4.
        if (progress && progress->depth() == 1 && parent == element)
            progress->setProgress(++stack[at].done, stack[at].total);
    }
    return result;
}

// Loads a solution and makes it the current one. The order matters: the tree is read and its
// target checked, then it becomes the solution, templated projects are expanded, projects are
// mapped and dynamic folders filled. The lists of templated projects and dynamic folders gathered
// while reading point into the tree, so they are emptied whenever the load ends.
void ProjectSystem::loadSolution(const QString &path, ProjectFileNotFoundErrorHandler *notFound,
                                 TemplateNotFoundErrorHandler *chooser,
                                 ProjectLoadProgressInterface *progress, bool checkTarget)
{
    resetSolution();
    m_templatedProjects.clear();
    m_dynamicFolders.clear();
    m_loadingSolutionFiles.clear();
    // A failed load leaves nothing behind: no tree, no lists into it.
    const auto forget = [&] {
        m_templatedProjects.clear();
        m_dynamicFolders.clear();
        m_pendingImports.clear();
    };
    std::unique_ptr<ProjectElement> root;
    try {
        root = loadSolutionFile(QString(), path, notFound, progress, QString());
    } catch (...) {
        forget();
        throw;
    }
    if (checkTarget && root->hasProperty(QStringLiteral("target"))) {
        bool ok = false;
        const int target = root->property(QStringLiteral("target")).toInt(&ok, 10);
        // A missing target, 0, text that is no number and the system's own code pass this check;
        // other numbers are refused, and the error gives the platform's name or, if it has none,
        // the number.
        if (ok && target != 0 && target != ownTarget) {
            forget();
            QString platform = targetPlatformName(target);
            if (platform.isNull())
                platform = QString::number(target);
            throw SolutionLoadError(path, QStringLiteral("invalid solution target (") + platform
                                                  + QLatin1Char(')'));
        }
    }
    // The new tree takes its place as the solution here; a failure above throws before this line
    // and the unfinished tree is deleted on the way out.
    setSolution(std::move(root));

    if (!m_templatedProjects.isEmpty()) {
        StageGuard stage(progress, QStringLiteral("Expanding templated projects"), 0);
        // Created after the load because loadSolutionFile() may have changed the templates file
        // name.
        ProjectTemplates templates(templatesFileName());
        // The loop walks a copy, since a template may import a solution, and importSolution()
        // empties and restores the member list meanwhile.
        const QList<ProjectElement *> projects = m_templatedProjects;
        int count = 0;
        for (ProjectElement *project : projects) {
            if (progress)
                progress->setProgress(++count, int(projects.size()));
            const QString name = project->property(QStringLiteral("Name"));
            QString templateName = project->property(QStringLiteral("template_name"));
            const QString configurations =
                    project->property(QStringLiteral("template_configurations"));
            StageGuard projectStage(progress, QStringLiteral("Expanding project ") + quotedName(name), 0);
            // Both properties were read above and are removed now, so the project no longer counts
            // as templated once it is expanded.
            project->properties.remove(QStringLiteral("template_name"));
            project->properties.remove(QStringLiteral("template_configurations"));
            project->modified = true;
            // By this stage the tree is already the current solution, so the lists into it are
            // emptied first and then the tree itself is taken out. The caller throws the error
            // that is returned.
            const auto fail = [&](const QString &file, const QString &message) {
                forget();
                resetSolution();
                takeSolution();
                return SolutionLoadError(file, message);
            };
            // The chooser is asked just when the project names no template; without a chooser, or
            // if it declines, the load fails.
            if (templateName.isEmpty()
                && !(chooser && chooser->chooseTemplate(templates, name, templateName)))
                throw fail(name, QStringLiteral("no template for project "));
            XMLElement *templateElement = templates.projects.find(templateName);
            if (!templateElement)
                throw fail(templateName, QStringLiteral("project template not found"));
            try {
                // The nearest solution is passed, so a project in an imported file is expanded
                // within that file's solution and not the outermost one. "Debug;Release" yields
                // two configurations.
                expandTemplatedProject(templates, project->nearest(ProjectElement::Solution),
                                       project, templateElement,
                                       configurations.split(QLatin1Char(';'), Qt::SkipEmptyParts));
            } catch (const SolutionLoadError &error) {
                // A template's import that fails ends the load like any other.
                throw fail(error.file, error.message);
            }
        }
        // The expansion was done by the load and not by the user, so it leaves no modified flags
        // or log entries.
        clearModified(solution(), true);
        clearChangeLog();
    }

    {
        StageGuard stage(progress, QStringLiteral("Mapping project information"), 0);
        // Mapping follows the expansion so that it also sees what the templates added.
        mapProjects(progress);
    }

    if (!m_dynamicFolders.isEmpty()) {
        StageGuard stage(progress, QStringLiteral("Populating dynamic folders"), 3);
        const QList<ProjectElement *> folders = m_dynamicFolders;
        int count = 0;
        for (ProjectElement *folder : folders) {
            ProjectElement *project = folder->nearest(ProjectElement::Project);
            QString text = QStringLiteral("Populating folder ") + quotedName(folder->name());
            if (project)
                text += QStringLiteral(" in project ") + quotedName(project->name());
            {
                // The inner scope ends the folder's stage before setProgress(), so the count goes
                // to the stage that covers all the folders.
                StageGuard folderStage(progress, text, 3);
                populateDynamicFolder(folder);
            }
            if (progress)
                progress->setProgress(++count, int(folders.size()));
        }
        clearModified(solution(), true);
        clearChangeLog();
    }
    m_templatedProjects.clear();
    m_dynamicFolders.clear();

    // Called while m_solutionPath still holds its earlier value; the signal follows once the path
    // and the load time are set, so its receivers can read both.
    solutionReady(solution());
    m_solutionPath = path;
    m_loadTime = QDateTime::currentDateTime();
    emit solutionLoaded();
}

// Adds a solution file below the target in the tree that is already loaded, and returns its root,
// which the tree owns. If a child with the same stored name exists, that child is returned and
// nothing is loaded.
ProjectElement *ProjectSystem::importSolution(ProjectElement *target, const QString &fileName,
                                              ProjectFileNotFoundErrorHandler *notFound,
                                              ProjectLoadProgressInterface *progress)
{
    if (!target)
        return nullptr;
    m_loadingSolutionFiles.clear();
    QStringList chain;
    for (ProjectElement *e = target; e; e = e->parentElement()) {
        if (e->kind != ProjectElement::Solution)
            continue;
        // Collects the files of the solutions from the target upwards, outermost first. If A
        // imports B and the target is B, the chain is A, B, and importing A there is refused by
        // the test in loadSolutionFile().
        e->resolvePath(commonConfiguration());
        if (!e->resolvedPath.isEmpty())
            chain.prepend(e->resolvedPath.absFilePath());
    }
    target->resolvePath(commonConfiguration());
    const QString directory =
            target->resolvedPath.isEmpty() ? QString() : target->resolvedPath.dirPath(true);
    // A name with a macro is stored as given; others are made relative to the target's directory
    // when that is known. The comparison below is by exact text, so it depends on names being
    // stored in one form.
    const QString stored = fileName.contains(QLatin1Char('$')) || directory.isEmpty()
            ? fileName
            : relativeFilePath(directory, absoluteName(directory, fileName));
    for (ProjectElement *child = target->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        if (child->hasProperty(QStringLiteral("file_name"))
            && child->property(QStringLiteral("file_name")) == stored)
            return child;
    }
    const QString toLoad =
            stored.contains(QLatin1Char('$')) ? MacroExpander::instance()->expandAll(stored) : stored;
    m_loadingSolutionFiles = chain;
    // A load under way (a template's import) keeps its own lists.
    const QList<ProjectElement *> templated = m_templatedProjects;
    const QList<ProjectElement *> dynamic = m_dynamicFolders;
    const auto restore = [&] {
        m_loadingSolutionFiles.clear();
        m_templatedProjects = templated;
        m_dynamicFolders = dynamic;
    };
    // Emptied so that the folders found after the load are those of the imported file alone.
    m_templatedProjects.clear();
    m_dynamicFolders.clear();
    std::unique_ptr<ProjectElement> loaded;
    try {
        loaded = loadSolutionFile(directory, toLoad, notFound, progress, QString());
    } catch (...) {
        restore();
        throw;
    }
    // Copied before restore() puts the caller's list back in place of the new one.
    const QList<ProjectElement *> importedFolders = m_dynamicFolders;
    restore();
    loaded->properties.insert(QStringLiteral("file_name"), stored);
    loaded->imported = true;
    loaded->canModify = true;
    loaded->modified = false;
    ProjectElement *imported = loaded.release();
    // The import must be in the tree before mapping, and its folders are filled after that, the
    // same order as in loadSolution().
    target->appendChild(imported);
    mapProjects();
    for (ProjectElement *folder : importedFolders)
        populateDynamicFolder(folder);
    return imported;
}
