// A combo box whose drop-down list is a Q3ListBox, so that its rows can be
// items that paint themselves (the font picker's family samples). Editable
// boxes show a line edit over the current text.
#pragma once

#include <QWidget>

class Q3ListBox;
class Q3ListBoxItem;
class QLineEdit;
class QStyleOptionComboBox;

class Q3ComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit Q3ComboBox(QWidget *parent = nullptr, const char *name = nullptr);
    Q3ComboBox(bool readWrite, QWidget *parent = nullptr, const char *name = nullptr);
    ~Q3ComboBox() override;

    // The drop-down list; items inserted into it are the box's items.
    Q3ListBox *listBox() const { return m_listBox; }
    // Null for a box that is not editable.
    QLineEdit *lineEdit() const { return m_lineEdit; }
    bool editable() const { return m_lineEdit != nullptr; }

    int count() const;
    void insertItem(const QString &text, int index = -1);
    void insertStringList(const QStringList &texts, int index = -1);
    void removeItem(int index);
    void clear();
    QString text(int index) const;

    // -1 when no item is current.
    int currentItem() const;
    // The current item's text; for an editable box the edit field's.
    QString currentText() const;
    // Programmatic: neither activated nor highlighted is emitted.
    virtual void setCurrentItem(int index);
    // Puts the text into the edit field without changing the current item.
    void setEditText(const QString &text);

    // Rows the drop-down list shows before it scrolls.
    int sizeLimit() const { return m_sizeLimit; }
    void setSizeLimit(int rows) { m_sizeLimit = qMax(1, rows); }

    virtual void popup();
    void hidePopup();
    bool popupShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose an item (in the list, or by Up and Down on the box).
    void activated(int index);
    void activated(const QString &text);
    // The current row of the open list changed.
    void highlighted(int index);
    void highlighted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void initStyleOption(QStyleOptionComboBox *option) const;

private:
    void choose(int index);
    void listHighlighted(int index);
    void placeLineEdit();

    Q3ListBox *m_listBox = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    int m_sizeLimit = 10;
};
