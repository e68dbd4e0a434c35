// The dialog that edits one history, link or news entry. Given a store it
// replaces the entry there when accepted; without one it only shows the
// entry (the bookmarks window opens it that way for a line bookmark).
#pragma once

#include "gui/zorvandialog.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

class Bookmark;
class HistoryManager;
class QComboBox;
class QDateTimeEdit;
class QTextEdit;
class ZorvanComboBox;
class ZorvanLineEdit;

class BookmarkEditDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    using Choice = QPair<QPixmap, QString>;
    // How fillChoiceCombo shows a choice.
    enum ChoiceMode { PictureOnly = 0, TextOnly = 1, PictureAndText = 2 };

    // The entry must outlive the dialog; an entry without a create date gets
    // the current date and time as one.
    BookmarkEditDialog(HistoryManager *store, Bookmark *entry, QWidget *parent = nullptr,
        const char *name = nullptr);

    // The choices of a rating column, index = rating: 2 the importance
    // texts, 3 the star pictures; empty for any other column.
    static QList<Choice> columnChoices(int column);
    static void fillChoiceCombo(QComboBox *combo, const QList<Choice> &choices, int mode);
    // Grows the icon size to a larger picture; a negative index appends.
    static void insertPictureItem(
        QComboBox *combo, const QPixmap &picture, const QString &text, int index);

    ZorvanLineEdit *titleEdit() const { return m_title; }
    ZorvanLineEdit *urlEdit() const { return m_url; }
    ZorvanLineEdit *categoryEdit() const { return m_category; }
    ZorvanComboBox *importanceCombo() const { return m_importance; }
    ZorvanComboBox *ratingCombo() const { return m_rating; }
    ZorvanLineEdit *channelEdit() const { return m_channel; }
    QTextEdit *contentEdit() const { return m_content; }
    QDateTimeEdit *createdEdit() const { return m_created; }
    QDateTimeEdit *publishedEdit() const { return m_published; }

public slots:
    void titleTextChanged(const QString &text);
    void accept() override;

private:
    // Importance and rating are two views of the one rating field.
    void keepInStep(ZorvanComboBox *changed, ZorvanComboBox *other);

    HistoryManager *m_store;
    Bookmark *m_entry;
    ZorvanLineEdit *m_title = nullptr;
    ZorvanLineEdit *m_url = nullptr;
    ZorvanLineEdit *m_category = nullptr;
    ZorvanComboBox *m_importance = nullptr;
    ZorvanComboBox *m_rating = nullptr;
    ZorvanLineEdit *m_channel = nullptr;
    QTextEdit *m_content = nullptr;
    QDateTimeEdit *m_created = nullptr;
    QDateTimeEdit *m_published = nullptr;
    bool m_syncing = false;
};
