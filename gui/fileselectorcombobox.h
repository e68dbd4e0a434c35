// An inline file chooser: a field for a path, a drop-down list of the files
// and folders that match what is typed, and a "Browse" badge that opens a
// file dialog.
#pragma once

#include "gui/zorvanframe.h"

#include <memory>

class MatchIterator;
class Q3ListBoxItem;
class SearchBox;
class ZorvanLineEdit;
class ZorvanListBox;

class FileSelectorComboBox : public ZorvanFrame
{
    Q_OBJECT
public:
    // mode 0: an existing file; 1: a folder; 2: any file name.
    explicit FileSelectorComboBox(int mode, QWidget *parent = nullptr,
                                  const char *name = nullptr, Qt::WindowFlags flags = {});
    ~FileSelectorComboBox() override;

    virtual void setText(const QString &path);
    virtual QString text() const;

    int mode() const { return m_mode; }
    ZorvanLineEdit *lineEdit() const;
    ZorvanListBox *listBox() const { return m_list; }

    // Most rows the list shows without scrolling.
    static constexpr int MostRowsShown = 20;

signals:
    void fileSelected();

public slots:
    void textChanged();
    void matchActivated(int index);
    void itemHighlighted(Q3ListBoxItem *item);
    void itemClicked(Q3ListBoxItem *item);
    void browse();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void choose(Q3ListBoxItem *item);
    void placeList();
    void moveCurrent(int steps, bool wrap);

    int m_mode;
    SearchBox *m_searchBox = nullptr;
    ZorvanListBox *m_list = nullptr; // a child window, owned by the selector
    std::unique_ptr<MatchIterator> m_matcher;
    QList<QObject *> m_watched;
};
