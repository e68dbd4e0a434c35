// A dialog with a progress bar and a Cancel button; the owner polls
// wasCancelled() while it works.
#pragma once

#include <QDialog>

class QLabel;
class ZorvanProgressBar;

class ZorvanProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ZorvanProgressDialog(const QString &text = QString(), int totalSteps = 100,
                                  QWidget *parent = nullptr, const char *name = nullptr);

    ZorvanProgressBar *progressBar() const { return m_progressBar; }
    bool wasCancelled() const { return m_cancelled; }

public slots:
    void setValue(int value);
    void cancelClicked();

private:
    ZorvanProgressBar *m_progressBar = nullptr;
    bool m_cancelled = false;
};
