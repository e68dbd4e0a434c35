// The general-purpose runner: a Process that collects the output lines of
// each stream into a string list the caller gives.
#pragma once

#include "foundation/process.h"

class QTextCodec;

class QTxProcess : public Process
{
public:
    // Runs the arguments (capturing when waiting, not when not) and appends
    // each line to the list of its stream when one is given. Arguments and
    // folder are passed in the file-name encoding of the machine; lines are
    // decoded with the codec, or as the machine's 8-bit text when none.
    // The result is Process::run's.
    int execute(const QStringList &arguments, bool wait, const QString &workingFolder = {},
        QStringList *outputLines = nullptr, QStringList *errorLines = nullptr,
        QTextCodec *codec = nullptr);

protected:
    void line(bool standardOutput, const char *text) override;

private:
    QStringList *m_outputLines = nullptr;
    QStringList *m_errorLines = nullptr;
    QTextCodec *m_codec = nullptr;
};
