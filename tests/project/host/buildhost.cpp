/*
 * Builds the projects of the tests with real processes. BuildHost derives object and program
 * paths, decides by file times what is out of date, and hands the compile and link commands to a
 * Builder. QueueBuilder passes those commands to its JobQueue, notes them in a journal and reports
 * a failed job to the ProjectSystem. EventLoopIdler keeps Qt events running meanwhile, and job
 * results arrive through them, so a build makes progress only while the idler is called.
 */
#include "buildhost.h"

#include "project/buildlog.h"
#include "project/projectelement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

BuildHost::BuildHost(QObject *parent)
    : ProjectHost(parent)
{
}

// The source's folder is not part of the result, so source names must differ within a project:
// src/a.c and lib/a.c would both give obj/a.o. Only the last suffix is dropped, so a.b.c gives
// a.b.o. The file must lie below a project.
QString BuildHost::objectFile(ProjectElement *file, const QString &configuration) const
{
    ProjectElement *project = file->nearest(ProjectElement::Project);
    return elementDirectory(project) + QLatin1String("/obj/")
            + QFileInfo(elementPath(file, configuration).absFilePath()).completeBaseName()
            + QLatin1String(".o");
}

// The configuration does not enter the path, so all configurations of a project share one program.
QString BuildHost::programFile(ProjectElement *project, const QString &configuration) const
{
    return elementDirectory(project) + QLatin1Char('/') + project->name();
}

unsigned BuildHost::stepFlags(ProjectElement *, const QString &, unsigned)
{
    return hostStepFlags;
}

bool BuildHost::isBuiltAsOneStep(ProjectElement *element, const QString &, bool)
{
    return oneStep && element && element->kind == ProjectElement::Project;
}

// Kinds other than file and project, and a null element, are left to the base class.
QString BuildHost::targetName(ProjectElement *element, const QString &configuration)
{
    if (element && element->kind == ProjectElement::File)
        return objectFile(element, configuration);
    if (element && element->kind == ProjectElement::Project)
        return programFile(element, configuration);
    return ProjectHost::targetName(element, configuration);
}

QString BuildHost::dependencyFileName(ProjectElement *file, const QString &configuration,
                                      const QString &)
{
    const QString object = objectFile(file, configuration);
    // Cuts the two characters of ".o", so obj/f0.o gives obj/f0.d. This relies on the suffix that
    // objectFile() adds.
    return object.left(object.size() - 2) + QLatin1String(".d");
}

// Lists the object of each C source, preceded in dependency mode by the programs of the projects
// this one depends on. The names come from the same functions that the build steps use, so both
// sides agree on the paths.
QStringList BuildHost::targetDependencies(ProjectElement *element, const QString &configuration,
                                          bool dependencyMode)
{
    QStringList names;
    if (!element || element->kind != ProjectElement::Project)
        return names;
    if (dependencyMode) {
        for (ProjectElement *project : dependencyProjects(element, configuration))
            names.append(programFile(project, configuration));
    }
    for (ProjectElement *file : sourceFiles(element)) {
        if (elementPath(file, configuration).absFilePath().endsWith(QLatin1String(".c")))
            names.append(objectFile(file, configuration));
    }
    return names;
}

// Reads the make rule for the file's object and returns its prerequisites as absolute paths
// without the source itself. The list is empty when there is no rule file yet or no rule in it.
QStringList BuildHost::dependencyFiles(ProjectElement *file, const QString &configuration)
{
    if (!file || file->kind != ProjectElement::File)
        return {};
    QFile rules(dependencyFileName(file, configuration, QString()));
    if (!rules.open(QIODevice::ReadOnly))
        return {};
    // The first rule, continuation lines joined: "object: source header...".
    QString text;
    for (const QByteArray &line : rules.readAll().split('\n')) {
        const QString part = QString::fromLocal8Bit(line);
        const bool continued = part.endsWith(QLatin1Char('\\'));
        // The blank replacing the backslash keeps the last name of one line apart from the first
        // name of the next.
        text += continued ? part.chopped(1) + QLatin1Char(' ') : part;
        if (!continued)
            break;
    }
    // The blank is part of the search so that a drive colon is passed over: in "C:/f0.o: f0.c" the
    // second colon is found.
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (colon < 0)
        return {};
    // Prerequisites are split at blanks that no backslash escapes; "$$" is a '$'.
    QStringList names;
    QString name;
    for (qsizetype i = colon + 2; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        if (c == u'\\' && i + 1 < text.size() && text.at(i + 1) == u' ') {
            name += u' ';
            ++i;
        } else if (c == u'$' && i + 1 < text.size() && text.at(i + 1) == u'$') {
            name += u'$';
            ++i;
        } else if (c == u' ' || c == u'\t') {
            if (!name.isEmpty())
                names.append(name);
            name.clear();
        } else {
            name += c;
        }
    }
    const QString source = elementPath(file, configuration).absFilePath();
    const QDir sourceDirectory = QFileInfo(source).absoluteDir();
    QStringList files;
    for (const QString &prerequisite : std::as_const(names)) {
        // Relative names count from the source's folder because generateFile() runs the compiler
        // there. Cleaning folds "../" parts, so that the comparison with the source works on plain
        // paths.
        const QString path = QDir::cleanPath(sourceDirectory.absoluteFilePath(prerequisite));
        if (path != source)
            files.append(path);
    }
    return files;
}

