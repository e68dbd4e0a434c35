// The strip above a help page: its title, and where it sits in the help
// contents as a row of links from the top entry down to the page.
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;

class HelpHeader : public QFrame
{
    Q_OBJECT
public:
    explicit HelpHeader(QWidget *parent = nullptr);

    virtual void setTitle(const QString &title);
    // Pairs of address and title from the page's entry up to its top-level
    // ancestor; empty when the page is not in the contents.
    virtual void setPath(const QStringList &path);

    QString title() const { return m_title; }
    QStringList path() const { return m_path; }

signals:
    void linkClicked(const QString &address);
    void linkHighlighted(const QString &address);

private:
    QString m_title;
    QStringList m_path;
    QLabel *m_titleLabel;
    QLabel *m_pathLabel;
};
