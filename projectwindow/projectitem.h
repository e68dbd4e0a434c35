// A row of the project tree: an element of the solution (solution, project,
// folder, file) or a row the window makes from the model (a property
// setting, a generated file, the options, dependencies and output folders,
// a configuration heading). It sorts, captions and pictures itself, shows
// its code and data sizes against the last build's, and carries its refresh
// flags and its source-control record. A solution can hold hundreds of
// thousands of rows, so a row keeps only what every row needs: the rest is
// asked of its element or kept in side records that most rows never get.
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
    ProjectElement *ownerElement() const { return m_details ? m_details->owner : nullptr; }
    PropertyValue *propertyValue() const { return m_details ? m_details->value.get() : nullptr; }
    // A solution's or project's name; a file's or folder's caption, which is
    // its name; a generated file's file name; empty for settings and headings.
    QString displayName() const;

    // Binds the row to the element: kind, rank, caption, rename, flags 3.
    void setElement(ProjectElement *element);
    // Reads the element's name again and sets column 0.
    void setCaption();

    // Solutions and files: the element's file in the active configuration;
    // every other row its own path.
    Path getPath() const;
    // As getPath for solutions, files and generated files; empty otherwise.
    QString getNativePath() const;
    void setPath(const Path &path);
    bool hasPath() const { return m_details && !m_details->path.isEmpty(); }

    // Deletes the setting, options and configuration rows below.
    void removeOptionRows();

    // The file the sizes come from and its time; a change forgets the sizes.
    QString outputPath() const { return m_details ? m_details->outputPath : QString(); }
    QDateTime outputTime() const { return m_details ? m_details->outputTime : QDateTime(); }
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

    // The source-control record; until source control writes one, a record
    // in state 0 without texts or picture.
    const VcsRecord &vcs() const;
    // The record to write, made on first use.
    VcsRecord &editVcs();

    int refreshFlags = 0;
    bool filterMark = false;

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

    // A setting row's label: the class's short text (its name when it has
    // none) and ": ".
    QString propertyLabel() const;
    // How a setting row shows a value after its label: integers in groups of
    // three digits with the class's suffix, the class's zero text for 0,
    // fonts by family, size and style; otherwise the value's text.
    static QString propertyValueText(const PropertyValue *value);

    // The view as a project tree, null in another view.
    ProjectListView *projectListView() const;

private:
    friend class ProjectItemList;

    void init(ProjectElement *element);
    // Column 0 of a setting row: the label in black, the value in the mid
    // colour after it, "None" in italics for an empty value.
    void paintPropertyCell(QPainter *painter, const QPalette &palette, int width);
    int sizeMeasure(const Sizes &sizes, int column) const;
    const QPixmap *basePixmap() const;
    // The swatch of the colour the element's own "Common" value of a role
    // names; null for none or an unknown name.
    const QPixmap *colourSwatch(int role) const;
    // False when the project names a target family other than this one's.
    bool forThisTargetFamily() const;

    // What few rows carry: a setting row's owner and value, the path of a
    // row that has no file element of its own, and the built file the sizes
    // come from. Made when one of them is first set.
    struct Details
    {
        ProjectElement *owner = nullptr;
        std::unique_ptr<PropertyValue> value;
        // As text: an empty Path still holds data.
        QString path;
        QString outputPath;
        QDateTime outputTime;
    };
    Details &details();

    int m_kind = SolutionKind;
    // The refresh list the row is on (0: none).
    int m_listId = 0;
    ProjectElement *m_element = nullptr;
    std::unique_ptr<Details> m_details;
    // Kept apart from the details: a built tree gives every file an output
    // path, and only a tree under source control needs these texts.
    std::unique_ptr<VcsRecord> m_vcs;
    ProjectItem *m_listPrevious = nullptr;
    ProjectItem *m_listNext = nullptr;
    Sizes m_previous;
    Sizes m_current;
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