bool BuildHost::generateBuildStep(ProjectElement *element, const QString &configuration,
                                  Builder *builder, Idler *idler, unsigned flags)
{
    // Recorded before anything is decided, so calls that find no work or go to the replacement
    // generator appear too. The flags are in hexadecimal.
    generated.append(elementName(element) + QLatin1Char(' ') + QString::number(flags, 16));
    if (generator)
        return generator(element, configuration, builder, idler, flags);
    if (!element)
        return false;
    if (element->kind == ProjectElement::File)
        return generateFile(element, configuration, builder, flags);
    if (element->kind == ProjectElement::Project)
        return generateProject(element, configuration, builder, flags);
    return false;
}

// Returns true when there is work for the file, which callers use to decide whether to link. Files
// not ending in ".c" never have any.
bool BuildHost::generateFile(ProjectElement *file, const QString &configuration,
                             Builder *builder, unsigned flags)
{
    const QString source = elementPath(file, configuration).absFilePath();
    if (!source.endsWith(QLatin1String(".c")))
        return false;
    const QString object = objectFile(file, configuration);
    const QFileInfo objectInfo(object);
    if (flags & BuildFlags::Clean) {
        builder->command(QString(), {QStringLiteral("rm"), object}, QString());
        return objectInfo.exists();
    }
    // Equal times count as up to date. Only the source is compared here, not the headers from
    // dependencyFiles().
    const bool upToDate = objectInfo.exists()
            && objectInfo.lastModified() >= QFileInfo(source).lastModified();
    if (upToDate && !(flags & BuildFlags::Rebuild))
        return false;
    // Both bits must be set. The caller then only wants the answer, so no folder is made and no
    // command is issued.
    if ((flags & (BuildFlags::Check | BuildFlags::CheckOnly))
        == (BuildFlags::Check | BuildFlags::CheckOnly))
        return true;
    // The compiler does not create the folder of its output file.
    QDir().mkpath(objectInfo.absolutePath());
    builder->beginGroup(file, QLatin1String("Compiling ") + file->name(), configuration, 0);
    builder->command(QFileInfo(source).absolutePath(),
                     compiler + QStringList {QStringLiteral("-c"), source, QStringLiteral("-o"),
                                             object},
                     QFileInfo(source).fileName());
    builder->endGroup(file, configuration);
    return true;
}

bool BuildHost::generateProject(ProjectElement *project, const QString &configuration,
                                Builder *builder, unsigned flags)
{
    const QList<ProjectElement *> files = sourceFiles(project);

    // The begin-of-build question (check only): is anything out of date?
    if ((flags & (BuildFlags::Check | BuildFlags::CheckOnly))
            == (BuildFlags::Check | BuildFlags::CheckOnly)
        && !(flags & BuildFlags::EndStep)) {
        // Stops at the first file with work. If no file has any, a missing program still makes the
        // project out of date.
        NullBuilder nothing;
        for (ProjectElement *file : files) {
            if (generateFile(file, configuration, &nothing, flags))
                return true;
        }
        return !QFileInfo::exists(programFile(project, configuration));
    }

    // With AfterFileSteps the files have had steps of their own, and only the link is left to do
    // here.
    const bool compileHere = !(flags & BuildFlags::AfterFileSteps);
    bool worked = false;
    QStringList objects;
    for (ProjectElement *file : files) {
        if (!elementPath(file, configuration).absFilePath().endsWith(QLatin1String(".c")))
            continue;
        // generateFile() stands first on purpose: with worked on the left, the first compiled file
        // would short-circuit the rest and leave them uncompiled.
        if (compileHere)
            worked = generateFile(file, configuration, builder, flags) || worked;
        // Collected even when the object is up to date, since the link needs all of them.
        objects.append(objectFile(file, configuration));
    }
    const QString program = programFile(project, configuration);
    if (flags & BuildFlags::Clean) {
        builder->command(QString(), {QStringLiteral("rm"), program}, QString());
        return worked || QFileInfo::exists(program);
    }
    if (objects.isEmpty())
        return worked;
    const QFileInfo programInfo(program);
    // A compile issued above may still be running, so the object's time cannot show the change
    // yet. worked therefore forces the link without looking at times.
    bool stale = worked || !programInfo.exists();
    for (const QString &object : objects) {
        if (stale)
            break;
        stale = QFileInfo(object).lastModified() > programInfo.lastModified();
    }
    if (!stale && !(flags & BuildFlags::Rebuild))
        return false;
    builder->beginGroup(project, QLatin1String("Linking ") + project->name(), configuration, 0);
    builder->command(elementDirectory(project),
                     linker + objects + QStringList {QStringLiteral("-o"), program},
                     project->name());
    builder->checkFile(program);
    builder->endGroup(project, configuration);
    return true;
}

