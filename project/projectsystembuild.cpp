// The build entry, the step collectors, the pre- and post-build commands and
// the scheduler that runs the steps on the builder slots.
#include "foundation/process.h"
#include "foundation/punctuationprovider.h"
#include "project/builder.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QDir>

#include <algorithm>
#include <memory>

namespace {

// Bound for the slot count, applied in build() and again in runBuildSteps(): 0 becomes 1 and 500
// becomes 128. Only the number is clamped, so the caller's builders array must hold at least that
// many entries, and one even for a count of 0.
constexpr int maximumSlots = 128;

// A step is matched by element pointer and configuration name with its flags left out, so a
// project counts as collected as soon as its begin step is in the list. That is how a dependency
// shared by several projects is taken once per configuration.
bool containsStep(const std::vector<BuildStep> &steps, const ProjectElement *element,
                  const QString &configuration)
{
    return std::any_of(steps.begin(), steps.end(), [&](const BuildStep &step) {
        return step.element == element && step.configuration == configuration;
    });
}

QString quoted(const QString &text)
{
    return PunctuationProvider::instance().singleQuoted(text);
}

} // namespace

// preBuild() takes the result of a dry run of this method as "there is something to build". With
// this default, a pre-build command that isn't set to "Always Run" is recorded only on a rebuild.
bool ProjectSystem::generateBuildStep(ProjectElement *, const QString &, Builder *, Idler *,
                                      unsigned)
{
    return false;
}

// The low 16 bits of the result travel in the upper half of the begin step's flags and reach the
// idler's beginStep() as a signed number: 5 is stored as 0x00050000 and comes out as 5, while
// 0xffff comes out as -1.
unsigned ProjectSystem::stepFlags(ProjectElement *, const QString &, unsigned)
{
    return 0;
}

// Answering false lets a project be split into one step per file, and makes collectFolderSteps()
// descend into a folder instead of scheduling it whole.
bool ProjectSystem::isBuiltAsOneStep(ProjectElement *, const QString &, bool)
{
    return false;
}

QString ProjectSystem::targetName(ProjectElement *element, const QString &)
{
    return element ? element->name() : QString();
}

QString ProjectSystem::dependencyFileName(ProjectElement *, const QString &, const QString &)
{
    return {};
}

QStringList ProjectSystem::targetDependencies(ProjectElement *, const QString &, bool)
{
    return {};
}

// Resets the state of the previous build, turns the element into a list of steps according to its
// kind, and lets runBuildSteps() work through them. The outcome is read from the member flags
// afterwards, because collectors and scheduler report failure and cancelling there and not through
// their return values.
int ProjectSystem::build(ProjectElement *element, const QString &configuration, int count,
                         Builder *const *builders, Idler *idler, unsigned flags, bool batch,
                         const QString &configurationText, bool withDependencies)
{
    m_buildCancelled = false;
    m_buildFailed = false;
    m_failureForgiven = false;
    m_stepsWithoutCommand.clear();
    count = std::clamp(count, 1, maximumSlots);
    // Only a null text falls back to the configuration name; an empty but non-null text is passed
    // on as it is.
    const QString text = configurationText.isNull() ? configuration : configurationText;

    bool worked = false;
    const ProjectElement::Kind kind = element ? element->kind : ProjectElement::NoKind;
    if (kind == ProjectElement::Solution) {
        std::vector<BuildStep> steps;
        // A solution has no steps of its own, so the projects below it are gathered into one list.
        // With a single slot, splitting projects into file steps gains nothing, hence one-step
        // mode for a count of 1.
        collectSteps(element, configuration, flags, batch, builders[0], idler,
                     count == 1 || (flags & BuildFlags::OneStep), steps);
        worked = runBuildSteps(steps, count, builders, idler);
    } else if (kind == ProjectElement::Project || kind == ProjectElement::Folder) {
        worked = buildProjectWithDependencies(element, configuration, count, builders, idler,
                                              flags, batch, text, withDependencies);
    } else {
        // A single file, or no element at all, gets a begin and an end step without dependencies.
        // They run on one slot, so the end step is not started until the begin step has finished.
        const unsigned high = (stepFlags(element, configuration, flags) & 0xffff) << 16;
        const std::vector<BuildStep> steps {
            {element, configuration, flags | BuildFlags::BeginStep | high},
            {element, configuration, flags | BuildFlags::EndStep},
        };
        worked = runBuildSteps(steps, 1, builders, idler);
    }

    // Cancelling is tested first, so a build that both failed and was cancelled reports the
    // cancel.
    if (m_buildCancelled)
        return BuildCancelledResult;
    if (m_buildFailed || m_failureForgiven)
        return BuildFailedResult;
    // An empty step list also leaves worked false, so a build whose projects were all excluded
    // reports up to date.
    return worked ? BuildDone : BuildUpToDate;
}

