/*
 * Converts a project value's location between two forms: setText() shows an absolute path through
 * a macro, and text() replaces the macros again. Both depend on the value being a
 * ProjectPropertyValue; other values pass through unchanged in either direction. The conversion
 * for display is static, so it needs no widget.
 */
#include "projectwindow/filesystemlocationselectorcombobox.h"

#include "foundation/path.h"
#include "gui/zorvanlineedit.h"
#include "settings/environmentsettings.h"
#include "settings/environmentpropertyvalue.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "projectwindow/propertyeditor.h"

#include <QDir>

FileSystemLocationSelectorComboBox::FileSystemLocationSelectorComboBox(int mode,
                                                                       PropertyValue *value,
                                                                       QWidget *parent,
                                                                       const char *name)
    : FileSelectorComboBox(mode, parent, name), m_value(value)
{
}

QString FileSystemLocationSelectorComboBox::displayText(const PropertyValue *value,
                                                        const QString &path)
{
    const auto *projectValue = dynamic_cast<const ProjectPropertyValue *>(value);
    // A text that already holds a macro is kept as written, even if another macro would come first
    // in the search below.
    if (!projectValue || path.contains(QLatin1String("$(")))
        return path;
    // A relative text has no folder to compare with the macros' folders.
    if (!QDir::isAbsolutePath(path))
        return path;

    const MacroMap macros = propertyMacros(projectValue);
    QStringList candidates;
    if (environmentSettings && environmentSettings->pathMacroNames)
        candidates = environmentSettings->pathMacroNames->toStringList();
    // Added last, so a listed macro that holds the folder wins over ProjectDir. The loop takes the
    // first match, not the closest folder.
    candidates.append(QStringLiteral("ProjectDir"));

    const Path file(path);
    const QString folder = file.dirPath();
    const QString name = file.fileName();
    for (const QString &candidate : std::as_const(candidates)) {
        const QString base = macros.value(candidate);
        // An unset macro names no folder; relative to nothing everything
        // would seem to be inside it.
        if (base.isEmpty())
            continue;
        QString relative;
        if (!relativePath(base, folder, relative) || relative.startsWith(QLatin1String("..")))
            continue;
        const QString prefix = QLatin1String("$(") + candidate + QLatin1String(")/");
        // With ProjectDir as /work/app, the file /work/app/src/main.c has the relative folder
        // "src" and becomes $(ProjectDir)/src/main.c. An empty relative folder is left out
        // together with its slash, giving $(ProjectDir)/main.c and not a doubled slash.
        return relative.isEmpty() ? prefix + name
                                  : prefix + relative + QLatin1Char('/') + name;
    }
    // No macro holds the folder; the path is returned in the form Path gives it, which need not
    // match the argument letter for letter.
    return file.toString();
}

void FileSystemLocationSelectorComboBox::setText(const QString &path)
{
    FileSelectorComboBox::setText(displayText(m_value, path));
}

QString FileSystemLocationSelectorComboBox::text() const
{
    const QString typed = lineEdit()->text();
    const auto *projectValue = dynamic_cast<const ProjectPropertyValue *>(m_value);
    if (!projectValue || !projectSystem)
        return typed;
    // The value's own element and configuration are passed along, so the macros are replaced for
    // that context.
    return projectSystem->replaceMacros(projectValue->element(), typed,
                                        projectValue->configuration());
}
