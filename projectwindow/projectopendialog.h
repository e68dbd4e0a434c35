// The open-from-solution dialog: a bar of places (recent projects and files,
// the files of the active project and of the solution, home, desktop,
// packages...) beside the files of the current place, narrowed by a typed
// file name. Choosing a file opens it; choosing a folder browses into it.
#pragma once

#include "gui/zorvandialog.h"

#include <functional>
#include <memory>

class Q3ListViewItem;
class QToolButton;
class SearchBox;
class VirtualStore;
class ZorvanFrame;
class ZorvanListView;

class ProjectOpenDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // Starts at the place of that kind (a WellKnownLocation kind).
    ProjectOpenDialog(QWidget *parent, int placeKind);
    ~ProjectOpenDialog() override;

    ZorvanListView *listView() const { return m_list; }
    SearchBox *searchBox() const { return m_search; }
    VirtualStore *store() const { return m_store.get(); }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    // The place buttons shown, by label.
    QStringList placeLabels() const;
    QToolButton *placeButton(const QString &label) const;
    // The filter's name part and extension part, lower case.
    QString namePart() const { return m_namePart; }
    QString extensionPart() const { return m_extensionPart; }
    bool okEnabled() const;

    // Runs a dialog modally; tests replace the runner.
    using Runner = std::function<int(ProjectOpenDialog &)>;
    static void setRunner(Runner runner);
    static int run(ProjectOpenDialog &dialog);

public slots:
    // OK opens the chosen file, or browses into the chosen folder and stays.
    void accept() override;
    void headerClicked(int section);
    void selectionChanged();
    void forwardToFilesInSolution();
    void forwardToFilesInProject();
    void forwardToMyProjects();
    void refreshVisuals();
    void textChanged(const QString &text);
    void openFile();
    void back();
    void forward();

private:
    void addPlace(const QString &label, const QPixmap *pixmap, std::function<void()> onClick);
    void addSeparator();
    void updateHistoryButtons();
    void setOkEnabled(bool enabled);
    static bool projectSystemLoaded();

    QToolButton *m_back;
    QToolButton *m_forward;
    ZorvanFrame *m_places;
    ZorvanListView *m_list;
    SearchBox *m_search;
    QString m_namePart;
    QString m_extensionPart;
    std::unique_ptr<VirtualStore> m_store;
    QStringList m_placeLabels;
};
