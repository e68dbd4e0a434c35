/*
 * Lists the debugger's call frames and turns the current row into commands for the main window and
 * the breakpoint window. The constructor builds one setting per optional column, then
 * setUpColumns() turns the settings that are on into list columns and remembers their numbers.
 * update() rebuilds the rows from the debugger and writes cells through those numbers, so a change
 * of columns while the target is stopped is followed by another update(). The commands read the
 * list's current row, whose run-time type is the frame index given to it by update().
 */
#include "callswindow.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/callstackitem.h"
#include "foundation/debugger/debuggerinterface.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the window callsWindow() returns. A QPointer turns null when its widget is destroyed, so
// callers get null after the window is gone, not a dangling pointer.
QPointer<CallsWindow> &callswindowWindowSlot()
{
    static QPointer<CallsWindow> window;
    return window;
}

struct ColumnSpec
{
    const char *title;
    bool rightAligned;
};

// Indexed by CallsWindow::Column, so the order must follow that enumeration. A title has two uses:
// translated, it heads the column; untranslated, it ends the setting's name, as in
// "Environment/Call Stack/Stack Used". Rewording one therefore renames the setting too.
constexpr ColumnSpec columnSpecs[CallsWindow::ColumnCount] = {
    { "Call Address", false }, { "File", false }, { "Stack Pointer", false },
    { "Frame Size", true },    { "Stack Used", true },
};

const QString settingPrefix = QStringLiteral("Environment/Call Stack");

// Pads to eight lower-case digits so that addresses line up: 0x1F4 becomes "0x000001f4".
QString hex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

// A negative count gives an empty cell, while zero is shown as "0".
QString byteCount(qint32 bytes)
{
    return bytes < 0 ? QString() : QString::number(bytes);
}

} // namespace

CallsWindow *callsWindow()
{
    return callswindowWindowSlot();
}

QSize CallsWindow::sizeHint() const
{
    // The empty list asks only for its empty column. About forty characters
    // hold a frame's function, file name and line.
    constexpr int frameLineCharacters = 40;
    QSize hint = DisplayWindow::sizeHint();
    // With an average character width of 8 pixels the text takes 320, to which both frame edges,
    // both item margins and a vertical scroll bar are added. The base hint still wins when it is
    // wider.
    const int frameLine = m_listView->fontMetrics().averageCharWidth() * frameLineCharacters
                          + 2 * m_listView->frameWidth() + 2 * m_listView->itemMargin()
                          + m_listView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    hint.setWidth(std::max(hint.width(), frameLine));
    return hint;
}

CallsWindow::CallsWindow(QWidget *parent, const char *name) : DisplayWindow(parent, name)
{
    setWindowTitle(tr("Call Stack"));
    m_listView = new ZorvanListView(this, "call-stack-list");
    m_listView->addColumn(tr("Frame"));
    m_listView->setAllColumnsShowFocus(true);
    // A negative column turns sorting off, so rows keep the order in which update() inserts them.
    m_listView->setSorting(-1);
    mainLayout()->addWidget(m_listView);
    const QString internal = QStringLiteral("(Internal)");
    for (int column = 0; column < ColumnCount; ++column) {
        // The value made next keeps company with this class object. m_settings is declared after
        // m_settingClasses, so the values are destroyed before the classes they were built on.
        m_settingClasses[column] = std::make_unique<PropertyClass>(
            settingPrefix + QLatin1Char('/') + QLatin1String(columnSpecs[column].title), internal,
            internal, internal, internal, PropertyClass::BooleanDefault(false), 0);
        m_settings[column] = std::make_unique<EnvironmentPropertyValue>(m_settingClasses[column].get(), 1);
    }
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            [this](Q3ListViewItem *) { switchToFrame(); });
    connect(m_listView, &Q3ListView::contextMenuRequested, this, &CallsWindow::callContextMenuRequested);
    m_switchAction = new ZorvanAction(tr("Switch To Frame"), QIcon(), tr("&Switch To Frame"),
                                      QKeySequence(), this, "CallStackSwitchToFrame");
    m_switchAction->setStatusTip(tr("Show the debug views in the context of the selected frame."));
    connect(m_switchAction, &Q3Action::activated, this, &CallsWindow::switchToFrame);
    m_goToSourceAction = new ZorvanAction(tr("Go To Source Code"), *goToSourcePixmap(),
                                          tr("&Go To Source Code"), QKeySequence(), this,
                                          "CallStackGoToSource");
    m_goToSourceAction->setStatusTip(tr("Open the source line of the selected frame."));
    connect(m_goToSourceAction, &Q3Action::activated, this, &CallsWindow::goToSource);
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &CallsWindow::settingChanged);
    // Must follow the loop above, because it reads each column's setting through m_settings.
    setUpColumns();
    callswindowWindowSlot() = this;
}

