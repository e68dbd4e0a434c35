// A labelled plain-text list of paths (or of any list items), one per line,
// without line wrapping: the debug search paths and the string-list and
// script property editors use it.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QTextEdit;

class QPathListEdit : public QWidget
{
    Q_OBJECT
public:
    explicit QPathListEdit(QWidget *parent = nullptr);

    // Shows the label, which was hidden until now, with the editor as buddy.
    void setLabel(const QString &text);
    void setPaths(const QStringList &paths);
    // The lines, blank lines dropped; lines of spaces are kept as they are.
    QStringList paths() const;

    QLabel *label() const { return m_label; }
    QTextEdit *textEdit() const { return m_textEdit; }

private:
    QLabel *m_label;
    QTextEdit *m_textEdit;
};
