/*
 * Lists the symbols of one executable, flat or grouped, with optional columns and a text filter.
 * update() collects the symbol tables, from the debugger in a debug context and otherwise from the
 * active output file; executableSelected() reads one table to its end and passes each symbol to
 * addSymbol(), which drops it or gives it to a row. Columns and grouping live in environment
 * settings: the menu actions write them, then setUpColumns() and setUpGrouping() bring actions and
 * list into line and refill. A hidden window is emptied instead, and m_upToDate tells showEvent()
 * that a fill is due.
 */
#include "debugviews/symbolswindow.h"

#include "debugviews/breakpointwindow.h"
#include "debugviews/debugwindows.h"
#include "debugviews/symbolslistviewitem.h"
#include "debugviews/watchwindow.h"
#include "editor/codeedit.h"
#include "editortools/findwindow.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/symbolinfo.h"
#include "foundation/findparameters.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/listviewtextexporter.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/pagedialog.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/folderlistviewitem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

// A QPointer becomes null by itself when the window is destroyed, so symbolsWindow() returns null
// both before the window exists and after it has gone.
QPointer<SymbolsWindow> &symbolswindowWindowSlot()
{
    static QPointer<SymbolsWindow> window;
    return window;
}

struct SymbolswindowColumnSpec
{
    const char *title;
    bool rightAligned;
    bool shownByDefault;
};

// Indexed by SymbolsWindow::Column, so the entries must keep the order of that enum. A title also
// completes the name of the column's setting, so changing one makes the column use a different
// setting.
constexpr SymbolswindowColumnSpec symbolswindowColumnSpecs[SymbolsWindow::ColumnCount] = {
    { "Value", false, false },    { "Range", false, true },      { "Size", true, true },
    { "Section", false, true },   { "Type", false, false },      { "Frame Size", true, false },
    { "Code", true, false },      { "Data", true, false },       { "Const", true, false },
};

// A column's setting adds a space and the title to this prefix, as in "Environment/Symbol
// Browser/Display Frame Size"; settingChanged() recognises the columns by the prefix alone.
const QString displayPrefix = QStringLiteral("Environment/Symbol Browser/Display");
const QString groupingName = QStringLiteral("Environment/Symbol Browser/Group By");
const QString unknownGroup = QStringLiteral("(Unknown)");

// An empty result, for a kind not listed, makes addSymbol() leave the symbol at the top level.
QString kindGroup(int kind)
{
    switch (kind) {
    case SymbolInfo::SourceFile:
        return QStringLiteral("Source Files");
    case SymbolInfo::Variable:
        return QStringLiteral("Variables");
    case SymbolInfo::Section:
        return QStringLiteral("Sections");
    case SymbolInfo::Label:
        return QStringLiteral("Labels");
    case SymbolInfo::Equate:
        return QStringLiteral("Equates");
    case SymbolInfo::Function:
        return QStringLiteral("Functions");
    default:
        return QString();
    }
}

