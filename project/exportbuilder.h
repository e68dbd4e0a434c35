// Writing a build down instead of running it: a builder that turns the
// commands of a build into shell lines (with "cd" lines) or into the rules
// and recipes of a makefile, and the two exports that drive a build through
// it.
#pragma once

#include "project/builder.h"

#include <QString>
#include <QStringList>

#include <memory>

class ProjectElement;
class ProjectSystem;
class QObject;

class ExportBuilder : public Builder
{
public:
    // The context is owned and deleted with the builder.
    ExportBuilder(ProjectSystem *system, bool makefile, QObject *context = nullptr);
    ~ExportBuilder() override;

    // A rule header per element (makefile only).
    void beginGroup(ProjectElement *element, const QString &text, const QString &configuration,
                    int value) override;
    void endGroup(ProjectElement *element, const QString &configuration) override;
    void command(const QString &directory, const QStringList &arguments,
                 const QString &extra) override;
    void startCommand(const QString &directory, const QStringList &arguments,
                      const QString &extra) override;
    void error(const QString &text) override;
    QObject *context() override;

    // The output, one entry per line.
    QStringList lines;
    // The folder of the last "cd" line.
    QString currentDirectory;
    // Handed to the host when it lists a target's prerequisites.
    bool dependencyMode = false;

    bool isMakefile() const { return m_makefile; }
    // Why a command could not be written down (an argument holding a line
    // break); empty while every command could.
    const QString &failure() const { return m_failure; }

private:
    ProjectSystem *m_system;
    bool m_makefile;
    std::unique_ptr<QObject> m_context;
    ProjectElement *m_lastGroupElement = nullptr;
    QString m_failure;
};

// One argument as a POSIX shell reads it back unchanged: bare when it holds
// only characters no shell treats specially, else in double quotes with '"',
// '\', '$' and '`' escaped. In a makefile recipe every '$' is doubled as well.
QString exportedArgument(const QString &argument, bool makefile);
// A target or prerequisite name for a makefile rule line.
QString exportedRuleName(const QString &name);
// A file name for a makefile's include line.
QString exportedIncludeName(const QString &name);

// The build flags of an export: rebuild everything, only asking the
// generator, with the host's one-step option when dependency mode is on.
unsigned exportFlags(bool dependencyMode);
// The element's build, with its dependencies, as shell lines. Both exports
// throw HException when a command cannot be written down.
QStringList exportCommands(ProjectSystem &system, ProjectElement *element,
                           const QString &configuration, bool batch, bool dependencyMode,
                           QObject *context = nullptr);
// A makefile that builds every project of the element's solution in build
// order; "make" alone builds them all.
QStringList exportMakefile(ProjectSystem &system, ProjectElement *element,
                           const QString &configuration, bool dependencyMode,
                           QObject *context = nullptr);
// Where the makefile export of the element goes: its folder, its name, ".mak".
QString makefileExportPath(ProjectElement *element);
