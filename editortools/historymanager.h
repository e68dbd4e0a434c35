// The store behind every list of remembered places: opened files, loaded
// solutions, followed links, favourites, package documents and waypoints.
// A named store keeps its entries in an internal environment option and loads
// them when it is made; saveHistoryStores writes every named store back.
#pragma once

#include "foundation/bookmark.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class HistoryOrder;
class PropertyClass;
class QDomDocument;

// Up to three column numbers of the history columns; 0 is none.
struct HistorySortKeys
{
    int primary = 0;
    int secondary = 0;
    int tertiary = 0;
};

// The entry order of a sorted listing: for each key that is not 0 in turn,
// the first one that tells the two entries apart decides.
bool historyEntryBefore(const Bookmark &left, const Bookmark &right, const HistorySortKeys &keys);
// The site of an address: a web host without a leading "www.", or the folder
// of a local file.
QString historySiteText(const QString &address);

// The names of the stores other parts look up in the registry.
inline constexpr const char *solutionHistoryName = "Environment/History/Solutions";
inline constexpr const char *fileHistoryName = "Environment/History/Files";
inline constexpr const char *packageDocumentHistoryName
    = "Environment/History/Package Documentation";

class HistoryManager : public QObject
{
    Q_OBJECT
public:
    // identityMode: which loaded entries are duplicates; 0 one entry per
    // address, 1 one per address and title; any other mode loads nothing.
    // An empty name makes a transient store that is never saved.
    explicit HistoryManager(const QString &name, int identityMode = 0);
    ~HistoryManager() override;

    // Every live store, in the order they were made.
    static const QList<HistoryManager *> &registry();

    // Counts a visit of the record's address, adding an entry when there is
    // none; a line of 0 or more and a non-empty title replace the stored ones.
    void visit(Bookmark &entry);
    void addUrl(const QString &title, const QString &url, const QString &category, int rating,
        bool pinned, const QString &packages);
    void storeEntry(Bookmark &entry);
    // Merges a news feed (Atom or RSS): every item with a title becomes an
    // entry named by its link and title, replacing an earlier copy of the
    // same item but keeping what the user gave it (visits, rating, pin,
    // category). Emits changed() once.
    // At most MaximumFeedItems items of one feed are taken.
    void loadFeed(QDomDocument &document);
    static constexpr int MaximumFeedItems = 10000;
    void remove(Bookmark &entry);
    void removeUrl(const QString &url);
    // Removes the entry and every later one (by serial number).
    void removeFrom(const Bookmark &entry);
    void removeItemsOfPackage(const QString &package);
    void setCategory(Bookmark &entry, const QString &category);
    void setRating(Bookmark &entry, int rating);
    void setPinned(Bookmark &entry, bool pinned);
    bool isPinned(Bookmark &entry);

    // Whether the addresses come from outside (a downloaded feed): every way
    // of opening an entry then treats it as an untrusted link. A store that
    // merged a feed holds outside links from then on.
    bool holdsOutsideLinks() const { return m_outsideLinks; }
    void setHoldsOutsideLinks(bool outside) { m_outsideLinks = outside; }

    bool isRecording() const { return m_recording; }
    // While off, visits, stores and field updates are ignored.
    void setRecording(bool recording) { m_recording = recording; }
    int identityMode() const { return m_identityMode; }
    // While the main window holds its display (a locate in progress), the
    // store records but announces nothing; turned back on, it announces
    // once what changed meanwhile.
    bool displayEnabled() const { return m_displayEnabled; }
    void setDisplayEnabled(bool enabled);
    // The registered store of that name, or null.
    static HistoryManager *find(const QString &name);

    // The entries sorted by the keys and cut to maxCount; with neither a
    // primary nor a secondary key, every entry in identifier order.
    QList<Bookmark> history(const HistorySortKeys &keys, int maxCount) const;
    // The same listing as the store's own entries, for views that show many
    // of them without copying each. Changes to an entry's fields show
    // through; the pointers stay valid until the store next emits
    // releasingEntries().
    // The store keeps each key order it is listed in (the few asked for
    // last) up to date on every change, sorted as far as listings reached,
    // so that a listing costs what it hands out, not what the store holds;
    // the first listing in an order makes it in a pass over the entries.
    // Entries that tie on every key come in identifier order.
    QList<const Bookmark *> listing(const HistorySortKeys &keys, int maxCount) const;
    // How many key orders the store keeps up to date.
    static constexpr int KeptOrders = 4;
    // The neighbours by serial number; a record with an empty address when
    // there is none.
    Bookmark bookmarkBefore(const Bookmark &entry) const;
    Bookmark bookmarkAfter(const Bookmark &entry) const;

    const QMap<QUuid, Bookmark> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // Null for a transient store.
    EnvironmentPropertyValue *propertyValue() const { return m_value.get(); }
    // Why the stored text could not be read whole; empty when it could.
    QString loadError() const { return m_loadError; }
    // After a damaged load the stored text is kept as it was until the
    // store changes, so that saving cannot replace it with what little was
    // readable.
    bool keepsStoredText() const { return m_keepStoredText; }
    // The stored form: the store version, then every entry in serial order.
    QByteArray storedBytes() const;

signals:
    void changed();
    // Emitted at once, whether or not the display is held, before entries
    // are removed or moved elsewhere in memory (a removal, a clear, the
    // first change after the entry map was copied, the store's end):
    // whoever keeps pointers from listing() must drop or copy them now.
    void releasingEntries();

public slots:
    void clear();

private:
    using Entries = QMap<QUuid, Bookmark>;

    void load();
    void notifyChanged();
    QUuid ensureUuid(Bookmark &entry) const;
    void insert(const Bookmark &entry);
    Entries::iterator erase(Entries::iterator it);
    // The entries for writing. A copy of the map taken through entries()
    // shares its nodes; the first write then moves this store's entries to
    // nodes of their own, so listed pointers are released first.
    Entries &writable();
    void releaseEntries();
    Bookmark *find(Bookmark &entry);
    // Every kept order learns of an entry that came, changed or goes.
    void entryAdded(const Bookmark &entry);
    void entryChanged(const Bookmark &entry);
    void entryGoing(const QUuid &id);
    // The kept order for the keys, made (and the least recently asked one
    // dropped) when there is none.
    HistoryOrder &orderFor(const HistorySortKeys &keys) const;
    // While recording: sets the field of the stored entry with the record's
    // identifier and announces it when the value differs.
    template<typename Value, typename Getter, typename Setter>
    void updateStored(Bookmark &entry, const Value &value, Getter get, Setter set);
    Bookmark neighbour(const Bookmark &entry, bool after) const;
    void storeFeedRecord(Bookmark &record);
    // The identifiers of the entries with that address, in no order.
    QList<QUuid> withAddress(const QString &url) const { return m_byAddress.value(url); }

    Entries m_entries;
    // The kept orders, the one asked for last first.
    mutable std::vector<std::unique_ptr<HistoryOrder>> m_orders;
    // Every visit and link lookup goes by address.
    QHash<QString, QList<QUuid>> m_byAddress;
    std::unique_ptr<PropertyClass> m_class;
    std::unique_ptr<EnvironmentPropertyValue> m_value;
    bool m_recording = true;
    bool m_outsideLinks = false;
    int m_identityMode;
    QString m_loadError;
    bool m_keepStoredText = false;
    bool m_displayEnabled = true;
    bool m_changedWhileHeld = false;
};

// Writes every registered store that has an option (a damaged one only after
// it changed), in registry order; the main window's saveAll calls it before
// the environment settings are saved.
void saveHistoryStores();