// The file name part of a path text, whichever separator it uses.
QString fileNamePart(const QString &path)
{
    // A separator that does not occur counts as -1. For "C:\src/main.c" the larger index is 6, so
    // the text from 7 on is "main.c"; a bare "main.c" gives -1 + 1 = 0 and stays whole.
    return path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace

SymbolsWindow *symbolsWindow()
{
    return symbolswindowWindowSlot();
}

// The order of construction matters: the settings come first because the column actions read them,
// and the list and all actions must exist before setUpColumns() and setUpGrouping(), which change
// both.
SymbolsWindow::SymbolsWindow(QWidget *parent, const char *name) : ZorvanDockWindow(parent, name)
{
    setWindowTitle(tr("Symbols"));
    const QString internal = QStringLiteral("(Internal)");
    for (int column = 0; column < ColumnCount; ++column) {
        // The class is owned by m_columnClasses and the value is given a bare pointer to it, so a
        // class must not be replaced while its value is in use.
        m_columnClasses[column] = std::make_unique<PropertyClass>(
            displayPrefix + QLatin1Char(' ') + QLatin1String(symbolswindowColumnSpecs[column].title), internal,
            internal, internal, internal,
            PropertyClass::BooleanDefault(symbolswindowColumnSpecs[column].shownByDefault), 0);
        m_columnSettings[column] =
            std::make_unique<EnvironmentPropertyValue>(m_columnClasses[column].get(), 1);
    }
    // The default "1" is an index into the grouping actions, where 1 is "Group by Source File".
    m_groupingClass = std::make_unique<PropertyClass>(groupingName, internal, internal, internal,
                                                      internal, QStringLiteral("1"),
                                                      PropertyClass::Integer);
    m_grouping = std::make_unique<EnvironmentPropertyValue>(m_groupingClass.get(), 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    m_executableBox = new QComboBox(this);
    m_executableBox->setObjectName(QStringLiteral("executables"));
    m_executableBox->hide();
    m_filterBox = new SearchBox(this, "symbols-filter");
    m_groupingButton = new QToolButton(this);
    m_groupingButton->setPopupMode(QToolButton::InstantPopup);
    m_columnsButton = new QToolButton(this);
    m_columnsButton->setText(tr("Columns"));
    m_columnsButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_executableBox);
    bar->addWidget(m_filterBox, 1);
    bar->addWidget(m_groupingButton);
    bar->addWidget(m_columnsButton);
    mainLayout()->addLayout(bar);

    m_listView = new ZorvanListView(this, "symbols-list");
    m_listView->addColumn(tr("Name"));
    // The names take the room the other columns leave, so that a narrow
    // window shortens them rather than pushing Size and Section out of sight.
    m_listView->setColumnWidthMode(0, Q3ListView::Manual);
    m_listView->setResizeMode(Q3ListView::NoColumn);
    m_listView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_listView->setAllColumnsShowFocus(true);
    mainLayout()->addWidget(m_listView);

    auto *columnsMenu = new QMenu(m_columnsButton);
    for (int column = 0; column < ColumnCount; ++column) {
        const QString title = tr(symbolswindowColumnSpecs[column].title);
        auto *action = new ZorvanAction(title, QIcon(), title, QKeySequence(), this, nullptr, true);
        // The state is set before toggled is connected, so building the menu does not run
        // columnDisplayChanged() and write the settings.
        action->setOn(m_columnSettings[column]->toBool());
        columnsMenu->addAction(action);
        connect(action, &Q3Action::toggled, this, &SymbolsWindow::columnDisplayChanged);
        m_columnActions[column] = action;
    }
    m_columnsButton->setMenu(columnsMenu);

    struct GroupingSpec
    {
        const char *text;
        const QPixmap *(*pixmap)();
        void (SymbolsWindow::*slot)();
    };
    // The position in this table is the number stored in the grouping setting. setUpGrouping() and
    // cycleGroupByType() index the actions with it, so the order has to agree with the values of
    // BySection, BySourceFile, ByType and NoGrouping.
    const GroupingSpec groupings[] = {
        { "Group by Section", sectionSymbolPixmap, &SymbolsWindow::groupBySection },
        { "Group by Source File", documentPixmap, &SymbolsWindow::groupBySourceFile },
        { "Group by Type", functionSymbolPixmap, &SymbolsWindow::groupByType },
        { "No Grouping", variableSymbolPixmap, &SymbolsWindow::groupByNone },
    };
    auto *groupingMenu = new QMenu(m_groupingButton);
    for (int grouping = 0; grouping < 4; ++grouping) {
        const GroupingSpec &spec = groupings[grouping];
        auto *action = new ZorvanAction(tr(spec.text), *spec.pixmap(), tr(spec.text), QKeySequence(),
                                        this, nullptr, true);
        groupingMenu->addAction(action);
        connect(action, &Q3Action::activated, this, spec.slot);
        m_groupingActions[grouping] = action;
    }
    m_groupingButton->setMenu(groupingMenu);

    m_goToDefinition = new ZorvanAction(tr("Go To Definition"), QIcon(), tr("&Go To Definition"),
                                        QKeySequence(), this);
    m_watchAction = new ZorvanAction(tr("Add To Watch"), QIcon(), tr("Add To &Watch"), QKeySequence(), this);
    m_breakpointAction = new ZorvanAction(tr("Set Breakpoint"), QIcon(), tr("Set &Breakpoint"),
                                          QKeySequence(), this);
    m_memoryAction = new ZorvanAction(tr("Locate Memory"), QIcon(), tr("Locate &Memory"), QKeySequence(), this);
    m_disassemblyAction = new ZorvanAction(tr("Go To Disassembly"), QIcon(), tr("Go To &Disassembly"),
                                           QKeySequence(), this);
    connect(m_goToDefinition, &Q3Action::activated, this, &SymbolsWindow::goToDefinition);
    connect(m_watchAction, &Q3Action::activated, this, &SymbolsWindow::addToWatch);
    connect(m_breakpointAction, &Q3Action::activated, this, &SymbolsWindow::setExpressionBreakpoint);
    connect(m_memoryAction, &Q3Action::activated, this, &SymbolsWindow::locateMemory);
    connect(m_disassemblyAction, &Q3Action::activated, this, &SymbolsWindow::locateDisassembly);

    connect(m_executableBox, qOverload<int>(&QComboBox::activated), this,
            &SymbolsWindow::executableSelected);
    // Each edit of the filter reads the current table again from the start; an empty box means
    // there is no table to read.
    connect(m_filterBox->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (m_executableBox->count() > 0)
            executableSelected(m_executableBox->currentIndex());
    });
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &SymbolsWindow::selectionChanged);
    connect(m_listView, &Q3ListView::contextMenuRequested, this, &SymbolsWindow::contextMenuRequested);
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            [this](Q3ListViewItem *) { goToDefinition(); });
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &SymbolsWindow::settingChanged);
    // Rows find their column numbers through symbolsWindow(), so the slot is set before the two
    // calls below, which fill the list if the window is already visible.
    symbolswindowWindowSlot() = this;
    setUpColumns();
    setUpGrouping();
    selectionChanged(nullptr);
}

