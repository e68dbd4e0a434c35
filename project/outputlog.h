// The text page of a build log: the transcript of every output line, on the
// shared text log widget. Lines are collected and reach the store in one
// append when the event loop next runs (or when the text is read or shown),
// so a long build pays one update of the view per burst, not per line.
#pragma once

#include "gui/textlog/textlogwidget.h"

#include <QColor>
#include <QStringList>

class OutputLog : public TextLogWidget
{
    Q_OBJECT
public:
    explicit OutputLog(QWidget *parent = nullptr, const char *name = nullptr);
    ~OutputLog() override;

    // The transcript as lines joined by line feeds.
    QString text();
    // Moves the collected lines into the store now.
    void flush();
    // Empties the transcript, collected lines included.
    void clearLog();

public slots:
    // The colour does not change the output.
    void append(const QString &text, const QColor &color);
    // Appends the text as lines; a final line feed ends the last line.
    void append(const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_pending;
    bool m_flushQueued = false;
    bool m_hasLines = false; // the store holds at least one transcript line
};
