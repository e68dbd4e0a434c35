// The code editor's context menu over the text: the editor's own commands
// beside the main window's actions, which it finds by their names in the
// window's action holder (an action the window lacks leaves its entry out).
#include "editor/codeedit.h"
#include "editor/codeedit_p.h"

#include "editor/codeeditencoding.h"
#include "editor/codeeditmenuproject.h"
#include "editor/codeeditparser.h"
#include "editor/codemodel.h"
#include "editortools/projectiterator.h"
#include "foundation/productidentity.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/menutitle.h"
#include "gui/popupmenuchooser.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvanslider.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "settings/environmentsettings.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectselector.h"
#include "projectwindow/projectwindow.h"

#include <QContextMenuEvent>
#include <QSlider>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The chooser runContextMenu asks for an entry in place of opening the menu on screen; null means
// the menu is shown. One pointer serves every editor and nothing here deletes it, so whoever
// installs a chooser must keep it alive until another one or null replaces it.
PopupMenuChooser *s_menuChooser = nullptr;

// The main window's actions by the role the menu gives them.
namespace Role {
// These are plain strings matched at run time, so a misspelt name still compiles and shows up just
// as a missing entry.
constexpr const char *goToDefinition = "EditGoToDefinition";
constexpr const char *goToDeclaration = "EditGoToDeclaration";
constexpr const char *findInSolution = "EditFindInSolution";
constexpr const char *findInFiles = "EditFindInFiles";
constexpr const char *findHelp = "HelpFindHelp";
constexpr const char *findReferences = "EditFindReferences";
constexpr const char *general = "ViewProperties";
constexpr const char *runToCursor = "DebugRunToCursor";
constexpr const char *setNextStatement = "DebugSetNextStatement";
constexpr const char *showNextStatement = "DebugShowNextStatement";
constexpr const char *quickWatch = "DebugQuickWatch";
constexpr const char *addWatch = "DebugAddWatch";
constexpr const char *locateMemory = "DebugLocateMemory";
constexpr const char *addToLocals = "DebugAddToLocals";
constexpr const char *elementProperties = "ProjectElementProperties";
constexpr const char *excludeFromBuild = "ProjectExcludeFromBuild";
constexpr const char *removeElement = "ProjectDeleteElement";
constexpr const char *checkSyntax = "BuildCheckSyntax";
constexpr const char *buildSelection = "BuildSelection";
constexpr const char *cut = "EditCut";
constexpr const char *copy = "EditCopy";
constexpr const char *paste = "EditPaste";
constexpr const char *viewWhitespace = "ViewWhitespace";
constexpr const char *smallerText = "ViewSmallerText";
constexpr const char *largerText = "ViewLargerText";
constexpr const char *options = "ToolsOptions";
} // namespace Role

// The window's action showing the name in its text, for as long as the
// menu runs.
QAction *addNamed(QMenu *menu, const char *role, const QString &name,
                  QList<ZorvanAction *> *named)
{
    // The lookup may give null. The cast below then gives null too, the renaming is skipped, and
    // addMenuCopy is left to add nothing.
    QAction *action = mainWindowAction(role);
    if (auto *z = qobject_cast<ZorvanAction *>(action)) {
        // The name goes onto the window's own action, not onto a private copy, so it outlasts this
        // menu unless somebody sets it back to empty.
        z->setMenuTextWithName(name);
        // A caller that passes a list gets the action back for textContextMenu to reset; a caller
        // that passes null leaves the name on the action.
        if (named)
            named->append(z);
    }
    // Callers use the result as a yes or no: null tells them the menu gained no entry.
    return addMenuCopy(menu, action);
}

} // namespace

QString CodeEdit::menuDisplayName(const QString &text)
{
    // Runs of spaces, tabs and line breaks become one space and the ends are trimmed, so a
    // selection over several lines still makes a one-line label: "foo", a line break, a tab and
    // "bar" give "foo bar".
    QString shown = text.simplified();
    // A name of exactly 20 characters stays whole. One of 21 is cut to 20 plus three dots, which
    // with the quotes below makes 25 characters.
    if (shown.size() > 20)
        shown = shown.left(20) + QStringLiteral("...");
    // A selection of nothing but white space is empty by now and stays empty rather than becoming
    // a pair of quotes.
    if (!shown.isEmpty())
        shown = QLatin1Char('"') + shown + QLatin1Char('"');
    return shown;
}

