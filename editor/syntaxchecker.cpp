/*
 * Runs a compiler or another program over a text given on its standard input and turns its output
 * into a list of diagnostics and one summary result. A registry maps file extensions to checkers;
 * starting a checker gives a check object that owns the process and its time limit and emits
 * finished() from the event loop. Output is read as a JSON array where it is one, otherwise line
 * by line. The project checker takes its command from the project's build settings and falls back
 * to a given program. Two helpers turn the byte or display columns that compilers count into
 * character columns.
 */
#include "editor/syntaxchecker.h"

#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

// Created on first use, so registration works even during static initialisation. The map does not
// own its checkers.
QMap<QString, SyntaxChecker *> &registry()
{
    static QMap<QString, SyntaxChecker *> checkers;
    return checkers;
}

// A check by a program: the process, its output so far and the time limit.
class ProgramSyntaxCheck : public SyntaxCheck
{
public:
    ProgramSyntaxCheck(QObject *parent, const QString &fileName)
        : SyntaxCheck(parent), m_fileName(fileName)
    {
    }

    // QObject deletes the child process after the members of this class are gone, and ending a
    // running process can still emit signals; disconnecting keeps them from reaching slots that
    // use those members.
    ~ProgramSyntaxCheck() override
    {
        // The process goes with its parent; nothing of it reports any more.
        if (m_process)
            m_process->disconnect(this);
    }

    // Signals are connected and the timer is running before start(), because a failure may be
    // signalled from within that call.
    void run(const QString &program, const QStringList &arguments,
             const QString &workingDirectory, const QString &text, int timeLimitMs)
    {
        m_program = program;
        m_process = new QProcess(this);
        if (!workingDirectory.isEmpty())
            m_process->setWorkingDirectory(workingDirectory);
        // Compilers may write diagnostics to either channel; merged, both end up in m_output.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The C locale keeps the words "error", "warning" and "note" untranslated, as the parser
        // looks for exactly these.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        m_process->setProcessEnvironment(environment);
        connect(m_process, &QProcess::readyRead, this, &ProgramSyntaxCheck::readOutput);
        connect(m_process, &QProcess::errorOccurred, this, &ProgramSyntaxCheck::failed);
        connect(m_process, &QProcess::finished, this, &ProgramSyntaxCheck::ended);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ProgramSyntaxCheck::timedOut);
        m_timer.start(timeLimitMs);
        m_timeLimitMs = timeLimitMs;
        m_process->start(program, arguments);
        // Buffered until the program runs; a program that never starts
        // reports through errorOccurred.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->write(text.toUtf8());
            // Sends end of file once the buffered text is written; a compiler reading standard
            // input would otherwise wait until the time limit.
            m_process->closeWriteChannel();
        }
    }

private:
    void readOutput()
    {
        // The process's buffer is emptied even when the limit is reached; whatever exceeds the
        // room left is dropped.
        const QByteArray bytes = m_process->readAll();
        const qint64 room = ProgramSyntaxChecker::maxOutputBytes - m_output.size();
        if (room > 0)
            m_output.append(bytes.left(room));
    }

    void failed(QProcess::ProcessError error)
    {
        // Has to be reported here, as QProcess emits no finished signal for a program that did not
        // start.
        if (error == QProcess::FailedToStart)
            report(failure(QStringLiteral("cannot run %1: %2").arg(m_program, m_process->errorString())));
        else if (error == QProcess::Crashed && !m_timedOut)
            report(failure(QStringLiteral("%1 crashed").arg(m_program)));
        // Write and read errors end in finished or Crashed.
    }

    void ended(int exitCode, QProcess::ExitStatus status)
    {
        // The time-out has already been reported; this is merely the end of the killed process.
        if (m_timedOut)
            return;
        // Takes what has arrived since the last readyRead, so the tail of the output is parsed
        // too.
        readOutput();
        if (status != QProcess::NormalExit) {
            report(failure(QStringLiteral("%1 crashed").arg(m_program)));
            return;
        }
        report(ProgramSyntaxChecker::resultOf(exitCode, QString::fromUtf8(m_output), m_fileName));
    }

    void timedOut()
    {
        if (m_done)
            return;
        // Set before kill(), whose crash and finished signals would otherwise look like a crash of
        // the program.
        m_timedOut = true;
        report(failure(QStringLiteral("%1 did not finish within %2 seconds")
                           .arg(m_program)
                           .arg(m_timeLimitMs / 1000.0)));
        m_process->kill();
    }