// Defined here because the header only forward-declares the two setting types, and their
// unique_ptr members need the complete types to delete them.
CallsWindow::~CallsWindow() = default;

EnvironmentPropertyValue *CallsWindow::columnSetting(Column column) const
{
    return m_settings[column].get();
}

void CallsWindow::setUpColumns()
{
    bool header = false;
    for (int column = CallAddress; column <= FrameSize; ++column)
        header = header || m_settings[column]->toBool();
    m_listView->header()->setVisible(header);
    // Removing a column shifts down the ones after it, so the highest number goes first. With
    // columns 1, 2 and 3 shown, taking out 3 and then 2 leaves the number 1 still right. Zero
    // marks a column that is not shown; it cannot clash, since list column 0 is the fixed Frame
    // column.
    for (int column = ColumnCount - 1; column >= 0; --column)
        if (m_columnNumbers[column] != 0)
            m_listView->removeColumn(m_columnNumbers[column]);
    for (int column = 0; column < ColumnCount; ++column) {
        m_columnNumbers[column] = 0;
        if (!m_settings[column]->toBool())
            continue;
        // Numbers follow the enumeration and skip what is off: with File and Stack Used on, File
        // gets 1, Stack Used gets 2 and the others stay 0.
        m_columnNumbers[column] = m_listView->addColumn(tr(columnSpecs[column].title));
        if (columnSpecs[column].rightAligned)
            m_listView->setColumnAlignment(m_columnNumbers[column], Qt::AlignRight);
    }
}

void CallsWindow::settingChanged(const QString &key)
{
    if (!key.startsWith(settingPrefix))
        return;
    // Rebuilding may give a column another number, so the rows are filled again while the target
    // is stopped and its frames can be read.
    setUpColumns();
    if (mainWindow && mainWindow->debugState() == ZorvanWindow::TargetStopped)
        update();
}

void CallsWindow::update()
{
    // Clearing first means that without a main window or debugger the list ends up empty, not
    // showing old frames.
    m_listView->clear();
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!debugger)
        return;
    const QList<CallFrameInfo> frames = debugger->callFrames();
    // The frame the other views show: the innermost until one is chosen.
    const int current = std::max(mainWindow->selectedFrameIndex(), 0);
    Q3ListViewItem *after = nullptr;
    for (int frame = 0; frame < frames.size(); ++frame) {
        const CallFrameInfo &info = frames.at(frame);
        // Each row goes after the previous one, and a null pointer puts the first at the top. The
        // index passed as frame comes back from rtti() in switchToFrame().
        auto *row = new CallStackItem(m_listView, after, info.file, info.line, frame);
        // The file's name and line first, so a narrow column still shows
        // them; its folder after them when the debug information gives one.
        QString place;
        if (!info.file.isEmpty()) {
            const QFileInfo file(info.file.toString());
            place = QStringLiteral("%1:%2").arg(file.fileName()).arg(info.line);
            if (file.isAbsolute())
                place += QStringLiteral(" in ") + QDir::toNativeSeparators(file.path());
        }
        // While the File column is hidden the frame's own text carries the place, as in "main at
        // app.c:42". When the column is shown the place is not repeated here.
        const QString frameText = !m_columnNumbers[File] && !info.file.isEmpty()
                                          ? QStringLiteral("%1 at %2:%3")
                                                    .arg(info.text, QFileInfo(info.file.toString()).fileName())
                                                    .arg(info.line)
                                          : info.text;
        row->setText(0, frameText);
        if (frame == current)
            row->setPixmap(0, *executionPointPixmap());
        // The test keeps a hidden column, numbered 0, from overwriting the frame text in list
        // column 0.
        const auto put = [&](Column column, const QString &text) {
            if (m_columnNumbers[column])
                row->setText(m_columnNumbers[column], text);
        };
        put(CallAddress, hex(info.callAddress));
        put(File, place);
        put(StackPointer, hex(info.stackPointer));
        put(FrameSize, byteCount(info.frameSize));
        put(StackUsed, byteCount(info.stackUsed));
        after = row;
    }
}

