// Files the library could not read are kept, never overwritten: the reader
// moves such a file to a free "<name>.damaged" sibling, so that the next save
// writes a fresh file beside it, and tells the user once what was kept where.
// The GUI installs who tells; until then what is to be told waits.
#pragma once

#include <QString>

#include <functional>

namespace QTx {

// Moves path to "<path>.damaged" (or "<path>.damaged-2", "-3" ... when that is
// taken: an earlier damaged copy is never replaced). The new name, or empty
// with the system's reason in *error. With namedAs, the new name is made
// from it instead ("<namedAs>.damaged"), for a file whose own name says
// nothing to the user (a temporary file in the same folder).
QString setDamagedFileAside(const QString &path, QString *error = nullptr, const QString &namedAs = QString());

// Tells the user, once, through the installed teller; what is told before a
// teller is installed waits for it. Every notice is also one line on standard
// error, for a program that has no window.
void tellUser(const QString &heading, const QString &text);

using UserTeller = std::function<void(const QString &heading, const QString &text)>;
// Installs who tells (null: nobody, notices wait again) and hands it what
// has waited.
void setUserTeller(UserTeller teller);

// What the user is told of a file that could not be read: which file, why,
// where it was kept and what happens now (consequence: a sentence such as
// "The settings before the damage were kept; the rest are at their
// defaults."). Without a kept name the file is said to stay where it is.
QString damagedFileText(const QString &what, const QString &path, const QString &reason,
                        const QString &keptAs, const QString &consequence);

} // namespace QTx
