// A node of the solution tree: a solution, one of its configurations, a
// project, a folder or a file. It is an element of the program's own XML tree
// whose properties are its attributes as a name-to-text map; per-configuration
// settings live in configuration children ("Common" applies to all), and the
// element caches its resolved file per configuration.
#pragma once

#include "foundation/path.h"
#include "foundation/xml/xmlelement.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

class ProjectElement;
class PropertyClass;
class ZorvanListViewItem;

// The configuration whose settings apply to every configuration.
inline QString commonConfiguration() { return QStringLiteral("Common"); }

// One value that an inheriting lookup met: where, in which configuration
// child, and the text. A record without an element stands for the default.
struct PropertyTraceEntry
{
    const ProjectElement *element = nullptr;
    QString configuration;
    QString value;
};
using PropertyTrace = QList<PropertyTraceEntry>;

void appendPropertyChange(PropertyTrace *trace, const ProjectElement *element,
                          const QString &configuration, const QString &value);

class ProjectElement : public XMLElement
{
public:
    enum Kind { NoKind = -1, Solution = 0, Configuration = 1, Project = 2, Folder = 3, File = 4 };

    explicit ProjectElement(const QByteArray &tagName);
    // The tag of the other's kind, its kind and a copy of its properties;
    // no children and nothing resolved.
    ProjectElement(const ProjectElement &other);
    ProjectElement &operator=(const ProjectElement &) = delete;
    ~ProjectElement() override;

    static Kind kindOfTag(const QByteArray &tagName);
    static QByteArray tagOfKind(Kind kind);

    // Keeps the configuration map in step and marks this element modified.
    void appendChild(XMLNode *child) override;

    // Every attribute (name as 8-bit text, value as UTF-8) becomes a
    // property; a later attribute of one name overwrites an earlier one.
    void setAttributesFromXml(const XMLElement &xml);
    // Every property as an attribute, in name order.
    void writeAttributes(XMLElement &xml) const;

    QString property(const QString &name) const { return properties.value(name); }
    // Sets the property; a configuration whose "Name" changes moves to the
    // new name in its parent's configuration map, so it is found by it.
    void setProperty(const QString &name, const QString &value);
    bool hasProperty(const QString &name) const { return properties.contains(name); }
    QStringList propertyNames() const { return properties.keys(); }
    // Null when the element has no "file_name".
    QString getFileName() const;
    // "Name" when not empty, else the last part of the file name, else "<NULL>".
    QString name() const;

    bool isFileLike() const;
    ProjectElement *parentElement() const;
    ProjectElement *firstChildElement() const;
    ProjectElement *nextSiblingElement() const;
    // The nearest element of the kind at or above this one.
    ProjectElement *nearest(Kind kind) const;

    // Reads the property from this element's own configuration child only.
    // A found value is put in front of a non-empty incoming one ("found;in").
    bool configurationValue(const QString &configuration, const QString &propertyName,
                            QString &value, PropertyTrace *trace = nullptr) const;

    void resolvePath(const QString &configuration);
    // The base directory resolved for "Common".
    QString getCommonPath();
    bool equalsFileName(const Path &path, const QString &configuration);

    // Appends an entry to a ';'-joined list in one configuration, through
    // the project system's logged write.
    void appendPropertyValue(const QString &configuration, const PropertyClass *propertyClass,
                             const QString &text);

    // Solutions only: the configurations that one inherits from.
    QStringList inheritedConfigurations(const QString &configuration) const;
    // Solutions only: rebuilds the inheritance map from the configurations'
    // "inherited_configurations".
    void updateInheritedConfigurations();

    // Kept in step with the configuration children; not owned.
    QMap<QString, ProjectElement *> configurations;
    QMap<QString, QString> properties;
    Kind kind;
    bool modified = false;
    bool resolved = false;
    Path resolvedPath;
    QString baseDirectory;
    QString expandedFileName;
    bool insideBaseDirectory = false;
    bool fileNameHasMacros = false;
    bool madeAbsolute = false;
    bool imported = false;
    // Solutions only: projects by name (imported ones qualified); not owned.
    QMap<QString, ProjectElement *> projects;
    QMap<QString, QStringList> inheritedConfigurationMap;
    QDateTime fileTime;
    ZorvanListViewItem *listItem = nullptr;
    bool canModify = true;

private:
    void resolveFileLike(const QString &configuration);
    void resolveProject();
};

// Visits the subtree depth-first in tree order (the element, then each child
// subtree); visit answers whether to go below the element it was given. Kept
// on an explicit stack, so that a deeply nested tree read from a file cannot
// exhaust the call stack.
template <typename Visit>
void walkSubtree(ProjectElement *start, Visit visit)
{
    if (!start)
        return;
    QVarLengthArray<ProjectElement *, 64> pending;
    QVarLengthArray<ProjectElement *, 16> children;
    pending.append(start);
    while (!pending.isEmpty()) {
        ProjectElement *element = pending.last();
        pending.removeLast();
        if (!visit(element))
            continue;
        children.clear();
        for (ProjectElement *child = element->firstChildElement(); child;
             child = child->nextSiblingElement())
            children.append(child);
        for (qsizetype i = children.size(); i-- > 0;)
            pending.append(children[i]);
    }
}

// The first element of the subtree, in tree order, for which found answers
// true; null when none.
template <typename Found>
ProjectElement *findInSubtree(ProjectElement *start, Found found)
{
    ProjectElement *hit = nullptr;
    walkSubtree(start, [&](ProjectElement *element) {
        if (!hit && found(element))
            hit = element;
        return !hit;
    });
    return hit;
}