void setCodeEditMenuChooser(PopupMenuChooser *chooser)
{
    s_menuChooser = chooser;
}

bool CodeEdit::codeModelUsable() const
{
    // A busy model takes no request, so its commands would do nothing. The
    // model reads what the C parser reads, whatever the host keeps of the
    // language's settings: the window enables its own code-model commands on
    // the same test, so the menu never hides what the window offers.
    return codeModel && !codeModel->isBusy() && const_cast<CodeEdit *>(this)->isCParsed();
}

bool CodeEdit::hasDebuggerInterface() const
{
    return mainWindow && mainWindow->debuggerInterface();
}

void CodeEdit::textContextMenu(QContextMenuEvent *event)
{
    // The menu lives on the stack for the length of this call. That works because runContextMenu
    // returns after the choice is made, and the submenus created with it as parent are destroyed
    // along with it.
    ZorvanPopupMenu menu(this);
    QList<ZorvanAction *> named;
    buildContextMenu(&menu, &named);
    runContextMenu(&menu, event->globalPos());
    // An empty name gives the window's actions their ordinary text back. This has to wait until
    // the menu has run, or its entries could lose the word while the user is still reading them.
    for (ZorvanAction *action : named)
        action->setMenuTextWithName(QString());
}

void CodeEdit::marginContextMenu(QContextMenuEvent *event)
{
    // Accepting the event stops Qt from offering it to the parent widget, which might open a
    // second menu.
    event->accept();
    ZorvanPopupMenu menu(this);
    // The entries come from the GUI builder under this menu name; without a builder the menu stays
    // empty. No action is given a name here, so there is nothing to put back afterwards.
    if (guiBuilder)
        guiBuilder->populateWidget(&menu, QStringLiteral("CodeEditMarginMenu"));
    runContextMenu(&menu, event->globalPos());
}

// Without its shortcuts, at the place; the chooser picks instead of a
// person when one is set.
void CodeEdit::runContextMenu(ZorvanPopupMenu *menu, const QPoint &globalPosition)
{
    ZorvanPopupMenu::removeAccels(menu);
    if (s_menuChooser) {
        // An id that belongs to no entry finds no action and does nothing. A disabled entry is not
        // triggered either, so a chooser can do no more than a person clicking the menu could.
        const int id = s_menuChooser->choose(menu, globalPosition);
        if (QAction *action = menu->findActionForId(id); action && action->isEnabled())
            action->trigger();
    } else {
        // exec runs its own event loop and returns once the menu has closed. The callers depend on
        // that: their menu is a local object, and textContextMenu resets the names straight
        // afterwards.
        menu->exec(globalPosition);
    }
}

namespace {

// The configuration the menu's project entries are resolved in.
QString codeEditMenuConfiguration()
{
    // Read afresh at each call, so a change of the active configuration counts from the next
    // question on. Without a main window the common configuration stands in.
    return mainWindow ? mainWindow->buildConfiguration() : commonConfiguration();
}

// The project window's and the project system's answers.
class ProjectWindowMenuProject : public CodeEditMenuProject
{
public:
    ProjectElement *fileElement(const Path &file) override
    {
        if (file.isEmpty() || !projectSystem || !projectSystem->solution())
            return nullptr;
        // When there is a project window its answer is final, even a null one. The search through
        // the solution below serves hosts that run without that window.
        if (projectWindow)
            return projectWindow->findFileElement(file.toString());
        return ProjectSystem::findElementForFile(projectSystem->solution(),
                                                 codeEditMenuConfiguration(), file);
    }
    ProjectElement *selectedFileElement(const Path &file) override
    {
        // A hidden explorer counts as having no selection, so its commands are not offered for an
        // element the user can't see selected.
        if (!projectWindow || !projectWindow->isVisible() || file.isEmpty())
            return nullptr;
        ProjectElement *selected = projectWindow->selectedElement();
        // The selected element's path is worked out in the active configuration and must equal the
        // editor's file; a selected element with another path gives null.
        if (!selected || ProjectSystem::elementPath(selected, codeEditMenuConfiguration()) != file)
            return nullptr;
        return selected;
    }
    bool solutionHasProjects() override
    {
        // A loaded solution is not enough: the iterator must also find a project in it, since
        // otherwise there would be nothing to add a file to.
        return projectSystem && projectSystem->solution()
            && !ProjectIterator().matches(QString()).isEmpty();
    }
    bool hasOwnBuildStep(ProjectElement *element) override
    {
        // A null element is allowed and gives false.
        return element && projectSystem
            && projectSystem->hasOwnBuildStep(element, codeEditMenuConfiguration());
    }
};

// The installed answerer, or null for the built-in one. It is shared by all editors and not
// deleted here.
CodeEditMenuProject *s_menuProject = nullptr;

} // namespace

