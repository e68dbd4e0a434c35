// The input of the Forth interpreter: a source hands it lines; the word
// reader notes in it where the last word ended. StringSource supplies one
// line.
#pragma once

#include <QString>

class ForthInterpreter;

class Source
{
public:
    virtual ~Source();
    // Fetches the next line into text; false when there is none.
    virtual bool refill(ForthInterpreter &forth) = 0;

    qint32 position = 0;
    qint32 line = 0;
    QString name;
    QString text;
};

// Exactly one line, of any length (kept as a QString, so long lines are read
// whole).
class StringSource : public Source
{
public:
    explicit StringSource(const QString &line) { text = line; }
    bool refill(ForthInterpreter &forth) override;
};