SymbolsWindow::~SymbolsWindow()
{
    // The rows read the column numbers while they go.
    m_listView->clear();
}

EnvironmentPropertyValue *SymbolsWindow::columnSetting(Column column) const
{
    return m_columnSettings[column].get();
}

// Fills m_executableBox and m_tables in step, so that an index in the box is also the index of its
// table. A debug context without symbol tables does not fall back to the output file; the list is
// then left empty.
void SymbolsWindow::update()
{
    m_executableBox->clear();
    m_tables.clear();
    if (mainWindow && mainWindow->hasDebugContext()) {
        DebuggerInterface *debugger = mainWindow->debuggerInterface();
        const QStringList names = debugger ? debugger->symbolTableNames() : QStringList();
        for (int index = 0; index < names.size(); ++index) {
            m_executableBox->insertItem(index, fileNamePart(names[index]));
            m_tables.append(debugger->symbolTable(names[index]));
        }
        if (!names.isEmpty()) {
            // The last table is the one shown: of three names, index 2 is selected. The box
            // appears from two names up. setCurrentIndex() does not emit activated, so the fill
            // has to be called directly.
            m_executableBox->setVisible(m_executableBox->count() >= 2);
            m_executableBox->setCurrentIndex(m_executableBox->count() - 1);
            executableSelected(m_executableBox->count() - 1);
            return;
        }
    } else if (OutputFileInfo *info = mainWindow ? mainWindow->activeOutputFileInfo(false) : nullptr) {
        // A single file needs no choice, yet its name goes into the hidden box, because the
        // filter, exportAsText() and goToDefinition() all consult the box.
        m_executableBox->insertItem(0, info->filePath().fileName());
        m_tables.append(info);
        m_executableBox->hide();
        m_executableBox->setCurrentIndex(0);
        executableSelected(0);
        return;
    }
    m_listView->clear();
    m_executableBox->hide();
}

// To be called when the symbol data has changed: a visible window reads the new data at once, a
// hidden one when it is next shown.
void SymbolsWindow::invalidate()
{
    m_upToDate = false;
    refreshOrClear();
}

// The hidden branch does not touch m_upToDate, so a caller must have set it to false beforehand;
// otherwise showEvent() would leave the cleared list empty.
void SymbolsWindow::refreshOrClear()
{
    if (isVisible()) {
        update();
        m_upToDate = true;
    } else {
        m_listView->clear();
        m_executableBox->hide();
    }
}

