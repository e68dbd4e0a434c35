// The binary editor's go-to dialog: moves the editor's caret to an address
// or shows a row at the top, and stays open until it is cancelled.
#pragma once

#include <QDialog>

#include <cstdint>

class BinaryEdit;
class QRadioButton;
class SpinBox;

class BinaryEditGotoDialog : public QDialog
{
    Q_OBJECT
public:
    // highestAddress is the last byte's offset, rows the number of rows.
    BinaryEditGotoDialog(BinaryEdit *editor, const char *name, uint32_t highestAddress,
                         uint32_t rows);

    SpinBox *spinBox() const { return m_spin; }
    QRadioButton *addressButton() const { return m_addressButton; }
    QRadioButton *lineButton() const { return m_lineButton; }

public slots:
    void gotoValue();
    void upDateSearchType();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    BinaryEdit *m_editor;
    SpinBox *m_spin = nullptr;
    QRadioButton *m_addressButton = nullptr;
    QRadioButton *m_lineButton = nullptr;
    // The spin box holds ints: files beyond 2 GiB are reached up to there.
    int m_highestAddress;
    int m_rows;
};
