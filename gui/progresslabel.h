// A label with a small progress bar at its right end (the package
// manager's rows): the text, then a bar of at most a third of the width.
#pragma once

#include <QWidget>

class ProgressLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressLabel(QWidget *parent = nullptr, int maximumBarWidth = 100);

    int progress() const { return m_progress; }
    int totalSteps() const { return m_totalSteps; }
    int filledWidth() const { return m_filledWidth; }
    int remainingWidth() const { return m_remainingWidth; }
    QString text() const { return m_text; }

    QSize sizeHint() const override;

public slots:
    // Totals of 0 or less are ignored.
    void setTotalSteps(int total);
    void setProgress(int progress);
    void setText(const QString &text);
    void incrementProgress(int steps);
    void incrementProgress();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int barWidth() const;

    int m_progress = 0;
    int m_totalSteps = 0;
    int m_filledWidth = 0;
    int m_remainingWidth = 0;
    QString m_text;
    int m_maximumBarWidth;
};
