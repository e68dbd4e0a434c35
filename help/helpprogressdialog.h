// A small progress display for long help jobs on the GUI thread: it repaints
// and takes a press of its cancel button while the job runs.
#pragma once

#include <QDialog>

class QProgressBar;

class HelpProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HelpProgressDialog(QWidget *parent = nullptr);

    QProgressBar *progressBar() const { return m_bar; }

signals:
    void cancel();

public slots:
    // The total is at least 2, so that a bar always has a middle.
    void setTotalSteps(int steps);
    // Sets the step, then runs the pending events once.
    void setProgress(int step);

private:
    QProgressBar *m_bar;
};
