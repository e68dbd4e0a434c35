/*
 * Records what a build step asks for and replays it piece by piece on a real builder and idler. A
 * BuildThread passes itself to the step generator as both Builder and Idler, so its overrides only
 * append to one action list. step() then walks that list, returning false whenever a command was
 * started or is still running, and is called again until it returns true. It leaves each slot's
 * waiting state in commandPending, which EventLoopBuildIdler reads to choose between polling and
 * sleeping. The null, clean and default implementations let a builder or idler supply only the
 * operations it needs.
 */
#include "project/builder.h"

#include "foundation/fileoperations.h"
#include "foundation/punctuationprovider.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

Builder::~Builder() = default;
void Builder::reset() {}
void Builder::prepare() {}
// A slot that only knows how to run a command to its end still builds: the
// driver starts every command this way, and one left doing nothing would
// pass a build that ran nothing.
void Builder::startCommand(const QString &directory, const QStringList &arguments,
                           const QString &extra)
{
    command(directory, arguments, extra);
}
// True fits the default startCommand, which returns only after command has. A builder that starts
// commands without waiting must override this too, or the replay would move on while the command
// still runs.
bool Builder::commandFinished(ProjectElement *, const QString &) { return true; }
void Builder::warning(const QString &) {}
void Builder::note(const QString &) {}
void Builder::success(const QString &) {}
void Builder::message(const QString &) {}
void Builder::abort() {}
QObject *Builder::context() { return nullptr; }
bool Builder::checkFile(const QString &) { return true; }

void CleanBuilder::command(const QString &, const QStringList &arguments, const QString &)
{
    // Failures of a clean removal (a file already gone) are not worth a message.
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("rm"))
        forceRemoveFile(arguments.at(1));
}

Idler::~Idler() = default;
void Idler::idle() {}
void Idler::beginStep(ProjectElement *, const QString &, const QString &, int) {}
void Idler::updateStep(ProjectElement *, const QString &) {}
void Idler::endStep(ProjectElement *, const QString &) {}
void Idler::buildFinished() {}
// Takes no notice of the builders and never sleeps itself, so any pause between passes has to come
// from an override of idle.
void Idler::waitForBuilders(int, Builder *const *) { idle(); }

EventLoopBuildIdler::EventLoopBuildIdler() : m_cap(std::make_unique<QTimer>())
{
    // Nothing is connected to the timer. Its expiry is itself the event that wakes a sleeping
    // waitForBuilders.
    m_cap->setSingleShot(true);
}

EventLoopBuildIdler::~EventLoopBuildIdler() = default;

