// The plain find dialog of the text views that can search themselves (the
// text logs of the build output and the consoles): next and previous, with
// the editor's find options and history. It registers itself as the text
// logs' find dialog when the editor tools are loaded.
#pragma once

#include "gui/zorvandialog.h"

class FindInterface;
class FindStringComboBox;
class QPushButton;

class FindDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    FindDialog(FindInterface *target, QWidget *parent, const char *name = nullptr);
    ~FindDialog() override;

    FindStringComboBox *findCombo() const { return m_findCombo; }
    QPushButton *previousButton() const;
    QPushButton *nextButton() const;

    // Makes this dialog the one the text logs open for their find command.
    static void registerWithTextLogs();

public slots:
    bool find(bool next);
    void findNext();
    void findPrev();
    void findStringChanged(const QString &text);
    void toggleExtension() override;
    // Next and Previous search and keep the dialog open; other buttons
    // close it as usual.
    void buttonClicked() override;

private:
    QPushButton *codedButton(int code) const;
    void updateOptionsTitle();

    FindInterface *m_target;
    FindStringComboBox *m_findCombo = nullptr;
};