CodeEditMenuProject *CodeEditMenuProject::instance()
{
    // Built on the first call and kept until the program ends. It holds no data of its own and
    // reads the global windows and project system at each question, so it can be created before
    // they exist.
    static ProjectWindowMenuProject projectWindowAnswers;
    return s_menuProject ? s_menuProject : &projectWindowAnswers;
}

void CodeEditMenuProject::setInstance(CodeEditMenuProject *project)
{
    s_menuProject = project;
}

// Fills an empty menu from the state of this moment: the word at the caret, the code model, the
// debugger and the project. It is run anew for each menu, so no entry has to be updated later. Two
// effects reach beyond the menu: window actions given the word, collected in named for the caller
// to reset, and the window's context project, which stays set.
void CodeEdit::buildContextMenu(ZorvanPopupMenu *menu, QList<ZorvanAction *> *named)
{
    // The word as it stands decides whether the word commands appear; the shortened form below is
    // used for labels alone.
    const QString word = getCaretWordOrSelection();
    const QString shown = menuDisplayName(word);
    // Asked once and kept, so the go-to entries and the find-references entry further down agree
    // even if the model becomes busy while the menu is being built.
    const bool codeModelHere = codeModelUsable();

    if (codeModelHere) {
        addMenuCopy(menu, mainWindowAction(Role::goToDefinition));
        addMenuCopy(menu, mainWindowAction(Role::goToDeclaration));
        // addMenu returns the submenu's own action, so setting its text sets the submenu's title.
        QAction *includes = menu->addMenu(includeFilesMenu());
        includes->setText(QStringLiteral("Go to &Included File"));
        QAction *functions = menu->addMenu(gotoFunctionMenu());
        functions->setText(QStringLiteral("Go to &Function"));
        menu->addSeparator();
    }
    if (!word.isEmpty()) {
        const bool tools = mainWindow && mainWindow->hasTools();
        // Created before it is known whether anything will go in. The entries decide that below,
        // and an unused one is deleted there.
        auto *extras = new ZorvanPopupMenu(menu);
        extras->setTitle(QStringLiteral("Find E&xtras"));
        if (tools)
            addMenuTitle(extras, QStringLiteral("In %1...").arg(QString::fromUtf8(productName())));
        bool finds = false;
        // addNamed stands before the "or" so that it runs for each role. The other way round, a
        // first entry that was added would cut the test short and the remaining two would be left
        // out.
        for (const char *role : {Role::findInSolution, Role::findInFiles, Role::findHelp})
            finds = addNamed(extras, role, shown, named) || finds;
        if (tools) {
            addMenuTitle(extras, QStringLiteral("On the Web..."));
            mainWindow->addToolMenuItems(extras);
        }
        // Done after the tools have put in their items, so that these lose their shortcuts too.
        ZorvanPopupMenu::removeAccels(extras);
        menu->addSeparator();
        // Passing null instead of the list leaves the word on the window's action after the menu
        // has closed.
        if (codeModelHere)
            addNamed(menu, Role::findReferences, shown, nullptr);
        // A host without these finds and tools would offer an empty menu.
        if (finds || tools)
            menu->addMenu(extras);
        else
            delete extras;
    }
    menu->addSeparator();
    addMenuCopy(menu, mainWindowAction(Role::general));
    if (hasDebuggerInterface())
        menu->insertItem(QStringLiteral("Edit Breakpoint..."), this, &CodeEdit::editBreakpoint);
    // With a debug context the menu offers the full set of word commands; without one, the branch
    // below keeps just the two watch entries.
    if (mainWindow && mainWindow->hasDebugContext()) {
        // These three entries depend on the state being exactly 3. In other states they are left
        // out, while the word commands below still appear.
        if (mainWindow->debugState() == 3) {
            addMenuCopy(menu, mainWindowAction(Role::runToCursor));
            addMenuCopy(menu, mainWindowAction(Role::setNextStatement));
            addMenuCopy(menu, mainWindowAction(Role::showNextStatement));
        }
        if (!word.isEmpty()) {
            menu->addSeparator();
            addNamed(menu, Role::quickWatch, shown, named);
            addNamed(menu, Role::addWatch, shown, named);
            addNamed(menu, Role::locateMemory, shown, named);
            // Keeps its name: the data tips show it too.
            addNamed(menu, Role::addToLocals, shown, nullptr);
            menu->insertItem(QStringLiteral("Go To Disassembly"), this,
                             &CodeEdit::locateDisassembly);
        }
    } else if (!word.isEmpty()) {
        menu->addSeparator();
        addNamed(menu, Role::quickWatch, shown, named);
        addNamed(menu, Role::addWatch, shown, named);
    }
    // The project explorer's commands, when its selection is this file.
    CodeEditMenuProject *project = CodeEditMenuProject::instance();
    // The element itself is not used, just whether there is one. Nothing here hands these commands
    // the file, so they are offered only when the explorer's selection already matches it.
    if (project->selectedFileElement(m_path)) {
        menu->addSeparator();
        addMenuCopy(menu, mainWindowAction(Role::elementProperties));
        addMenuCopy(menu, mainWindowAction(Role::excludeFromBuild));
        addMenuCopy(menu, mainWindowAction(Role::removeElement));
    }
    // Unlike the test above, this needs no selection in the explorer. It is null for a file
    // outside the solution, which leaves out the build entry and clears the context project
    // further down.
    ProjectElement *fileElement = project->fileElement(m_path);
    menu->addSeparator();
    addMenuCopy(menu, mainWindowAction(Role::checkSyntax));
    if (fileElement && project->hasOwnBuildStep(fileElement))
        addMenuCopy(menu, mainWindowAction(Role::buildSelection));
    menu->insertItem(QStringLiteral("Compare To Dis&k Copy"), this, &CodeEdit::compareToDisk);
    if (project->solutionHasProjects()) {
        auto *addTo = new ZorvanPopupMenu(menu);
        addTo->setTitle(QStringLiteral("&Add File to Project"));
        auto *selector = new ProjectSelector(addTo, "AddFileToProjectSelector");
        selector->setMinimumWidth(scaledToFont(370, selector));
        selector->setContentsMargins(1, 1, 1, 1);
        // A click inside an embedded widget doesn't close a popup as triggering an entry does, so
        // the menu is closed by hand. Closing merely hides it, and exec returns after this handler
        // has finished, so the captured pointer is valid throughout.
        connect(selector, &ProjectSelector::projectSelected, this, [this, menu](const QString &project) {
            menu->close();
            addFileToProject(project);
        });
        auto *selectorAction = new QWidgetAction(addTo);
        // The widget action takes ownership of the selector and belongs to the submenu itself, so
        // the whole group goes when the menu does.
        selectorAction->setDefaultWidget(selector);
        addTo->addAction(selectorAction);
        menu->addMenu(addTo);
    }
    menu->addSeparator();
    addMenuCopy(menu, mainWindowAction(Role::cut));
    addMenuCopy(menu, mainWindowAction(Role::copy));
    addMenuCopy(menu, mainWindowAction(Role::paste));
    menu->addSeparator();
    if (mainWindow) {
        // The tools now act on this file's element.
        mainWindow->setContextProject(fileElement);
        // This menu belongs to the window and is fetched after the context project is set, so that
        // the emptiness test below speaks about this file and not the previous one.
        QMenu *tools = mainWindow->toolsContextMenu();
        tools->setTitle(QStringLiteral("&Tools"));
        // Only the tools that apply to the file are in it: none, no menu.
        if (!tools->isEmpty())
            menu->addMenu(tools);
    }
    menu->addMenu(optionsMenu(menu));
}