void ProjectSystem::noteStepWithoutCommand(ProjectElement *element, const QString &configuration)
{
    const QString name = element ? element->name() : QString();
    m_stepsWithoutCommand.append(configuration.isEmpty()
                                         ? QStringLiteral("\u2018%1\u2019").arg(name)
                                         : QStringLiteral("\u2018%1\u2019 (%2)").arg(name, configuration));
}

// Records the command line as one group on the builder, with a separate command for each part. The
// result is true even if every part turned out blank, because the group itself has been recorded
// by then.
bool ProjectSystem::recordPrePostBuild(ProjectElement *project, const QString &configuration,
                                       Builder *builder, const QString &command,
                                       PropertyRole directoryRole, const QString &verb)
{
    QString directory = replaceMacros(project, roleValue(project, directoryRole, configuration),
                                      configuration);
    // Without a directory of its own a command runs in the project's folder,
    // never in whatever the program's working folder happens to be.
    if (directory.isEmpty())
        directory = elementDirectory(project);
    // The folder is created before anything is recorded, because a command can't be started in a
    // folder that doesn't exist.
    if (!directory.isEmpty())
        QDir().mkpath(directory);

    builder->beginGroup(project, verb + quoted(elementName(project)), configuration, 0);
    // The separator includes its spaces: "a && b" gives the two commands "a" and "b", while "a&&b"
    // stays one piece. Pieces without arguments are skipped below.
    const QStringList pieces = command.split(QLatin1String(" && "));
    for (const QString &piece : pieces) {
        const QStringList arguments = splitCommandLine(piece.trimmed());
        if (!arguments.isEmpty())
            builder->command(directory, arguments, QString());
    }
    builder->endGroup(project, configuration);
    return true;
}

// Returns true when a command group was recorded on the builder. runBuildSteps() relies on this to
// decide whether to start the recorded commands and hold back the steps that follow.
bool ProjectSystem::preBuild(ProjectElement *project, const QString &configuration,
                             Builder *builder, Idler *, bool rebuild)
{
    const QString command = replaceMacros(
        project, roleValue(project, PreBuildCommandRole, configuration), configuration);
    // The test comes after macro expansion, so a command made up only of macros that expand to
    // nothing counts as no command.
    if (command.trimmed().isEmpty())
        return false;
    // Unless it's a rebuild or the condition is "Always Run", a check-only dry run decides whether
    // the project has work to do. It gets its own null builder and idler, so the probing doesn't
    // record on the real slot.
    if (!rebuild
        && roleValue(project, PreBuildConditionRole, configuration)
               != QLatin1String("Always Run")) {
        NullBuilder dryRun;
        Idler nobody;
        if (!generateBuildStep(project, configuration, &dryRun, &nobody,
                               BuildFlags::Check | BuildFlags::CheckOnly))
            return false;
    }
    return recordPrePostBuild(project, configuration, builder, command,
                              PreBuildWorkingDirectoryRole, QStringLiteral("Pre-Building "));
}

// Counterpart of preBuild() that needs no dry run: by now the caller knows whether something was
// built and passes it in. With built false, only the "Always Run" condition lets the command
// through.
bool ProjectSystem::postBuild(ProjectElement *project, const QString &configuration,
                              Builder *builder, Idler *, bool built)
{
    const QString command = replaceMacros(
        project, roleValue(project, PostBuildCommandRole, configuration), configuration);
    if (command.trimmed().isEmpty())
        return false;
    if (!built
        && roleValue(project, PostBuildConditionRole, configuration)
               != QLatin1String("Always Run"))
        return false;
    return recordPrePostBuild(project, configuration, builder, command,
                              PostBuildWorkingDirectoryRole, QStringLiteral("Post-Building "));
}

