// The page of the package manager that shows the running step, its progress
// and the download rate.
#pragma once

#include <QWidget>

class QLabel;
class ZorvanProgressBar;

class PackageManagerProgressWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PackageManagerProgressWidget(QWidget *parent = nullptr);

    QLabel *stepLabel() const { return m_step; }
    QLabel *rateLabel() const { return m_rate; }
    ZorvanProgressBar *progressBar() const { return m_bar; }

private:
    QLabel *m_step;
    ZorvanProgressBar *m_bar;
    QLabel *m_rate;
};