public:
    // Public together with report(), since startFailure() uses both without running any program.
    static SyntaxCheckResult failure(const QString &message)
    {
        SyntaxCheckResult result;
        result.message = message;
        return result;
    }

    // Reports at most once, always from the event loop.
    void report(const SyntaxCheckResult &result)
    {
        // The first result wins: a crash arrives both as an error and as finished, and the second
        // report is dropped here.
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        QPointer<ProgramSyntaxCheck> self(this);
        // The delay gives the caller time to connect to finished() even when the failure is known
        // before the check is returned. If the check is deleted meanwhile, nothing is emitted.
        QTimer::singleShot(0, this, [self, result] {
            if (self)
                emit self->finished(result);
        });
    }

private:
    QString m_fileName;
    QString m_program;
    QProcess *m_process = nullptr;
    QByteArray m_output;
    QTimer m_timer;
    int m_timeLimitMs = 0;
    bool m_timedOut = false;
    // True once a result is chosen, which is before it is emitted.
    bool m_done = false;
};

} // namespace

SyntaxChecker::~SyntaxChecker()
{
    unregister(this);
}

// By default a checker takes any file it is registered for; subclasses can narrow this down.
bool SyntaxChecker::canCheck(const QString &) const
{
    return true;
}

void SyntaxChecker::registerExtension(const QString &extension, SyntaxChecker *checker)
{
    // The extension is expected without its dot, since checkerForFile() looks up what follows the
    // dot. A later registration replaces an earlier one for the same extension, whatever the case
    // of its letters.
    if (!extension.isEmpty() && checker)
        registry().insert(extension.toLower(), checker);
}

void SyntaxChecker::unregister(SyntaxChecker *checker)
{
    auto &checkers = registry();
    // One checker may serve several extensions, so the whole map is walked; erase() returns the
    // next entry, which is why the iterator is advanced only in the other branch.
    for (auto it = checkers.begin(); it != checkers.end();) {
        if (it.value() == checker)
            it = checkers.erase(it);
        else
            ++it;
    }
}

SyntaxChecker *SyntaxChecker::checkerForFile(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // The last dot counts: "a.tar.GZ" looks up "gz". A name without a dot, or with an unregistered
    // extension, gives null.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return nullptr;
    return registry().value(name.mid(dot + 1).toLower());
}

// Turns a 1-based column counted in UTF-8 bytes into a 1-based column counted in QString's UTF-16
// units. In "é=x", byte column 3 gives 2, as "é" takes two bytes; byte column 2, inside "é", gives
// 1. Values below 1 are returned unchanged.
int characterColumnOfByteColumn(QStringView line, int byteColumn)
{
    if (byteColumn < 1)
        return byteColumn;
    int bytes = 1; // the byte column where character i starts
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < line.size()
            && QChar::isLowSurrogate(line[i + 1].unicode());
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        if (byteColumn < bytes + length)
            return int(i) + 1;
        bytes += length;
        // A surrogate pair is one code point of four bytes but two units of the string, so its
        // second half is skipped.
        if (pair)
            ++i;
    }
    // Beyond the end the distance is kept, so an exclusive end just after the last character stays
    // valid: for "é", byte column 3 gives 2 and 4 gives 3.
    return int(line.size()) + 1 + (byteColumn - bytes);
}

namespace {

// The cells a terminal gives a code point: Unicode's East Asian wide and
// full-width blocks take two, marks and invisible format characters none.
int displayWidth(char32_t c)
{
    // Hangul vowels and final consonants join the leading consonant, whose two cells already cover
    // them.
    if (c == 0x200B || (c >= 0x1160 && c <= 0x11FF))
        return 0;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    // Has to stay sorted and free of overlaps, because the loop below stops at the first range
    // that starts after the character. A plain "A" is thus settled by the first entry.
    static constexpr char32_t wide[][2] = {
        { 0x1100, 0x115F }, { 0x231A, 0x231B }, { 0x2329, 0x232A }, { 0x23E9, 0x23EC },
        { 0x2E80, 0x303E }, { 0x3041, 0x33FF }, { 0x3400, 0x4DBF }, { 0x4E00, 0x9FFF },
        { 0xA000, 0xA4CF }, { 0xA960, 0xA97F }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFAFF },
        { 0xFE10, 0xFE19 }, { 0xFE30, 0xFE6F }, { 0xFF00, 0xFF60 }, { 0xFFE0, 0xFFE6 },
        { 0x16FE0, 0x18CFF }, { 0x1B000, 0x1B2FF }, { 0x1F004, 0x1F004 }, { 0x1F0CF, 0x1F0CF },
        { 0x1F18E, 0x1F18E }, { 0x1F191, 0x1F19A }, { 0x1F200, 0x1F251 }, { 0x1F300, 0x1F64F },
        { 0x1F680, 0x1F6FF }, { 0x1F900, 0x1F9FF }, { 0x1FA70, 0x1FAFF }, { 0x20000, 0x3FFFD },
    };
    for (const auto &range : wide) {
        if (c < range[0])
            return 1;
        if (c <= range[1])
            return 2;
    }
    return 1;
}

} // namespace