// An empty value or "Default" leaves the choice to the project type, where only "Staging" and
// "Combining" are kept serial. Otherwise just the exact text "Yes" allows parallel building;
// anything else means no.
bool ProjectSystem::buildsInParallel(ProjectElement *project, const QString &configuration) const
{
    const QString value = roleValue(project, BuildInParallelRole, configuration);
    if (value.isEmpty() || value == QLatin1String("Default")) {
        const QString type = roleValue(project, ProjectTypeRole, configuration);
        return type != QLatin1String("Staging") && type != QLatin1String("Combining");
    }
    return value == QLatin1String("Yes");
}

bool ProjectSystem::buildProjectWithDependencies(ProjectElement *element,
                                                 const QString &configuration, int count,
                                                 Builder *const *builders, Idler *idler,
                                                 unsigned flags, bool batch,
                                                 const QString &configurationText,
                                                 bool withDependencies)
{
    // In one-step mode a project becomes a begin and an end step without file steps between them.
    // A single slot, either of the two flags or the project system's own answer is enough to
    // choose it.
    bool oneStep = count <= 1 || (flags & (BuildFlags::AfterFileSteps | BuildFlags::OneStep))
            || isBuiltAsOneStep(element, configuration, flags & BuildFlags::OneStepOption);
    // A staging project with a non-empty staging value is also kept whole, even when several slots
    // are available. The roleClass() test comes first because the class is handed on to
    // expandedPropertyValue().
    if (!oneStep && element && element->kind == ProjectElement::Project
        && roleValue(element, ProjectTypeRole, configuration) == QLatin1String("Staging")
        && roleClass(StagingRole)
        && !expandedPropertyValue(element, roleClass(StagingRole), configuration).isEmpty())
        oneStep = true;

    std::vector<BuildStep> steps;
    collectDependentSteps(element, configuration, flags, batch, configurationText, builders[0],
                          idler, oneStep, withDependencies, steps);
    return runBuildSteps(steps, count, builders, idler);
}

// Walks solutions and folders recursively and hands each project to collectDependentSteps() with
// dependencies switched on. The one steps list is shared by the whole walk, so a project already
// pulled in as a dependency isn't added again when the walk reaches it.
void ProjectSystem::collectSteps(ProjectElement *node, const QString &configuration,
                                 unsigned flags, bool batch, Builder *firstBuilder, Idler *idler,
                                 bool oneStep, std::vector<BuildStep> &steps)
{
    for (ProjectElement *child = node ? node->firstChildElement() : nullptr; child;
         child = child->nextSiblingElement()) {
        if (m_buildCancelled)
            return;
        if (child->kind == ProjectElement::Project)
            collectDependentSteps(child, configuration, flags, batch, configuration,
                                  firstBuilder, idler, oneStep, true, steps);
        else if (child->kind == ProjectElement::Solution
                 || child->kind == ProjectElement::Folder)
            collectSteps(child, configuration, flags, batch, firstBuilder, idler, oneStep,
                         steps);
    }
}

