// The help of the IDE: the registered help files, whose contents caches it
// loads into the help contents window, and "help on a keyword" for the code
// editors. Also the two functions that turn help links into addresses.
#pragma once

#include <QDataStream>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class ContentsListView;
class ContentsListViewItem;
class Q3Action;
class Q3ListViewItem;

class HelpSystem : public QObject
{
    Q_OBJECT
public:
    // The process's help system from here on (see helpSystem()).
    explicit HelpSystem(QObject *parent = nullptr);
    ~HelpSystem() override;

    // The help files in registration order; the host fills the list.
    QStringList helpFiles;
    // The first section of every cache loaded, in load order; kept for
    // whoever needs it, read by nothing here.
    QList<QPair<QString, QString>> textPairs;

    // Loads one cache below the parent item, or as a new top-level entry
    // when there is none. A file that cannot be opened changes nothing.
    void loadContentsCache(const QString &path, Q3ListViewItem *parent);

signals:
    void generatingIndex(int steps);
    void generatingIndexProgress(int step);

public slots:
    // Rebuilds the whole help contents from the help files and the packages.
    void initialize();
    // Searches the help for the keyword and opens the best page.
    void showHelpOnKeyword(const QString &keyword);
};

// The help system, or null when the host made none.
HelpSystem *helpSystem();

// Reads a cache's contents tree into a new entry of the list (below the
// parent, or after the last top-level entry) and opens it; relative
// addresses become the folder + "/" + the address. The new entry, or null
// when the stream holds no node.
ContentsListViewItem *readContentsTree(ContentsListView *list, QDataStream &stream,
                                       Q3ListViewItem *parent, const QString &folder);
// Reads one node and its descendants into the item.
void readContentsItem(ContentsListViewItem *item, QDataStream &stream, const QString &folder);

// The address under which a help link is compared and opened: a "file" URL
// becomes the URL of its cleaned local path (a relative path is taken below
// the installation's "html" folder), without query or fragment; any other
// text, plain paths included, is returned as it is.
QString resolveHelpUrl(const QString &text);
// The help home page: a plain path below the installation directory.
QString helpHomePageUrl();

// The main window's command of that name (the help and browse commands the
// help enables and checks); null without a main window or such a command.
Q3Action *mainWindowCommand(const char *name);
