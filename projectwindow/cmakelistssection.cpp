#include "projectwindow/cmakelistssection.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isTokenChar(QChar c)
{
    static const QString extra = QStringLiteral("_.$/\\~=+[]*?-!^:{}");
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
        || extra.contains(c);
}

} // namespace

QStringList CMakeListsSection::tokenize(const QString &text, qsizetype from, qsizetype end)
{
    QStringList tokens;
    end = std::min(end, text.size());
    qsizetype i = from;
    while (i < end && tokens.size() < MaxTokens) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        // A run stops at the end of the section: running on would write the
        // start of the end marker twice.
        const qsizetype start = i;
        while (i < end && isTokenChar(text.at(i)))
            ++i;
        if (i == start)
            ++i;
        tokens.append(text.mid(start, i - start));
    }
    return tokens;
}

bool CMakeListsSection::readCMakeArguments(const QStringList &tokens, qsizetype &position,
                                           QStringList &arguments)
{
    for (const char *expected : { "(", "app", "PRIVATE" }) {
        ++position;
        if (position >= tokens.size() || tokens.at(position) != QLatin1String(expected))
            return false;
    }
    ++position;
    while (position < tokens.size() && tokens.at(position) != QLatin1String(")"))
        arguments.append(tokens.at(position++));
    if (position < tokens.size())
        ++position;
    return true;
}

void CMakeListsSection::clear()
{
    head.clear();
    tail.clear();
    sources.clear();
    definitions.clear();
    includeDirectories.clear();
    options.clear();
    otherTokens.clear();
    m_writable = false;
    m_problem.clear();
}

bool CMakeListsSection::read(const QString &path, const QString &startMarker,
                             const QString &endMarker)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = QStringLiteral("The file '%1' could not be read: %2.").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileSize) {
        m_problem = QStringLiteral("The file '%1' is larger than %2 bytes.").arg(path).arg(MaxFileSize);
        return false;
    }
    const QString text = QString::fromLatin1(file.readAll());
    qsizetype scan = 0;
    const qsizetype start = text.indexOf(startMarker);
    if (start >= 0) {
        scan = start + startMarker.size();
        head = text.left(scan);
    }
    const qsizetype end = endMarker.isEmpty() ? -1 : text.indexOf(endMarker, scan);
    if (end < 0) {
        m_problem = QStringLiteral("The file '%1' has no end marker '%2' after its start marker, "
                                   "so its managed section is not known.")
                        .arg(path, endMarker);
        head.clear();
        return false;
    }
    tail = text.mid(end);
    const QStringList tokens = tokenize(text, scan, end);
    for (qsizetype i = 0; i < tokens.size();) {
        const QString &token = tokens.at(i);
        QStringList *list = token == QLatin1String("target_sources") ? &sources
            : token == QLatin1String("target_compile_definitions")  ? &definitions
            : token == QLatin1String("target_include_directories")  ? &includeDirectories
            : token == QLatin1String("target_compile_options")      ? &options
                                                                     : nullptr;
        if (!list) {
            otherTokens.append(token);
            ++i;
            continue;
        }
        qsizetype next = i;
        QStringList arguments;
        if (!readCMakeArguments(tokens, next, arguments)) {
            // A command of another shape ends the walk; its tokens and all
            // after it are kept so that a write loses none of them.
            otherTokens.append(tokens.mid(i));
            break;
        }
        list->append(arguments);
        i = next;
    }
    if (start < 0) {
        m_problem = QStringLiteral("The file '%1' has no start marker '%2', so its managed "
                                   "section is not known.")
                        .arg(path, startMarker);
        return false;
    }
    m_writable = true;
    return true;
}

QByteArray CMakeListsSection::text() const
{
    QStringList lines;
    lines << QStringLiteral("target_sources(app PRIVATE ") + sources.join(QLatin1Char(' '))
            + QLatin1Char(')');
    const std::pair<const char *, const QStringList *> more[] = {
        { "target_compile_definitions(app PRIVATE ", &definitions },
        { "target_include_directories(app PRIVATE ", &includeDirectories },
        { "target_compile_options(app PRIVATE ", &options },
    };
    for (const auto &[opening, list] : more)
        if (!list->isEmpty())
            lines << QLatin1String(opening) + list->join(QLatin1Char(' ')) + QLatin1Char(')');
    QString out = head + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!otherTokens.isEmpty())
        out += otherTokens.join(QLatin1Char('\n'));
    out += QLatin1Char('\n') + tail;
    return out.toLatin1();
}

bool CMakeListsSection::write(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_writable)
        return fail(m_problem.isEmpty() ? QStringLiteral("The CMakeLists file was not read.")
                                        : m_problem);
    // Written beside and renamed: a failed write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The file '%1' could not be written: %2.").arg(path, file.errorString()));
    file.write(text());
    if (!file.commit())
        return fail(QStringLiteral("The file '%1' could not be written: %2.").arg(path, file.errorString()));
    return true;
}
