// Package versions as text ("5.68", "2.3b", "1.2.3") and the ranges of
// product versions a package works with ("5.20-5.68", "5.00-", "-4.99").
#pragma once

#include "foundation/version.h"

#include <QString>

class QDomElement;

// Reads a version text into the outputs that are given (null ones are
// skipped): parts split at '.', empty parts dropped; a lower-case letter
// ending the minor is the revision ('a' = 1), else the third part is; absent
// parts are -1, a part that is no number reads as 0. The suffix is always
// the null text and the build -1.
void parseVersion(const QString &text, int *major, int *minor, int *revision, QString *suffix,
                  int *build);
Version parseVersion(const QString &text);

// A range of versions: an unset end (major, minor and revision all -1) is
// open; both ends unset is the empty range, which contains no version.
struct VersionRange
{
    Version low;
    Version high;

    static bool isUnset(const Version &version);

    // "a-b", "a-", "-b", or one version "a" for the range a to a.
    void parse(const QString &text);
    // "5.20 to 5.68", "5.20 or later", "5.68 or earlier", "5.68 only", or
    // empty for the empty range.
    QString toString() const;
    // By the comparison of Version, so a range written with fewer parts
    // takes in more versions.
    bool contains(const Version &version) const;
};

// True when the running product's version (ProductIdentityRecord) lies
// outside the range.
bool outsideProductVersion(const VersionRange &range);

// The element's "qsx_versions" attribute, empty when it has none.
QString compatibleVersionsAttribute(const QDomElement &element);
