/*
 * Runs a search over documents, projects or folders from a dock window and lists what it finds.
 * The controls are read into FindParameters, findInFiles hands these to the engine with the paths
 * to search, and next then runs engine steps in short slices, one per event loop turn. The engine
 * reports back through fileMatched, the two line methods and fileFinished, which add rows to the
 * list. Every search ends in finish, which gives back the painting and scrolling held since the
 * start. m_searching and m_interrupted carry the state between turns, so stopping only sets them
 * and the next turn does the rest.
 */
#include "editortools/findwindow.h"

#include "editor/codeedit.h"
#include "editor/spotlightinterface.h"
#include "editortools/findcombobox.h"
#include "editortools/findoptions.h"
#include "editortools/historymanager.h"
#include "foundation/punctuationprovider.h"
#include "gui/disclosurewidget.h"
#include "gui/filedialog.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/searchbox.h"
#include "gui/titlelabel.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/projectsystem.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window built last. instance and startSearch hand it out, and it is null before the first
// window and after that window is destroyed.
FindWindow *findwindowTheWindow = nullptr;

// Group and item flags the result list receives.
constexpr int fileGroupFlags = 0x200100;
constexpr int closingLineFlags = 256;
// Results under a file group get their rows when the list shows them.
constexpr int resultFlags = 0x10000400;
constexpr int flatResultFlags = 0x8000400;
constexpr int globalGroupFlags = 0x200000;
constexpr ZorvanLinearGradient::Fill searchingMessageFill = 0xF21;
constexpr ZorvanLinearGradient::Fill findwindowNoMatchFill = 0xF01;
constexpr ZorvanLinearGradient::Fill interruptedFill = 37;
constexpr ZorvanLinearGradient::Fill completeFill = 35;
// How long the steps of one event-loop turn may run, and how often the list
// is painted while a search runs. The first paint waits longer: a search
// that ends within it is painted once, finished, instead of twice.
constexpr qint64 findwindowSliceNanoseconds = 8'000'000;
constexpr qint64 findwindowPaintMilliseconds = 100;
constexpr qint64 findwindowFirstPaintMilliseconds = 250;

QString optionText(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    const EnvironmentPropertyValue *option = findOption(member);
    return option ? option->value() : QString();
}

// A check box tied to an option in one direction: it loads the option once and writes each later
// toggle back. It does not follow changes made to the option elsewhere.
QCheckBox *optionBox(const QString &text, EnvironmentPropertyValue *EnvironmentSettings::*member,
                     QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    // Set before the connection is made, so loading the stored value does not write it back.
    box->setChecked(findOptionOn(member));
    // The option is looked up again at each toggle instead of being kept as a pointer, so the box
    // still works, without storing anything, when the settings are gone.
    QObject::connect(box, &QCheckBox::toggled, box, [member](bool on) {
        if (EnvironmentPropertyValue *option = findOption(member))
            option->setValue(on);
    });
    return box;
}

// "name - folder", as QFileInfo splits the path. A folder search lists
// clean absolute paths, which are split where their last slash is without
// asking QFileInfo (a search has a group for every file with a match).
QString findwindowGroupTitle(const QString &path)
{
    const QLatin1String dash(" - ");
    const qsizetype size = path.size();
    const QChar *at = path.constData();
    // Absolute, with no empty, "." or ".." part and no slash at the end.
    bool clean = size > 1 && at[0] == u'/' && at[size - 1] != u'/';
    // Ends up as the index of the last slash, but only if the loop runs through; it stops early at
    // the first part that is not clean.
    qsizetype slash = 0;
    for (qsizetype i = 0; clean && i < size; ++i) {
        if (at[i] != u'/')
            continue;
        slash = i;
        // Counts the dots that open the next part, up to two. The part is "." or ".." only if it
        // ends right after them.
        const qsizetype dots = i + 1 < size && at[i + 1] == u'.'
                                   ? (i + 2 < size && at[i + 2] == u'.' ? 2 : 1)
                                   : 0;
        const qsizetype after = i + 1 + dots;
        // In "/a/../b" the slash at 2 gives dots 2 and after 5, where a slash stands, so the path
        // is not clean. In "/a/..b" the character at 5 is "b", an ordinary name, and the path
        // stays clean. "/a/." fails because after equals the size.
        clean = i + 1 < size && at[i + 1] != u'/' && !(dots > 0 && (after == size || at[after] == u'/'));
    }
    if (clean) {
        const QStringView name = QStringView(path).mid(slash + 1);
        // "/src/main.c" has its last slash at 4 and becomes "main.c - /src". For "/main.c" the
        // part left of the slash would be empty, so the root is written out as "/".
        const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(path).left(slash);
        QString title;
        title.reserve(name.size() + dash.size() + folder.size());
        title.append(name).append(dash).append(folder);
        return title;
    }
    // Relative paths, paths with a drive letter and those with dot parts or doubled slashes come
    // here, where QFileInfo makes the folder absolute.
    const QFileInfo info(path);
    return info.fileName() + dash + QDir::toNativeSeparators(info.absolutePath());
}