void SymbolsWindow::showEvent(QShowEvent *event)
{
    ZorvanDockWindow::showEvent(event);
    if (!m_upToDate) {
        update();
        m_upToDate = true;
    }
}

void SymbolsWindow::find()
{
    m_filterBox->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// An update that found no tables leaves the box without text, and a filter without matches leaves
// no rows; neither is exported.
void SymbolsWindow::exportAsText()
{
    if (m_executableBox->currentText().isEmpty() || !m_listView->firstChild())
        return;
    ListViewTextExporter(m_listView).exportToText(tr("Symbols"));
}

// The grouping commands and the cycle end here. The value is stored first because setUpGrouping()
// reads it back from the setting.
void SymbolsWindow::storeGrouping(int grouping)
{
    m_grouping->setValue(grouping);
    setUpGrouping();
}

void SymbolsWindow::groupByType()
{
    storeGrouping(ByType);
}

void SymbolsWindow::groupBySection()
{
    storeGrouping(BySection);
}

void SymbolsWindow::groupBySourceFile()
{
    storeGrouping(BySourceFile);
}

void SymbolsWindow::groupByNone()
{
    storeGrouping(NoGrouping);
}

// The cycle runs source file, type, section, none, and back to source file. The present grouping
// is read from the actions, of which setUpGrouping() leaves one on; with No Grouping on, no test
// matches and the initial value stands.
void SymbolsWindow::cycleGroupByType()
{
    int next = BySourceFile;
    if (m_groupingActions[BySourceFile]->isOn())
        next = ByType;
    else if (m_groupingActions[ByType]->isOn())
        next = BySection;
    else if (m_groupingActions[BySection]->isOn())
        next = NoGrouping;
    storeGrouping(next);
}

// The grouping is one setting and needs an exact match, while each column has a setting of its own
// under the common prefix.
void SymbolsWindow::settingChanged(const QString &name)
{
    if (name == groupingName)
        setUpGrouping();
    else if (name.startsWith(displayPrefix))
        setUpColumns();
}

// Stores the state of all column actions, then rebuilds once. While m_suppress is set,
// setUpColumns() returns at once: if a settingChanged arrived after the first write, a rebuild
// would set the remaining actions back to values not yet overwritten and lose the user's toggle.
void SymbolsWindow::columnDisplayChanged()
{
    if (m_suppress)
        return;
    m_suppress = true;
    for (int column = 0; column < ColumnCount; ++column)
        m_columnSettings[column]->setValue(m_columnActions[column]->isOn());
    m_suppress = false;
    setUpColumns();
}

// Removes the optional columns and adds the wanted ones again in enum order, so their list numbers
// follow Name, which is 0, without gaps: with Range, Size and Section on they become 1, 2 and 3. A
// hidden column keeps 0, which SymbolsListViewItem relies on.
void SymbolsWindow::setUpColumns()
{
    if (m_suppress)
        return;
    ++m_columnRebuilds;
    // Removal goes from the highest number down. Taking out column 1 first would shift those after
    // it, and their stored numbers would then point at the wrong columns.
    for (int column = ColumnCount - 1; column >= 0; --column)
        if (m_columnNumbers[column] != 0)
            m_listView->removeColumn(m_columnNumbers[column]);
    for (int column = 0; column < ColumnCount; ++column) {
        m_columnNumbers[column] = 0;
        const bool shown = m_columnSettings[column]->toBool();
        // An action differs from its setting when the setting was changed elsewhere. The blocker
        // keeps setOn() from running columnDisplayChanged() in the middle of the rebuild.
        if (m_columnActions[column] && m_columnActions[column]->isOn() != shown) {
            const QSignalBlocker blocker(m_columnActions[column]);
            m_columnActions[column]->setOn(shown);
        }
        if (!shown)
            continue;
        m_columnNumbers[column] = m_listView->addColumn(tr(symbolswindowColumnSpecs[column].title));
        // The long texts, the range and the type, share the room left over
        // with the names; the figures and sections keep their widths.
        if (column == Range || column == Type) {
            m_listView->setColumnWidthMode(m_columnNumbers[column], Q3ListView::Manual);
            m_listView->header()->setSectionResizeMode(m_columnNumbers[column], QHeaderView::Stretch);
        }
        if (symbolswindowColumnSpecs[column].rightAligned)
            m_listView->setColumnAlignment(m_columnNumbers[column], Qt::AlignRight);
    }
    m_upToDate = false;
    refreshOrClear();
}

void SymbolsWindow::setUpGrouping()
{
    // The bound keeps a stored number usable as an index into the four actions: 7 becomes 3, which
    // is No Grouping.
    const int grouping = qBound(0, m_grouping->toInt(), 3);
    for (int index = 0; index < 4; ++index) {
        // The actions are independent toggles, so it is this loop that keeps one on and the others
        // off; clicking the one already on would otherwise switch it off.
        const QSignalBlocker blocker(m_groupingActions[index]);
        m_groupingActions[index]->setOn(index == grouping);
    }
    m_groupingButton->setIcon(m_groupingActions[grouping]->icon());
    // Just these two groupings get handles at the top level for opening and closing a group.
    m_listView->setRootIsDecorated(grouping == BySection || grouping == BySourceFile);
    m_upToDate = false;
    refreshOrClear();
}

void SymbolsWindow::popUpColumnsMenu()
{
    m_columnsButton->showMenu();
}

// Blocking the actions is not enough, since writing a setting can also lead to setUpColumns()
// through settingChanged(). m_suppress holds that back, and the closing call does a single rebuild
// for all columns.
void SymbolsWindow::setAllColumns(bool on)
{
    m_suppress = true;
    for (int column = 0; column < ColumnCount; ++column) {
        {
            const QSignalBlocker blocker(m_columnActions[column]);
            m_columnActions[column]->setOn(on);
        }
        m_columnSettings[column]->setValue(on);
    }
    m_suppress = false;
    setUpColumns();
}

void SymbolsWindow::noColumns()
{
    setAllColumns(false);
}

void SymbolsWindow::allColumns()
{
    setAllColumns(true);
}

// Refills the list from the table at a box index, for a new choice, a filter edit or an update. An
// index outside m_tables or a null table returns before the rows are touched.
void SymbolsWindow::executableSelected(int index)
{
    if (index < 0 || index >= m_tables.size() || !m_tables[index])
        return;
    OutputFileInfo *table = m_tables[index];
    const QString filter = m_filterBox->lineEdit()->text().trimmed().toLower();
    m_listView->clear();
    // The map and m_lastTopLevel point at rows that clear() has just deleted, so both are reset
    // before the first new row is made.
    m_groups.clear();
    m_lastTopLevel = nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With -1 the list does not sort, so rows stay where they are inserted and a large table is
    // sorted once, by name, after the last symbol.
    m_listView->setSorting(-1);
    // Reading moves the table's position forward until nextSymbol() returns null. The rewind lets
    // the same table be read again, as after each filter edit.
    table->rewindSymbols();
    while (std::unique_ptr<SymbolInfo> symbol = table->nextSymbol())
        addSymbol(std::move(symbol), filter);
    // Only file rows show totals, and a filtered list has no groups to add up.
    if (m_grouping->toInt() == BySourceFile && filter.isEmpty())
        computeGroupTotals();
    m_groups.clear();
    m_listView->setSorting(0, true);
    m_listView->sort();
    QApplication::restoreOverrideCursor();
    // The rows were replaced, so the two actions that need a row are set afresh from the item that
    // is current now.
    const bool symbolRow = dynamic_cast<SymbolsListViewItem *>(m_listView->currentItem()) != nullptr;
    m_watchAction->setEnabled(symbolRow);
    m_breakpointAction->setEnabled(symbolRow);
}

// Takes the symbol over and either drops it or hands it to a row. A filter gives a flat list of
// the matches, whatever the grouping; without one, the group row is found or made first and the
// symbol goes beneath it.
void SymbolsWindow::addSymbol(std::unique_ptr<SymbolInfo> symbol, const QString &filter)
{
    // Taken before the symbol is moved into a row, because the section case still needs the name
    // as a key afterwards.
    const QString name = symbol->name();
    int highlight = -1;
    Q3ListViewItem *group = nullptr;
    if (!filter.isEmpty()) {
        // The filter is lower-cased; a case-blind search spares a lowered
        // copy of every name.
        highlight = int(name.indexOf(filter, 0, Qt::CaseInsensitive));
        // A rejected symbol goes with its owner here.
        if (highlight < 0)
            return;
    } else {
        // Looking up a new text inserts a null entry, and the reference lets the row be stored
        // straight into it, so a group is looked for in the list once per fill. A new group
        // becomes the row after which the next top-level row is placed.
        const auto groupRow = [this](const QString &text, const QPixmap *pixmap) {
            Q3ListViewItem *&row = m_groups[text];
            if (!row) {
                row = FolderListViewItem::findOrCreate(m_listView, text, pixmap);
                m_lastTopLevel = row;
            }
            return row;
        };
        switch (m_grouping->toInt()) {
        case BySection:
            // A section symbol read before its contents becomes the group row itself, so after
            // ".text" a function of that section goes under the symbol's own row. If a member came
            // first, a folder row already holds the name, and the section symbol is dropped.
            if (symbol->kind() == SymbolInfo::Section) {
                if (m_groups.contains(name))
                    return;
                auto *row = new SymbolsListViewItem(m_listView, m_lastTopLevel, std::move(symbol));
                m_groups.insert(name, row);
                m_lastTopLevel = row;
                return;
            }
            group = groupRow(symbol->section().isEmpty() ? QStringLiteral("(No section)")
                                                         : symbol->section(),
                             sectionSymbolPixmap());
            break;
        case BySourceFile: {
            const QString file = symbol->sourceFile();
            if (file.isEmpty()) {
                group = groupRow(unknownGroup, documentPixmap());
                break;
            }
            // The key is the bare file name, so a/util.c and b/util.c share a row. That row has no
            // symbol of its own; it is where computeGroupTotals() puts the sums.
            const QString text = fileNamePart(file);
            Q3ListViewItem *&row = m_groups[text];
            if (!row) {
                auto *fileRow = new SymbolsListViewItem(m_listView, m_lastTopLevel, nullptr);
                fileRow->setGroupText(text);
                row = fileRow;
                m_lastTopLevel = row;
            }
            group = row;
            break;
        }
        case ByType: {
            const QString text = kindGroup(symbol->kind());
            if (!text.isEmpty()) {
                group = groupRow(text, nullptr);
                // Opened from here because setUpGrouping() gives the top level no handles in this
                // grouping.
                group->setOpen(true);
            }
            break;
        }
        default:
            break;
        }
    }
    SymbolsListViewItem *row = nullptr;
    // Each branch names the row to follow, so new rows are appended in reading order. A null
    // m_lastTopLevel means that no top-level row has been made yet.
    if (group) {
        row = new SymbolsListViewItem(group, ZorvanListViewItem::lastChildItem(group), std::move(symbol));
    } else {
        row = new SymbolsListViewItem(m_listView, m_lastTopLevel, std::move(symbol));
        m_lastTopLevel = row;
    }
    // Marks the matched part of the name: the filter "init" is found in "HAL_Init" at 4, so four
    // characters from position 4 turn red. Without a filter, highlight is still -1.
    if (highlight >= 0) {
        row->m_highlightStart = highlight;
        row->m_highlightLength = int(filter.size());
        row->m_highlightColor = Qt::red;
    }
}

// Needs the complete list, so it runs after the last addSymbol(). Folder rows, rows with a symbol
// and the unknown group are passed over. A file with code symbols of 120 and 40 bytes and a data
// symbol of 8 gets code 160, const 0 and data 8.
void SymbolsWindow::computeGroupTotals()
{
    for (Q3ListViewItem *top = m_listView->firstChild(); top; top = top->nextSibling()) {
        auto *group = dynamic_cast<SymbolsListViewItem *>(top);
        if (!group || group->symbol() || top->text(0) == unknownGroup)
            continue;
        quint32 code = 0;
        quint32 constant = 0;
        quint32 data = 0;
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling()) {
            const auto *row = dynamic_cast<SymbolsListViewItem *>(child);
            if (!row)
                continue;
            code += row->code();
            constant += row->constant();
            data += row->data();
        }
        group->setTotals(code, constant, data);
    }
}

