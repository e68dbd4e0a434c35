/*
 * Shows one bookmark entry in a form and, when accepted, replaces it in the history store with an
 * edited copy. The constructor fills the fields from the entry, and accept reads them back.
 * Importance and rating are two views of one number, so a choice in either box is copied to the
 * other. The store and the entry are kept as plain pointers and must outlive the dialog's use of
 * them.
 */
#include "editortools/bookmarkeditdialog.h"

#include "editortools/historymanager.h"
#include "foundation/bookmark.h"
#include "gui/images/imagecatalogue.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

namespace {

// A choice's position is the rating that gets stored, from 0 for "Unrated" to 5 for "Highest". The
// order and length must match ratingChoices, since the two boxes exchange bare indexes.
const QList<BookmarkEditDialog::Choice> &importanceChoices()
{
    static const QList<BookmarkEditDialog::Choice> choices = [] {
        QList<BookmarkEditDialog::Choice> list;
        for (const char *text : { "Unrated", "Lowest", "Low", "Normal", "High", "Highest" })
            list.append({ QPixmap(), BookmarkEditDialog::tr(text) });
        return list;
    }();
    return choices;
}

const QList<BookmarkEditDialog::Choice> &ratingChoices()
{
    // Built on the first call, not at program start, because a QPixmap needs the GUI application
    // to exist.
    static const QList<BookmarkEditDialog::Choice> choices = [] {
        // A missing picture becomes an empty one, so the choices after it keep their indexes.
        const auto picture = [](const QPixmap *pixmap) { return pixmap ? *pixmap : QPixmap(); };
        return QList<BookmarkEditDialog::Choice> {
            { picture(unratedPixmap()), BookmarkEditDialog::tr("Unrated") },
            { picture(oneStarPixmap()), BookmarkEditDialog::tr("1 Star") },
            { picture(twoStarsPixmap()), BookmarkEditDialog::tr("2 Stars") },
            { picture(threeStarsPixmap()), BookmarkEditDialog::tr("3 Stars") },
            { picture(fourStarsPixmap()), BookmarkEditDialog::tr("4 Stars") },
            { picture(fiveStarsPixmap()), BookmarkEditDialog::tr("5 Stars") },
        };
    }();
    return choices;
}

} // namespace

// The entry is read at once and must not be null; the store may be null, and accepting then only
// closes the dialog.
BookmarkEditDialog::BookmarkEditDialog(
    HistoryManager *store, Bookmark *entry, QWidget *parent, const char *name)
    : ZorvanDialog(parent, name, true)
    , m_store(store)
    , m_entry(entry)
{
    setCaption(tr("Edit Bookmark"));
    createHeader(entry->title().trimmed());
    mainFrame()->setBackgroundRole(QPalette::Base);
    mainFrame()->setAutoFillBackground(true);
    auto *grid = new QGridLayout(mainFrame());
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(10);

    int row = 0;
    // The row counter is shared by reference, so the order of the calls is the order on screen.
    const auto addRow = [&](const QString &label, QWidget *field, Qt::Alignment labelAlignment) {
        auto *text = new QLabel(label, mainFrame());
        grid->addWidget(text, row, 0, labelAlignment);
        grid->addWidget(field, row, 1);
        ++row;
    };
    const auto lineEdit = [&](const char *objectName, const QString &status, const QString &text) {
        auto *edit = new ZorvanLineEdit(mainFrame(), objectName);
        edit->setStatusText(status);
        edit->setText(text);
        return edit;
    };

    m_title = lineEdit("bookmark-title-edit:flat", tr("Title"), entry->title());
    // Connected after the text is set, so only later edits reach the header, which already has the
    // trimmed title.
    connect(m_title, &QLineEdit::textChanged, this, &BookmarkEditDialog::titleTextChanged);
    addRow(tr("Title:"), m_title, Qt::AlignRight);
    m_url = lineEdit("bookmark-url-edit:flat", tr("URL"), entry->location());
    addRow(tr("URL:"), m_url, Qt::AlignRight);
    // The substitute word is ordinary field text: accepting the form unchanged stores it as the
    // category.
    m_category = lineEdit("bookmark-category-edit:flat", tr("Category"),
        entry->category().isEmpty() ? QStringLiteral("Uncategorized") : entry->category());
    addRow(tr("Category:"), m_category, Qt::AlignRight);

    m_importance = new ZorvanComboBox(mainFrame(), "bookmark-importance-combo:flat");
    fillChoiceCombo(m_importance, columnChoices(2), TextOnly);
    // An unrated entry opens with "Normal" here while the rating box shows "Unrated". If neither
    // box is used, accept reads 0 from the rating box and the entry stays unrated.
    m_importance->setCurrentIndex(entry->rating() == 0 ? 3 : entry->rating());
    addRow(tr("Importance:"), m_importance, Qt::AlignRight);
    m_rating = new ZorvanComboBox(mainFrame(), "bookmark-rating-combo:flat");
    fillChoiceCombo(m_rating, columnChoices(3), PictureOnly);
    m_rating->setCurrentIndex(entry->rating());
    addRow(tr("Rating:"), m_rating, Qt::AlignRight);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so the
    // differing start values 3 and 0 survive. It also comes when the same item is picked again:
    // choosing "Normal" on an unrated entry sets the rating to 3.
    connect(m_importance, &QComboBox::activated, this,
        [this] { keepInStep(m_importance, m_rating); });
    connect(m_rating, &QComboBox::activated, this, [this] { keepInStep(m_rating, m_importance); });

    m_channel = lineEdit("bookmark-channel-edit:flat", tr("Channel"), entry->project());
    addRow(tr("Channel:"), m_channel, Qt::AlignRight);
    m_content = new QTextEdit(mainFrame());
    m_content->setObjectName(QStringLiteral("bookmark-channel-edit:flat"));
    m_content->setFrameStyle(QFrame::Box);
    m_content->setLineWidth(1);
    m_content->setPlainText(entry->content());
    // A note, not a document: Tab goes on to the dates and the buttons.
    m_content->setTabChangesFocus(true);
    addRow(tr("Content:"), m_content, Qt::AlignRight | Qt::AlignTop);

    // This writes to the caller's entry itself, so the date stays set even if the dialog is
    // cancelled.
    if (!entry->createdSet()) {
        entry->setCreated(QDateTime::currentDateTime());
        entry->setCreatedSet(true);
    }
    m_created = new QDateTimeEdit(entry->created(), mainFrame());
    addRow(tr("Create Date:"), m_created, Qt::AlignRight);
    m_published = new QDateTimeEdit(entry->published(), mainFrame());
    addRow(tr("Published Date:"), m_published, Qt::AlignRight);

    createButtons(0x2101, 0x4202);
    m_title->setFocus();
}