// The counterpart of characterColumnOfByteColumn() for columns counted in terminal cells. For a
// tab followed by "x", the tab fills cells 1 to 8, so display column 9 gives character column 2.
int characterColumnOfDisplayColumn(QStringView line, int displayColumn)
{
    if (displayColumn < 1)
        return displayColumn;
    constexpr int tabStop = 8;
    int cells = 1; // the display column where character i starts
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < line.size()
            && QChar::isLowSurrogate(line[i + 1].unicode());
        const char32_t code = pair ? QChar::surrogateToUcs4(c, line[i + 1].unicode()) : c;
        // A tab reaches to the next stop, so its width depends on where it starts: at cell 3 it is
        // 8 - 2 = 6 cells wide, and the next character starts at cell 9.
        const int width = c == u'\t' ? tabStop - (cells - 1) % tabStop : displayWidth(code);
        // Characters without width are passed over. With "e", a combining accent and "x", display
        // column 2 gives 3, the "x", not the accent.
        if (width > 0 && displayColumn < cells + width)
            return int(i) + 1;
        cells += width;
        if (pair)
            ++i;
    }
    return int(line.size()) + 1 + (displayColumn - cells);
}

// A limit of zero or less becomes one millisecond, so every check has a running timer.
ProgramSyntaxChecker::ProgramSyntaxChecker(const QString &program, const QStringList &arguments,
                                           int timeLimitMs, const QString &workingDirectory)
    : m_program(program), m_arguments(arguments), m_timeLimit(std::max(timeLimitMs, 1)),
      m_workingDirectory(workingDirectory)
{
}

// Each call gets a process of its own and leaves the checker unchanged, so several checks may run
// side by side.
SyntaxCheck *ProgramSyntaxChecker::start(const QString &text, const QString &fileName,
                                         QObject *parent)
{
    return startProgram(m_program, m_arguments, m_workingDirectory, m_timeLimit, text, fileName,
                        parent);
}

SyntaxCheck *ProgramSyntaxChecker::startProgram(const QString &program,
                                                const QStringList &arguments,
                                                const QString &workingDirectory,
                                                int timeLimitMs, const QString &text,
                                                const QString &fileName, QObject *parent)
{
    // The check belongs to the given parent; deleting either one ends the check without a result.
    auto *check = new ProgramSyntaxCheck(parent, fileName);
    check->run(program, arguments, workingDirectory, text, std::max(timeLimitMs, 1));
    return check;
}

SyntaxCheck *ProgramSyntaxChecker::startFailure(const QString &message, QObject *parent)
{
    // A check that has no process, so that callers receive this failure through finished() like
    // any other result.
    auto *check = new ProgramSyntaxCheck(parent, QString());
    check->report(ProgramSyntaxCheck::failure(message));
    return check;
}