// Gives a source file's group row as well, whose symbol is null; callers that need the symbol use
// currentSymbol(). A folder row gives null.
Q3ListViewItem *SymbolsWindow::currentSymbolRow() const
{
    return dynamic_cast<SymbolsListViewItem *>(m_listView->currentItem());
}

// The symbol belongs to its row and is deleted with it at the next refill, so the pointer should
// not be kept.
SymbolInfo *SymbolsWindow::currentSymbol() const
{
    auto *row = dynamic_cast<SymbolsListViewItem *>(m_listView->currentItem());
    return row ? row->symbol() : nullptr;
}

// No row, or a folder row, disables all three actions. Going to the definition also needs a symbol
// whose source file is known.
void SymbolsWindow::selectionChanged(Q3ListViewItem *row)
{
    auto *symbolRow = dynamic_cast<SymbolsListViewItem *>(row);
    m_watchAction->setEnabled(symbolRow != nullptr);
    m_breakpointAction->setEnabled(symbolRow != nullptr);
    m_goToDefinition->setEnabled(symbolRow && symbolRow->symbol()
                                 && !symbolRow->symbol()->sourceFile().isEmpty());
}

// A double click on any row comes here too, so folder and group rows, which yield no symbol, have
// to end without effect.
void SymbolsWindow::goToDefinition()
{
    SymbolInfo *symbol = currentSymbol();
    if (!symbol || symbol->sourceFile().isEmpty() || !mainWindow)
        return;
    CodeEdit *editor = mainWindow->openDebugSourceFile(m_executableBox->currentText(),
                                                       Path(symbol->sourceFile()), symbol->line());
    if (!editor)
        return;
    mainWindow->focusEdit(editor);
    editor->gotoLine(symbol->line(), -1);
}

