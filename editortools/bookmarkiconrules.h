// The picture of a place in lists and menus (history, news, find results,
// build messages), chosen by its severity, its own picture, the news item's
// author and state, and its address. Installed as the records' picture
// chooser when the editors' library is loaded.
#pragma once

#include <QString>
#include <QStringList>

class Bookmark;
class QPixmap;

struct BookmarkIconHosts
{
    // Names whose news items show the comment picture, tried in order.
    QStringList knownAuthors;
    QString supportHost;
    QString feedbackHost;
    // The maker's web and download domains.
    QStringList makerHosts;
};

class BookmarkIconRules
{
public:
    // The hosts and authors the rules recognise; all empty by default, so
    // that those rules never match.
    static void setHosts(const BookmarkIconHosts &hosts);
    static const BookmarkIconHosts &hosts();

    static const QPixmap *choose(const Bookmark &record, int column);
    // The picture of a file's type by its extension; null for none.
    static const QPixmap *fileTypePicture(const QString &address);
};

// Whether the news item's title names the author: " - " or
// "- comment added by " followed by the name.
bool newsItemIsBy(const Bookmark &entry, const QString &name);