// Appends a project's steps after those of its dependencies, depth first. For P depending on a
// parallel D, each with one file, the list becomes D begin, D file, barrier, D end, barrier, P
// begin, P file, barrier, P end. The default-constructed entries are the barriers, which make the
// scheduler wait until the slots are empty.
void ProjectSystem::collectDependentSteps(ProjectElement *project, const QString &configuration,
                                          unsigned flags, bool batch,
                                          const QString &configurationText,
                                          Builder *firstBuilder, Idler *idler, bool oneStep,
                                          bool withDependencies, std::vector<BuildStep> &steps)
{
    const QStringList configurations = batch
            ? configurationsToBuild(project, configurationText)
            : QStringList(configuration);
    for (const QString &handled : configurations) {
        // Without an exclusion class nothing is excluded.
        if (roleClass(ExcludeFromBuildRole)
            && roleValue(project, ExcludeFromBuildRole, handled) != QLatin1String("No"))
            continue;

        const QStringList names = withDependencies
                ? dependencyNames(project, configuration, false)
                : QStringList();
        int dependencyCount = 0;
        int errorCount = 0;
        // The error group is opened on the first problem only, so a project without dependency
        // errors leaves no empty group. errorCount also tells the code after the loop whether
        // there is a group to close.
        const auto openErrorGroup = [&] {
            if (errorCount++ == 0)
                firstBuilder->beginGroup(project,
                                         QLatin1String("Dependency error detected in ")
                                                 + quoted(elementName(project)),
                                         configuration, 0);
        };
        for (const QString &name : names) {
            // Idling here keeps the application responsive while a large dependency tree is
            // collected, and gives a cancel the chance to arrive before the flag is tested.
            idler->idle();
            if (m_buildCancelled)
                return;
            ProjectElement *dependency = findProject(project, name);
            if (!dependency) {
                openErrorGroup();
                firstBuilder->warning(QLatin1String("Can't find project ") + quoted(name));
            } else if (!isConfiguration(dependency, handled)) {
                openErrorGroup();
                firstBuilder->warning(QLatin1String("Configuration ") + quoted(handled)
                                      + QLatin1String(" doesn't apply to dependent project ")
                                      + quoted(elementName(dependency)));
            } else if (!containsStep(steps, dependency, handled)) {
                // A dependency that must not build in parallel is fenced by a barrier on both
                // sides, so earlier steps have ended before it starts and later ones wait until it
                // is through.
                const bool parallel = buildsInParallel(dependency, handled);
                if (!parallel)
                    steps.push_back(BuildStep {});
                collectDependentSteps(dependency, handled, flags, batch, configurationText,
                                      firstBuilder, idler, oneStep, withDependencies, steps);
                if (!parallel)
                    steps.push_back(BuildStep {});
                ++dependencyCount;
            }
        }
        if (errorCount)
            firstBuilder->endGroup(project, configuration);
        // The project's own steps must not start while the dependencies collected just now are
        // still running.
        if (dependencyCount)
            steps.push_back(BuildStep {});

        // Tested after the dependencies, since collecting them may already have added this very
        // project.
        if (containsStep(steps, project, handled))
            continue;
        const unsigned high = (stepFlags(project, handled, flags) & 0xffff) << 16;
        // Only the begin step carries the stepFlags() value in its upper half; it is also the step
        // on which runBuildSteps() looks for a pre-build command.
        steps.push_back({project, handled, flags | BuildFlags::BeginStep | high});
        if (oneStep) {
            steps.push_back({project, handled, flags | BuildFlags::EndStep});
        } else {
            collectFolderSteps(project, handled, flags, steps);
            // The end step works on what the file steps produced, so the files may overlap each
            // other but must be finished before it begins.
            steps.push_back(BuildStep {});
            steps.push_back({project, handled,
                             flags | BuildFlags::EndStep | BuildFlags::AfterFileSteps});
        }
    }
}

// Adds one step per file in tree order, or one for a folder that is built whole, whose content is
// then not visited. No barriers are added here; the caller places the one after the files.
void ProjectSystem::collectFolderSteps(ProjectElement *node, const QString &configuration,
                                       unsigned flags, std::vector<BuildStep> &steps)
{
    for (ProjectElement *child = node ? node->firstChildElement() : nullptr; child;
         child = child->nextSiblingElement()) {
        if (child->kind == ProjectElement::Folder) {
            if (isBuiltAsOneStep(child, configuration, flags & BuildFlags::OneStepOption))
                steps.push_back({child, configuration, flags});
            else
                collectFolderSteps(child, configuration, flags, steps);
        } else if (child->kind == ProjectElement::File) {
            steps.push_back({child, configuration, flags});
        }
    }
}

