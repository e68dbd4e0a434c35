/*
 * Renames a damaged file to a free name without overwriting anything, words a message about it,
 * and delivers messages to the user. The name setDamagedFileAside() returns fits damagedFileText()
 * as keptAs, and its empty result on failure selects the wording that the file was left in place.
 * Messages given to tellUser() before a teller is installed wait in a list that setUserTeller()
 * hands over, in order.
 */
#include "foundation/damagedfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QPair>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace QTx {

namespace {

// Guards both the teller and the waiting list, so a message is either queued before a teller is
// installed or sees that teller.
QMutex tellMutex;
UserTeller installedTeller;
QList<QPair<QString, QString>> waiting;

// Moves from to to unless to exists. RENAME_NOREPLACE first; where the file
// system lacks it, a hard link (which never replaces) and an unlink.
int moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two errors mean the flag is unsupported; EEXIST goes back to the caller, which
    // tries the next number.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

QString setDamagedFileAside(const QString &path, QString *error, const QString &namedAs)
{
    const QByteArray from = QFile::encodeName(path);
    const QString base = namedAs.isEmpty() ? path : namedAs;
    // A bounded search: a folder holding a hundred damaged copies of one file
    // has a problem the user must see, not a hundred-and-first copy.
    for (int number = 1; number <= 100; ++number) {
        // For "a.xml" the names tried are "a.xml.damaged", "a.xml.damaged-2" and so on to
        // "a.xml.damaged-100".
        const QString aside = base + QLatin1String(".damaged")
            + (number == 1 ? QString() : QLatin1Char('-') + QString::number(number));
        const int failure = moveWithoutReplacing(from, QFile::encodeName(aside));
        if (failure == 0)
            return aside;
        // Another number helps only when the name is taken.
        if (failure != EEXIST) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(failure));
            return {};
        }
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(EEXIST));
    return {};
}

void tellUser(const QString &heading, const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    UserTeller teller;
    {
        QMutexLocker lock(&tellMutex);
        if (!installedTeller) {
            waiting.append({ heading, text });
            return;
        }
        // Copied so the call runs unlocked: the mutex is not recursive, and a teller that itself
        // calls tellUser() would deadlock.
        teller = installedTeller;
    }
    teller(heading, text);
}

void setUserTeller(UserTeller teller)
{
    QList<QPair<QString, QString>> told;
    {
        QMutexLocker lock(&tellMutex);
        installedTeller = teller;
        // Removing the teller with a null one leaves the list untouched.
        if (teller)
            told.swap(waiting);
    }
    for (const auto &[heading, text] : std::as_const(told))
        teller(heading, text);
}

QString damagedFileText(const QString &what, const QString &path, const QString &reason,
                        const QString &keptAs, const QString &consequence)
{
    // The reader's reason may end its own sentence.
    QString cause = reason.trimmed();
    while (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    // The three-argument arg() substitutes in one pass, so a "%1" inside a path stays literal.
    QString text = QCoreApplication::translate("DamagedFile", "The %1 %2 could not be read: %3.")
                       .arg(what, path, cause);
    if (!keptAs.isEmpty())
        text += QLatin1Char(' ')
            + QCoreApplication::translate("DamagedFile",
                                          "It was kept unchanged as %1, and nothing will "
                                          "overwrite it there.")
                  .arg(keptAs);
    else
        text += QLatin1Char(' ')
            + QCoreApplication::translate("DamagedFile", "It was left where it is, unchanged.");
    if (!consequence.isEmpty())
        text += QLatin1Char(' ') + consequence;
    return text;
}

} // namespace QTx
