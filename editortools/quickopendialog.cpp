/*
 * Runs the popup around one store of places: the place buttons, Up, a chosen folder and the typed
 * shortcuts end in goTo(), while Back and Forward call the store directly. The store's
 * refreshVisuals signal then brings the buttons, the list and the hint in line with the new place.
 * Typing only filters the current place again through refreshMatches(), which also sizes the
 * popup. The keyboard focus is meant to stay in the line edit: its event filter handles Tab,
 * Escape and Ctrl+O, and closes the popup when the focus leaves.
 */
#include "editortools/quickopendialog.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/match.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr ZorvanLinearGradient::Fill NoMatchFill = 0xF01;
constexpr int LayoutMargin = 4;

QPixmap picture(const QPixmap *pixmap)
{
    return pixmap ? *pixmap : QPixmap();
}

// A root folder: "/" itself, or "//" as typed (which cleaning would turn
// into "/" before it could be recognised).
bool isRootFolder(const QString &path)
{
    if (path == QLatin1String("/") || path == QLatin1String("//"))
        return true;
    // Cleaning first also catches paths such as "/usr/..", which become "/".
    return QDir(QDir::cleanPath(path)).isRoot();
}

} // namespace

QuickOpenDynamicTip::QuickOpenDynamicTip(ZorvanListBox *list)
    : QTx::ToolTip(list->viewport())
    , m_list(list)
{
}

void QuickOpenDynamicTip::maybeTip(const QPoint &position)
{
    // The cast yields null over empty space or a row of another type, and then there is no tip.
    if (auto *row = dynamic_cast<MatchListBoxItem *>(m_list->itemAt(position)))
        tip(m_list->itemRect(row), row->match().value);
}

QuickOpenDialog::QuickOpenDialog(const WellKnownLocation &place, QWidget *parent, const char *name,
                                 Qt::WindowFlags flags)
    : ZorvanFrame(parent, name, flags)
{
    m_strip = new WidgetStrip(this);
    struct PlaceSpec
    {
        int kind;
        const char *text;
        const QPixmap *(*pixmap)();
    };
    const PlaceSpec places[] = {
        { WellKnownLocation::SolutionFiles, "Solution Files", solutionPixmap },
        { WellKnownLocation::Home, "Home", homePixmap },
        { WellKnownLocation::Computer, "Computer", computerPixmap },
        { WellKnownLocation::Macros, "Macros", macrosPixmap },
    };
    for (const PlaceSpec &spec : places) {
        auto *action = new ZorvanAction(tr(spec.text), picture(spec.pixmap()), tr(spec.text), QKeySequence(), this);
        action->addTo(m_strip);
        // The kind is the index, so it must stay below PlaceKinds; kinds without a button keep
        // their null.
        m_placeActions[spec.kind] = action;
    }
    for (ZorvanAction *action : m_placeActions) {
        if (action)
            connect(action, &Q3Action::activated, this, &QuickOpenDialog::actionSelected);
    }
    // The stretch takes up the free width and so pushes Up, Back and Forward to the far end.
    if (m_strip->currentRow())
        m_strip->currentRow()->addStretch(100);
    m_upAction = new ZorvanAction(tr("Up"), picture(folderUpPixmap()), tr("Up"), QKeySequence(), this);
    m_upAction->addTo(m_strip);
    connect(m_upAction, &Q3Action::activated, this, &QuickOpenDialog::cdUp);
    m_strip->addSeparator();
    m_backButton = new QToolButton(m_strip);
    m_backButton->setAutoRaise(true);
    m_backButton->setToolTip(tr("Back"));
    m_backButton->setIcon(QIcon(picture(backPixmap())));
    m_forwardButton = new QToolButton(m_strip);
    m_forwardButton->setAutoRaise(true);
    m_forwardButton->setToolTip(tr("Forward"));
    m_forwardButton->setIcon(QIcon(picture(forwardPixmap())));
    if (m_strip->currentRow()) {
        m_strip->currentRow()->addWidget(m_backButton);
        m_strip->currentRow()->addWidget(m_forwardButton);
    }
    connect(m_backButton, &QToolButton::clicked, &m_store, &VirtualStore::back);
    connect(m_forwardButton, &QToolButton::clicked, &m_store, &VirtualStore::forward);

    m_searchBox = new SearchBox(this, nullptr, SearchBox::CloseButton);
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setHintWhileFocused(true);
    m_listBox = new ZorvanListBox(this);
    m_listBox->setFitToContents(false);
    m_listBox->setFrameStyle(QFrame::NoFrame);
    // A click on a row must not take the focus from the line edit: eventFilter() closes the popup
    // on FocusOut, before the click could choose anything.
    m_listBox->setFocusPolicy(Qt::NoFocus);
    m_listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox->hide();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(LayoutMargin, LayoutMargin, LayoutMargin, LayoutMargin);
    m_layout->setSpacing(0);
    // The height of everything but the rows; refreshMatches() adds theirs. A search box 24 pixels
    // high gives 24 + 2 * 4 = 32, and a strip of 26 makes that 32 + 26 + 2 = 60.
    m_extraHeight = m_searchBox->sizeHint().height() + 2 * LayoutMargin;
    if (place.kind() == WellKnownLocation::OpenFiles) {
        // The open files need no places to go to.
        m_strip->hide();
    } else {
        m_layout->addWidget(m_strip);
        m_layout->addSpacing(2);
        m_extraHeight += m_strip->sizeHint().height() + 2;
    }
    m_layout->addWidget(m_searchBox);
    m_layout->addWidget(m_listBox);
    setFocusProxy(m_lineEdit);

    connect(m_lineEdit, &QLineEdit::textChanged, this, &QuickOpenDialog::textChanged);
    connect(m_searchBox, &SearchBox::closeClicked, this, &QuickOpenDialog::close);
    connect(m_listBox, &Q3ListBox::onItem, this, &QuickOpenDialog::listBoxOnItem);
    connect(m_listBox, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked), this, &QuickOpenDialog::itemClicked);
    connect(&m_store, &VirtualStore::refreshVisuals, this, &QuickOpenDialog::refreshVisuals);
    m_lineEdit->installEventFilter(this);

    // Has to follow the set-up above, because refreshVisuals() uses the buttons, the line edit,
    // the list and m_extraHeight.
    m_store.forwardToPlace(place);
    // The tip keeps a plain pointer to the list. As a member it is destroyed before the base class
    // deletes the child widgets.
    m_tip = std::make_unique<QuickOpenDynamicTip>(m_listBox);
}