// Prefers the main window's current editor. When there is no main window, or what it returns is no
// CodeEdit, the editor class's own idea of the current one is used; the callers test the result
// for null.
CodeEdit *currentEditor()
{
    if (mainWindow) {
        if (auto *edit = qobject_cast<CodeEdit *>(mainWindow->currentCodeEdit()))
            return edit;
    }
    return CodeEdit::currentCodeEdit();
}

} // namespace

// Builds the rows from top to bottom, fills them from the stored options and connects the signals
// only afterwards, so the initial values are not written back as if the user had chosen them. The
// calls at the end do by hand what those signals would have done.
FindWindow::FindWindow(QWidget *parent, const char *name) : ZorvanDockWindow(parent, name)
{
    findwindowTheWindow = this;
    setWindowTitle(tr("Find In Files"));
    QVBoxLayout *layout = mainLayout();
    layout->setSpacing(3);

    auto *findRow = new QHBoxLayout;
    m_findCombo = new FindComboBox(findOption(&EnvironmentSettings::findInFilesHistory),
                                   findOption(&EnvironmentSettings::findInFilesRegularExpression),
                                   this, false, "find-in-files-find:flat");
    m_findCombo->setDescription(tr("Find"));
    findRow->addWidget(m_findCombo, 1);
    m_findButton = new QPushButton(this);
    m_findButton->setObjectName(QStringLiteral("find-in-files-find-button"));
    findRow->addWidget(m_findButton);
    layout->addLayout(findRow);

    auto *scopeRow = new QHBoxLayout;
    m_lookInCombo = new QComboBox(this);
    m_lookInCombo->setObjectName(QStringLiteral("find-in-files-look-in"));
    m_lookInCombo->addItems(scopeNames());
    const int stored = m_lookInCombo->findText(optionText(&EnvironmentSettings::findInFilesLookIn));
    // The scope is stored as its displayed text. A text that matches no entry, such as an empty
    // one or one stored in another language, gives -1 and falls back to Solution.
    m_lookInCombo->setCurrentIndex(stored >= 0 ? stored : Solution);
    scopeRow->addWidget(m_lookInCombo, 1);
    m_listButton = new QToolButton(this);
    m_listButton->setObjectName(QStringLiteral("find-in-files-list-options"));
    m_listButton->setAutoRaise(true);
    m_listButton->setPopupMode(QToolButton::InstantPopup);
    m_listMenu = new QMenu(m_listButton);
    QAction *flat = m_listMenu->addAction(tr("Flat List"));
    // The number by which popupMenu finds this action again in the menu.
    flat->setData(1);
    flat->setCheckable(true);
    m_listButton->setMenu(m_listMenu);
    scopeRow->addWidget(m_listButton);
    layout->addLayout(scopeRow);

    m_fileTypeRow = new QWidget(this);
    auto *typeRow = new QHBoxLayout(m_fileTypeRow);
    typeRow->setContentsMargins(0, 0, 0, 0);
    m_fileTypeCombo = new QComboBox(m_fileTypeRow);
    m_fileTypeCombo->setObjectName(QStringLiteral("find-in-files-file-types"));
    m_fileTypeCombo->setEditable(true);
    m_fileTypeCombo->addItems({tr("All Files (*.*)"), tr("Source Files (*.c;*.cpp;*.h;*.hpp;*.s)"),
                               tr("C Files (*.c;*.h)"), tr("C++ Files (*.cpp;*.cxx;*.cc;*.hpp;*.h)"),
                               tr("Assembly Files (*.s;*.asm)"), tr("Text Files (*.txt)")});
    const QString types = optionText(&EnvironmentSettings::findInFilesFileTypes);
    // With nothing stored the first entry, all files, is shown.
    m_fileTypeCombo->setEditText(types.isEmpty() ? m_fileTypeCombo->itemText(0) : types);
    typeRow->addWidget(m_fileTypeCombo);
    layout->addWidget(m_fileTypeRow);

    m_folderRow = new QWidget(this);
    auto *folderRow = new QHBoxLayout(m_folderRow);
    folderRow->setContentsMargins(0, 0, 0, 0);
    m_folderLabel = new QLabel(tr("Folder:"), m_folderRow);
    folderRow->addWidget(m_folderLabel);
    m_folderEdit = new QLineEdit(m_folderRow);
    m_folderEdit->setObjectName(QStringLiteral("find-in-files-folder"));
    // An empty field means this macro: parameters puts it in when the field is read, and
    // findInFiles shows it as an empty field again.
    m_folderEdit->setPlaceholderText(QStringLiteral("$(SolutionDir)"));
    m_folderLabel->setBuddy(m_folderEdit);
    folderRow->addWidget(m_folderEdit, 1);
    auto *browse = new QToolButton(m_folderRow);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, &FindWindow::chooseFolder);
    folderRow->addWidget(browse);
    layout->addWidget(m_folderRow);

    m_optionsHeader = new DisclosureWidget(tr("Additional options"), this);
    layout->addWidget(m_optionsHeader);
    auto *options = new QWidget(this);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    // Gets the same regular expression option as the find combo; the check box below writes that
    // option as well.
    m_replaceCombo =
        new FindComboBox(findOption(&EnvironmentSettings::findInFilesReplaceHistory),
                         findOption(&EnvironmentSettings::findInFilesRegularExpression), options,
                         true, "find-in-files-replace:flat");
    m_replaceCombo->setDescription(tr("Replace"));
    optionsLayout->addWidget(m_replaceCombo);
    m_regularExpressionBox = optionBox(tr("Regular expression"),
                                       &EnvironmentSettings::findInFilesRegularExpression, options);
    m_matchCaseBox = optionBox(tr("Match case"), &EnvironmentSettings::findInFilesMatchCase, options);
    m_wholeWordBox =
        optionBox(tr("Match whole word"), &EnvironmentSettings::findInFilesWholeWord, options);
    m_dependenciesBox = optionBox(tr("Include dependencies"),
                                  &EnvironmentSettings::findInFilesDependencies, options);
    for (QCheckBox *box : {m_regularExpressionBox, m_matchCaseBox, m_wholeWordBox, m_dependenciesBox})
        optionsLayout->addWidget(box);
    m_replaceAllButton = new QPushButton(tr("Replace All"), options);
    m_replaceAllButton->setObjectName(QStringLiteral("find-in-files-replace-all"));
    optionsLayout->addWidget(m_replaceAllButton);
    layout->addWidget(options);
    m_optionsHeader->addDisclosedWidget(options);
    // Done before the header's signals are connected, so optionsConcealed does not run for it.
    // updateAppearance and updateTitle are called at the end instead.
    m_optionsHeader->conceal();

    m_refineBox = new SearchBox(this, "find-in-files-refine", SearchBox::ClearButton);
    layout->addWidget(m_refineBox);
    m_results = new BuildLog(this, "find-in-files-results");
    layout->addWidget(m_results, 1);

    connect(m_findButton, &QPushButton::clicked, this, &FindWindow::findAllOrStop);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindWindow::replaceAll);
    connect(m_findCombo, &FindComboBox::textChanged, this, &FindWindow::findStringChanged);
    // A combo box has a line edit only while it is editable.
    if (QLineEdit *edit = m_findCombo->comboBox()->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &FindWindow::findStringReturnPressed);
    connect(m_lookInCombo, &QComboBox::currentIndexChanged, this, &FindWindow::contextChanged);
    connect(m_fileTypeCombo, &QComboBox::editTextChanged, this, &FindWindow::fileTypeChanged);
    connect(m_optionsHeader, &DisclosureWidget::revealed, this, &FindWindow::optionsRevealed);
    connect(m_optionsHeader, &DisclosureWidget::concealed, this, &FindWindow::optionsConcealed);
    connect(refineEdit(), &QLineEdit::textChanged, this, &FindWindow::filterResults);
    // The check mark is read from the option each time the menu opens, so it is right even if the
    // option was changed somewhere else.
    connect(m_listMenu, &QMenu::aboutToShow, this, [this] {
        m_listMenu->actions().first()->setChecked(findOptionOn(&EnvironmentSettings::findInFilesFlatList));
    });
    connect(m_listMenu, &QMenu::triggered, this,
            [this](QAction *action) { activated(action->data().toInt()); });

    // The combo may already hold a text from before the connection, so the find button's state is
    // set once by hand.
    findStringChanged(m_findCombo->currentText());
    m_results->listView()->setEmptyMessage(tr("No results"), searchingMessageFill);
    updateAppearance();
    updateTitle();
    rebuildStatus();
}

