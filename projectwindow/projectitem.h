// A row of the project tree: an element of the solution (solution, project,
// folder, file) or a row the window makes from the model (a property
// setting, a generated file, the options, dependencies and output folders,
// a configuration heading). It sorts, captions and pictures itself, shows
// its code and data sizes against the last build's, and carries its refresh
// flags and its source-control record.
#pragma once

#include "foundation/path.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "projectwindow/vcsrecords.h"

#include <QDateTime>

#include <memory>

class ProjectElement;
class ProjectListView;
class PropertyValue;

class ProjectItem : public ZorvanListViewItem
{
public:
    enum Kind {
        SolutionKind = 0,
        ProjectKind = 1,
        FolderKind = 2,
        FileKind = 3,
        PropertyKind = 4, // one setting of an element's configuration
        OutputFileKind = 6, // a generated file or a dependency, by path
        OptionsKind = 7,
        DependenciesKind = 8,
        ConfigurationKind = 9,
        OutputFilesKind = 10
    };
    enum RefreshFlag {
        OutputRefresh = 1, // rebuild the output and dependency rows
        PropertyGroupRefresh = 2, // rebuild the option rows
        SourceControlRefresh = 4 // ask source control for the status
    };
    // Where source control writes its state text; hidden unless asked for.
    static constexpr int sourceControlColumn = 3;

    // Sizes of a built file: valid with state 2; 0 not computed, 1 unknown.
    struct Sizes
    {
        int code = 0;
        int data = 0;
        int readOnly = 0;
        int state = 0;
    };

    // An element's row (solution, project, folder or file).
    ProjectItem(Q3ListView *view, Q3ListViewItem *after, ProjectElement *element);
    ProjectItem(ProjectItem *parent, Q3ListViewItem *after, ProjectElement *element);
    // A setting row of the owner element; the row owns the value.
    ProjectItem(ProjectItem *parent, Q3ListViewItem *after, ProjectElement *owner,
                std::unique_ptr<PropertyValue> value);
    // A generated row: kind 6 takes the text as its path and shows the file
    // name; kinds 7 to 10 show the text.
    ProjectItem(ProjectItem *parent, Q3ListViewItem *after, const QString &text, int kind);
    // A row of a given kind and caption, optionally bound to an element
    // without the element's caption or rank (tools that list items).
    ProjectItem(Q3ListView *view, Q3ListViewItem *after, int kind, const QString &text,
                ProjectElement *element = nullptr);
    ProjectItem(ProjectItem *parent, Q3ListViewItem *after, int kind, const QString &text,
                ProjectElement *element = nullptr);
    ~ProjectItem() override;

    int kind() const { return m_kind; }
    ProjectElement *element() const { return m_element; }
    ProjectElement *ownerElement() const { return m_owner; }
    PropertyValue *propertyValue() const { return m_value.get(); }
    // The element's name as last captioned; a generated file's file name.
    QString displayName() const { return m_name; }

    // Binds the row to the element: kind, rank, caption, rename, flags 3.
    void setElement(ProjectElement *element);
    // Reads the element's name again and sets column 0.
    void setCaption();

    // Solutions and files: the element's file in the active configuration;
    // every other row its own path.
    Path getPath() const;
    // As getPath for solutions, files and generated files; empty otherwise.
    QString getNativePath() const;
    void setPath(const Path &path) { m_path = path.toString(); }
    bool hasPath() const { return !m_path.isEmpty(); }

    // Deletes the setting, options and configuration rows below.
    void removeOptionRows();

    // The file the sizes come from and its time; a change forgets the sizes.
    QString outputPath() const { return m_outputPath; }
    QDateTime outputTime() const { return m_outputTime; }
    void setOutput(const QString &path, const QDateTime &time);
    // Computes the current sizes when they are not computed.
    void updateSizes();
    Sizes currentSizes() const { return m_current; }
    Sizes previousSizes() const { return m_previous; }
    void setCurrentSizes(const Sizes &sizes) { m_current = sizes; }
    void setPreviousSizes(const Sizes &sizes) { m_previous = sizes; }
    // The current sizes (and the folders' sums above) are computed again.
    void invalidateSizes(bool previousToo);
    int codeSizeForSort();
    int dataSizeForSort();

    // The status picture source control gives the row (column 0's second
    // picture); null for rows that show none.
    const QPixmap *overlayPixmap() const;

    int refreshFlags = 0;
    bool filterMark = false;
    VcsRecord vcs;

    // Overrides of the list item.
    QString text(int column) const override;
    const QPixmap *pixmap(int column) const override;
    QString key(int column, bool ascending) const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;
    bool acceptDrop(const QMimeData *data) const override;
    void dropped(QDropEvent *event) override;
    void startRename(int column) override;
    QColor textColor(int column) const override;
    QString badgeText(int column, int index) const override;
    void cancelRename(int column) override;

    // The view as a project tree, null in another view.
    ProjectListView *projectListView() const;

private:
    friend class ProjectItemList;

    void init(ProjectElement *element);
    int sizeMeasure(const Sizes &sizes, int column) const;
    const QPixmap *basePixmap() const;
    // The swatch of the colour the element's own "Common" value of a role
    // names; null for none or an unknown name.
    const QPixmap *colourSwatch(int role) const;
    // False when the project names a target family other than this one's.
    bool forThisTargetFamily() const;

    ProjectElement *m_element = nullptr;
    ProjectElement *m_owner = nullptr;
    std::unique_ptr<PropertyValue> m_value;
    QString m_name;
    QString m_outputPath;
    QDateTime m_outputTime;
    // As text: most rows have none, and an empty Path still holds data.
    QString m_path;
    int m_kind = SolutionKind;
    Sizes m_previous;
    Sizes m_current;
    // Links of the refresh list the row is on (list 0: none).
    ProjectItem *m_listPrevious = nullptr;
    ProjectItem *m_listNext = nullptr;
    int m_listId = 0;
};

// The status badge of a source-control record.
const QPixmap *sourceControlStatusPixmap(const VcsRecord &record);
// A copy of the picture with marks: red or purple at the bottom left, a
// padlock at the bottom right, the disabled look; made once per picture and
// marks and kept for the process.
const QPixmap *decoratedPixmap(const QPixmap *base, bool redMark, bool purpleMark, bool disabled,
                               bool lock);
// Whether one of the favourite-file patterns (wildcards, letter case
// counting) occurs anywhere in the name.
bool isFavoriteFileName(const QString &name);
