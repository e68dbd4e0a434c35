/*
 * Holds what the source-control features share across the process: the log, the environment
 * options and the reporting of failures. The log and options are created on first request and then
 * reused, so callers go through the accessors and need no set-up step. Extra commands run through
 * the registry's current provider, with their output moved from the registry into a log group.
 * Failures are shown with the provider's last command and last error, so they must be reported
 * before another provider call replaces them.
 */
#include "sourcecontrol/sourcecontrol.h"

#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "mainwindow/outputwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecontrolactions.h"
#include "sourcecontrol/sourcecontrolprovider.h"

namespace {

// Used both to attach the log and to find its view again, so the two uses must keep the same text.
const QString logName = QStringLiteral("Version Control");

// The provider must not be null here; both callers check first. The middle part is the heading
// placed between the command and the error text.
QString failureText(SourceControlProvider *provider, const char *middle)
{
    return QStringLiteral("Command:\n\n") + QString::fromLocal8Bit(provider->lastCommand())
        + QLatin1String(middle) + QString::fromLocal8Bit(provider->lastError());
}

} // namespace

SourceControl &SourceControl::instance()
{
    // Lives until the process ends; never destroyed, so that no widget of
    // its log outlives the application object.
    static SourceControl *object = new SourceControl;
    return *object;
}

// Without a main window the log is still created, but with no parent and not attached to any view,
// so messages can be added either way.
BuildLog *SourceControl::log()
{
    if (!m_log) {
        // Made in the Output window when there is one, which deletes it
        // with itself.
        m_log = new BuildLog(mainWindow ? mainWindow->outputWindow() : nullptr,
                             "version-control-log");
        if (mainWindow)
            mainWindow->attachLog(m_log, logName);
    }
    return m_log;
}

void SourceControl::showLog()
{
    // Called for its effect: the log must exist and be attached before its view can be looked up
    // by name.
    log();
    if (mainWindow && mainWindow->outputWindow()) {
        mainWindow->outputWindow()->showViewByName(logName);
        mainWindow->outputWindow()->show();
    }
}

void SourceControl::finishStatusQuery(const QByteArray &workingCopyPath)
{
    emit statusQueryFinished(workingCopyPath);
}

// The log group is opened before the provider is checked and closed on every path, so a missing
// provider leaves an empty-handed but properly ended group. A failure shows a message and the
// collected lines are still logged.
void SourceControl::runExtraCommand(const QString &name)
{
    showLog();
    BuildLog *output = log();
    output->beginGroup(QStringLiteral("Running ") + name + QStringLiteral(" command "), 0x4000);
    SourceControlProvider *provider = registry.currentProvider();
    // A missing provider gets no message, since there is no command or error text to show.
    if (!provider || !provider->runCommand(name)) {
        if (provider)
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                name + QStringLiteral(" failed"), failureText(provider, "\n\nReturned:\n\n"), 1,
                0x302);
    }
    // Copied and cleared before logging, so that the next command does not repeat these lines.
    const QStringList lines = registry.outputLines;
    registry.outputLines.clear();
    for (const QString &line : lines)
        output->addMessage(line, 0);
    output->endGroup(QString(), QString());
}

void showSourceControlError(SourceControlProvider *provider)
{
    if (!provider)
        return;
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
        QStringLiteral("Source control operation failed"), failureText(provider, "\n\nError:\n\n"),
        1);
}

namespace {

const QString optionPage = QStringLiteral("Source Control");

// The option registers itself with the environment settings under its page.
EnvironmentPropertyValue *makeOption(PropertyClass *propertyClass)
{
    return new EnvironmentPropertyValue(propertyClass, 0);
}

} // namespace

// Returns the option that lets an operation run without its dialog, or null if the code has no
// name. The option is created on the first request for that operation.
EnvironmentPropertyValue *SourceControl::immediateSetting(int code)
{
    const QString name = sourceControlOperationName(code);
    if (name.isNull())
        return nullptr;
    // Only the low four bits choose the slot, so codes 0x13 and 0x23 share the option of operation
    // 3.
    const int operation = code & 0xf;
    // A reference, so the assignment below fills the slot itself and the next call finds it.
    EnvironmentPropertyValue *&value = immediateSettings[size_t(operation)];
    if (!value) {
        // Options live for the process, like the object that holds them.
        auto *propertyClass = new PropertyClass(
            QStringLiteral("Environment/Source Code Control/Immediate ") + name, optionPage,
            QStringLiteral("Operations"), QStringLiteral("Run %1 without asking").arg(name),
            QStringLiteral("Runs %1 on the offered files without showing the confirmation dialog.")
                .arg(name),
            PropertyClass::BooleanDefault(false), operation);
        value = makeOption(propertyClass);
    }
    return value;
}

// The default is an empty text, which selects the built-in view until the user names a tool.
EnvironmentPropertyValue *SourceControl::diffCommandOption()
{
    if (!m_diffCommand)
        m_diffCommand = makeOption(new PropertyClass(
            QStringLiteral("Environment/Source Code Control/Diff Command"), optionPage,
            QStringLiteral("Tools"), QStringLiteral("Compare tool"),
            QStringLiteral("Program and arguments separated by ';'. Macros: $(localfile), "
                           "$(localname), $(remotefile), $(remotename). Empty: the built-in view."),
            QString(), PropertyClass::Text, 20));
    return m_diffCommand;
}

// Has one more pair of macros than the compare option, for the common file, which also receives
// the result.
EnvironmentPropertyValue *SourceControl::mergeCommandOption()
{
    if (!m_mergeCommand)
        m_mergeCommand = makeOption(new PropertyClass(
            QStringLiteral("Environment/Source Code Control/Merge Command"), optionPage,
            QStringLiteral("Tools"), QStringLiteral("Merge tool"),
            QStringLiteral("Program and arguments separated by ';'. Macros: $(localfile), "
                           "$(localname), $(remotefile), $(remotename), $(commonfile), "
                           "$(commonname); the tool writes the merged text into $(commonfile)."),
            QString(), PropertyClass::Text, 21));
    return m_mergeCommand;
}

// Counts for each operation how many items it applies to. If two of three items accept operation
// 2, entry 2 becomes 2, and so do entries 0x12, 0x22 and 0x32.
void SourceControl::countApplicable(const ProjectSourceControl &tree,
    const QList<ProjectItem *> &items, std::array<int, 57> &counts)
{
    // Clears results of an earlier call; entries that belong to no operation, such as 9 to 15,
    // stay zero.
    counts.fill(0);
    for (const ProjectItem *item : items)
        for (int code = 0; code <= 8; ++code)
            if (tree.isVcsCommandEnabled(code, item))
                ++counts[size_t(code)];
    // The bits do not affect whether an operation applies, so the counts are copied instead of
    // asking again. The highest index is 8 | 0x30 = 56, which is why the array has 57 entries.
    for (int code = 0; code <= 8; ++code)
        for (int bits : { 0x10, 0x20, 0x30 })
            counts[size_t(code | bits)] = counts[size_t(code)];
}
