// A button that stands for one package: whoever receives its click reads the
// package's name from it.
#pragma once

#include <QString>
#include <QToolButton>

class InstallButton : public QToolButton
{
    Q_OBJECT
public:
    InstallButton(const QString &packageName, QWidget *parent)
        : QToolButton(parent)
        , m_packageName(packageName)
    {
    }

    QString packageName() const { return m_packageName; }

private:
    QString m_packageName;
};