FindWindow::~FindWindow()
{
    // A window built later has taken over the pointer, and destroying an older one must not take
    // it away.
    if (findwindowTheWindow == this)
        findwindowTheWindow = nullptr;
}

FindWindow *FindWindow::instance()
{
    return findwindowTheWindow;
}

void FindWindow::startSearch(const FindParameters &parameters)
{
    // The request goes straight to findInFiles, so a search started this way adds nothing to the
    // histories here.
    if (FindWindow *window = instance()) {
        window->findInFiles(parameters);
        return;
    }
    // A host that made no find window would otherwise search nowhere
    // without a word.
    if (mainWindow)
        mainWindow->showMessage(tr("Find in Files: there is no find results window to show the "
                                   "search in"));
}

// One line edit does three jobs: the user types the filter into it, its hint text holds the search
// status, and it shows the progress.
ZorvanLineEdit *FindWindow::refineEdit() const
{
    return m_refineBox->lineEdit();
}

// ---- starting and stopping ----

void FindWindow::findInFiles(const FindParameters &parameters)
{
    // A request made while a search runs is dropped without notice to the caller.
    if (m_searching)
        return;
    m_results->listView()->setEmptyMessage(tr("Searching..."), searchingMessageFill);

    m_parameters = parameters;
    {
        // Without the blocker contextChanged would store the scope, and a search handed in from
        // elsewhere would change the user's own choice. The rows that depend on the scope are
        // brought up to date by updateAppearance further down.
        const QSignalBlocker blockLookIn(m_lookInCombo);
        m_lookInCombo->setCurrentIndex(std::clamp(parameters.lookIn, 0, int(GlobalSearch)));
    }
    m_findCombo->setCurrentText(parameters.findText);
    // The boxes are not blocked: one that changes here writes its option too. updateTitle reads
    // the stored options below, so it already sees the flags of this search.
    m_regularExpressionBox->setChecked(parameters.flags & FindParameters::RegularExpression);
    m_matchCaseBox->setChecked(parameters.flags & FindParameters::MatchCase);
    m_wholeWordBox->setChecked(parameters.flags & FindParameters::WholeWord);
    m_dependenciesBox->setChecked(parameters.flags & FindParameters::IncludeDependencies);
    m_fileTypeCombo->setEditText(parameters.fileTypes);
    m_folderEdit->setText(parameters.folder == QLatin1String("$(SolutionDir)") ? QString()
                                                                               : parameters.folder);

    m_results->clear();
    // The old group was an item of the list just cleared, so the pointer must not outlive it.
    m_group = nullptr;
    if (mainWindow)
        mainWindow->showWindow(this);

    // Read from the combo, which has just been given the file types of these parameters.
    const QString include = filePattern();
    m_engine.reset(parameters, include,
                   optionText(&EnvironmentSettings::findInFilesExcludePatterns));
    updateTitle();
    // Both layout options are copied for the length of the search. Switching to a flat list
    // halfway would otherwise mix grouped and flat rows, and filterResults relies on the layout
    // the rows were made with.
    m_flatList = findOptionOn(&EnvironmentSettings::findInFilesFlatList);
    m_collapseGroups = findOptionOn(&EnvironmentSettings::findInFilesCollapseGroups);

    m_searching = true;
    m_interrupted = false;
    m_filteredOut = 0;
    // Painted by showProgress while the search runs.
    m_sincePaint.start();
    m_paintedWhileSearching = false;
    // From here until finish the list paints only when showProgress lets it. Every way out of the
    // search has to go through finish, or the list stays frozen and its scrolling held.
    m_results->listView()->viewport()->setUpdatesEnabled(false);
    m_results->holdScrolling(true);
    updateAppearance();
    rebuildStatus();
    // The filter is applied to rows already in the list and not to those arriving later, so an old
    // filter text would stand over rows it never touched.
    refineEdit()->clear();
    refineEdit()->setProgress(0);

    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    const bool dependencies = parameters.flags & FindParameters::IncludeDependencies;
    switch (parameters.lookIn) {
    // Runs to its end within this call and needs no engine steps, so finish is called directly
    // instead of through the event loop.
    case GlobalSearch:
        globalSearch();
        finish();
        return;
    case Solution:
        if (solution)
            m_engine.addFiles(projectSystem->fileNames(solution, configuration, dependencies));
        break;
    case CurrentProject:
        // The active project is known by name only. If the solution has no project of that name,
        // no file is added.
        if (solution && mainWindow) {
            if (ProjectElement *project =
                    ProjectSystem::findProject(solution, mainWindow->activeProjectName()))
                m_engine.addFiles(projectSystem->fileNames(project, configuration, dependencies));
        }
        break;
    case Folder:
    case FolderAndSubfolders: {
        // Without a solution the folder text is taken as it stands, so
        // "$(SolutionDir)" names no folder and the search finds nothing.
        const QString folder = solution
            ? projectSystem->replaceMacros(solution, parameters.folder, configuration)
            : parameters.folder;
        m_engine.addFolder(folder, parameters.lookIn == FolderAndSubfolders);
        break;
    }
    case OpenDocuments: {
        QStringList paths;
        for (const CodeEdit *edit : CodeEdit::openEditors()) {
            // The engine is given paths, so a document without a file name cannot take part.
            if (edit->isNamed() && !edit->fileName().isEmpty())
                paths.append(edit->fileName().toString());
        }
        m_engine.addFiles(paths);
        break;
    }
    case CurrentDocument:
        if (CodeEdit *edit = currentEditor(); edit && !edit->fileName().isEmpty())
            m_engine.addFile(edit->fileName().toString());
        break;
    default:
        break;
    }
    // Reached even when no file was added. finish, and with it searchFinished, therefore comes
    // from a later event loop turn; only the global search emits the signal before this method
    // returns.
    queueNext();
}