// Places the steps in list order on free slots and polls the running ones until they end. With two
// slots and the list a, b, barrier, c, the steps a and b run together, the barrier waits for both,
// and then c starts. Returns whether a finished step did work; failure and cancelling stay in the
// member flags.
bool ProjectSystem::runBuildSteps(const std::vector<BuildStep> &steps, int count,
                                  Builder *const *builders, Idler *idler)
{
    count = std::clamp(count, 1, maximumSlots);
    std::vector<std::unique_ptr<BuildThread>> running(count);
    std::vector<Builder *> busy(count);
    bool result = false;

    // A finished thread's work and errors count for the build. Keep-going is
    // read from the finished step's own flags, so a failure seen while the
    // scheduler waits at a barrier or drains is forgiven as well; a forgiven
    // failure still makes the build's result "failed".
    const auto finish = [&](int slot) {
        BuildThread *thread = running[slot].get();
        result = result || thread->didWork();
        if (thread->errorSeen())
            m_buildFailed = true;
        if (m_buildFailed && (thread->flags() & BuildFlags::KeepGoing)) {
            builders[slot]->note(QStringLiteral(
                    "Build failed - continuing because 'keep going on error' has been enabled"));
            builders[slot]->endGroup(nullptr, QString());
            m_buildFailed = false;
            m_failureForgiven = true;
        }
        // Frees the slot and destroys the thread, so the pointer taken above must not be used
        // after this.
        running[slot].reset();
    };
    const auto poll = [&] {
        for (int slot = 0; slot < count; ++slot) {
            if (running[slot] && running[slot]->step())
                finish(slot);
        }
    };
    const auto occupiedSlots = [&] {
        return int(std::count_if(running.begin(), running.end(),
                                 [](const auto &thread) { return thread != nullptr; }));
    };

    for (size_t index = 0; index < steps.size(); ++index) {
        // After a failure or a cancel no further step is placed; those already running are
        // finished by the drain loop below.
        if (m_buildCancelled || m_buildFailed)
            break;
        const BuildStep &step = steps[index];
        const bool last = index + 1 == steps.size();
        // A barrier counts as placed from the start, since it needs no slot. It only polls until
        // no slot is occupied.
        bool blocking = step.isBarrier();
        bool placed = step.isBarrier();
        for (;;) {
            int occupied = 0;
            int freeSlot = -1;
            for (int slot = 0; slot < count; ++slot) {
                if (running[slot])
                    busy[occupied++] = builders[slot];
                else if (freeSlot < 0)
                    freeSlot = slot;
            }
            // Called on each pass, also with a count of 0, as on the very first one; only the
            // first occupied entries of busy are valid.
            idler->waitForBuilders(occupied, busy.data());

            if (!placed && freeSlot >= 0) {
                auto thread = std::make_unique<BuildThread>(this, step.element,
                                                            step.configuration,
                                                            builders[freeSlot], idler,
                                                            step.flags);
                // The raw pointer is taken before the move, because the unique_ptr is null
                // afterwards.
                BuildThread *placedThread = thread.get();
                running[freeSlot] = std::move(thread);
                placed = true;
                blocking = false;
                if (step.flags & BuildFlags::BeginStep) {
                    idler->beginStep(step.element,
                                     buildStatusText(step.element, step.configuration,
                                                     step.flags),
                                     step.configuration, qint16(step.flags >> 16));
                    // The thread serves as both builder and idler, so the pre-build commands are
                    // recorded on it and then started. Blocking keeps the next steps, usually the
                    // project's files, from starting until they have ended.
                    if (preBuild(step.element, step.configuration, placedThread, placedThread,
                                 step.flags & BuildFlags::Rebuild)) {
                        placedThread->startRecorded();
                        blocking = true;
                    }
                }
            } else {
                poll();
                // A step still waiting for a slot is not placed after a
                // failure or a cancel.
                if (!placed && (m_buildCancelled || m_buildFailed))
                    break;
            }

            occupied = occupiedSlots();
            if (!placed)
                continue;
            if (occupied == 0)
                break;
            // With all slots taken the loop goes on polling, so that the next step finds a free
            // slot when its turn comes.
            if (occupied == count)
                continue;
            if (!blocking && !last)
                break;
            // Reached for a barrier, a step with a pre-build command and the last step: from here
            // on the loop ends only when all slots are empty.
            blocking = true;
        }
    }

    // Drain: the placed steps go on until their current command has ended.
    // The passes go through waitForBuilders (whose default is idle) so that
    // an idler that paces the loop can wait for its processes here too.
    for (;;) {
        int occupied = 0;
        for (int slot = 0; slot < count; ++slot) {
            if (running[slot])
                busy[occupied++] = builders[slot];
        }
        if (occupied == 0)
            break;
        idler->waitForBuilders(occupied, busy.data());
        poll();
    }
    // A failure forgiven by keep-going has cleared this flag in finish(), so the builders are
    // aborted only for one that stopped the build.
    if (m_buildFailed) {
        for (int slot = 0; slot < count; ++slot)
            builders[slot]->abort();
    }
    idler->buildFinished();
    return result;
}
