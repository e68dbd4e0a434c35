#include "project/exportbuilder.h"

#include "foundation/directories.h"
#include "foundation/hexception.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QObject>

#include <algorithm>

namespace {

// Characters no POSIX shell gives a meaning to, so an argument made of them
// alone needs no quotes.
bool isPlainShellCharacter(QChar c)
{
    if (c.isLetterOrNumber())
        return true;
    switch (c.unicode()) {
    case u'_': case u'-': case u'.': case u'/': case u'+': case u',': case u':': case u'=':
    case u'@': case u'%':
        return true;
    default:
        return false;
    }
}

// The installation's own tools, which a shell outside the IDE would not find
// on its search path.
QString installedTool(const QString &program)
{
    if (program == QLatin1String("xmlcp") || program == QLatin1String("mkhdr"))
        return installationDirectory() + QLatin1String("/bin/") + program;
    return program;
}

} // namespace

QString exportedArgument(const QString &argument, bool makefile)
{
    const bool plain = !argument.isEmpty()
            && std::all_of(argument.begin(), argument.end(), isPlainShellCharacter);
    if (plain)
        return argument;
    QString text;
    text.reserve(argument.size() + 8);
    text += u'"';
    for (const QChar c : argument) {
        if (c == u'"' || c == u'\\' || c == u'$' || c == u'`')
            text += u'\\';
        text += c;
        // make reads "$$" as one '$' before the shell sees the line.
        if (makefile && c == u'$')
            text += u'$';
    }
    text += u'"';
    return text;
}

QString exportedRuleName(const QString &name)
{
    QString text;
    text.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c == u' ' || c == u'#')
            text += u'\\';
        else if (c == u'$')
            text += u'$';
        text += c;
    }
    return text;
}

QString exportedIncludeName(const QString &name)
{
    // make splits an include line at blanks and has no quoting for them, but
    // it expands wildcards there: "?" stands for each blank, and the name's
    // own wildcard characters are escaped.
    QString text;
    text.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c == u' ' || c == u'\t') {
            text += u'?';
            continue;
        }
        if (c == u'#' || c == u'?' || c == u'*' || c == u'[' || c == u'\\')
            text += u'\\';
        else if (c == u'$')
            text += u'$';
        text += c;
    }
    return text;
}

ExportBuilder::ExportBuilder(ProjectSystem *system, bool makefile, QObject *context)
    : m_system(system)
    , m_makefile(makefile)
    , m_context(context)
{
}

ExportBuilder::~ExportBuilder() = default;

void ExportBuilder::beginGroup(ProjectElement *element, const QString &, const QString &configuration,
                               int)
{
    if (!m_makefile || !element || !m_system)
        return;
    if (m_lastGroupElement) {
        // A further group of the element just written adds to its recipe.
        if (m_lastGroupElement == element)
            return;
        lines.append(QString());
    }
    const QString target = m_system->targetName(element, configuration);
    // The file's own path, absolute: make resolves relative names against
    // its working folder, not against the project's.
    const QString file = element->getFileName().isNull()
            ? QString()
            : ProjectSystem::elementPath(element, configuration).absFilePath();
    if (element->kind == ProjectElement::File) {
        const QString dependencyFile = m_system->dependencyFileName(element, configuration, target);
        if (!dependencyFile.isEmpty())
            lines.append(QLatin1String("-include ") + exportedIncludeName(dependencyFile));
        lines.append(exportedRuleName(target) + QLatin1Char(':') + exportedRuleName(file));
        return;
    }
    QString header = exportedRuleName(target) + QLatin1Char(':') + exportedRuleName(file);
    const QStringList prerequisites =
            m_system->targetDependencies(element, configuration, dependencyMode);
    if (prerequisites.isEmpty()) {
        lines.append(header);
        return;
    }
    lines.append(header + QLatin1Char('\\'));
    for (qsizetype i = 0; i < prerequisites.size(); ++i) {
        QString line = QLatin1String("  ") + exportedRuleName(prerequisites[i]);
        if (i + 1 < prerequisites.size())
            line += QLatin1Char('\\');
        lines.append(line);
    }
}

