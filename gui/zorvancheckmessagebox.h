// A question with a set of standard answers chosen by bits (yes, yes to all,
// no, ...). exec() returns the bit of the clicked answer, 0 when closed.
#pragma once

#include <QDialog>
#include <QPixmap>

class ZorvanCheckMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Answer {
        Yes = 0x1, YesToAll = 0x2, Ok = 0x4, Retry = 0x8, No = 0x10, NoToAll = 0x20,
        Ignore = 0x40, IgnoreAll = 0x80, Cancel = 0x100
    };

    // The text may be rich text; outside texts in it must be HTML-escaped.
    ZorvanCheckMessageBox(QWidget *parent, const QString &caption, const QString &text,
                          const QPixmap &icon, int answers, int defaultAnswer);

public slots:
    void buttonClicked(int answer);
};
