// "Debug Locate": every register of the target with its current value, the
// values editable. OK hands the edited values to the debugger as the
// register set to show the target by; a value that is not a number refuses
// OK, marks its row and sends nothing.
#pragma once

#include <QDialog>

class QLabel;
class ZorvanListView;

class DebugLocateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DebugLocateDialog(QWidget *parent = nullptr);

    ZorvanListView *listView() const { return m_list; }
    // Why OK was refused; empty when it was not.
    QString problem() const;
    // A typed value: "0x" hexadecimal, a leading 0 octal, else decimal.
    static bool parseValue(const QString &text, quint64 &value);

public slots:
    void accept() override;

private:
    ZorvanListView *m_list;
    QLabel *m_problem;
};