void EventLoopBuildIdler::waitForBuilders(int count, Builder *const *builders)
{
    // Runs on every pass, before the decision to sleep, so an override of idle gets its turn
    // either way.
    idle();
    // A pass that placed or ended a step may have more to place at once.
    bool waiting = count > 0 && count == m_lastCount;
    for (int i = 0; waiting && i < count; ++i)
        waiting = builders[i]->commandPending;
    // Kept for the next pass. With two busy slots, both pending, the first pass only polls because
    // the count was -1, and the second may sleep. A third slot makes the counts differ, so that
    // pass polls again.
    m_lastCount = count;
    if (!waiting) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // WaitForMoreEvents blocks until something arrives, so without the timer a command that ends
    // without an event could hold the build up indefinitely.
    m_cap->start(waitCapMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Stopped so that a sleep ended early by another event leaves no timer running to fire later.
    m_cap->stop();
}

// The context is taken from the real builder so that a generator asking this thread for it gets
// the slot's own object. The builder and idler are only pointed to and must outlive the replay,
// which uses them without a null check; only the system may be null there.
BuildThread::BuildThread(ProjectSystem *system, ProjectElement *element,
                         const QString &configuration, Builder *builder, Idler *idler,
                         unsigned flags)
    : m_system(system)
    , m_element(element)
    , m_configuration(configuration)
    , m_builder(builder)
    , m_idler(idler)
    , m_context(builder ? builder->context() : nullptr)
    , m_flags(flags)
{
}

BuildThread::~BuildThread() = default;

// The reference points into the action vector and holds only until the next record call, which may
// move the elements. Fill in one action completely before recording another.
BuildAction &BuildThread::record(BuildAction::Kind kind)
{
    BuildAction &action = m_actions.emplace_back();
    action.kind = kind;
    return action;
}

BuildAction &BuildThread::record(BuildAction::Kind kind, ProjectElement *element,
                                 const QString &configuration)
{
    BuildAction &action = record(kind);
    action.element = element;
    action.configuration = configuration;
    return action;
}

void BuildThread::beginGroup(ProjectElement *element, const QString &text,
                             const QString &configuration, int value)
{
    BuildAction &action = record(BuildAction::BeginGroup, element, configuration);
    action.text = text;
    action.value = value;
}

void BuildThread::endGroup(ProjectElement *element, const QString &configuration)
{
    record(BuildAction::EndGroup, element, configuration);
}

// One command becomes two actions, so the replay can return between starting it and asking whether
// it has ended. The wait carries the thread's own element and configuration because
// commandFinished is given them.
void BuildThread::command(const QString &directory, const QStringList &arguments,
                          const QString &extra)
{
    BuildAction &start = record(BuildAction::StartCommand);
    start.directory = directory;
    start.arguments = arguments;
    start.extra = extra;
    record(BuildAction::WaitCommand, m_element, m_configuration).extra = extra;
}

void BuildThread::error(const QString &text) { record(BuildAction::Error).text = text; }
void BuildThread::warning(const QString &text) { record(BuildAction::Warning).text = text; }
void BuildThread::note(const QString &text) { record(BuildAction::Note).text = text; }
void BuildThread::success(const QString &text) { record(BuildAction::Success).text = text; }
void BuildThread::message(const QString &text) { record(BuildAction::Message).text = text; }

bool BuildThread::checkFile(const QString &fileName)
{
    record(BuildAction::CheckFile).text = fileName;
    // The verdict is not known while recording, so the generator is told yes. The real check
    // happens in step(), where a rejection fails the build.
    return true;
}

void BuildThread::beginStep(ProjectElement *element, const QString &status,
                            const QString &configuration, int stepFlags)
{
    BuildAction &action = record(BuildAction::BeginStep, element, configuration);
    action.text = status;
    action.value = stepFlags;
}

void BuildThread::updateStep(ProjectElement *element, const QString &configuration)
{
    record(BuildAction::UpdateStep, element, configuration);
}

void BuildThread::endStep(ProjectElement *element, const QString &configuration)
{
    record(BuildAction::EndStep, element, configuration);
}

// Once this is set, step() no longer calls the generator and plays what is already in the list
// from its start. It therefore has to come after the recording.
void BuildThread::startRecorded()
{
    m_started = true;
    m_current = 0;
}

bool BuildThread::stopRequested() const
{
    // Without a system there is nobody to report a failure or cancel, so the replay always runs
    // through.
    return m_system && (m_system->buildFailed() || m_system->buildCancelled());
}

// A step stopped by a failure or a cancel still has its builder end the
// groups it began, innermost first, so that no row of the log is left saying
// it is working; the groups it never began are not ended.
static void endBegunGroups(const std::vector<BuildAction> &actions, size_t from, Builder *builder)
{
    // Counts groups that open within the skipped part, so that their ends are dropped. If begin,
    // end, end remain, the count goes to 1 and back to 0, and only the last end, whose group was
    // begun before the stop, reaches the builder.
    int unbegun = 0;
    for (size_t index = from; index < actions.size(); ++index) {
        const BuildAction &action = actions[index];
        if (action.kind == BuildAction::BeginGroup)
            ++unbegun;
        else if (action.kind == BuildAction::EndGroup && unbegun > 0)
            --unbegun;
        else if (action.kind == BuildAction::EndGroup)
            builder->endGroup(action.element, action.configuration);
    }
}

// Generates the actions on the first call unless they were recorded beforehand, then replays until
// a command makes it return false. The caller repeats the call until it gets true.
bool BuildThread::step()
{
    if (!m_started) {
        // A begin step gets here only when its pre-build recorded nothing.
        if (m_flags & BuildFlags::BeginStep)
            return true;
        if (m_system) {
            // The thread is passed twice, as builder and as idler, so commands and progress land
            // in one list in the order they were made.
            m_didWork = m_system->generateBuildStep(m_element, m_configuration, this, this,
                                                    m_flags);
            if (m_flags & BuildFlags::EndStep)
                m_system->postBuild(m_element, m_configuration, this, this, m_didWork);
            // Work said and no command given (nor a failure): the build
            // would pass having run nothing, which the log then says.
            const bool told = std::any_of(m_actions.cbegin(), m_actions.cend(),
                                          [](const BuildAction &action) {
                                              return action.kind == BuildAction::StartCommand
                                                  || action.kind == BuildAction::Error;
                                          });
            // Checked after postBuild, so a command or error recorded there counts as well. Cleans
            // are exempt from the note.
            if (m_didWork && !told && !(m_flags & BuildFlags::Clean))
                m_system->noteStepWithoutCommand(m_element, m_configuration);
        }
        startRecorded();
    }

    while (m_current < m_actions.size()) {
        const BuildAction &action = m_actions[m_current];
        switch (action.kind) {
        case BuildAction::BeginGroup:
            m_builder->beginGroup(action.element, action.text, action.configuration,
                                  action.value);
            break;
        case BuildAction::EndGroup:
            m_builder->endGroup(action.element, action.configuration);
            break;
        case BuildAction::StartCommand:
            m_builder->startCommand(action.directory, action.arguments, action.extra);
            // Advanced before returning, so the next call resumes at the matching WaitCommand
            // instead of starting the command a second time.
            ++m_current;
            return false;
        case BuildAction::WaitCommand:
            // The position stays on this action while the command runs, so every call asks the
            // builder again. The answer is also left in commandPending for the idler.
            m_builder->commandPending =
                !m_builder->commandFinished(action.element, action.configuration);
            if (m_builder->commandPending)
                return false;
            // A failure or cancel is looked at only once the command has ended, so a running one
            // is never abandoned here.
            if (stopRequested()) {
                endBegunGroups(m_actions, m_current + 1, m_builder);
                m_idler->endStep(action.element, action.configuration);
                // Drops everything still recorded, later commands included. The step was ended
                // just above because this return bypasses the EndStep handling after the loop.
                m_current = m_actions.size();
                return true;
            }
            break;
        case BuildAction::BeginStep:
            m_idler->beginStep(action.element, action.text, action.configuration, action.value);
            break;
        case BuildAction::UpdateStep:
            m_idler->updateStep(action.element, action.configuration);
            break;
        case BuildAction::EndStep:
            m_idler->endStep(action.element, action.configuration);
            break;
        case BuildAction::CheckFile:
            // A rejected file is deleted, so it does not stay behind as if the step had produced
            // it properly, and the whole build is marked failed.
            if (!m_builder->checkFile(action.text)) {
                forceRemoveFile(action.text);
                if (m_system)
                    m_system->setBuildFailed(true);
            }
            break;
        case BuildAction::Error:
            m_builder->error(action.text);
            // Set on replay rather than on recording, so errorSeen() turns true only once the
            // builder has been given the error.
            m_errorSeen = true;
            break;
        case BuildAction::Warning:
            m_builder->warning(action.text);
            break;
        case BuildAction::Note:
            m_builder->note(action.text);
            break;
        case BuildAction::Success:
            m_builder->success(action.text);
            break;
        case BuildAction::Message:
            m_builder->message(action.text);
            break;
        }
        ++m_current;
    }
    // The step is closed only after its last action has been replayed, so progress does not show
    // it finished while a command still runs.
    if (m_flags & BuildFlags::EndStep)
        m_idler->endStep(m_element, m_configuration);
    return true;
}

QString buildStatusText(ProjectElement *element, const QString &configuration, unsigned flags)
{
    using namespace BuildFlags;
    if (flags & NoStatus)
        return QString();
    QString verb;
    // Needs both bits, together 0x000C; Check alone falls through to the later tests. The order
    // settles combinations: Clean with Rebuild, 0x0003, reads "Cleaning".
    if ((flags & (Check | CheckOnly)) == (Check | CheckOnly) && !(flags & Clean))
        verb = QStringLiteral("Checking");
    else if (flags & Clean)
        verb = QStringLiteral("Cleaning");
    else if (flags & Rebuild)
        verb = QStringLiteral("Rebuilding");
    else if (flags & Analyze)
        verb = QStringLiteral("Analyzing");
    else
        verb = QStringLiteral("Building");

    const PunctuationProvider &quotes = PunctuationProvider::instance();
    ProjectElement *project = element ? element->nearest(ProjectElement::Project) : nullptr;
    // Looked up from the project when there is one, otherwise from the element itself, which
    // covers an element outside any project. A null element leaves both null.
    ProjectElement *solution = project ? project->nearest(ProjectElement::Solution)
                               : element ? element->nearest(ProjectElement::Solution)
                                         : nullptr;
    QString text = verb + QLatin1Char(' ');
    // Only files and folders are named ahead of their project. File x.c gives "Building ‘x.c’ from
    // project ‘App’ from solution …", while the project itself gives "Building ‘App’ from solution
    // …".
    if (element
        && (element->kind == ProjectElement::File || element->kind == ProjectElement::Folder))
        text += quotes.singleQuoted(element->name()) + QLatin1String(" from project ");
    // A missing project or solution is passed on as an empty name, so the sentence keeps its
    // shape.
    text += quotes.singleQuoted(project ? project->name() : QString())
            + QLatin1String(" from solution ")
            + quotes.singleQuoted(solution ? solution->name() : QString())
            + QLatin1String(" in configuration ") + quotes.singleQuoted(configuration);
    return text;
}