// Copies the bare index across. The flag makes a nested call return at once, should setting the
// other box lead back here.
void BookmarkEditDialog::keepInStep(ZorvanComboBox *changed, ZorvanComboBox *other)
{
    if (m_syncing)
        return;
    m_syncing = true;
    other->setCurrentIndex(changed->currentIndex());
    m_syncing = false;
}

// Columns other than 2 and 3 have no fixed choices and give an empty list.
QList<BookmarkEditDialog::Choice> BookmarkEditDialog::columnChoices(int column)
{
    if (column == 2)
        return importanceChoices();
    if (column == 3)
        return ratingChoices();
    return {};
}

// Items are appended in list order without clearing the box, so a box must start empty for its
// indexes to equal the ratings.
void BookmarkEditDialog::fillChoiceCombo(QComboBox *combo, const QList<Choice> &choices, int mode)
{
    for (const Choice &choice : choices) {
        if (mode == TextOnly)
            combo->addItem(choice.second);
        else
            insertPictureItem(combo, choice.first, mode == PictureOnly ? QString() : choice.second, -1);
    }
}

void BookmarkEditDialog::insertPictureItem(
    QComboBox *combo, const QPixmap &picture, const QString &text, int index)
{
    // The icon size holds for the whole box and larger pictures are scaled down to it. With 16 by
    // 16 set, a picture of 80 by 16 makes it 80 by 16.
    const QSize size = combo->iconSize();
    if (picture.width() > size.width() || picture.height() > size.height())
        combo->setIconSize(picture.size());
    // A negative index appends the item.
    combo->insertItem(index < 0 ? combo->count() : index, QIcon(picture), text);
}

void BookmarkEditDialog::titleTextChanged(const QString &text)
{
    // A dialog may have no header label. Only the header is trimmed; accept stores the title as
    // typed.
    if (MessageBoxTitleLabel *label = headerLabel())
        label->setText(text.trimmed());
}

void BookmarkEditDialog::accept()
{
    if (m_store) {
        // The old record is removed by its unedited values, before the replacement is stored. The
        // entry must still be valid after this call, since the copy is taken from it next.
        m_store->remove(*m_entry);
        // Starting from a copy carries over what the form does not show, such as the line and the
        // severity.
        Bookmark result = *m_entry;
        result.setTitle(m_title->text());
        result.setLocation(m_url->text());
        result.setCategory(m_category->text());
        result.setProject(m_channel->text());
        result.setContent(m_content->toPlainText());
        result.setCreated(m_created->dateTime());
        result.setPublished(m_published->dateTime());
        // The boxes are kept in step, so the rating box holds the choice
        // made in either.
        result.setRating(m_rating->currentIndex());
        // The entry is replaced whether or not the store is recording: the
        // user asked for this change.
        const bool recording = m_store->isRecording();
        m_store->setRecording(true);
        m_store->storeEntry(result);
        // The earlier state is put back, so a store that was not recording stays that way.
        m_store->setRecording(recording);
    }
    ZorvanDialog::accept();
}