void SymbolsWindow::addToWatch()
{
    SymbolInfo *symbol = currentSymbol();
    if (!symbol || !watchWindow())
        return;
    const QString name = m_listView->currentItem()->text(0);
    watchWindow()->addWatch(Path(symbol->sourceFile()), symbol->line(), name, name);
}

void SymbolsWindow::setExpressionBreakpoint()
{
    Q3ListViewItem *row = currentSymbolRow();
    if (!row || !breakpointWindow())
        return;
    // The empty path and line -1 give no source position; the breakpoint is described by the row's
    // name alone.
    breakpointWindow()->setBreakpoint(Path(), -1, row->text(0));
}

void SymbolsWindow::locateMemory()
{
    SymbolInfo *symbol = currentSymbol();
    QWidget *memory = memoryWindow();
    if (!symbol || !memory)
        return;
    // memoryWindow() returns a plain QWidget, so the method is looked up by name at run time. It
    // has to be a slot or invokable method that takes two uints; a change to its name or
    // parameters would show up as a failed call, not as a compile error.
    QMetaObject::invokeMethod(memory, "update", Q_ARG(uint, symbol->address()),
                              Q_ARG(uint, symbol->size()));
    if (mainWindow)
        mainWindow->showWindow(memory);
}

void SymbolsWindow::locateDisassembly()
{
    SymbolInfo *symbol = currentSymbol();
    if (symbol && mainWindow)
        mainWindow->locateDisassembly(symbol->address());
}

