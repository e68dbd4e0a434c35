/*
 * Hands encoded arguments to Process::run and sorts the output lines it gets back into the
 * caller's list for each stream.
 */
#include "foundation/qtxprocess.h"

#include "foundation/textcodecs.h"

#include <QFile>

#include <cstring>

int QTxProcess::execute(const QStringList &arguments, bool wait, const QString &workingFolder,
    QStringList *outputLines, QStringList *errorLines, QTextCodec *codec)
{
    QList<QByteArray> encoded;
    encoded.reserve(arguments.size());
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
    // Set before run, because line() reads them; a null also replaces the list of an earlier call.
    m_outputLines = outputLines;
    m_errorLines = errorLines;
    m_codec = codec;
    const QByteArray folder
        = workingFolder.isEmpty() ? QByteArray() : QFile::encodeName(workingFolder);
    return run(encoded, wait, folder, wait, wait);
}

void QTxProcess::line(bool standardOutput, const char *text)
{
    QStringList *lines = standardOutput ? m_outputLines : m_errorLines;
    if (!lines)
        return;
    // Both branches find the length by the terminating null, so text must have one.
    lines->append(m_codec ? textCodecDecode(m_codec, text, qsizetype(std::strlen(text)))
                          : QString::fromLocal8Bit(text));
}
