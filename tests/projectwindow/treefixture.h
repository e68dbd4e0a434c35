// The project tree's tests: a main window that records what the tree asks
// of it (files opened, status messages, output sizes), the real environment
// settings with the tree's options, a project host over a temporary folder
// and a project window.
#pragma once

#include "common/findoptions.h"
#include "common/qtprinters.h"
#include "editor/codeedit.h"
#include "foundation/debugger/outputfileinfo.h"
#include "gui/filedialog.h"
#include "mainwindow/zorvanwindow.h"
#include "project/builder.h"
#include "project/projectelement.h"
#include "projecthost.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// Sizes of one output file as the host reports them.
class FixedOutputFileInfo : public OutputFileInfo
{
public:
    FixedOutputFileInfo(qint64 code, qint64 data, qint64 readOnly)
        : m_code(code), m_data(data), m_readOnly(readOnly) { }
    qint64 codeSize() const override { return m_code; }
    qint64 dataSize() const override { return m_data; }
    qint64 readOnlySize() const override { return m_readOnly; }

private:
    qint64 m_code, m_data, m_readOnly;
};

class TreeHostWindow : public ZorvanWindow
{
public:
    OutputFileInfo *outputFileInfo(const Path &file, bool) override
    {
        asked.append(file.toString());
        auto it = sizes.find(file.toString());
        if (it == sizes.end())
            return nullptr;
        return new FixedOutputFileInfo(it->code, it->data, it->readOnly);
    }
    void releaseOutputFileInfo(OutputFileInfo *info) override { delete info; }
    using ZorvanWindow::openFile;
    Edit *openFile(const Path &file, int) override
    {
        opened.append(file.toString());
        return nullptr;
    }
    Edit *openFile(const Path &file, const QString &kind) override
    {
        opened.append(file.toString() + (kind.isEmpty() ? QString() : QLatin1Char(' ') + kind));
        return nullptr;
    }
    CodeEdit *openTextFile(const Path &file, int, const QString &, const QPixmap &,
                           WindowGroup *) override
    {
        textFiles.append(file.toString());
        QFile text(file.toString());
        if (!text.open(QIODevice::ReadOnly))
            return nullptr;
        auto edit = std::make_unique<CodeEdit>();
        edit->setText(QString::fromUtf8(text.readAll()));
        editors.push_back(std::move(edit));
        return editors.back().get();
    }
    void showMessage(const QString &text) override { messages.append(text); }
    void activeProjectChanged(ProjectElement *project) override { activeProjects.append(project); }
    void runFile(const Path &file) override { ran.append(file.toString()); }
    void openSolution(const QString &path, bool) override { solutionsOpened.append(path); }

    struct Sizes
    {
        qint64 code = 0, data = 0, readOnly = 0;
    };
    QMap<QString, Sizes> sizes;
    QStringList asked;
    QStringList opened;
    QStringList textFiles;
    QStringList messages;
    QStringList ran;
    QStringList solutionsOpened;
    QList<ProjectElement *> activeProjects;
    std::vector<std::unique_ptr<CodeEdit>> editors;
};

// The tree's options, made as a host makes them, in their roles.
struct TreeOptions
{
    explicit TreeOptions(EnvironmentSettings &settings)
    {
        auto &tree = settings.projectTree;
        tree.favoriteFilePatterns = &favorites.value;
        tree.showFolderFileCounts = &folderCounts.value;
        tree.showModifiedOptionsTag = &modifiedTag.value;
        tree.showDependencies = &dependencies.value;
        tree.showPropertyGroups = &propertyGroups.value;
        tree.coloredItems = &colored.value;
    }
    TestOption favorites { QStringLiteral("Project Explorer/Favorite Files"), PropertyClass::Text };
    TestOption folderCounts { QStringLiteral("Project Explorer/Folder File Counts"), true };
    TestOption modifiedTag { QStringLiteral("Project Explorer/Modified Options Tag"), true };
    TestOption dependencies { QStringLiteral("Project Explorer/Show Dependencies"), PropertyClass::Integer };
    TestOption propertyGroups { QStringLiteral("Project Explorer/Show Property Groups"), PropertyClass::Integer };
    TestOption colored { QStringLiteral("Project Explorer/Colored Items"), false };
};

// A project host whose elements build the output files and read the
// dependency files the test gives them.
class TreeProjectHost : public ProjectHost
{
public:
    QString outputFileName(ProjectElement *element, const QString &, bool) override
    {
        return outputs.value(element);
    }
    QStringList dependencyFiles(ProjectElement *element, const QString &) override
    {
        return dependencies.value(element);
    }
    // Records every step asked of the host as "<element> <request flags>".
    bool generateBuildStep(ProjectElement *element, const QString &, Builder *, Idler *,
                           unsigned flags) override
    {
        built.append(element->name() + QLatin1Char(' ')
                     + QString::number(flags & ~unsigned(BuildFlags::BeginStep | BuildFlags::EndStep)
                                       & 0xffffu));
        return false;
    }
    QMap<ProjectElement *, QString> outputs;
    QMap<ProjectElement *, QStringList> dependencies;
    QStringList built;
};

class TreeFixture
{
public:
    TreeFixture() { root = QDir(dir.path()).canonicalPath(); }
    ~TreeFixture() { setFileDialogRunner({}); }

    // Answers every file dialog with the file (an empty one cancels) and
    // keeps the requests.
    void answerFileDialog(const QString &file)
    {
        setFileDialogRunner([this, file](const FileDialogRequest &request) {
            fileRequests.append(request);
            FileDialogAnswer answer;
            answer.accepted = !file.isEmpty();
            if (answer.accepted)
                answer.files = { file };
            return answer;
        });
    }

    // Writes a file below the temporary folder; its path.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }

    QTemporaryDir dir;
    QString root;
    FindOptions env;
    TreeOptions options { env.settings };
    TreeHostWindow host;
    TreeProjectHost project;
    ProjectWindow window;
    QList<FileDialogRequest> fileRequests;

    // Maps the solution's projects and fills the tree with it, sorted by
    // its first column.
    void fillTree(ProjectElement *solution)
    {
        project.mapProjects();
        int count = 0;
        window.buildItems(solution, nullptr, nullptr, 0, count);
        window.tree()->setSorting(0, true);
    }
    // The tree row of an element; null for none.
    static ProjectItem *itemOf(ProjectElement *element)
    {
        return element ? dynamic_cast<ProjectItem *>(element->listItem) : nullptr;
    }
    void select(ProjectElement *element) { window.tree()->setCurrentItem(itemOf(element)); }
    // The names of an element's children other than configurations.
    static QStringList childNames(ProjectElement *element)
    {
        QStringList names;
        for (ProjectElement *child = element->firstChildElement(); child;
             child = child->nextSiblingElement())
            if (child->kind != ProjectElement::Configuration)
                names.append(child->name());
        return names;
    }
};

} // namespace testsupport