namespace {

// Callers clear the file name when this is true, and resultOf() relies on it: an empty name means
// the text being checked. The names are compared as written, so "./a.c" is not "a.c".
bool isCheckedText(const QString &file, const QString &fileName)
{
    return file == QLatin1String("<stdin>") || file == QLatin1String("-")
        || (!fileName.isEmpty() && file == fileName);
}

int severityOf(const QString &kind)
{
    if (kind == QLatin1String("note"))
        return 2;
    if (kind == QLatin1String("warning"))
        return 3;
    if (kind == QLatin1String("error"))
        return 4;
    // Reached by "fatal error", but also by an unknown or missing kind. resultOf() counts 4 and
    // above as errors, so such an entry makes the check fail.
    return 5;
}

// "{2:28-2:29}{3:1-3:4}": the ranges a compiler prints after the column
// when asked for range information; their ends are already exclusive.
QList<SourceRange> textRanges(const QString &text)
{
    static const QRegularExpression one(QStringLiteral("\\{(\\d+):(\\d+)-(\\d+):(\\d+)\\}"));
    QList<SourceRange> ranges;
    for (auto it = one.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const SourceRange range{m.captured(1).toInt(), m.captured(2).toInt(),
                                m.captured(3).toInt(), m.captured(4).toInt()};
        // Once maxRanges are stored, further ones are dropped and the first ones stay.
        if (range.isValid() && ranges.size() < Bookmark::maxRanges)
            ranges.append(range);
    }
    return ranges;
}

// A JSON location's byte column: gcc's "column" counts display columns
// (tabs expanded, wide characters twice) unless told otherwise, so its
// "byte-column" is taken when it gives one.
int jsonByteColumn(const QJsonObject &place)
{
    const QJsonValue bytes = place.value(QLatin1String("byte-column"));
    // A missing or non-numeric column comes out as 0.
    return bytes.isDouble() ? bytes.toInt() : place.value(QLatin1String("column")).toInt();
}

// One entry of a JSON diagnostics array and its children, in order. A
// location's "start" and "finish" are inclusive; a location with neither
// stands for its caret's character. Columns are byte columns.
void appendJsonDiagnostic(const QJsonObject &entry, const QString &fileName,
                          QList<SyntaxDiagnostic> &out)
{
    SyntaxDiagnostic diagnostic;
    diagnostic.message = entry.value(QLatin1String("message")).toString();
    diagnostic.severity = severityOf(entry.value(QLatin1String("kind")).toString());
    const QJsonArray locations = entry.value(QLatin1String("locations")).toArray();
    for (qsizetype i = 0; i < locations.size(); ++i) {
        const QJsonObject location = locations.at(i).toObject();
        const QJsonObject caret = location.value(QLatin1String("caret")).toObject();
        // The first location gives the diagnostic its file, line and column; further ones merely
        // add ranges.
        if (i == 0) {
            diagnostic.file = caret.value(QLatin1String("file")).toString();
            if (isCheckedText(diagnostic.file, fileName))
                diagnostic.file.clear();
            diagnostic.line = std::max(caret.value(QLatin1String("line")).toInt(), 0);
            diagnostic.column = std::max(jsonByteColumn(caret), 0);
        }
        const QJsonObject start = location.contains(QLatin1String("start"))
            ? location.value(QLatin1String("start")).toObject()
            : caret;
        // With a start but no finish, the range covers a single column.
        const QJsonObject finish = location.contains(QLatin1String("finish"))
            ? location.value(QLatin1String("finish")).toObject()
            : start;
        // Ranges in other files than the diagnostic's own are not drawn.
        if (start.value(QLatin1String("file")).toString()
            != caret.value(QLatin1String("file")).toString())
            continue;
        // The inclusive finish becomes an exclusive end: columns 5 to 7 are stored as 5 to 8.
        const SourceRange range{start.value(QLatin1String("line")).toInt(),
                                jsonByteColumn(start),
                                finish.value(QLatin1String("line")).toInt(),
                                jsonByteColumn(finish) + 1};
        if (range.isValid() && diagnostic.ranges.size() < Bookmark::maxRanges)
            diagnostic.ranges.append(range);
    }
    // Appended before its children, so notes follow the message they belong to.
    out.append(diagnostic);
    const QJsonArray children = entry.value(QLatin1String("children")).toArray();
    for (const QJsonValue &child : children)
        appendJsonDiagnostic(child.toObject(), fileName, out);
}

} // namespace

