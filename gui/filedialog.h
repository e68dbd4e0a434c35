// Asks the user for files to open or save, with a list of filters, and
// remembers the filter and the folder of the last choice for the next time.
// The question itself goes to a runner, which tests replace.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FileDialogRequest
{
    bool save = false;
    bool multiple = false;
    bool mustExist = false;
    bool directory = false;
    QString folder;
    QString name;
    QString title;
    QString acceptText;
    // "C Source Files (*.c)", in order.
    QStringList filters;
    // 1-based; 0 preselects none.
    int selectedFilter = 0;
    QWidget *owner = nullptr;
};

struct FileDialogAnswer
{
    bool accepted = false;
    QStringList files;
    // 1-based index of the filter in use; 0 when the user typed a pattern of
    // their own, given in customPattern.
    int filterIndex = 0;
    QString customPattern;
};

using FileDialogRunner = std::function<FileDialogAnswer(const FileDialogRequest &)>;

// Replaces the runner; an empty one restores the default, which shows Qt's
// own file dialog.
void setFileDialogRunner(FileDialogRunner runner);
FileDialogAnswer runFileDialog(const FileDialogRequest &request);

class FileDialog : public QObject
{
    Q_OBJECT
public:
    explicit FileDialog(QWidget *parent = nullptr, const char *name = nullptr);

    // pattern may list several patterns separated by ";".
    void addFilter(const QString &pattern, const QString &description);
    // 1-based index of the first filter that is or lists the pattern; 0 when none.
    int filterIndex(const QString &pattern) const;
    int selectedFilter() const { return m_selectedFilter; }
    const QString &directory() const { return m_directory; }
    // The filters as the dialog shows them, such as "C Source Files (*.c)".
    QStringList filterTexts() const;

    // Empty when cancelled.
    QString getFileName(bool mustExist, bool save, const QString &folder, const QString &name,
                        const QString &title, const QString &acceptText);
    QStringList getFileNames(bool mustExist, bool save, const QString &folder,
                             const QString &name, const QString &title,
                             const QString &acceptText);

private:
    QStringList run(bool multiple, bool mustExist, bool save, const QString &folder,
                    const QString &name, const QString &title, const QString &acceptText);

    QWidget *m_owner = nullptr;
    QList<QPair<QString, QString>> m_filters;
    int m_selectedFilter = 2;
    QString m_directory;
};