void FindWindow::queueNext()
{
    // A timer of zero lets waiting events through first, among them a click on Stop. With this
    // window as its context, the call is dropped if the window is destroyed before it comes.
    QTimer::singleShot(0, this, &FindWindow::next);
}

void FindWindow::findAll()
{
    appendHistory();
    findInFiles(readParameters());
}

void FindWindow::findAllOrStop()
{
    if (m_searching)
        stopFind();
    else
        findAll();
}

// Only marks the search as stopped and gives the button its find look at once. The turn already
// queued sees the flags in next and calls finish, which writes the closing line and turns painting
// on again.
void FindWindow::stopFind()
{
    m_searching = false;
    m_interrupted = true;
    updateAppearance();
}

void FindWindow::findStringChanged(const QString &text)
{
    m_findButton->setEnabled(!text.isEmpty());
}

void FindWindow::findStringReturnPressed()
{
    // Enter calls findAll and not findAllOrStop, so unlike the button it does not stop a running
    // search; findInFiles ignores the request then.
    if (m_findButton->isVisible())
        findAll();
}

void FindWindow::replaceAll()
{
    appendHistory();
    const FindParameters parameters = readParameters();
    // Replaces inside open editors, without the engine or the result list. The other scopes do
    // nothing here, and updateAppearance disables the button for them.
    if (parameters.lookIn == CurrentDocument) {
        if (CodeEdit *edit = currentEditor())
            edit->replaceAll(parameters);
    } else if (parameters.lookIn == OpenDocuments) {
        // The list is copied: a replacement may open or close nothing, but
        // the editors' own list must not change under the loop.
        const QList<CodeEdit *> editors = CodeEdit::openEditors();
        for (CodeEdit *edit : editors)
            edit->replaceAll(parameters);
    }
}

