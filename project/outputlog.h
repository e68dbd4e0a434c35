// The text page of a build log: the transcript of every output line. Until
// the shared text log widget exists it stands on a plain-text editor in
// read-only mode.
#pragma once

#include <QColor>
#include <QPlainTextEdit>

class OutputLog : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit OutputLog(QWidget *parent = nullptr, const char *name = nullptr);
    ~OutputLog() override;

    // The transcript as lines joined by line feeds.
    QString text() const { return toPlainText(); }
    int lineCount() const { return m_lines; }

public slots:
    // The colour does not change the output.
    void append(const QString &text, const QColor &color);
    // Appends the text as lines; a final line feed ends the last line.
    void append(const QString &text);

private:
    int m_lines = 0;
};