// Builds the submenu with its parent as owner, and each nested menu with the submenu as owner, so
// the caller has nothing to delete. Ticks and slider positions are read once here, which suffices
// because a new submenu is built for each context menu.
ZorvanPopupMenu *CodeEdit::optionsMenu(QWidget *parent)
{
    auto *options = new ZorvanPopupMenu(parent);
    options->setTitle(QStringLiteral("Option&s"));
    // The window's own command is preferred. Where it is missing, the editor's command takes its
    // place and needs its tick set by hand from the editor's options.
    if (!addMenuCopy(options, mainWindowAction(Role::viewWhitespace))) {
        const int id = options->insertItem(QStringLiteral("View &Whitespace"), this,
                                           &CodeEdit::viewWhitespace);
        options->setItemChecked(id, m_options.showWhitespace);
    }
    // The editor's options the menu lets the user flip, bound through the
    // GUI builder; the completion options come with the code model.
    if (guiBuilder && environmentSettings) {
        const EnvironmentSettings::EditorOptions &e = environmentSettings->editorOptions;
        // The two options after the code templates are the host's own
        // code-model options: the space before a completed call's bracket
        // and the diagnostic pop-up at the caret.
        for (EnvironmentPropertyValue *value :
             {e.suggestWhileTyping, e.suggestionAcceptKey, e.completeWholeIdentifier,
              e.codeModelCompletionOption, e.suggestCodeTemplates, e.spaceBeforeParenthesis,
              e.showDiagnosticPopups, e.shadeSkippedRanges, e.showCodeModelTips,
              e.highlightSelectedText})
            guiBuilder->addPropertyMenuItem(options, value, QString());
    }
    options->addSeparator();

    auto *textSize = new ZorvanPopupMenu(options);
    textSize->setTitle(QStringLiteral("&Text Size"));
    auto *textSlider = new ZorvanSlider(textSize, "TextSizeSlider");
    textSlider->setContentsMargins(2, 2, 2, 2);
    // The steps look like the window's own smaller- and larger-text commands.
    const std::pair<QToolButton *, const char *> steps[] = {
        {textSlider->decreaseButton(), Role::smallerText},
        {textSlider->increaseButton(), Role::largerText}};
    // If the window lacks the action, or the action has no picture, the slider's button keeps the
    // icon it came with.
    for (const auto &[button, role] : steps)
        if (QAction *action = mainWindowAction(role); action && !action->icon().isNull())
            button->setIcon(action->icon());
    QSlider *slider = textSlider->slider();
    slider->setOrientation(Qt::Horizontal);
    slider->setMinimumSize(scaledToFont(QSize(100, 20), slider));
    // The range is set before the value because a slider forces its value into the range it has at
    // that moment. The signal is connected last, so that setting the starting value doesn't call
    // setFontSize.
    slider->setRange(minTextSize, maxTextSize);
    slider->setPageStep(3);
    slider->setValue(m_fonts[0].pointSize());
    connect(slider, &QSlider::valueChanged, this, &CodeEdit::setFontSize);
    // Moving the slider changes the size at once through setFontSize; a click on this button is
    // what calls saveTextSize.
    auto *keep = new QToolButton(textSlider);
    keep->setObjectName(QStringLiteral("KeepTextSize"));
    keep->setAutoRaise(true);
    // The text shows where the picture is missing.
    keep->setIcon(*saveIcon());
    keep->setText(QStringLiteral("Keep"));
    keep->setToolTip(QStringLiteral("Make text size change permanent"));
    textSlider->currentRow()->addWidget(keep);
    connect(keep, &QToolButton::clicked, this, &CodeEdit::saveTextSize);
    auto *textAction = new QWidgetAction(textSize);
    textAction->setDefaultWidget(textSlider);
    textSize->addAction(textAction);
    options->addMenu(textSize);

    auto *tabSize = new ZorvanPopupMenu(options);
    tabSize->setTitle(QStringLiteral("Ta&b Size"));
    auto *tabSlider = new ZorvanSlider(tabSize, "TabSizeSlider");
    tabSlider->slider()->setOrientation(Qt::Horizontal);
    // A tab size outside 2 to 16 is shown as the nearest end, so 1 appears as 2. Because the
    // signal is connected after the value is set, opening the menu leaves the real tab size alone.
    tabSlider->slider()->setRange(2, 16);
    tabSlider->slider()->setPageStep(1);
    tabSlider->slider()->setValue(this->tabSize());
    connect(tabSlider->slider(), &QSlider::valueChanged, this, [this](int size) { setTabSize(size); });
    auto *tabAction = new QWidgetAction(tabSize);
    tabAction->setDefaultWidget(tabSlider);
    tabSize->addAction(tabAction);
    options->addMenu(tabSize);

    // A parser's position in this list is its identity: the same index goes to parserByIndex for
    // the tick and to setSyntaxHighlight for the choice, so the names must not be sorted or
    // filtered here. An empty list leaves out the whole submenu, including its "None" entry.
    const QStringList parsers = CodeEditParser::parserNames();
    if (!parsers.isEmpty()) {
        auto *highlighting = new ZorvanPopupMenu(options);
        highlighting->setTitle(QStringLiteral("Syntax &Highlighting"));
        CodeEditParser *current = m_core.buffer().parser();
        const int noneId = highlighting->insertItem(QStringLiteral("&None"));
        highlighting->setItemChecked(noneId, current == nullptr);
        connect(highlighting->findActionForId(noneId), &QAction::triggered, this,
                [this] { setSyntaxHighlight(CodeEditParser::noParser); });
        for (int i = 0; i < parsers.size(); ++i) {
            const int id = highlighting->insertItem(parsers.at(i));
            // Testing current first keeps a row from being ticked by two nulls comparing equal
            // when the editor has no parser; "None" carries the tick then.
            highlighting->setItemChecked(id, current && current == CodeEditParser::parserByIndex(i));
            // The index is captured by value, because the entry is triggered long after the loop
            // has ended.
            connect(highlighting->findActionForId(id), &QAction::triggered, this,
                    [this, i] { setSyntaxHighlight(i); });
        }
        options->addMenu(highlighting);
    }

    // The submenu needs both the setting and its property class, since the class supplies the
    // style names. If either is missing it is left out.
    if (PropertyValue *style = environmentSettings
            ? environmentSettings->editorOptions.formatterStyle
            : nullptr;
        style && style->propertyClass()) {
        auto *formatting = new ZorvanPopupMenu(options);
        formatting->setTitle(QStringLiteral("Code &Formatting"));
        const QStringList styles = style->propertyClass()->enumerates();
        // The stored number is used as a position in the list of names, so a value of 2 ticks the
        // third style. A value outside the list ticks none.
        const int current = style->toInt();
        for (int i = 0; i < styles.size(); ++i) {
            const int id = formatting->insertItem(styles.at(i));
            formatting->setItemChecked(id, i == current);
            connect(formatting->findActionForId(id), &QAction::triggered, this,
                    [this, i] { setFormatterStyle(i); });
        }
        options->addMenu(formatting);
    }

    auto *encodings = new ZorvanPopupMenu(options);
    encodings->setTitle(QStringLiteral("Text Encoding"));
    const QStringList names = textCodecNames();
    for (int i = 0; i < names.size(); ++i) {
        const int id = encodings->insertItem(names.at(i));
        // The tick goes by exact name and the choice by position, so textCodecNames must keep the
        // order setTextCodecByIndex expects. If the editor's codec name is not in the list, no row
        // is ticked.
        encodings->setItemChecked(id, names.at(i) == m_codecName);
        connect(encodings->findActionForId(id), &QAction::triggered, this,
                [this, i] { setTextCodecByIndex(i); });
    }
    options->addMenu(encodings);

    auto *endings = new ZorvanPopupMenu(options);
    endings->setTitle(QStringLiteral("Line &Endings"));
    // While the file's ending is unknown, the tick shows the default from the options: with an
    // unknown ending and a default of Lf, the Unix row is ticked. m_lineEnding itself is not
    // changed by this.
    const int ending =
        m_lineEnding == CodeEditEncoding::UnknownEnding ? m_options.defaultLineEnding : m_lineEnding;
    const int crlf = endings->insertItem(QStringLiteral("&Windows\t(CR+LF)"), this,
                                         &CodeEdit::setLineEndingCRLF);
    const int lf = endings->insertItem(QStringLiteral("&Unix\t(LF)"), this,
                                       &CodeEdit::setLineEndingLF);
    const int cr = endings->insertItem(QStringLiteral("&OS-9\t(CR)"), this,
                                       &CodeEdit::setLineEndingCR);
    endings->setItemChecked(crlf, ending == CodeEditEncoding::CrLf);
    endings->setItemChecked(lf, ending == CodeEditEncoding::Lf);
    endings->setItemChecked(cr, ending == CodeEditEncoding::Cr);
    options->addMenu(endings);
    options->addSeparator();
    addMenuCopy(options, mainWindowAction(Role::options));
    // Comes last so that the entries added above, the copied window actions among them, are all in
    // place when the shortcuts are removed.
    ZorvanPopupMenu::removeAccels(options);
    return options;
}