void FindWindow::appendHistory()
{
    // Read every text first: recording one refills every box on its history.
    const QString folder = m_folderEdit->text();
    recordComboText(m_findCombo);
    recordComboText(m_replaceCombo);
    // An empty folder is recorded as well, since it is a real choice that stands for the
    // solution's folder.
    if (EnvironmentPropertyValue *history =
            findOption(&EnvironmentSettings::findInFilesFolderHistory))
        history->addToHistory(folder, true);
}

FindParameters FindWindow::readParameters() const
{
    return parameters(
        m_lookInCombo->currentIndex(), m_findCombo->currentText(), m_replaceCombo->currentText(),
        findFlagsOf(m_regularExpressionBox, m_matchCaseBox, m_wholeWordBox, m_dependenciesBox),
        m_fileTypeCombo->currentText(), m_folderEdit->text());
}

FindParameters FindWindow::parameters(int lookIn, const QString &findText,
                                      const QString &replaceText, int flags,
                                      const QString &fileTypes, const QString &folder)
{
    FindParameters p;
    p.lookIn = lookIn;
    p.findText = findText;
    p.replaceText = replaceText;
    p.flags = flags;
    p.fileTypes = fileTypes;
    p.folder = folder.isEmpty() ? QStringLiteral("$(SolutionDir)") : folder;
    return p;
}

// The order is part of the contract: the position in this list is used as the scope number
// throughout, as combo index and as lookIn. A new scope has to take the same place here and among
// the enumerators.
QStringList FindWindow::scopeNames()
{
    return {tr("Current Document"), tr("Open Documents"), tr("Current Project"), tr("Solution"),
            tr("Folder"), tr("Folder and Subfolders"), tr("Global Search")};
}

QString FindWindow::filePattern() const
{
    return FindInFilesEngine::filePattern(m_fileTypeCombo->currentText());
}

void FindWindow::chooseFolder()
{
    FileDialogRequest request;
    request.directory = true;
    request.mustExist = true;
    request.folder = m_folderEdit->text();
    request.title = tr("Find in Folder");
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    // Cancelling leaves the field as it was. The field has no connection of its own, so the chosen
    // folder counts from the next time the parameters are read.
    if (answer.accepted && !answer.files.isEmpty())
        m_folderEdit->setText(QDir::toNativeSeparators(answer.files.first()));
}

// ---- the steps ----