QList<SyntaxDiagnostic> ProgramSyntaxChecker::parseDiagnostics(const QString &output,
                                                               const QString &fileName)
{
    QList<SyntaxDiagnostic> diagnostics;
    const QString trimmed = output.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        // A leading bracket does not prove JSON. Output that does not parse, for instance because
        // it was cut at the size limit, is tried as text below.
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            const QJsonArray entries = document.array();
            for (const QJsonValue &entry : entries)
                if (entry.isObject())
                    appendJsonDiagnostic(entry.toObject(), fileName, diagnostics);
            // An empty array is a full answer: no diagnostics.
            return diagnostics;
        }
    }
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+?):(\\d+):(?:(\\d+):)?((?:\\{\\d+:\\d+-\\d+:\\d+\\})+:)?\\s*"
        "(fatal error|error|warning|note):\\s*(.*)$"));
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString line = raw;
        // A carriage return left in place would spoil the match or end up in the message.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        SyntaxDiagnostic diagnostic;
        diagnostic.file = match.captured(1);
        if (isCheckedText(diagnostic.file, fileName))
            diagnostic.file.clear();
        bool ok = false;
        diagnostic.line = match.captured(2).toInt(&ok);
        if (!ok)
            diagnostic.line = 0;
        // Without a column the capture is empty and the conversion fails, which leaves 0; a number
        // too large for an int ends the same way.
        diagnostic.column = match.captured(3).toInt(&ok);
        if (!ok)
            diagnostic.column = 0;
        diagnostic.ranges = textRanges(match.captured(4));
        diagnostic.severity = severityOf(match.captured(5));
        diagnostic.message = match.captured(6);
        diagnostics.append(diagnostic);
    }
    return diagnostics;
}

SyntaxCheckResult ProgramSyntaxChecker::resultOf(int exitCode, const QString &output,
                                                 const QString &fileName)
{
    SyntaxCheckResult result;
    result.diagnostics = parseDiagnostics(output, fileName);
    // These point into result.diagnostics, which must not change while they are in use.
    const SyntaxDiagnostic *firstError = nullptr;
    const SyntaxDiagnostic *firstElsewhere = nullptr;
    for (const SyntaxDiagnostic &d : std::as_const(result.diagnostics)) {
        if (d.severity < 4)
            continue;
        if (d.file.isEmpty() && !firstError)
            firstError = &d;
        if (!d.file.isEmpty() && !firstElsewhere)
            firstElsewhere = &d;
    }
    // An exit code of 0 is not enough: an error in the output still fails the check, while
    // warnings and notes do not.
    if (exitCode == 0 && !firstError && !firstElsewhere) {
        result.ok = true;
        return result;
    }
    // An error in the checked text comes first even if one in another file was printed before it,
    // because it alone has a position that can be shown in this text.
    if (firstError) {
        result.message = firstError->message;
        result.line = firstError->line;
        result.column = firstError->column;
        result.ranges = firstError->ranges;
    } else if (firstElsewhere) {
        // The place lies in another file, so it goes into the message, as in "util.h:12: unknown
        // type", and line and column are not set.
        result.message = QStringLiteral("%1:%2: %3")
                             .arg(firstElsewhere->file)
                             .arg(firstElsewhere->line)
                             .arg(firstElsewhere->message);
    } else {
        // The program failed without a recognisable error, perhaps over an option it does not
        // know; its first line of output has to explain that.
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.message = lines.isEmpty() ? QStringLiteral("the checker ended with code %1").arg(exitCode)
                                         : lines.first().trimmed();
    }
    return result;
}

// ---------------------------------------------------------------------------
// The project's compiler

ProjectSyntaxChecker::ProjectSyntaxChecker(const QString &fallbackProgram,
                                           const QStringList &fallbackArguments, int timeLimitMs)
    : m_fallbackProgram(fallbackProgram), m_fallbackArguments(fallbackArguments),
      m_timeLimit(std::max(timeLimitMs, 1))
{
}

// Only the name is stored here; findFallback() turns it into a program when a check first needs
// one.
std::unique_ptr<ProjectSyntaxChecker>
ProjectSyntaxChecker::withFallbackOnPath(const QString &programName,
                                         const QStringList &fallbackArguments, int timeLimitMs)
{
    auto checker = std::make_unique<ProjectSyntaxChecker>(QString(), fallbackArguments, timeLimitMs);
    checker->m_fallbackName = programName;
    return checker;
}

void ProjectSyntaxChecker::findFallback() const
{
    // The name doubles as the mark of a search still to be done. It is cleared whether or not the
    // program is found, so the PATH is searched at most once per checker.
    if (m_fallbackName.isEmpty())
        return;
    // Searching the PATH reads folders; an IDE that checks nothing never does.
    m_fallbackProgram = QStandardPaths::findExecutable(m_fallbackName);
    m_fallbackName.clear();
    if (m_fallbackProgram.isEmpty())
        m_fallbackArguments.clear();
}

ProjectSyntaxChecker &ProjectSyntaxChecker::projectOnly()
{
    // Never destroyed: its destructor would reach the registry after that
    // is gone at exit.
    static auto *checker = new ProjectSyntaxChecker;
    return *checker;
}

