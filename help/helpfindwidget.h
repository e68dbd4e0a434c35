// The find bar below a help page: the text to find and whether case
// matters. It only asks; the help view searches the page.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

class HelpFindWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HelpFindWidget(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QCheckBox *caseSensitiveBox() const { return m_caseSensitive; }

signals:
    void find();
    void findNext();
    void findPrevious();

public slots:
    // Hides the bar and gives the focus back; the search that follows finds
    // nothing, which removes the highlighting.
    void cancelFind();
    void settingChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_edit;
    QCheckBox *m_caseSensitive;
};