void FindWindow::next()
{
    // The turn that was queued before stopFind arrives here, so this is where an interrupted
    // search gets its ending.
    if (m_interrupted || !m_searching) {
        finish();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // Steps go on for a slice of time before the event loop turns again: a
    // step with few matches is short, and each turn has its own costs.
    bool more = true;
    // At least one step runs per turn, so the search advances even if a single step outlasts the
    // slice. With steps of 3 ms, three of them run: after 6 ms there is time left, after 9 ms the
    // slice of 8 ms is used up.
    do
        more = m_engine.step(*this);
    while (more && timer.nsecsElapsed() < findwindowSliceNanoseconds);
    if (!more) {
        // Taken before finish, so the closing work is not counted.
        m_longestStep = std::max(m_longestStep, timer.nsecsElapsed());
        finish();
        return;
    }
    // The list, the status and the progress are painted a few times a
    // second rather than after every slice: a repaint shapes every row in
    // sight, which costs more than the rows a slice adds.
    if (m_sincePaint.elapsed() >= (m_paintedWhileSearching ? findwindowPaintMilliseconds
                                                            : findwindowFirstPaintMilliseconds)) {
        showProgress();
        // Restarted after the painting, so the pause between two paints does not shrink by the
        // time the painting itself took.
        m_sincePaint.start();
        m_paintedWhileSearching = true;
    }
    // The figure covers the whole turn, several engine steps and the painting included, and not
    // one step alone.
    m_longestStep = std::max(m_longestStep, timer.nsecsElapsed());
    queueNext();
}

void FindWindow::showProgress()
{
    rebuildStatus();
    // The count can be zero, and the division below needs it not to be. With 30 of 120 files done
    // the progress is 0.25.
    if (m_engine.filesToSearch() != 0) {
        refineEdit()->setProgress(double(m_engine.filesDone()) / m_engine.filesToSearch());
        refineEdit()->update();
    }
    m_results->followEnd();
    QWidget *rows = m_results->listView()->viewport();
    // Updates are switched on just for this one repaint. It has to be repaint, which paints at
    // once; an update would be put off until updates are disabled again.
    rows->setUpdatesEnabled(true);
    rows->repaint();
    rows->setUpdatesEnabled(!m_searching);
}

void FindWindow::fileMatched(const QString &path)
{
    // Flat rows name no parent, so m_group stays null for the whole search.
    if (m_flatList)
        return;
    m_group = m_results->beginGroup(nullptr, findwindowGroupTitle(path), fileGroupFlags);
    m_results->setPixmap(m_group, *findFileGroupPixmap());
    if (m_collapseGroups)
        m_group->setOpen(false);
}

void FindWindow::lineMatched(const FindInFilesEngine::Result &result)
{
    // In the grouped layout the row goes under the group that fileMatched opened last, so a file
    // has to be reported before its lines.
    m_results->addFoundLine(m_flatList ? nullptr : m_group, result.path, result.line,
                            result.column, result.matchLength, result.title,
                            m_flatList ? flatResultFlags : resultFlags, result.highlightStart,
                            result.highlightLength);
}

void FindWindow::asciiLineMatched(const FindInFilesEngine::AsciiResult &result)
{
    // Works as lineMatched does, for lines the engine delivers in its ASCII form; the parent and
    // the flags are chosen by the same rule.
    m_results->addFoundAsciiLine(m_flatList ? nullptr : m_group, result.path, result.line,
                                 result.column, result.matchLength, result.title,
                                 m_flatList ? flatResultFlags : resultFlags,
                                 result.highlightStart, result.highlightLength);
}

void FindWindow::fileFinished(const QString &, int matches)
{
    // A file without matches opened no group, so there is nothing to close.
    if (matches > 0 && !m_flatList && m_group) {
        // The "%1" is passed on as it stands, not filled in here. Clearing m_group afterwards
        // keeps later rows out of the closed group.
        m_results->endGroup(m_group, QString(), tr("%1 matches"));
        m_group = nullptr;
    }
}

void FindWindow::finish()
{
    // Comes first because updateAppearance and rebuildStatus read it. m_interrupted is left alone,
    // so the status goes on saying "Interrupted" until the next search starts.
    m_searching = false;
    m_sincePaint.invalidate();
    m_results->listView()->viewport()->setUpdatesEnabled(true);
    m_results->holdScrolling(false);
    m_results->followEnd();
    updateAppearance();
    // The status line is painted with the finished list, in the next paint:
    // painted at once, as it repaints itself, it would paint the whole
    // window with it, the list still at its end, and the list would be
    // painted again at its top.
    ZorvanLineEdit *status = refineEdit();
    // The earlier state is put back rather than simply switched on, in case updates were already
    // off for another reason.
    const bool statusUpdates = status->updatesEnabled();
    status->setUpdatesEnabled(false);
    rebuildStatus();
    status->setUpdatesEnabled(statusUpdates);
    // A flat list gets no closing line, since filterResults treats each of its top-level items as
    // a result and would count it. It also stays scrolled to its end, while a grouped list goes
    // back to the top.
    if (!m_flatList) {
        BuildLogItem *line = nullptr;
        if (m_interrupted) {
            line = m_results->beginGroup(nullptr, tr("Find interrupted"), closingLineFlags);
            m_results->endGroup(line);
            m_results->setGradient(line, ZorvanLinearGradient(interruptedFill));
        } else if (m_results->listView()->firstChild()) {
            line = m_results->beginGroup(nullptr, tr("Find complete"), closingLineFlags);
            m_results->endGroup(line);
            m_results->setGradient(line, ZorvanLinearGradient(completeFill));
        }
        m_results->scrollToTop();
    }
    m_results->listView()->setEmptyMessage(tr("No results"), searchingMessageFill);
    m_engine.closeReader();
    m_group = nullptr;
    // Last on purpose: the state is settled by now, so a receiver can start the next search right
    // from this signal.
    emit searchFinished();
}

void FindWindow::globalSearch()
{
    if (m_parameters.findText.isEmpty())
        return;
    // Collects the answers: each object that implements the interface writes its finds into this
    // local store, and the loop further down turns them into groups.
    HistoryManager store(QString(), 0);
    m_results->clear();
    BuildLogListView *list = m_results->listView();
    const int sortColumn = list->sortColumn();
    // A sort column of -1 turns sorting off in this kind of list, so the groups and rows stay in
    // the order they are added. The former column is set again at the end.
    list->setSorting(-1);
    if (mainWindow) {
        // findChildren returns the descendants but not the window itself, so the window is put in
        // front of them.
        QList<QObject *> askers {mainWindow};
        askers += mainWindow->findChildren<QObject *>();
        for (QObject *object : askers) {
            // The objects come as plain QObject pointers, and the cast picks out those that also
            // implement the interface; for the rest it gives null.
            if (auto *spotlight = dynamic_cast<SpotlightInterface *>(object))
                spotlight->spotlightFind(m_parameters.findText, &store);
        }
    }
    QString channel;
    BuildLogItem *group = nullptr;
    for (const Bookmark &entry : store.history({16, 1, 0}, 9999)) {
        // A new group starts whenever the category differs from that of the entry before. Entries
        // of categories A, A, B make two groups, while A, B, A would make three, so the grouping
        // depends on the order in which the store returns them.
        if (!group || entry.category() != channel) {
            if (group)
                m_results->endGroup(group);
            channel = entry.category();
            group = m_results->beginGroup(nullptr, channel, globalGroupFlags);
        }
        m_results->addResult(group, entry, 0, -1, 0);
    }
    if (group)
        m_results->endGroup(group);
    list->setSorting(sortColumn);
}

// ---- status, refining, appearance ----

QString FindWindow::statusText() const
{
    // The hint text is the only place where the status is kept; rebuildStatus writes it.
    return refineEdit()->hintText();
}

void FindWindow::rebuildStatus()
{
    QString text;
    if (m_searching) {
        text = tr("Searching");
    } else {
        text = m_interrupted ? tr("Interrupted") : tr("Search complete");
        refineEdit()->setProgress(0);
    }
    const QString dash = PunctuationProvider::instance().emDash();
    text += QLatin1Char(' ') + dash + QLatin1Char(' ');
    // The totals come from the engine and not from the rows, so a filter does not change them.
    // Three matches in two files with one row filtered out read "Search complete — 3 matches in 2
    // files — 1 filtered out".
    const int total = m_engine.totalMatches();
    if (total > 0) {
        text += tr("%1 match").arg(total);
        if (total > 1)
            text += QLatin1String("es");
        // A search of the current document covers one file at most, so the number of files would
        // tell nothing.
        if (m_parameters.lookIn != CurrentDocument) {
            const int files = m_engine.filesWithMatches();
            text += tr(" in %1 file").arg(files);
            if (files > 1)
                text += QLatin1Char('s');
        }
        if (m_filteredOut > 0)
            text += QLatin1Char(' ') + dash + tr(" %1 filtered out").arg(m_filteredOut);
    } else {
        text += tr("no matches");
    }
    refineEdit()->setHintText(text);
}

void FindWindow::filterResults()
{
    m_filteredOut = 0;
    // "  Foo   Bar " becomes "foo bar": outer blanks are dropped, inner runs become one blank, and
    // case does not count.
    const QString filter = refineEdit()->text().simplified().toLower();
    int visible = 0;
    int lines = 0;
    // Shows or hides one result row by the text of its first column and keeps the counts. Group
    // titles do not pass through it in the grouped layout, so a filter that matches only a file
    // name hides that file's rows.
    auto visit = [&](Q3ListViewItem *item) {
        ++lines;
        const bool shown = filter.isEmpty() || item->text(0).toLower().contains(filter);
        item->setVisible(shown);
        if (shown)
            ++visible;
        else
            ++m_filteredOut;
        return shown;
    };
    for (Q3ListViewItem *top = m_results->listView()->firstChild(); top; top = top->nextSibling()) {
        if (m_flatList) {
            visit(top);
            continue;
        }
        // The closing "Find complete" or "Find interrupted" line is no group
        // and stays in sight.
        if (!top->firstChild()) {
            top->setVisible(true);
            continue;
        }
        bool any = false;
        // visit has to stand on the left of the "or". The other way round, the first row shown
        // would cut the evaluation short, and the rows after it would be neither filtered nor
        // counted.
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling())
            any = visit(child) || any;
        // A group without a row in sight is hidden along with its title.
        top->setVisible(any);
    }
    ZorvanLineEdit *edit = refineEdit();
    // With no result rows at all there is nothing to refine, so an empty list does not report "No
    // match" for a filter.
    if (filter.isEmpty() || lines == 0)
        edit->setStatusText(QString());
    else if (visible > 0)
        edit->setStatusText(tr("%1 submatches").arg(visible));
    else
        edit->setStatus(tr("No match"), ZorvanLinearGradient(findwindowNoMatchFill),
                        ZorvanLinearGradient(findwindowNoMatchFill));
    // m_filteredOut has changed, and the status text shows it.
    rebuildStatus();
}

