// A page of the package manager that says what will happen or what
// happened: a heading, the list of actions in a web widget that runs no
// scripts, and a closing line.
#pragma once

#include <QWidget>

class QLabel;
class HtmlPanel;

class PackageManagerSummaryWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PackageManagerSummaryWidget(QWidget *parent = nullptr);

    QLabel *headingLabel() const { return m_heading; }
    QLabel *trailingLabel() const { return m_trailing; }
    HtmlPanel *webWidget() const { return m_web; }
    // Shows the HTML, or hides the web widget when it is empty.
    void setHtml(const QString &html);
    QString html() const { return m_html; }

private:
    QLabel *m_heading;
    HtmlPanel *m_web;
    QLabel *m_trailing;
    QString m_html;
};
