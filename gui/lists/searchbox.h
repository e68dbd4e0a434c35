// The framed search field: a line edit with a clear button that can close or
// cancel instead, Escape handling, and navigation keys forwarded to the list
// the field drives.
#pragma once

#include <QFrame>

class QHBoxLayout;
class ZorvanLineEdit;
class ZorvanToolButton;

class SearchBox : public QFrame
{
    Q_OBJECT
public:
    enum ButtonMode { NoButton = 0, CloseButton = 1, ClearButton = 2, CancelButton = 3 };
    enum EscapeMode { EscapeIgnored = 0, EscapeClears = 1, EscapeCloses = 2, EscapeClearsOrCloses = 3 };

    // A named box takes its hint from "<name up to ':'>.description".
    SearchBox(QWidget *parent = nullptr, const char *name = nullptr, int buttonMode = ClearButton);

    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    ZorvanToolButton *clearButton() const { return m_clearButton; }
    void setClearButtonMode(int mode);

    int escapeMode = EscapeIgnored;
    // Receives Up, Down, Page Up and Page Down (and Return when asked)
    // typed in the field.
    QWidget *keyTarget = nullptr;
    bool forwardReturn = false;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void closeClicked();
    void cancelClicked();
    void badgeClicked();

public slots:
    void clearAndFocus();
    void textChanged(const QString &text);

private:
    void updateButtonVisibility();

    ZorvanLineEdit *m_lineEdit;
    ZorvanToolButton *m_clearButton;
    QHBoxLayout *m_layout;
    int m_buttonMode = NoButton;
};