void FindWindow::refineResultsRevealed()
{
    refineEdit()->setFocus();
    refineEdit()->selectAll();
    // Applied again because the rows may have come after the filter text was last edited.
    filterResults();
}

void FindWindow::refineResultsConcealed()
{
    filterResults();
}

void FindWindow::updateAppearance()
{
    // Button text and icon follow m_searching, so a caller that starts or ends a search sets the
    // flag before calling this.
    const QString text = m_searching ? tr("Stop") : tr("Find");
    m_findButton->setText(text);
    m_findButton->setToolTip(text);
    m_findButton->setIcon(QIcon(m_searching ? *stopPixmap() : *findPixmap()));
    const int scope = m_lookInCombo->currentIndex();
    // The comparisons rely on the order of the scopes: this range takes in open documents,
    // project, solution and both folder scopes, and leaves out the current document and the global
    // search.
    m_fileTypeRow->setVisible(scope >= OpenDocuments && scope <= FolderAndSubfolders);
    m_folderRow->setVisible(scope == CurrentDocument || scope >= Folder);
    // These are the two scopes that replaceAll handles.
    m_replaceAllButton->setEnabled(scope == CurrentDocument || scope == OpenDocuments);
}

void FindWindow::updateTitle()
{
    // With the options open the header serves as the label of the replace box right below it.
    // Closed, it sums up the settings that are hidden.
    if (!m_optionsHeader->isConcealed()) {
        m_optionsHeader->setText(tr("Replace with:"));
        return;
    }
    // Without settings this keeps its default values, and the summary is made from those.
    FindParameters stored;
    if (environmentSettings)
        environmentSettings->findInFilesOptions(stored);
    QStringList parts;
    if (const QString options = stored.optionsText(); !options.isEmpty())
        parts << options;
    if (const QString pattern = filePattern(); !pattern.isEmpty())
        parts << pattern;
    // Options text "A" and pattern "B" give "Additional options: A, B". An empty part is left out
    // beforehand, so no stray comma appears.
    m_optionsHeader->setText(parts.isEmpty()
                                 ? tr("Additional options")
                                 : tr("Additional options: ") + parts.join(QLatin1String(", ")));
}