QueueBuilder::QueueBuilder(ProjectSystem *system, BuildLog *log, int index)
    : index(index)
    , m_system(system)
    , m_log(log)
{
    // The log may be null, which is why the methods below test m_log before using it.
    queue.setBuildLog(log);
    // The failure flag is only ever set here, so a later job that succeeds does not hide an
    // earlier failure.
    connect(&queue, &JobQueue::jobDone, this, [this](int status) {
        if (status != 0)
            m_system->setBuildFailed(true);
    });
}

void QueueBuilder::tell(const QString &entry)
{
    if (journal)
        journal->append(entry);
}

void QueueBuilder::beginGroup(ProjectElement *, const QString &text, const QString &, int)
{
    tell(QLatin1String("group ") + text);
    if (m_log)
        m_log->message(text);
}

void QueueBuilder::endGroup(ProjectElement *, const QString &)
{
    tell(QStringLiteral("end group"));
}

void QueueBuilder::command(const QString &directory, const QStringList &arguments,
                           const QString &extra)
{
    startCommand(directory, arguments, extra);
}

// The journal entry is made when the command is queued, not when it runs. A queue that is already
// running just receives the job, so it is not started twice.
void QueueBuilder::startCommand(const QString &directory, const QStringList &arguments,
                                const QString &extra)
{
    tell(QLatin1String("run ") + arguments.join(QLatin1Char(' ')));
    queue.addJob({extra, directory, arguments, {}});
    if (!queue.isRunning())
        queue.start();
}

// Answers for the whole queue, whichever element is asked about.
bool QueueBuilder::commandFinished(ProjectElement *, const QString &)
{
    return queue.isIdle();
}

void QueueBuilder::error(const QString &text)
{
    tell(QLatin1String("error ") + text);
    if (m_log)
        m_log->error(text);
}

void QueueBuilder::warning(const QString &text)
{
    tell(QLatin1String("warning ") + text);
}

void QueueBuilder::note(const QString &text)
{
    tell(QLatin1String("note ") + text);
}

void QueueBuilder::message(const QString &text)
{
    tell(QLatin1String("message ") + text);
}

void QueueBuilder::abort()
{
    tell(QLatin1String("abort ") + QString::number(index));
    queue.kill();
}

EventLoopIdler::EventLoopIdler()
{
    // The timer has no work of its own. It is an event source that ends a blocking wait after
    // about 100 ms even when no process reports anything.
    m_tick.setInterval(100);
    m_tick.start();
}

void EventLoopIdler::idle()
{
    if (onIdle)
        onIdle();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void EventLoopIdler::waitForBuilders(int count, Builder *const *builders)
{
    // Called before the queues are looked at, so whatever it changes is taken into account below.
    if (onIdle)
        onIdle();
    // Blocks only if the count equals that of the previous call and every builder is a
    // QueueBuilder with a running queue; otherwise pending events are handled and the call
    // returns. With running builders and counts 1, 2, 2 only the third call blocks for that count.
    // A count of zero never blocks.
    bool allWaiting = count > 0 && count == m_lastCount;
    for (int i = 0; allWaiting && i < count; ++i) {
        // Another kind of builder gives null here and so prevents blocking, as its state cannot be
        // read.
        auto *slot = dynamic_cast<QueueBuilder *>(builders[i]);
        allWaiting = slot && slot->queue.isRunning();
    }
    m_lastCount = count;
    if (allWaiting) {
        ++blockingWaits;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void EventLoopIdler::beginStep(ProjectElement *, const QString &status, const QString &, int)
{
    statuses.append(status);
}

void EventLoopIdler::endStep(ProjectElement *element, const QString &)
{
    endedSteps.append(ProjectSystem::elementName(element));
}

void EventLoopIdler::buildFinished()
{
    ++finishedCalls;
    // No real count equals -1, so the first wait of the next build polls instead of blocking.
    m_lastCount = -1;
}
