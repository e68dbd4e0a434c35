// The binary editor's find dialog: starts byte and text searches in the
// editor that made it, from a hex value or a typed text, and stays open
// until it is cancelled.
#pragma once

#include <QDialog>

class BinaryEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

class BinaryEditFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BinaryEditFindDialog(BinaryEdit *editor);

    QLineEdit *valueEdit() const { return m_value; }
    QLabel *valueLabel() const { return m_label; }
    QRadioButton *textButton() const { return m_textButton; }
    QRadioButton *hexButton() const { return m_hexButton; }
    // Set by every search: a search never closes the dialog.
    bool keepOpen() const { return m_keepOpen; }

public slots:
    void findNext();
    void upDateSearchType();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitValueField();
    void findHex(QString text);
    void warn(const QString &text);

    BinaryEdit *m_editor;
    QLineEdit *m_value = nullptr;
    QLabel *m_label = nullptr;
    QRadioButton *m_textButton = nullptr;
    QRadioButton *m_hexButton = nullptr;
    bool m_keepOpen = false;
};
