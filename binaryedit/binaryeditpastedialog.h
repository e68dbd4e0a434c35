// Lets the user choose which of the clipboard's formats the binary editor
// pastes. Closing the window chooses nothing.
#pragma once

#include <QDialog>
#include <QStringList>

class ZorvanComboBox;

class BinaryEditPasteDialog : public QDialog
{
    Q_OBJECT
public:
    // The choice is written to *choice when the user accepts.
    BinaryEditPasteDialog(QWidget *parent, const char *name, const QStringList &formats,
                          QString *choice);

    ZorvanComboBox *comboBox() const { return m_combo; }

public slots:
    void selectedType();

private:
    QString *m_choice;
    ZorvanComboBox *m_combo = nullptr;
};
