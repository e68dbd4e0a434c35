// The find-in-files tool window: searches the current document, the open
// documents, the active project, the solution, a folder (with or without its
// subfolders) or, globally, whatever the main window's parts offer, and lists
// one result per matching line grouped by file in a build log. The search
// runs on the GUI thread one short step per event-loop turn, so it can be
// stopped or refined while it runs; the window only drives the engine and
// shows what it reports.
#pragma once

#include "editortools/findinfilesengine.h"
#include "foundation/findparameters.h"
#include "mainwindow/zorvandockwindow.h"

#include <QElapsedTimer>
#include <QPointer>

class BuildLog;
class BuildLogItem;
class DisclosureWidget;
class FindComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class SearchBox;
class ZorvanLineEdit;

class FindWindow : public ZorvanDockWindow, private FindInFilesEngine::Sink
{
    Q_OBJECT
public:
    enum Scope {
        CurrentDocument = 0,
        OpenDocuments = 1,
        CurrentProject = 2,
        Solution = 3,
        Folder = 4,
        FolderAndSubfolders = 5,
        GlobalSearch = 6
    };

    explicit FindWindow(QWidget *parent = nullptr, const char *name = "FindWindow");
    ~FindWindow() override;

    // The process-wide window, or null before the host made it.
    static FindWindow *instance();
    // Starts a search in the process-wide window; without one, says in the
    // main window's status bar that there is none to search into.
    static void startSearch(const FindParameters &parameters);

    // Starts a search; ignored while one runs.
    void findInFiles(const FindParameters &parameters);
    // The pattern list of the file-type combo's text.
    QString filePattern() const;
    void appendHistory();
    FindParameters readParameters() const;
    // A search from the widgets' values; an empty folder is the solution's.
    static FindParameters parameters(int lookIn, const QString &findText,
                                     const QString &replaceText, int flags,
                                     const QString &fileTypes, const QString &folder);
    // The look-in entries, in scope order.
    static QStringList scopeNames();

    bool isSearching() const { return m_searching; }
    bool wasInterrupted() const { return m_interrupted; }
    QString statusText() const;
    int filteredOut() const { return m_filteredOut; }
    const FindInFilesEngine &engine() const { return m_engine; }
    // The longest single step since the last reset, in nanoseconds: the
    // search must leave the event loop free.
    qint64 longestStep() const { return m_longestStep; }
    void resetLongestStep() { m_longestStep = 0; }

    BuildLog *resultList() const { return m_results; }
    FindComboBox *findCombo() const { return m_findCombo; }
    FindComboBox *replaceCombo() const { return m_replaceCombo; }
    QComboBox *lookInCombo() const { return m_lookInCombo; }
    QComboBox *fileTypeCombo() const { return m_fileTypeCombo; }
    QLineEdit *folderEdit() const { return m_folderEdit; }
    QWidget *folderRow() const { return m_folderRow; }
    QWidget *fileTypeRow() const { return m_fileTypeRow; }
    QCheckBox *regularExpressionBox() const { return m_regularExpressionBox; }
    QCheckBox *matchCaseBox() const { return m_matchCaseBox; }
    QCheckBox *wholeWordBox() const { return m_wholeWordBox; }
    QCheckBox *dependenciesBox() const { return m_dependenciesBox; }
    QPushButton *findButton() const { return m_findButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }
    DisclosureWidget *optionsHeader() const { return m_optionsHeader; }
    SearchBox *refineBox() const { return m_refineBox; }
    ZorvanLineEdit *refineEdit() const;
    QMenu *listMenu() const { return m_listMenu; }

signals:
    // A search came to its end, complete or interrupted.
    void searchFinished();

public slots:
    void findAllOrStop();
    void findAll();
    void replaceAll();
    void stopFind();
    void findStringChanged(const QString &text);
    void findStringReturnPressed();
    void refineResultsConcealed();
    void refineResultsRevealed();
    void filterResults();
    void updateTitle();
    void updateAppearance();
    void contextChanged();
    void fileTypeChanged();
    void optionsRevealed();
    void optionsConcealed();
    void next();
    void popupMenu();
    void activated(int id);

private:
    void fileMatched(const QString &path) override;
    void lineMatched(const FindInFilesEngine::Result &result) override;
    void asciiLineMatched(const FindInFilesEngine::AsciiResult &result) override;
    void fileFinished(const QString &path, int matches) override;

    void finish();
    void globalSearch();
    void rebuildStatus();
    void chooseFolder();
    void queueNext();
    // Shows the status, the progress and the rows found so far.
    void showProgress();

    FindInFilesEngine m_engine;
    bool m_searching = false;
    bool m_interrupted = false;
    FindParameters m_parameters;
    bool m_flatList = false;
    bool m_collapseGroups = false;
    int m_filteredOut = 0;
    qint64 m_longestStep = 0;
    QElapsedTimer m_sincePaint;
    bool m_paintedWhileSearching = false;
    BuildLogItem *m_group = nullptr;

    FindComboBox *m_findCombo = nullptr;
    FindComboBox *m_replaceCombo = nullptr;
    QComboBox *m_lookInCombo = nullptr;
    QComboBox *m_fileTypeCombo = nullptr;
    QWidget *m_fileTypeRow = nullptr;
    QWidget *m_folderRow = nullptr;
    QLabel *m_folderLabel = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QCheckBox *m_regularExpressionBox = nullptr;
    QCheckBox *m_matchCaseBox = nullptr;
    QCheckBox *m_wholeWordBox = nullptr;
    QCheckBox *m_dependenciesBox = nullptr;
    QPushButton *m_findButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    DisclosureWidget *m_optionsHeader = nullptr;
    SearchBox *m_refineBox = nullptr;
    BuildLog *m_results = nullptr;
    QToolButton *m_listButton = nullptr;
    QMenu *m_listMenu = nullptr;
};