void FindWindow::contextChanged()
{
    // Stores the displayed text and not the index; the constructor looks that text up again among
    // the entries.
    if (EnvironmentPropertyValue *option = findOption(&EnvironmentSettings::findInFilesLookIn))
        option->setValue(m_lookInCombo->currentText());
    updateAppearance();
}

void FindWindow::fileTypeChanged()
{
    // Runs at each change of the text, typed or set by findInFiles, so the file types of a search
    // handed in from elsewhere are stored too.
    if (EnvironmentPropertyValue *option =
            findOption(&EnvironmentSettings::findInFilesFileTypes))
        option->setValue(m_fileTypeCombo->currentText());
}

void FindWindow::optionsRevealed()
{
    updateAppearance();
    // The wording depends on whether the options are open, so both this slot and optionsConcealed
    // rebuild it.
    updateTitle();
}

void FindWindow::optionsConcealed()
{
    updateAppearance();
    updateTitle();
}

void FindWindow::popupMenu()
{
    // sender is null when this is called directly and not by a signal; the window's own list
    // button is used then.
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        button = m_listButton;
    if (QMenu *menu = button->menu()) {
        for (QAction *action : menu->actions()) {
            // Brings the check mark in line with the option before the menu opens, since showMenu
            // returns only once the menu is closed.
            if (action->data().toInt() == 1) {
                action->setCheckable(true);
                action->setChecked(findOptionOn(&EnvironmentSettings::findInFilesFlatList));
            }
        }
        button->showMenu();
    }
}

// The number is ignored, as the menu has a single action. The option is flipped from its own
// stored value, not from the action's check mark. The rows on show keep their layout, and the next
// search picks up the change.
void FindWindow::activated(int)
{
    if (EnvironmentPropertyValue *option = findOption(&EnvironmentSettings::findInFilesFlatList))
        option->setValue(!option->toBool());
}
