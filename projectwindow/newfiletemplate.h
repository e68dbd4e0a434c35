// One kind of file the new-file dialog offers ("C File", "C++ File", ...):
// its texts and icon, and the creation of an empty file of that kind, added
// to a project when a row is given, then opened in an editor.
#pragma once

#include "foundation/xml/macroexpander.h"

#include <QObject>
#include <QPixmap>
#include <QString>

class ProjectElement;
class ProjectItem;

class NewFileTemplate : public QObject
{
    Q_OBJECT
public:
    NewFileTemplate(QObject *parent, const QString &category, const QString &name,
                    const QString &description, const QString &extension,
                    const QPixmap &icon);

    // The family the kind belongs to ("C"); a kind whose category is null
    // is not offered.
    virtual QString category() const { return m_category; }
    // The name the dialog lists ("C File").
    virtual QString name() const { return m_name; }
    virtual QString description() const { return m_description; }
    // Without the dot ("c").
    virtual QString extension() const { return m_extension; }
    virtual QPixmap icon() const { return m_icon; }
    // Adds the file to the row's project (none when the row is null), makes
    // it empty after the user agreed to replace or to make its folder, and
    // opens it in an editor, also when the user declined, so an existing
    // file is shown as it is. The new file's element, or null. The macros
    // are not read.
    virtual ProjectElement *createFile(ProjectItem *item, const QString &path,
                                       const MacroMap &macros);

protected:
    // Asks before replacing or making the folder; an empty file when agreed.
    static void createEmptyFile(const QString &path);
    static void openInEditor(const QString &path);

private:
    QString m_category;
    QString m_name;
    QString m_description;
    QString m_extension;
    QPixmap m_icon;
};