// One string per row, its cells joined by tabs in list order. Hidden optional columns leave no
// empty field, so the number of fields follows the settings.
QStringList CallsWindow::lines()
{
    QStringList result;
    for (Q3ListViewItem *row = m_listView->firstChild(); row; row = row->nextSibling()) {
        QStringList cells;
        for (int column = 0; column < m_listView->columns(); ++column)
            cells.append(row->text(column));
        result.append(cells.join(QLatin1Char('\t')));
    }
    return result;
}

void CallsWindow::start(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::start(project, configuration);
    m_listView->clear();
}

void CallsWindow::reset()
{
    DisplayWindow::reset();
    m_listView->clear();
}

void CallsWindow::switchToFrame()
{
    if (Q3ListViewItem *row = m_listView->currentItem(); row && mainWindow)
        mainWindow->selectCallFrame(row->rtti());
}

void CallsWindow::goToSource()
{
    // The cast relies on update() filling the list with CallStackItem rows.
    auto *row = static_cast<CallStackItem *>(m_listView->currentItem());
    if (!row || row->file().isEmpty() || !mainWindow)
        return;
    mainWindow->locateTextEditor(row->file(), -1, row->line());
}

const char *CallsWindow::sharedCommandName()
{
    return "DebugToggleBreakpoint";
}

// Builds a new menu on each call, which the caller owns. The two frame actions belong to the
// window and are merely added to it, so they outlive the menu.
std::unique_ptr<ZorvanPopupMenu> CallsWindow::contextMenu()
{
    auto menu = std::make_unique<ZorvanPopupMenu>(this);
    m_switchAction->addTo(menu.get());
    m_goToSourceAction->addTo(menu.get());
    menu->addSeparator();
    addMainWindowAction(menu.get(), sharedCommandName());
    return menu;
}

void CallsWindow::callContextMenuRequested(Q3ListViewItem *row, const QPoint &point, int)
{
    if (!row)
        return;
    // The frame commands act on the current row: the one under the cursor.
    m_listView->setCurrentItem(row);
    std::unique_ptr<ZorvanPopupMenu> menu = contextMenu();
    ZorvanPopupMenu::removeAccels(menu.get());
    // exec() returns once the menu is closed, so the local pointer keeps the menu alive for as
    // long as it is shown.
    menu->exec(point);
}

void CallsWindow::toggleBreakpoint()
{
    auto *row = static_cast<CallStackItem *>(m_listView->currentItem());
    BreakpointWindow *breakpoints = breakpointWindow();
    if (!row || row->file().isEmpty() || !breakpoints)
        return;
    // An existing breakpoint at the row's file and line is removed, otherwise one is set. The
    // signal goes out first, while the item still has its previous state.
    if (BreakpointListItem *item = breakpoints->find(row->file(), row->line())) {
        emit breakpoints->sourceBreakpointStateChanged(item->path, item->line);
        item->setState(BreakpointListItem::Removed);
    } else {
        breakpoints->setBreakpoint(row->file(), row->line(), BreakpointListItem::Set);
    }
    m_listView->triggerUpdate();
    if (mainWindow)
        mainWindow->updateEditor(true);
}