// Gives the command the project would build the file with, or an empty one when there is no
// project, the file is not in it, is excluded or has no compiler. Nothing is cached, so a changed
// configuration takes effect with the next check.
CompilerCommand ProjectSyntaxChecker::projectCommand(const QString &fileName)
{
    if (!projectSystem || fileName.isEmpty())
        return {};
    const QString configuration = mainWindow ? mainWindow->buildConfiguration()
                                             : commonConfiguration();
    ProjectElement *file = projectWindow ? projectWindow->findFileElement(fileName) : nullptr;
    // Without a project window, or when that does not know the file, the solution itself is
    // searched.
    if (!file)
        file = ProjectSystem::findElementForFile(projectSystem->solution(), configuration,
                                                 Path(fileName));
    if (!file || !ProjectSystem::isFile(file))
        return {};
    // As the build does: a file is built only where the property reads "No".
    if (const PropertyClass *excluded
        = projectSystem->roleClass(ProjectSystem::ExcludeFromBuildRole)) {
        // An empty value therefore refuses the file as well, not just "Yes".
        if (projectSystem->propertyValue(file, excluded, configuration) != QLatin1String("No"))
            return {};
    }
    CompilerCommand command;
    command.program = projectSystem->compilerProgram(file, configuration).trimmed();
    if (command.program.isEmpty())
        return {};
    command.arguments = projectSystem->compileArguments(file, configuration);
    command.workingDirectory = ProjectSystem::elementDirectory(file);
    return command;
}

// For "/src/a.cpp" this gives -fsyntax-only -x c++ -iquote /src and a final "-" for standard
// input. The language must be named because standard input has no extension to tell it by.
QStringList ProjectSyntaxChecker::syntaxOnlyArguments(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString extension = info.suffix().toLower();
    static const QStringList cplusplus{QStringLiteral("cpp"), QStringLiteral("cc"),
                                       QStringLiteral("cxx"), QStringLiteral("c++"),
                                       QStringLiteral("hpp"), QStringLiteral("hh"),
                                       QStringLiteral("hxx")};
    static const QStringList assembly{QStringLiteral("s"), QStringLiteral("asm")};
    // C is the default, so it also applies to "h" and to unknown extensions.
    QString language = QStringLiteral("c");
    // "S" (upper case) is the preprocessed assembly spelling too.
    if (cplusplus.contains(extension))
        language = QStringLiteral("c++");
    else if (assembly.contains(extension))
        language = QStringLiteral("assembler-with-cpp");
    QStringList arguments{QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), language};
    // The text comes on standard input, so the compiler does not know the
    // folder its quoted includes are relative to.
    if (!fileName.isEmpty())
        arguments << QStringLiteral("-iquote") << info.absolutePath();
    arguments << QStringLiteral("-");
    return arguments;
}

CompilerCommand ProjectSyntaxChecker::commandFor(const QString &fileName) const
{
    // The project's own command is preferred, since it carries the file's include folders and
    // definitions.
    CompilerCommand command = projectCommand(fileName);
    if (command.isEmpty()) {
        findFallback();
        if (m_fallbackProgram.isEmpty())
            return {};
        // No working directory is set here, so the fallback runs in that of the calling process.
        command.program = m_fallbackProgram;
        command.arguments = m_fallbackArguments;
    }
    // Added last, because -x applies to the inputs named after it and "-" has to be among those.
    command.arguments += syntaxOnlyArguments(fileName);
    return command;
}

bool ProjectSyntaxChecker::canCheck(const QString &fileName) const
{
    // A fallback program accepts every file, so the costlier project lookup is made only without
    // one.
    findFallback();
    return !m_fallbackProgram.isEmpty() || !projectCommand(fileName).isEmpty();
}

SyntaxCheck *ProjectSyntaxChecker::start(const QString &text, const QString &fileName,
                                         QObject *parent)
{
    const CompilerCommand command = commandFor(fileName);
    // The caller still gets a check object, not null, and learns of the failure through
    // finished().
    if (command.isEmpty())
        return ProgramSyntaxChecker::startFailure(
            QStringLiteral("no compiler builds %1").arg(QFileInfo(fileName).fileName()), parent);
    // The file name is passed along for reading the output: diagnostics that name this file are
    // then counted as belonging to the text.
    return ProgramSyntaxChecker::startProgram(command.program, command.arguments,
                                              command.workingDirectory, m_timeLimit, text,
                                              fileName, parent);
}
