// A one-line text progress bar on standard output for command-line tools:
// "task [****....]  20% " redrawn in place, then "task completed".
#pragma once

#include <QObject>
#include <QString>

#include <cstdio>

class TextProgressBar : public QObject
{
    Q_OBJECT

public:
    explicit TextProgressBar(int lineWidth, QObject *parent = nullptr, FILE *out = stdout);

public slots:
    void progress(int step, int total, QString task, const char *units);
    void progress(int step, int total, QString task) { progress(step, total, task, nullptr); }
    void progress(int step, int total) { progress(step, total, QString(), nullptr); }
    void progress(int step) { progress(step, -1, QString(), nullptr); }
    void message(QString text);
    void clearLine();
    void setShowElapsedTime(bool show) { m_showElapsedTime = show; }

private:
    void draw();

    FILE *m_out;
    int m_lineWidth;
    int m_totalSteps = 0;
    int m_currentStep = 0;
    QString m_task;
    QString m_units;
    int m_barWidth = 0;
    // When the task began, on the bar's clock (textprogressbar_p.h).
    qint64 m_startedMs = 0;
    int m_lastStars = -1;
    int m_lastPercent = -1;
    bool m_showElapsedTime = false;
};
