/*
 * Joins a path field, a matcher and a drop-down list. Typing runs textChanged, which refills the
 * list from the matcher, sizes it and shows it under the field; a highlighted or chosen row then
 * writes its text back. Such writes, like setText, block the field's signals, since textChanged
 * would otherwise search again and refill the list under the user. An event filter on the field
 * and its ancestors routes keys to the list and moves the list along with the window.
 */
#include "gui/fileselectorcombobox.h"

#include "gui/filedialog.h"
#include "gui/lists/filematcher.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>

FileSelectorComboBox::FileSelectorComboBox(int mode, QWidget *parent, const char *name,
                                           Qt::WindowFlags flags)
    : ZorvanFrame(parent, name, flags), m_mode(mode), m_matcher(std::make_unique<FileMatcher>(mode))
{
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_searchBox = new SearchBox(this, nullptr, SearchBox::NoButton);
    layout->addWidget(m_searchBox);
    ZorvanLineEdit *edit = m_searchBox->lineEdit();
    edit->setStatus(tr("Browse"), ZorvanLinearGradient(33), ZorvanLinearGradient(50));
    connect(edit, &ZorvanLineEdit::badgeClicked, this, &FileSelectorComboBox::browse);
    connect(edit, &QLineEdit::textChanged, this, &FileSelectorComboBox::textChanged);
    setFocusProxy(edit);

    m_list = createDropDownList(this, "file-selector-list");
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, qOverload<Q3ListBoxItem *>(&Q3ListBox::highlighted), this,
            &FileSelectorComboBox::itemHighlighted);
    connect(m_list, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked), this,
            &FileSelectorComboBox::itemClicked);

    // A widget gets a Move event only when it moves within its own parent, so the whole chain from
    // the field up to the window is watched. The list stands at global coordinates and would
    // otherwise stay behind when the window is dragged.
    for (QObject *watched = edit; watched; watched = watched->parent()) {
        watched->installEventFilter(this);
        m_watched << watched;
    }
}

FileSelectorComboBox::~FileSelectorComboBox()
{
    // Ancestors outlive the selector; they must not call into it any more.
    for (QObject *watched : std::as_const(m_watched)) {
        // The chain also holds the selector itself, which is going away and needs no removal.
        if (watched != this)
            watched->removeEventFilter(this);
    }
}

ZorvanLineEdit *FileSelectorComboBox::lineEdit() const
{
    return m_searchBox->lineEdit();
}

void FileSelectorComboBox::setText(const QString &path)
{
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(path);
    m_list->hide();
}

QString FileSelectorComboBox::text() const
{
    return lineEdit()->text();
}

void FileSelectorComboBox::textChanged()
{
    // Trimmed only: on Linux a lower-cased "/home/Ann/" names another
    // folder, and the matcher compares names without regard to case anyway.
    const QList<Match> matches = m_matcher->matches(lineEdit()->text().trimmed());
    {
        // With the list's signals blocked, a highlight during the refill cannot reach
        // itemHighlighted and overwrite the text being typed.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const Match &match : matches) {
            auto *item = new MatchListBoxItem(match);
            item->setCustomHighlighting(false);
            m_list->insertItem(item);
        }
    }
    // The first row's height stands for the rest. With 35 matches, rows 18 high and a frame of 1,
    // the list is 20 * 18 + 2 = 362 high; an empty list gets 0 without asking for row 0.
    const int rows = std::min(m_list->count(), MostRowsShown);
    m_list->setFixedHeight(rows > 0 ? rows * m_list->item(0)->height(m_list)
                                              + 2 * m_list->frameWidth()
                                    : 0);
    m_list->setMinimumWidth(width());
    if (m_list->count() == 0) {
        m_list->hide();
        return;
    }
    placeList();
    m_list->show();
    m_list->ensureCurrentVisible();
    // Focus returns to the field once the list is up, so that typing can go on.
    lineEdit()->setFocus();
}

void FileSelectorComboBox::placeList()
{
    const QPoint corner = mapToGlobal(QPoint(0, height()));
    if (m_list->pos() != corner)
        m_list->move(corner);
}

void FileSelectorComboBox::choose(Q3ListBoxItem *item)
{
    // A null item or one of another type changes no text and just closes the list.
    if (auto *match = dynamic_cast<MatchListBoxItem *>(item)) {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(match->match().text);
    }
    m_list->hide();
}

void FileSelectorComboBox::matchActivated(int index)
{
    choose(m_list->item(index));
}

