// The managed section of a CMakeLists file: the argument lists of the
// target "app" read from between two marker texts, and the section written
// back with the text around it unchanged. The file is 8-bit text, read and
// written as Latin-1 so that every byte survives.
#pragma once

#include <QString>
#include <QStringList>

class CMakeListsSection
{
public:
    // A file read by a forged or runaway generator stays bounded.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static constexpr int MaxTokens = 200000;

    // The tokens of text[from, end): runs of letters, digits and
    // "_.$/\~=+[]*?-!^:{}", every other visible character alone.
    static QStringList tokenize(const QString &text, qsizetype from, qsizetype end);
    // One command's arguments: position is at the command token; the next
    // tokens must be "(", "app" and "PRIVATE" (false, position at the one
    // that is not), then every token up to ")" goes to arguments and the
    // position ends past the ")" (or at the end when it is missing).
    static bool readCMakeArguments(const QStringList &tokens, qsizetype &position,
                                   QStringList &arguments);

    // Reads the file; false with problem() saying why when the file or a
    // marker is missing. A section without its start marker runs from the
    // top of the file, but is never written back.
    bool read(const QString &path, const QString &startMarker, const QString &endMarker);
    // Empties everything; nothing may be written afterwards.
    void clear();
    // Whether the last read found the file and both markers.
    bool writable() const { return m_writable; }
    QString problem() const { return m_problem; }
    // The text the file would get.
    QByteArray text() const;
    // Rewrites the file; false with the reason when the last read did not
    // allow it or the file cannot be written.
    bool write(const QString &path, QString *error) const;

    QString head;
    QString tail;
    QStringList sources;
    QStringList definitions;
    QStringList includeDirectories;
    QStringList options;
    QStringList otherTokens;

private:
    bool m_writable = false;
    QString m_problem;
};
