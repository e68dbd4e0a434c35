/*
 * Turns a question for file names into a request, hands it to the installed runner or Qt's dialog,
 * and learns from the answer. getFileName() and getFileNames() both go through run(), which
 * preselects a filter from the proposed name and stores the filter and folder used. That memory
 * lives in the FileDialog object, so it lasts only as long as the same object is reused. Filter
 * numbers count from 1, with 0 for none, while m_filters is indexed from 0.
 */
#include "gui/filedialog.h"

#include "gui/dialogparent.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

FileDialogAnswer runQtFileDialog(const FileDialogRequest &request)
{
    // On the heap: the owner may go away during the nested event loop.
    QPointer<QFileDialog> guard = new QFileDialog(request.owner, request.title, request.folder);
    QFileDialog &dialog = *guard;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A directory request takes precedence over multiple, and multiple over mustExist.
    if (request.directory)
        dialog.setFileMode(QFileDialog::Directory);
    else if (request.multiple)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.acceptText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptText);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // The number may lie outside the list: a new FileDialog starts at 2 with a single filter,
        // and then nothing is preselected.
        if (request.selectedFilter >= 1 && request.selectedFilter <= request.filters.size())
            dialog.selectNameFilter(request.filters.at(request.selectedFilter - 1));
    }
    if (!request.name.isEmpty())
        dialog.selectFile(request.name);
    FileDialogAnswer answer;
    const int result = dialog.exec();
    // If the owner was destroyed during exec(), it took the dialog with it and the reference above
    // dangles. The guard tells, and the question counts as cancelled.
    if (!guard)
        return answer;
    if (result == QDialog::Accepted) {
        answer.accepted = true;
        answer.files = guard->selectedFiles();
        // indexOf() gives -1 for an unknown filter, which becomes 0; the second filter, at index
        // 1, becomes 2.
        answer.filterIndex = int(request.filters.indexOf(guard->selectedNameFilter())) + 1;
    }
    delete guard;
    return answer;
}

FileDialogRunner &filedialogInstalledRunner()
{
    static FileDialogRunner runner;
    return runner;
}

} // namespace

void setFileDialogRunner(FileDialogRunner runner)
{
    filedialogInstalledRunner() = std::move(runner);
}

FileDialogAnswer runFileDialog(const FileDialogRequest &request)
{
    const FileDialogRunner &runner = filedialogInstalledRunner();
    return runner ? runner(request) : runQtFileDialog(request);
}

FileDialog::FileDialog(QWidget *parent, const char *name)
    : QObject(parent), m_owner(parent ? parent->window() : nullptr)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // This takes number 1, so the first filter a caller adds is number 2, the initial value of
    // m_selectedFilter.
    addFilter(QStringLiteral("*"), QStringLiteral("All Files"));
}

void FileDialog::addFilter(const QString &pattern, const QString &description)
{
    m_filters.append({pattern, description});
}

int FileDialog::filterIndex(const QString &pattern) const
{
    for (int i = 0; i < m_filters.size(); ++i) {
        const QString &candidate = m_filters.at(i).first;
        // With "*.c;*.h" stored, the whole string, "*.c" and "*.h" each match.
        if (candidate == pattern
            || candidate.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(pattern))
            return i + 1;
    }
    return 0;
}

QStringList FileDialog::filterTexts() const
{
    QStringList texts;
    // Qt expects the patterns in parentheses, separated by spaces: "*.c;*.h" described as "C
    // Files" becomes "C Files (*.c *.h)".
    for (const auto &[pattern, description] : m_filters)
        texts << description + QLatin1String(" (")
                        + pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                  .join(QLatin1Char(' '))
                        + QLatin1Char(')');
    return texts;
}

QString FileDialog::getFileName(bool mustExist, bool save, const QString &folder,
                                const QString &name, const QString &title,
                                const QString &acceptText)
{
    // A cancelled question gives an empty list, for which value(0) returns a null string.
    return run(false, mustExist, save, folder, name, title, acceptText).value(0);
}

QStringList FileDialog::getFileNames(bool mustExist, bool save, const QString &folder,
                                     const QString &name, const QString &title,
                                     const QString &acceptText)
{
    return run(true, mustExist, save, folder, name, title, acceptText);
}

QStringList FileDialog::run(bool multiple, bool mustExist, bool save, const QString &folder,
                            const QString &name, const QString &title,
                            const QString &acceptText)
{
    // The name may itself be a pattern, or a file name whose last suffix is looked up: "notes.txt"
    // looks for "*.txt". Without a match the previous filter stays. A match is stored before the
    // question, so it remains even after a cancel.
    if (!name.isEmpty()) {
        int preset = filterIndex(name);
        if (preset == 0) {
            const QString suffix = QFileInfo(name).suffix();
            if (!suffix.isEmpty())
                preset = filterIndex(QLatin1String("*.") + suffix);
        }
        if (preset != 0)
            m_selectedFilter = preset;
    }
    FileDialogRequest request;
    request.save = save;
    request.multiple = multiple;
    request.mustExist = mustExist;
    request.folder = folder.isEmpty() ? m_directory : folder;
    request.name = name;
    request.title = title;
    request.acceptText = acceptText;
    request.filters = filterTexts();
    request.selectedFilter = m_selectedFilter;
    request.owner = m_owner ? m_owner : DialogParent::window();
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted)
        return {};

    if (answer.filterIndex > 0) {
        m_selectedFilter = answer.filterIndex;
    } else if (!answer.customPattern.isEmpty()) {
        const QString &pattern = answer.customPattern;
        // A typed pattern reuses a known filter where it can: "*.c*" is tried as it stands, then
        // as "*.c". Otherwise it becomes a new last filter, so "*.foo" is added as "foo Files" and
        // can be chosen next time.
        int index = filterIndex(pattern);
        if (index == 0 && pattern.endsWith(QLatin1Char('*')))
            index = filterIndex(pattern.chopped(1));
        if (index == 0) {
            QString description = pattern;
            description.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
            addFilter(pattern, description + QLatin1String(" Files"));
            index = int(m_filters.size());
        }
        m_selectedFilter = index;
    }
    QStringList files;
    for (const QString &file : answer.files) {
        if (!file.isEmpty())
            files << file;
    }
    // The first file decides the folder offered when a later call passes none: "/src/app/a.c"
    // leaves "/src/app".
    if (!files.isEmpty())
        m_directory = QDir::cleanPath(QFileInfo(files.first()).absolutePath());
    return files;
}