void ExportBuilder::endGroup(ProjectElement *element, const QString &)
{
    m_lastGroupElement = element;
}

void ExportBuilder::command(const QString &directory, const QStringList &arguments,
                            const QString &)
{
    if (!m_makefile && directory != currentDirectory) {
        lines.append(QLatin1String("cd ") + exportedArgument(directory, false));
        currentDirectory = directory;
    }
    if (arguments.isEmpty())
        return;
    // A line feed would end the recipe or the shell line in the middle of an
    // argument: such a command is refused rather than written broken.
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r'))) {
            if (m_failure.isEmpty())
                m_failure = QObject::tr("The command %1 cannot be exported: one of its "
                                        "arguments holds a line break.")
                                    .arg(arguments.first());
            return;
        }
    }
    QString line = m_makefile ? QStringLiteral("\t") : QString();
    // Every recipe line runs in a shell of its own, started in make's folder:
    // it goes to the folder the build runs the command in first.
    if (m_makefile && !directory.isEmpty())
        line += QLatin1String("cd ") + exportedArgument(directory, true) + QLatin1String(" && ");
    const QString program = installedTool(arguments.first());
    line += exportedArgument(program, m_makefile);
    for (qsizetype i = 1; i < arguments.size(); ++i)
        line += QLatin1Char(' ') + exportedArgument(arguments[i], m_makefile);
    lines.append(line);
}

void ExportBuilder::startCommand(const QString &directory, const QStringList &arguments,
                                 const QString &extra)
{
    command(directory, arguments, extra);
}

void ExportBuilder::error(const QString &text)
{
    lines.append(QLatin1String("ERROR occurred ") + text);
}

QObject *ExportBuilder::context()
{
    return m_context.get();
}

unsigned exportFlags(bool dependencyMode)
{
    return BuildFlags::Rebuild | BuildFlags::CheckOnly
            | (dependencyMode ? unsigned(BuildFlags::OneStepOption) : 0u);
}

QStringList exportCommands(ProjectSystem &system, ProjectElement *element,
                           const QString &configuration, bool batch, bool dependencyMode,
                           QObject *context)
{
    ExportBuilder builder(&system, false, context);
    builder.dependencyMode = dependencyMode;
    Idler idler;
    Builder *const builders[] = {&builder};
    system.build(element, configuration, 1, builders, &idler, exportFlags(dependencyMode), batch);
    if (!builder.failure().isEmpty())
        throw HException(builder.failure());
    return builder.lines;
}

QStringList exportMakefile(ProjectSystem &system, ProjectElement *element,
                           const QString &configuration, bool dependencyMode, QObject *context)
{
    ExportBuilder builder(&system, true, context);
    builder.dependencyMode = dependencyMode;
    Idler idler;
    Builder *const builders[] = {&builder};
    // The first rule is the one make builds when no target is named.
    QStringList makefile {QStringLiteral("all: \\")};
    const QList<ProjectElement *> projects = system.buildOrder(element, configuration);
    for (ProjectElement *project : projects) {
        system.setBuildCancelled(false);
        system.setBuildFailed(false);
        system.buildProjectWithDependencies(project, configuration, 1, builders, &idler,
                                            exportFlags(dependencyMode), false, configuration,
                                            false);
        makefile.append(QLatin1String("  ")
                        + exportedRuleName(system.targetName(project, configuration))
                        + QLatin1Char('\\'));
    }
    makefile.append(QString());
    if (!builder.failure().isEmpty())
        throw HException(builder.failure());
    return makefile + builder.lines;
}

QString makefileExportPath(ProjectElement *element)
{
    if (!element)
        return {};
    return ProjectSystem::elementDirectory(element) + QLatin1Char('/')
            + ProjectSystem::elementBaseName(element, commonConfiguration(), false)
            + QLatin1String(".mak");
}