QuickOpenDialog::~QuickOpenDialog() = default;

ZorvanAction *QuickOpenDialog::placeAction(int kind) const
{
    return kind >= 0 && kind < PlaceKinds ? m_placeActions[size_t(kind)] : nullptr;
}

void QuickOpenDialog::goTo(const WellKnownLocation &place)
{
    m_store.forwardToPlace(place);
}

void QuickOpenDialog::clearSearchQuietly()
{
    // With signals on, clearing would run textChanged() and list the old place's entries once more
    // just before the place changes.
    const QSignalBlocker blocker(m_lineEdit);
    m_lineEdit->clear();
}

void QuickOpenDialog::textChanged()
{
    const QString text = m_lineEdit->text();
    // Only a lone "$" or "~" is a shortcut; with more text around it, it filters like other
    // characters.
    if (text == QLatin1String("$")) {
        clearSearchQuietly();
        goTo(WellKnownLocation(WellKnownLocation::Macros));
    } else if (text == QLatin1String("~")) {
        clearSearchQuietly();
        goTo(WellKnownLocation(QDir(QDir::homePath())));
    } else {
        refreshMatches();
    }
}

void QuickOpenDialog::refreshMatches()
{
    // simplified() trims the ends and folds runs of blanks, so " My   File " filters as "my file".
    // An empty filter is found at 0 in each entry and lists them all.
    m_filter = m_lineEdit->text().toLower().simplified();
    m_listBox->clear();
    // Counts rows of the list, not entries of the store, since entries without a match get no row.
    int current = -1;
    for (const Match &entry : m_store.entries()) {
        const qsizetype at = entry.text.toLower().indexOf(m_filter);
        if (at < 0)
            continue;
        // A copy, so that the highlighted range stays out of the store's entry.
        Match shown = entry;
        shown.ranges = { { int(at), int(m_filter.size()) } };
        auto *row = new MatchListBoxItem(shown);
        row->setCustomHighlighting(false);
        m_listBox->insertItem(row);
        // The first such entry wins over earlier ones that merely contain the filter: for "main",
        // domain.cpp and main.cpp are both listed and main.cpp becomes current.
        if (current < 0 && entry.text.startsWith(m_filter))
            current = m_listBox->count() - 1;
    }
    if (current < 0 && m_listBox->count() > 0)
        current = 0;

    // With 35 matches of 18 pixels each, 20 rows count and give 360; the popup is then 360 +
    // m_extraHeight high. The first row's height stands for the others and is read only if there
    // is a row.
    const int rows = qMin(m_listBox->count(), MostRowsShown);
    const int rowsHeight = rows > 0 ? rows * m_listBox->item(0)->height(m_listBox) : 0;
    m_listBox->setFixedHeight(rowsHeight + 1);
    if (current >= 0)
        m_listBox->setCurrentItem(current);
    // Needs the final height, which decides how many rows are in view.
    m_listBox->ensureCurrentVisible();
    setFixedHeight(rowsHeight + m_extraHeight);

    if (m_listBox->count() > 0) {
        m_listBox->show();
        m_lineEdit->setStatusText(QString());
    } else {
        m_listBox->hide();
        m_lineEdit->setStatus(tr("No match"), NoMatchFill, NoMatchFill);
    }
}

