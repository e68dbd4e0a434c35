// A project system as a host program would set it up, for tests and
// benchmarks: the role classes and macro names under names of its own, the
// host operations answering from settable fields, and small helpers that
// build solution trees in code.
#pragma once

#include "project/projectsystem.h"
#include "settings/propertyclass.h"

#include <QMap>
#include <QString>

class ProjectHost : public ProjectSystem
{
    Q_OBJECT
public:
    explicit ProjectHost(QObject *parent = nullptr);
    ~ProjectHost() override;

    QString selectionText(const ProjectElement *solution) const override;
    QString computedMacroValue(int which, ProjectElement *element,
                               const QString &configuration) const override;
    void addHostMacros(MacroMap &macros, ProjectElement *element,
                       const QString &configuration) const override;
    // By extension: c "C"; cpp, cc, cxx "C++"; h, hpp "Header"; s "Assembly".
    QString fileType(ProjectElement *file, const QString &configuration) const override;
    // Drops the loaded solution, as a host does before loading another.
    void resetSolution() override;
    void preparePropertyValues(ProjectElement *element, const QString &configuration) override;
    // A read-only note of the host class "host_note".
    void appendHostPropertyValues(PropertyValueList &list, ProjectElement *element,
                                  const QString &configuration) override;
    bool isNeverListed(const PropertyClass *propertyClass) const override;
    // The regions of memoryMap, for every element; false when it is empty.
    bool memorySegments(ProjectElement *element, const QString &configuration,
                        std::vector<MemorySegment> &segments) override;
    QList<PropertyClass *> listedClasses(ProjectElement::Kind kind) const override;
    // compiler and compilerArguments, for every file element.
    QString compilerProgram(ProjectElement *file, const QString &configuration) override;
    QStringList compileArguments(ProjectElement *element, const QString &configuration) override;

    // What the host operations answer.
    QString selection;
    QString compiler;
    QStringList compilerArguments;
    std::vector<MemorySegment> memoryMap;
    QString computedValues[3];
    MacroMap hostMacros;
    // What the property-list operations answer, and the elements prepared.
    PropertyClass *hostNote = nullptr;
    QList<const PropertyClass *> neverListed;
    QMap<int, QList<PropertyClass *>> furtherClasses;
    QList<ProjectElement *> prepared;
    // How often a macro map was built (the host hook runs once per map).
    mutable int macroMapsBuilt = 0;

    // A root solution as the reader leaves it: resolved to its file (which
    // need not exist). An empty file name gives a solution with no file.
    ProjectElement *newSolution(const QString &fileName, const QString &name = QString());
    // An imported solution below parent, resolved to its own file.
    static ProjectElement *addSolution(ProjectElement *parent, const QString &fileName,
                                       const QString &name);
    static ProjectElement *addProject(ProjectElement *parent, const QString &name);
    static ProjectElement *addFolder(ProjectElement *parent, const QString &name);
    // Appends a file element as it stands (ProjectSystem::addFile places one
    // by folder filter).
    static ProjectElement *addFile(ProjectElement *parent, const QString &fileName);
    // A declared configuration of a solution, optionally inheriting others.
    static ProjectElement *addConfiguration(ProjectElement *solution, const QString &name,
                                            const QString &inherits = QString(),
                                            bool hidden = false);
    // Stores a value in the element's configuration child (made when missing).
    static void setValue(ProjectElement *element, const QString &configuration,
                         const PropertyClass *propertyClass, const QString &value);
    // A class of the given type made in code and owned by the project system.
    PropertyClass *newClass(const QString &name, int type, const QString &defaultValue = QString());
};
