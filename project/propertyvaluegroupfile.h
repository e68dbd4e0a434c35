// A property-group file: the groups a project's group file or a package's
// "propertyGroups.xml" defines, read after the preprocessor has run over the
// file. The groups a file built are owned by it; groups appended from
// package files stay owned by those files.
#pragma once

#include "foundation/xml/macroexpander.h"
#include "foundation/xml/xmlpp2.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ProjectElement;
class PropertyValueGroupClass;
class XMLElement;

class PropertyValueGroupFile : public XMLPP2
{
public:
    // An empty document with no groups and a null time.
    explicit PropertyValueGroupFile(const QString &path);
    ~PropertyValueGroupFile() override;

    // Preprocessor warnings go to the debug print when warnings are on.
    void warning(const QString &text) override;

    // Reads and preprocesses the file and builds a group from every "group"
    // child of the root; false when it cannot be read or has no root.
    bool load(bool package);

    QString path() const { return m_path; }
    // The file's modification time when it was loaded; null before.
    QDateTime time() const { return m_time; }
    // Whether the file on disk still has the time it was loaded with.
    bool isUpToDate() const;

    const QList<PropertyValueGroupClass *> &groups() const { return m_groups; }
    void appendGroup(PropertyValueGroupClass *group) { m_groups.append(group); }
    // Appends a package file's groups (which stay owned by it) and remembers
    // that this file now points into it.
    void appendGroupsOf(const PropertyValueGroupFile &package);
    // Whether groups of that file were appended here.
    bool sharesGroupsOf(const PropertyValueGroupFile *package) const;
    // The first group of that name (case-sensitive), or null.
    PropertyValueGroupClass *findGroup(const QString &name) const;

    // Appends the packages that the element's chosen entries need in the
    // configuration; a name already listed is appended again.
    void packages(ProjectElement *element, const QString &configuration, QStringList &out) const;
    // Sets each group's macro to the element's choice and adds the macros of
    // the chosen entries that apply in the configuration.
    void addMacros(ProjectElement *element, const QString &configuration, MacroMap &macros) const;
    // Freezes the project's choices into its own settings: each shown
    // group's "name=value" goes into the macros in "Common", and the chosen
    // entry's "cdefine", "cinclude", "library" and "macro" settings that
    // apply in the configuration are appended to the project's lists in
    // the setting's own configuration.
    void applyToProject(ProjectElement *project, const QString &configuration) const;

private:
    QList<PropertyValueGroupClass *> m_groups;
    std::vector<std::unique_ptr<PropertyValueGroupClass>> m_ownGroups;
    std::vector<const PropertyValueGroupFile *> m_packages;
    QString m_path;
    QDateTime m_time;
};

// Whether a "package", "macro", "cdefine", "cinclude" or "library" element
// of a group entry applies to the element in the configuration: its
// "configuration" is "Common", the configuration or one it inherits, and its
// "property" (when given) has the value "property_value".
bool groupSettingApplies(const XMLElement *setting, ProjectElement *element,
                         const QString &configuration);

// The project system's property-group files. A package file is read once
// and shared by every scan while it is unchanged on disk. Files taken out of
// use (changed on disk) stay alive in the stale list, since value lists and
// other files may still point at their groups, until the solution they were
// read for is replaced (dropStale).
struct PropertyGroupFileCache
{
    std::vector<std::unique_ptr<PropertyValueGroupFile>> files; // by the name asked for
    std::unique_ptr<PropertyValueGroupFile> unnamed;
    std::vector<std::unique_ptr<PropertyValueGroupFile>> stale;
    std::vector<std::unique_ptr<PropertyValueGroupFile>> packageFiles; // one for each path
    // How often the package folders were scanned.
    int scans = 0;

    // Frees the stale files, and the files that share groups of one of them
    // (they are read again when next asked for). Only when nothing can point
    // at their groups any more: the solution whose value lists did is gone.
    void dropStale();
    // All the files held, stale ones too.
    std::size_t fileCount() const;
};