void QuickOpenDialog::matchActivated(int index)
{
    // No check of the row is needed here, as itemClicked() returns when its cast yields null.
    itemClicked(m_listBox->item(index));
}

void QuickOpenDialog::itemClicked(Q3ListBoxItem *item)
{
    auto *row = dynamic_cast<MatchListBoxItem *>(item);
    if (!row)
        return;
    const Match &match = row->match();
    if (match.text.startsWith(QLatin1Char('$'))) {
        m_searchBox->clearAndFocus();
        goTo(WellKnownLocation(QDir(match.value)));
        return;
    }
    const QFileInfo info(match.value);
    // An entry whose file no longer exists does nothing, and the popup stays open.
    if (match.value.isEmpty() || !info.exists())
        return;
    if (info.isDir()) {
        m_searchBox->clearAndFocus();
        goTo(WellKnownLocation(QDir(info.absoluteFilePath())));
    } else {
        // Taken before close(), so that nothing after it has to read the row or the dialog.
        const QString path = info.absoluteFilePath();
        close();
        if (mainWindow)
            mainWindow->openFile(Path(path), 0);
    }
}

void QuickOpenDialog::syncItem(int)
{
    // Tab only moves the current row here; nothing else follows it.
}

void QuickOpenDialog::listBoxOnItem(Q3ListBoxItem *item)
{
    // Hovering moves the same current row that Tab moves and Enter opens, so pointer and keyboard
    // share one selection.
    if (dynamic_cast<MatchListBoxItem *>(item))
        m_listBox->setCurrentItem(item);
}

void QuickOpenDialog::close()
{
    closeWidgetAndPopup(this);
}

void QuickOpenDialog::refreshVisuals()
{
    m_forwardButton->setEnabled(!m_store.forwardEmpty());
    m_backButton->setEnabled(!m_store.backEmpty());
    // The same limit as in cdUp(), which does nothing for kinds up to SolutionFiles.
    m_upAction->setEnabled(m_store.place().kind() > WellKnownLocation::SolutionFiles);
    refreshMatches();
    const QString hint = m_store.place().displayName();
    if (m_lineEdit->hintText() != hint)
        m_lineEdit->setHintText(hint);
}

void QuickOpenDialog::cdUp()
{
    const WellKnownLocation &place = m_store.place();
    if (place.kind() <= WellKnownLocation::SolutionFiles)
        return;
    clearSearchQuietly();
    const QString path = place.path();
    // The empty path is tested first, because QDir would take it for the current folder.
    if (path.isEmpty() || isRootFolder(path)) {
        goTo(WellKnownLocation(WellKnownLocation::Computer));
        return;
    }
    // Cleaning "/home/me/src/" drops the last slash, and cdUp() then gives "/home/me".
    QDir parent(QDir::cleanPath(path));
    parent.cdUp();
    goTo(WellKnownLocation(parent));
}

void QuickOpenDialog::actionSelected()
{
    for (int kind = 0; kind < PlaceKinds; ++kind) {
        // sender() is null when no signal made the call; the null test keeps that from matching a
        // kind without a button.
        if (m_placeActions[size_t(kind)] && m_placeActions[size_t(kind)] == sender()) {
            goTo(WellKnownLocation(kind));
            return;
        }
    }
}

bool QuickOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit)
        return ZorvanFrame::eventFilter(watched, event);
    // Returning false lets the line edit do its own handling of the lost focus as well.
    if (event->type() == QEvent::FocusOut) {
        close();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        close();
        return false;
    }
    if (key->key() == Qt::Key_O && (key->modifiers() & Qt::ControlModifier)) {
        key->accept();
        // The project dialog gets the popup's parent as its owner, since the popup itself is being
        // closed.
        QWidget *owner = parentWidget();
        close();
        if (mainWindow)
            mainWindow->runProjectOpenDialog(owner, WellKnownLocation::SolutionFiles);
        return true;
    }
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    const int count = m_listBox->count();
    if (count > 0) {
        const int next = tabWrappedRow(m_listBox->currentItem(), count, key->key() == Qt::Key_Tab);
        m_listBox->setCurrentItem(next);
        syncItem(next);
    }
    // Tab is consumed even when the list is empty. Otherwise Qt would move the focus on, and the
    // FocusOut would close the popup.
    return true;
}

void QuickOpenDialog::keyPressEvent(QKeyEvent *event)
{
    if (moveListRow(m_listBox, m_lineEdit, event))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a match there is no row to open, and Enter does nothing.
        if (Q3ListBoxItem *item = m_listBox->item(m_listBox->currentItem()))
            itemClicked(item);
        break;
    case Qt::Key_Alt:
        close();
        break;
    // An ignored key travels on to the parent widget.
    default:
        event->ignore();
        break;
    }
}
