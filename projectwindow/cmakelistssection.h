// The managed section of a CMakeLists file: the argument lists of the
// target "app" read from between two marker texts, and the section written
// back with only the edited arguments changed. The section is read the way
// CMake reads a listfile (quoted, bracket and unquoted arguments, comments,
// generator expressions as plain text); the file is 8-bit text, read and
// written as Latin-1 so that every byte (UTF-8 names among them) survives.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CMakeListsSection
{
public:
    // A file read by a forged or runaway generator stays bounded.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static constexpr int MaxArguments = 200000;

    // One argument as the file holds it: [begin, end) of the text (quotes,
    // brackets and escapes included) and the value CMake reads from it
    // (variable references and generator expressions left as written).
    struct Argument
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        QString value;
        bool unquoted = true;
    };
    // One command invocation: its name, [begin, end) from the name to past
    // the ")", and its arguments (a nested "(" or ")" is an argument of its
    // own, as CMake passes it).
    struct Command
    {
        QString name;
        qsizetype begin = 0;
        qsizetype end = 0;
        QList<Argument> arguments;
    };

    // Reads text[from, end) as CMake reads a listfile. False with error
    // saying where and why when CMake would refuse it, or when CMake would
    // read it otherwise than a value can say (a NUL byte in an argument);
    // commands then holds those read before the fault.
    static bool parse(const QString &text, qsizetype from, qsizetype end, QList<Command> &commands,
                      QString *error);
    // The argument CMake reads back as value: the value itself when it
    // needs no quoting, else a quoted argument. A variable reference CMake
    // reads stays one; the "$" of any other (an unclosed "${") is escaped,
    // so that the value reaches CMake as it stands.
    static QString argumentText(const QString &value);

    // Reads the file; false with problem() saying why when the file or a
    // marker is missing or the section is not valid CMake. A section without
    // its start marker runs from the top of the file, but is never written
    // back.
    bool read(const QString &path, const QString &startMarker, const QString &endMarker);
    // The same, from the file's text; path only names the file in problem().
    bool readText(const QString &text, const QString &path, const QString &startMarker,
                  const QString &endMarker);
    // Empties everything; nothing may be written afterwards.
    void clear();
    // Whether the last read found the file, both markers and a section CMake
    // can read.
    bool writable() const { return m_writable; }
    QString problem() const { return m_problem; }
    // The text the file would get: the file as read, with the commands of
    // the lists below changed where the lists were.
    QByteArray text() const;
    // Rewrites the file; false with the reason when the last read did not
    // allow it, when the file would not read back as the lists, or when the
    // file cannot be written.
    bool write(const QString &path, QString *error) const;

    QString head;
    QString tail;
    // The values of the arguments after "app PRIVATE" of every
    // target_sources, target_compile_definitions, target_include_directories
    // and target_compile_options command of the section, in order.
    QStringList sources;
    QStringList definitions;
    QStringList includeDirectories;
    QStringList options;

private:
    QString m_section;
    QList<Command> m_commands;
    // Per list, the indexes in m_commands of the commands it was read from.
    QList<qsizetype> m_listCommands[4];
    bool m_writable = false;
    QString m_problem;
    QString m_newline = QStringLiteral("\n");
    QString m_startMarker;
    QString m_endMarker;
};