void FileSelectorComboBox::itemClicked(Q3ListBoxItem *item)
{
    choose(item);
}

// Writes the row's text as choose does but leaves the list open, so browsing previews each match
// in the field.
void FileSelectorComboBox::itemHighlighted(Q3ListBoxItem *item)
{
    if (auto *match = dynamic_cast<MatchListBoxItem *>(item)) {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(match->match().text);
    }
}

// Without a current row, a step down starts at the first row; a step up goes to the last row when
// wrapping, else to the first. When wrapping in 5 rows, 4 + 1 + 5 gives row 0 and 0 - 1 + 5 gives
// row 4; adding count keeps the remainder from going negative. Otherwise the result is clamped to
// the ends.
void FileSelectorComboBox::moveCurrent(int steps, bool wrap)
{
    const int count = m_list->count();
    if (count == 0)
        return;
    const int current = m_list->currentItem();
    int next;
    if (wrap) {
        next = current < 0 ? (steps > 0 ? 0 : count - 1) : (current + steps + count) % count;
    } else {
        next = std::clamp(current < 0 ? (steps > 0 ? steps - 1 : 0) : current + steps, 0,
                          count - 1);
    }
    m_list->setCurrentItem(next);
    m_list->ensureCurrentVisible();
}

bool FileSelectorComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        // Tab, Return and Escape belong to the list while it is open; with
        // it closed they are the dialog's: Tab goes to the next control,
        // Return presses the default button, Escape cancels.
        case Qt::Key_Escape:
            if (!m_list->isVisible())
                break;
            m_list->hide();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Shift is let through because it comes with Backtab; Tab with another modifier is not
            // taken for the list.
            if (!m_list->isVisible() || key->modifiers() & ~Qt::ShiftModifier)
                break;
            moveCurrent(key->key() == Qt::Key_Tab ? 1 : -1, true);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_list->isVisible())
                break;
            // Without a current row the typed text stands as the choice, and fileSelected is
            // emitted all the same.
            if (m_list->currentItem() >= 0)
                choose(m_list->item(m_list->currentItem()));
            else
                m_list->hide();
            emit fileSelected();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            keyPressEvent(key);
            return key->isAccepted();
        default:
            break;
        }
    } else if (event->type() == QEvent::Move && m_list->isVisible()) {
        placeList();
    }
    return ZorvanFrame::eventFilter(watched, event);
}

void FileSelectorComboBox::keyPressEvent(QKeyEvent *event)
{
    const int count = m_list->count();
    // At least 1, so that a page key still moves when no row counts as visible.
    const int page = std::max(1, m_list->numItemsVisible());
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(-1, false);
        break;
    case Qt::Key_Down:
        moveCurrent(1, false);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        // While the field has focus, Home and End are left to its text cursor.
        if (lineEdit()->hasFocus() || count == 0) {
            event->ignore();
            return;
        }
        m_list->setCurrentItem(event->key() == Qt::Key_Home ? 0 : count - 1);
        m_list->ensureCurrentVisible();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        if (count == 0)
            break;
        const int step = event->key() == Qt::Key_PageDown ? page : -page;
        // The current row and the top row move by the same step, so the highlight keeps its place
        // in the view: with 30 rows and a page of 10, current 3 and top 0 become 13 and 10.
        m_list->setCurrentItem(std::clamp(m_list->currentItem() + step, 0, count - 1));
        m_list->setTopItem(std::clamp(m_list->topItem() + step, 0, count - 1));
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void FileSelectorComboBox::hideEvent(QHideEvent *event)
{
    m_list->hide();
    ZorvanFrame::hideEvent(event);
}

// A mode 1 request starts in the typed folder. Otherwise the text is split: "/tmp/a.txt" opens
// "/tmp" with the name "a.txt", and an existing folder opens with no name. Cancelling leaves the
// field as it was, and a chosen path is set without emitting fileSelected.
void FileSelectorComboBox::browse()
{
    FileDialogRequest request;
    request.title = tr("Browse");
    request.owner = this;
    const QFileInfo current(text());
    if (m_mode == 1) {
        request.directory = true;
        request.folder = text();
    } else {
        request.mustExist = m_mode == 0;
        request.save = m_mode == 2;
        request.folder = current.isDir() ? current.filePath() : current.path();
        request.name = current.isDir() ? QString() : current.fileName();
    }
    const FileDialogAnswer answer = runFileDialog(request);
    const QString chosen = answer.accepted ? answer.files.value(0) : QString();
    if (!chosen.isEmpty())
        setText(chosen);
}
