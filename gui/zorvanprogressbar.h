// A flat, rounded progress bar that can mirror its value on the
// application's taskbar entry.
#pragma once

#include "gui/qt3/q3frame.h"

class ZorvanProgressBar : public Q3Frame
{
    Q_OBJECT
public:
    explicit ZorvanProgressBar(QWidget *parent = nullptr);

    int totalSteps() const { return m_totalSteps; }
    // -1 while there is none.
    int progress() const { return m_progress; }
    void setTaskbar(bool on) { m_taskbar = on; }
    bool taskbar() const { return m_taskbar; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    void reset();
    // A total below the progress becomes -1: the bar shows no progress.
    virtual void setTotalSteps(int total);
    virtual void setProgress(int progress);
    void setProgress(int progress, int total);

protected:
    void drawContents(QPainter *painter) override;

private:
    int m_totalSteps = 100;
    int m_progress = -1;
    bool m_taskbar = false;
};