void SymbolsWindow::findInFiles(int scope)
{
    Q3ListViewItem *row = currentSymbolRow();
    FindWindow *window = FindWindow::instance();
    if (!row || !window)
        return;
    // Whole word and matching case keep a search for "init" from finding "reinit" or "Init".
    // Dependencies are added only if their setting exists and is on.
    int flags = FindParameters::WholeWord | FindParameters::MatchCase;
    if (environmentSettings && environmentSettings->findInFilesDependencies
        && environmentSettings->findInFilesDependencies->toBool())
        flags |= FindParameters::IncludeDependencies;
    window->findInFiles(
        FindWindow::parameters(scope, row->text(0), QString(), flags, QStringLiteral("*.*"), QString()));
}

void SymbolsWindow::findInProject()
{
    findInFiles(FindWindow::CurrentProject);
}

void SymbolsWindow::findInSolution()
{
    findInFiles(FindWindow::Solution);
}

void SymbolsWindow::contextMenuRequested(Q3ListViewItem *row, const QPoint &position, int)
{
    auto *symbolRow = dynamic_cast<SymbolsListViewItem *>(row);
    if (!symbolRow || !symbolRow->symbol())
        return;
    // exec() returns when the menu closes, and the menu is then deleted. The actions added to it
    // belong to the window, so they can be used again for the next menu.
    auto menu = std::make_unique<ZorvanPopupMenu>(this);
    m_goToDefinition->addTo(menu.get());
    if (m_watchAction->isEnabled()) {
        menu->addSeparator();
        m_watchAction->addTo(menu.get());
        m_breakpointAction->addTo(menu.get());
    }
    menu->addSeparator();
    m_memoryAction->addTo(menu.get());
    m_disassemblyAction->addTo(menu.get());
    menu->addSeparator();
    menu->addAction(QIcon(*propertiesPixmap()), tr("Pr&operties"), this, &SymbolsWindow::properties);
    menu->exec(position);
}

