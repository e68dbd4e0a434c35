// The text page of a build log: the transcript of every output line. Until
// the shared text log widget exists it stands on a plain-text editor in
// read-only mode. Lines are collected and reach the document in one insert
// when the event loop next runs (or when the text is read or shown), so a
// long build does not lay out its transcript one line at a time.
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QStringList>

class OutputLog : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit OutputLog(QWidget *parent = nullptr, const char *name = nullptr);
    ~OutputLog() override;

    // The transcript as lines joined by line feeds.
    QString text();
    // Moves the collected lines into the document now.
    void flush();
    // Empties the transcript, collected lines included.
    void clearLog();

public slots:
    // The colour does not change the output.
    void append(const QString &text, const QColor &color);
    // Appends the text as lines; a final line feed ends the last line.
    void append(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_pending;
    bool m_flushQueued = false;
};
