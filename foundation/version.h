// A version number whose parts may be left unspecified (-1); an unspecified
// part makes two versions compare equal from that part on.
#pragma once

#include <QString>
#include <utility>

struct Version
{
    int major = -1;
    int minor = -1;
    int revision = -1;
    QString text; // free text beside the numbers; never compared
    int build = -1;

    Version() = default;
    Version(int ma, int mi = -1, int rev = -1, int bld = -1, QString txt = {})
        : major(ma), minor(mi), revision(rev), text(std::move(txt)), build(bld) {}

    // Negative, zero or positive, by the unspecified-part rule.
    static int compare(const Version &a, const Version &b);

    bool operator==(const Version &o) const { return compare(*this, o) == 0; }
    bool operator<(const Version &o) const { return compare(*this, o) < 0; }
    bool operator<=(const Version &o) const { return compare(*this, o) <= 0; }
    bool operator>=(const Version &o) const { return compare(*this, o) >= 0; }

    // The display form: major, "." and the minor with at least two digits,
    // then the revision as a letter ("5.68b"); the text and the build are
    // never shown. Empty when the major is absent.
    QString toString() const;
};