// An empty result means the row is null or has no symbol, which properties() uses as its test. An
// equate shows a value in place of section and address, and a symbol of size 0 an address in place
// of a range. A function of nonzero size gives Name, Section, Function Range, Source File,
// Function Size, Frame Size and Type.
QList<QPair<QString, QString>> SymbolsWindow::propertyRows(Q3ListViewItem *row) const
{
    auto *symbolRow = dynamic_cast<SymbolsListViewItem *>(row);
    if (!symbolRow || !symbolRow->symbol())
        return {};
    const SymbolInfo *symbol = symbolRow->symbol();
    const bool function = symbol->kind() == SymbolInfo::Function;
    QList<QPair<QString, QString>> rows;
    rows.append({ tr("Name"), row->text(0) });
    if (symbol->kind() == SymbolInfo::Equate) {
        rows.append({ tr("Value"), symbol->valueText() });
    } else {
        rows.append({ tr("Section"), symbol->section() });
        if (symbol->size() != 0)
            rows.append({ function ? tr("Function Range") : tr("Range"), symbol->rangeText() });
        else
            rows.append({ function ? tr("Function Address") : tr("Address"), symbol->addressText() });
    }
    if (symbol->kind() != SymbolInfo::Section)
        rows.append({ tr("Source File"), symbol->sourceFile() });
    // A label gets neither a function's two sizes nor the plain one.
    if (function) {
        rows.append({ tr("Function Size"), symbol->sizeText() });
        rows.append({ tr("Frame Size"), symbol->frameSizeText() });
    } else if (symbol->kind() != SymbolInfo::Label) {
        rows.append({ tr("Size"), symbol->sizeText() });
    }
    rows.append({ tr("Type"), symbol->typeText() });
    return rows;
}

void SymbolsWindow::properties()
{
    Q3ListViewItem *row = m_listView->currentItem();
    const QList<QPair<QString, QString>> rows = propertyRows(row);
    // Rows exist only for a row with a symbol, so past this test row is not null and the caption
    // can read its name.
    if (rows.isEmpty())
        return;
    const QString internal = QStringLiteral("(Internal)");
    // The values are given bare pointers to these classes. Declared before list and dialog, the
    // classes are destroyed after them, and unique_ptr keeps each class at its address while the
    // vector grows.
    std::vector<std::unique_ptr<PropertyClass>> classes;
    PropertyValueList list;
    for (const auto &[label, text] : rows) {
        classes.push_back(std::make_unique<PropertyClass>(QStringLiteral("Symbol/") + label,
                                                          tr("Symbol"), tr("Symbol"), label, label,
                                                          QString(), PropertyClass::NoEditor));
        auto *value = new SimplePropertyValue(classes.back().get(), text);
        // Marks the value, made with new, as the list's to delete, so it is not deleted here.
        value->setOwnedByList(true);
        list.appendUnique(value);
    }
    SimplePropertiesDialog dialog(tr("Set symbol properties"), mainWindow, list);
    dialog.setCaption(tr("Symbol Properties [%1]").arg(row->text(0)));
    dialog.exec();
}
