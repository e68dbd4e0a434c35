#include "editortools/historymanager.h"

#include "foundation/debugprint.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include "foundation/xml/settingsfile.h"

#include <QDataStream>
#include <QDomDocument>
#include <QRegularExpression>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace {

constexpr qint32 StoreVersion = 10;
// Entries older than this many days are dropped when a store loads, unless
// they are pinned: pinned means kept.
constexpr int KeptDays = 60;
// The stored size of an entry whose texts are all null: fifteen 4-byte
// fields (the seven texts and the tag count among them) and three 9-byte
// date-times.
constexpr qsizetype ShortestEntryBytes = 15 * 4 + 3 * 9;

// A random (version 4) identifier as its two big-endian halves. For
// identifiers of one variant, as all of these are, the order of the halves
// is QUuid's own order at the cost of two integer comparisons (QUuid's own
// asks both identifiers their variant every time).
struct IdBits
{
    quint64 high = 0;
    quint64 low = 0;
    auto operator<=>(const IdBits &) const = default;
};

// From the process's generator, which the system seeds once: asking the
// system for every one of thousands of loaded entries would dominate
// loading.
IdBits randomIdBits()
{
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    constexpr quint64 variantMask = quint64(0xc0) << 56;
    return { (words[0] & ~quint64(0xf000)) | 0x4000,
        (words[1] & ~variantMask) | (quint64(0x80) << 56) };
}

QUuid uuidFromBits(const IdBits &bits)
{
    const auto byte = [&bits](int shift) { return uchar(bits.low >> shift); };
    return QUuid(uint(bits.high >> 32), ushort(bits.high >> 16), ushort(bits.high), byte(56),
        byte(48), byte(40), byte(32), byte(24), byte(16), byte(8), byte(0));
}

QList<HistoryManager *> &stores()
{
    static QList<HistoryManager *> list;
    return list;
}

QString historymanagerFileNamePart(const QString &address)
{
    const qsizetype separator = std::max(address.lastIndexOf(u'/'), address.lastIndexOf(u'\\'));
    return address.mid(separator + 1);
}

template<typename T>
int order(const T &left, const T &right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

int compareTexts(QStringView left, QStringView right)
{
    const int result = left.compare(right, Qt::CaseSensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// One column's value of an entry, as the entry order compares it: a number,
// a text or a date-time; nothing for a column that gives no sortable value.
using SortValue = std::variant<std::monostate, qint64, QString, QDateTime>;

SortValue sortValue(int key, const Bookmark &entry)
{
    switch (key) {
    case 1:
        return entry.title();
    case 2:
        // Unrated counts as 3, between the important and the unimportant.
        return qint64(entry.rating() == 0 ? 3 : entry.rating());
    case 3:
        return qint64(entry.rating());
    case 5:
        return historymanagerFileNamePart(entry.location());
    case 6:
    case 26:
        return qint64(entry.hits());
    case 7:
        return entry.lastVisited();
    case 8:
        return entry.lastClosed();
    case 9:
        return entry.category().isEmpty() ? QStringLiteral("Uncategorized") : entry.category();
    case 10:
    case 21:
        return qint64(entry.isPinned());
    case 11:
        return entry.isSiteCached() ? entry.site() : historySiteText(entry.location());
    case 12:
        return entry.published();
    case 15:
    case 16:
        return entry.project();
    case 17:
        return entry.packages();
    case 19:
        return qint64(entry.severity());
    case 20:
        return qint64(entry.line());
    case 22:
        return entry.uuid().toString();
    case 23:
        return entry.created();
    case 24:
        return qint64(entry.serialNumber());
    case 25:
        return Bookmark::fileTypeNameOf(entry.location());
    default:
        return std::monostate();
    }
}

// The ascending comparison of two values of one column.
int compareValues(const SortValue &a, const SortValue &b)
{
    if (a.index() != b.index())
        return order(a.index(), b.index());
    if (const auto *number = std::get_if<qint64>(&a))
        return order(*number, std::get<qint64>(b));
    if (const auto *text = std::get_if<QString>(&a))
        return compareTexts(*text, std::get<QString>(b));
    if (const auto *when = std::get_if<QDateTime>(&a))
        return order(*when, std::get<QDateTime>(b));
    return 0;
}

// Whether a comes first, by the keys in turn; 0 for equal values.
bool valuesBefore(const std::array<int, 3> &columns, const std::array<SortValue, 3> &a,
    const std::array<SortValue, 3> &b, int &decided)
{
    for (size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] == 0)
            continue;
        const int result = compareValues(a[k], b[k]);
        // Descending keys put the greater value first; the shared rule
        // turns that round for the ascending ones.
        if (result != 0) {
            decided = 1;
            return sortKeyDescending(columns[k], result > 0);
        }
    }
    decided = 0;
    return false;
}

bool containsPackage(const QString &packages, const QString &package)
{
    if (packages.isEmpty())
        return false;
    const QStringList parts = packages.split(u';', Qt::SkipEmptyParts);
    return parts.contains(package, Qt::CaseSensitive);
}

void reportLoadError(const QString &name, const QString &reason)
{
    if (DebugPrint::enabled(DebugPrint::Errors))
        debugPrintf("error", 0x1, "History store %s: %s", qUtf8Printable(name),
            qUtf8Printable(reason));
}

// The texts a key compares as the entry holds them (no string is made for
// them), or none for a key whose values are numbers or made for it.
std::optional<QStringView> heldSortText(int key, const Bookmark &entry)
{
    switch (key) {
    case 1:
        return QStringView(entry.title());
    case 9:
        return entry.category().isEmpty() ? QStringView(u"Uncategorized")
                                          : QStringView(entry.category());
    case 15:
    case 16:
        return QStringView(entry.project());
    case 17:
        return QStringView(entry.packages());
    default:
        return std::nullopt;
    }
}

} // namespace

// One key order of a store's entries, kept as entries come, change and go.
// Only its head is held, sorted: every entry in the head comes before every
// entry outside it, so the rest of the store needs no record at all until a
// listing reaches past the head, and then one pass over the store selects
// and sorts what the listing needs. A listing thus costs what it hands out,
// and the order's memory follows how far listings reached, not the store.
// Which entries belong in the head is decided against the values the head's
// last entry had when the head last grew (the bound): an entry that changes
// moves in or out across it, or to its new place among its neighbours.
class HistoryOrder
{
public:
    using Entries = QMap<QUuid, Bookmark>;

    explicit HistoryOrder(const HistorySortKeys &keys)
        : m_keys(keys)
        , m_head(Before { { keys.primary, keys.secondary, keys.tertiary } })
    {
    }

    const HistorySortKeys &keys() const { return m_keys; }

    // The entry is already in the store.
    void add(const Bookmark &entry)
    {
        if (belongsInHead(entry))
            placeInHead(entry);
    }

    void change(const Bookmark &entry)
    {
        makeTree();
        QHash<QUuid, Head::iterator> &where = placesById();
        const auto it = where.find(entry.uuid());
        if (it == where.end()) {
            add(entry);
            return;
        }
        const Head::iterator at = *it;
        at->entry = &entry;
        makeTexts(*at);
        const bool belongs = belongsInHead(entry);
        if (belongs && inPlace(at))
            return;
        m_head.erase(at);
        where.erase(it);
        if (belongs)
            placeInHead(entry);
    }

    // An entry outside the head needs nothing: it holds no place.
    void drop(const QUuid &id)
    {
        if (headSize() == 0)
            return;
        makeTree();
        QHash<QUuid, Head::iterator> &where = placesById();
        const auto it = where.find(id);
        if (it != where.end()) {
            m_head.erase(*it);
            where.erase(it);
        }
    }

    QList<const Bookmark *> head(qsizetype count, const Entries &entries)
    {
        reach(count, entries);
        QList<const Bookmark *> result;
        if (m_flat)
            return QList<const Bookmark *>(m_sorted.cbegin(),
                m_sorted.cbegin() + std::min(count, headSize()));
        result.reserve(std::min(count, headSize()));
        for (auto it = m_head.cbegin(); it != m_head.cend() && result.size() < count; ++it)
            result.append(it->entry);
        return result;
    }

private:
    // A head place compares its entry's values as they are: the store tells
    // the order of every change as it makes it, before anything else reads
    // the order. Only texts made from an entry's fields are held, so that
    // comparing them makes no string.
    struct Place
    {
        mutable const Bookmark *entry = nullptr;
        mutable std::array<QString, 3> made;
    };
    struct Before
    {
        std::array<int, 3> columns;
        bool operator()(const Place &a, const Place &b) const
        {
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k] == 0)
                    continue;
                const int result = compareHeld(columns[k], k, a, b);
                if (result != 0)
                    return sortKeyDescending(columns[k], result > 0);
            }
            // Entries equal on every key keep identifier order, so that a
            // listing is the same however the order was reached.
            return a.entry->uuid() < b.entry->uuid();
        }
        static int compareHeld(int key, size_t k, const Place &a, const Place &b)
        {
            if (const std::optional<QStringView> text = heldSortText(key, *a.entry))
                return compareTexts(*text, *heldSortText(key, *b.entry));
            if (madeText(key))
                return compareTexts(a.made[k], b.made[k]);
            return compareValues(sortValue(key, *a.entry), sortValue(key, *b.entry));
        }
    };
    using Head = std::set<Place, Before>;
    // The values of the head's last entry when the head last grew: every
    // entry outside the head comes after them, every entry in it does not.
    struct Bound
    {
        std::array<SortValue, 3> values;
        QUuid id;
    };

    static bool madeText(int key) { return key == 5 || key == 11 || key == 22 || key == 25; }

    std::array<int, 3> columns() const
    {
        return { m_keys.primary, m_keys.secondary, m_keys.tertiary };
    }

    void makeTexts(const Place &place) const
    {
        const std::array<int, 3> keys = columns();
        for (size_t k = 0; k < keys.size(); ++k)
            if (madeText(keys[k]))
                place.made[k] = std::get<QString>(sortValue(keys[k], *place.entry));
    }

    Bound boundOf(const Bookmark &entry) const
    {
        Bound bound;
        const std::array<int, 3> keys = columns();
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k] != 0)
                bound.values[k] = sortValue(keys[k], entry);
        bound.id = entry.uuid();
        return bound;
    }

    bool belongsInHead(const Bookmark &entry) const
    {
        if (m_all)
            return true;
        if (!m_bound)
            return false;
        const Bound values = boundOf(entry);
        int decided = 0;
        const bool after = valuesBefore(columns(), m_bound->values, values.values, decided);
        return decided ? !after : !(m_bound->id < values.id);
    }

    bool inPlace(Head::iterator at) const
    {
        const Before &before = m_head.key_comp();
        if (at != m_head.begin() && !before(*std::prev(at), *at))
            return false;
        const auto next = std::next(at);
        return next == m_head.end() || before(*at, *next);
    }

    qsizetype headSize() const
    {
        return qsizetype(m_flat ? m_sorted.size() : m_head.size());
    }

    // A head that only listings have read is a sorted array; the first
    // change makes it the tree that changes move places in.
    void makeTree()
    {
        if (!m_flat)
            return;
        for (const Bookmark *entry : m_sorted) {
            Place place;
            place.entry = entry;
            makeTexts(place);
            m_head.insert(m_head.end(), std::move(place));
        }
        m_sorted = {};
        m_flat = false;
        m_where.clear();
        m_whereMade = false;
    }

    void placeInHead(const Bookmark &entry)
    {
        makeTree();
        Place place;
        place.entry = &entry;
        makeTexts(place);
        const Head::iterator at = m_head.insert(std::move(place)).first;
        placesById().insert(entry.uuid(), at);
    }

    // Where each head entry's place is, made when first needed: a listing
    // that only reads the order never needs it.
    QHash<QUuid, Head::iterator> &placesById()
    {
        if (!m_whereMade) {
            m_where.reserve(qsizetype(m_head.size()));
            for (auto it = m_head.begin(); it != m_head.end(); ++it)
                m_where.insert(it->entry->uuid(), it);
            m_whereMade = true;
        }
        return m_where;
    }

    // Moves the first wanted items (by before) to the front of [begin, end).
    // The first key often groups the entries (categories, ratings): counting
    // each group finds the groups the listing takes whole and the one it
    // cuts, so that only the cut group needs comparing in full.
    template<typename Iterator, typename Forms, typename Before>
    static void select(Iterator begin, Iterator end, size_t wanted,
        const std::array<int, 3> &columns, const Forms &forms, const Before &before)
    {
        size_t k = 0;
        while (k < forms.size() && forms[k] == Forms::value_type::None)
            ++k;
        if (k < forms.size() && forms[k] == Forms::value_type::Number) {
            const auto [low, high] = std::minmax_element(begin, end,
                [k](const auto &a, const auto &b) { return a.number[k] < b.number[k]; });
            const qint64 lowest = low->number[k];
            const quint64 span = quint64(high->number[k]) - quint64(lowest);
            if (span < (quint64(1) << 16) && span < quint64(end - begin)) {
                std::vector<size_t> counts(size_t(span) + 1);
                for (Iterator it = begin; it != end; ++it)
                    ++counts[size_t(it->number[k] - lowest)];
                const bool greaterFirst = sortKeyDescending(columns[k], true);
                size_t taken = 0;
                qint64 cut = lowest;
                for (size_t step = 0; step < counts.size(); ++step) {
                    const size_t group = greaterFirst ? counts.size() - 1 - step : step;
                    cut = lowest + qint64(group);
                    if (taken + counts[group] >= wanted)
                        break;
                    taken += counts[group];
                }
                const auto precedes = [k, cut, greaterFirst](const auto &item) {
                    return greaterFirst ? item.number[k] > cut : item.number[k] < cut;
                };
                const Iterator whole = std::partition(begin, end, precedes);
                const Iterator cutEnd = std::partition(whole, end,
                    [k, cut](const auto &item) { return item.number[k] == cut; });
                const size_t rest = wanted - size_t(whole - begin);
                if (rest < size_t(cutEnd - whole))
                    std::nth_element(whole, whole + qsizetype(rest), cutEnd, before);
                return;
            }
        }
        std::nth_element(begin, begin + qsizetype(wanted), end, before);
    }

    // Selects the first entries outside the head and appends them to it in
    // order until the head holds count places or the store is used up.
    void reach(qsizetype count, const Entries &entries)
    {
        if (qsizetype(entries.size()) <= headSize()) {
            m_all = true;
            m_bound.reset();
        }
        if (headSize() >= count || m_all)
            return;
        // The compared values are taken out once, next to each other, so
        // that the selection reads them rather than the scattered entries
        // and makes no string for a text the entry holds.
        const std::array<int, 3> columns { m_keys.primary, m_keys.secondary, m_keys.tertiary };
        enum class Form { None, Number, Text, Other };
        std::array<Form, 3> forms {};
        std::array<std::vector<SortValue>, 3> made;
        struct Keyed
        {
            const Bookmark *entry;
            std::array<QStringView, 3> text;
            std::array<qint64, 3> number;
            quint32 at;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(size_t(entries.size()));
        for (const Bookmark &entry : entries)
            keyed.push_back(Keyed { &entry, {}, {}, quint32(keyed.size()) });
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] == 0 || keyed.empty())
                continue;
            const Bookmark &first = *keyed.front().entry;
            if (heldSortText(columns[k], first)) {
                forms[k] = Form::Text;
                for (Keyed &item : keyed)
                    item.text[k] = *heldSortText(columns[k], *item.entry);
                continue;
            }
            const SortValue sample = sortValue(columns[k], first);
            if (std::holds_alternative<std::monostate>(sample))
                continue;
            if (std::holds_alternative<qint64>(sample)) {
                forms[k] = Form::Number;
                for (Keyed &item : keyed)
                    item.number[k] = std::get<qint64>(sortValue(columns[k], *item.entry));
                continue;
            }
            made[k].reserve(keyed.size());
            for (const Keyed &item : keyed)
                made[k].push_back(sortValue(columns[k], *item.entry));
            if (std::holds_alternative<QString>(sample)) {
                forms[k] = Form::Text;
                for (Keyed &item : keyed)
                    item.text[k] = std::get<QString>(made[k][item.at]);
            } else {
                forms[k] = Form::Other;
            }
        }
        // A grouping column holds few distinct texts (categories, projects):
        // ranking them once turns the many comparisons of the selection into
        // comparisons of numbers. A column of mostly distinct texts gives up
        // after a bounded look: early when the first entries already show
        // many texts (titles), else once they pass a share of the store.
        for (size_t k = 0; k < columns.size(); ++k) {
            if (forms[k] != Form::Text || keyed.size() < 64)
                continue;
            const qsizetype limit = qsizetype(keyed.size() / 16);
            const qsizetype sample = std::min(qsizetype(keyed.size()), qsizetype(1024));
            QHash<QStringView, qint64> ids;
            bool few = true;
            for (Keyed &item : keyed) {
                auto it = ids.constFind(item.text[k]);
                if (it == ids.cend()) {
                    const qsizetype seen = qsizetype(&item - keyed.data());
                    if (ids.size() >= limit || (seen < sample && ids.size() >= sample / 8)) {
                        few = false;
                        break;
                    }
                    it = ids.insert(item.text[k], qint64(ids.size()));
                }
                item.number[k] = *it;
            }
            if (!few)
                continue;
            std::vector<std::pair<QStringView, qint64>> distinct;
            distinct.reserve(size_t(ids.size()));
            for (auto it = ids.cbegin(); it != ids.cend(); ++it)
                distinct.emplace_back(it.key(), it.value());
            std::sort(distinct.begin(), distinct.end(),
                [](const auto &a, const auto &b) { return compareTexts(a.first, b.first) < 0; });
            std::vector<qint64> rankOfId(distinct.size());
            for (size_t i = 0; i < distinct.size(); ++i)
                rankOfId[size_t(distinct[i].second)] = qint64(i);
            for (Keyed &item : keyed)
                item.number[k] = rankOfId[size_t(item.number[k])];
            forms[k] = Form::Number;
        }
        // The same order as the head's places compare in. Whether a key puts
        // the greater value first is asked once, not in every comparison.
        std::array<bool, 3> greaterFirst {};
        for (size_t k = 0; k < columns.size(); ++k)
            greaterFirst[k] = sortKeyDescending(columns[k], true);
        const auto before = [&greaterFirst, &forms, &made](const Keyed &a, const Keyed &b) {
            for (size_t k = 0; k < forms.size(); ++k) {
                int result = 0;
                switch (forms[k]) {
                case Form::None:
                    continue;
                case Form::Number:
                    result = order(a.number[k], b.number[k]);
                    break;
                case Form::Text:
                    result = compareTexts(a.text[k], b.text[k]);
                    break;
                case Form::Other:
                    result = compareValues(made[k][a.at], made[k][b.at]);
                    break;
                }
                if (result != 0)
                    return (result > 0) == greaterFirst[k];
            }
            return a.entry->uuid() < b.entry->uuid();
        };
        // Every entry outside the head comes after the head's last place,
        // whose entry still has the values it was placed with.
        auto candidates = keyed.end();
        if (headSize() == 0) {
            candidates = keyed.begin();
        } else {
            const Bookmark *last = m_flat ? m_sorted.back() : m_head.rbegin()->entry;
            const auto lastKeyed = std::find_if(keyed.cbegin(), keyed.cend(),
                [last](const Keyed &item) { return item.entry == last; });
            if (lastKeyed != keyed.cend()) {
                const Keyed bound = *lastKeyed;
                candidates = std::partition(keyed.begin(), keyed.end(),
                    [&](const Keyed &item) { return !before(bound, item); });
            } else {
                makeTree();
                const QHash<QUuid, Head::iterator> &where = placesById();
                candidates = std::partition(keyed.begin(), keyed.end(),
                    [&where](const Keyed &item) { return where.contains(item.entry->uuid()); });
            }
        }
        // A little more than asked for, so that a few removals do not send
        // the next listing back to the store.
        const size_t available = size_t(keyed.end() - candidates);
        size_t wanted = size_t(count - headSize());
        wanted = std::min(available, wanted + wanted / 64 + 16);
        if (wanted < available)
            select(candidates, keyed.end(), wanted, columns, forms, before);
        std::sort(candidates, candidates + qsizetype(wanted), before);
        const auto placed = candidates + qsizetype(wanted);
        if (m_flat) {
            // Nothing changed since the head was sorted: what comes next
            // follows it.
            m_sorted.reserve(m_sorted.size() + wanted);
            for (auto it = candidates; it != placed; ++it)
                m_sorted.push_back(it->entry);
        } else {
            for (auto it = candidates; it != placed; ++it) {
                // An entry the head already holds is never placed twice.
                if (!placesById().contains(it->entry->uuid()))
                    placeInHead(*it->entry);
            }
        }
        m_all = headSize() >= qsizetype(entries.size());
        if (m_all)
            m_bound.reset();
        else if (wanted > 0)
            m_bound = boundOf(*std::prev(placed)->entry);
    }

    HistorySortKeys m_keys;
    // The head: sorted entries while only listings have read it, else
    // the tree.
    bool m_flat = true;
    std::vector<const Bookmark *> m_sorted;
    Head m_head;
    // Whether every entry of the store belongs in the head.
    bool m_all = false;
    std::optional<Bound> m_bound;
    // Where each head entry's place is, while m_whereMade.
    QHash<QUuid, Head::iterator> m_where;
    bool m_whereMade = true;
};

bool historyEntryBefore(const Bookmark &left, const Bookmark &right, const HistorySortKeys &keys)
{
    const std::array<int, 3> columns { keys.primary, keys.secondary, keys.tertiary };
    std::array<SortValue, 3> a;
    std::array<SortValue, 3> b;
    for (size_t k = 0; k < columns.size(); ++k) {
        a[k] = sortValue(columns[k], left);
        b[k] = sortValue(columns[k], right);
    }
    int decided = 0;
    return valuesBefore(columns, a, b, decided);
}

QString historySiteText(const QString &address)
{
    return Bookmark::siteOf(address);
}

HistoryManager::HistoryManager(const QString &name, int identityMode)
    : m_identityMode(identityMode)
{
    setHistoryStoreSaver(saveHistoryStores);
    if (!name.isEmpty()) {
        const QString internal = QStringLiteral("(Internal)");
        m_class = std::make_unique<PropertyClass>(
            name, internal, internal, internal, internal, QString(), PropertyClass::Text);
        m_value = std::make_unique<EnvironmentPropertyValue>(m_class.get(), 1);
        load();
    }
    stores().append(this);
}

HistoryManager::~HistoryManager()
{
    releaseEntries();
    stores().removeAll(this);
}

const QList<HistoryManager *> &HistoryManager::registry()
{
    return stores();
}

void HistoryManager::load()
{
    const QString text = m_value->value();
    if (text.isEmpty())
        return;
    const auto failed = [this](const QString &reason) {
        m_loadError = reason;
        m_keepStoredText = true;
        reportLoadError(m_class->name(), reason);
    };
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.contains(QChar(u'\n'))) {
        failed(QStringLiteral("the stored text is not Base64; nothing was loaded"));
        return;
    }
    QDataStream stream(*decoded);
    qint32 version = 0;
    stream >> version;
    if (version != StoreVersion) {
        failed(QStringLiteral("store version %1 is not %2; nothing was loaded")
                   .arg(version)
                   .arg(StoreVersion));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The kept entries are gathered in stream order and go into the map
    // only at the end, in identifier order: each is moved once, and as every
    // insertion belongs at the map's end, the hint spares the search.
    std::vector<Bookmark> kept;
    // Until the identifiers are drawn at the end, the address index holds
    // each entry's position in kept in their place.
    const auto positionOf = [](const QUuid &placeholder) { return qsizetype(placeholder.data1); };
    // No entry is shorter than its fixed fields, so this bounds the count
    // by the data without growing anything step by step.
    const qsizetype mostEntries = (decoded.decoded.size() - qsizetype(sizeof version))
        / ShortestEntryBytes;
    kept.reserve(size_t(mostEntries));
    m_byAddress.reserve(mostEntries);
    int loaded = 0;
    while (!stream.atEnd()) {
        Bookmark entry;
        if (!entry.read(stream, StoreVersion)) {
            failed(QStringLiteral("the data ends inside entry %1; the entries before it "
                                  "were loaded")
                       .arg(loaded + 1));
            break;
        }
        ++loaded;
        const auto tooOld = [&now](const QDateTime &when) {
            return when.isValid() && when.daysTo(now) > KeptDays;
        };
        if (!entry.isPinned() && (tooOld(entry.lastVisited()) || tooOld(entry.published())))
            continue;
        if (m_identityMode != 0 && m_identityMode != 1)
            continue;
        QList<QUuid> &same = m_byAddress[entry.location()];
        if (m_identityMode == 0 && !same.isEmpty())
            continue;
        const auto sameTitle = [&](const QUuid &placeholder) {
            return kept[positionOf(placeholder)].title() == entry.title();
        };
        if (std::any_of(same.cbegin(), same.cend(), sameTitle))
            continue;
        same.append(QUuid(uint(kept.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        kept.push_back(std::move(entry));
    }
    // The stored form has no identifiers: every kept entry gets a fresh one.
    std::vector<std::pair<IdBits, qsizetype>> byId;
    byId.reserve(kept.size());
    for (qsizetype at = 0; at < qsizetype(kept.size()); ++at)
        byId.emplace_back(randomIdBits(), at);
    std::sort(byId.begin(), byId.end());
    std::vector<QUuid> ids(kept.size());
    std::map<QUuid, Bookmark> sorted;
    for (const auto &[bits, at] : byId) {
        ids[at] = uuidFromBits(bits);
        kept[at].setUuid(ids[at]);
        sorted.emplace_hint(sorted.end(), ids[at], std::move(kept[at]));
    }
    releaseEntries();
    m_entries = Entries(std::move(sorted));
    m_orders.clear();
    for (QList<QUuid> &same : m_byAddress) {
        for (QUuid &id : same)
            id = ids[positionOf(id)];
    }
    emit changed();
}

void HistoryManager::notifyChanged()
{
    m_keepStoredText = false;
    if (!m_displayEnabled) {
        m_changedWhileHeld = true;
        return;
    }
    emit changed();
}

void HistoryManager::setDisplayEnabled(bool enabled)
{
    if (enabled == m_displayEnabled)
        return;
    m_displayEnabled = enabled;
    if (enabled && m_changedWhileHeld) {
        m_changedWhileHeld = false;
        emit changed();
    }
}

HistoryManager *HistoryManager::find(const QString &name)
{
    for (HistoryManager *store : stores())
        if (store->m_value && store->m_class->name() == name)
            return store;
    return nullptr;
}

QUuid HistoryManager::ensureUuid(Bookmark &entry) const
{
    if (!entry.hasUuid())
        entry.setUuid(uuidFromBits(randomIdBits()));
    return entry.uuid();
}

void HistoryManager::releaseEntries()
{
    emit releasingEntries();
}

HistoryManager::Entries &HistoryManager::writable()
{
    if (!m_entries.isEmpty() && !m_entries.isDetached()) {
        releaseEntries();
        // The kept orders point at the nodes this store is leaving; they
        // are sorted again when next asked for.
        m_entries.detach();
        m_orders.clear();
    }
    return m_entries;
}

void HistoryManager::insert(const Bookmark &entry)
{
    Entries &entries = writable();
    const auto it = entries.find(entry.uuid());
    if (it != entries.end()) {
        if (it->location() == entry.location()) {
            *it = entry;
            entryChanged(*it);
            return;
        }
        erase(it);
    }
    // A new node: the other entries stay where they are.
    entryAdded(*entries.insert(entry.uuid(), entry));
    m_byAddress[entry.location()].append(entry.uuid());
}

HistoryManager::Entries::iterator HistoryManager::erase(Entries::iterator it)
{
    const auto index = m_byAddress.find(it->location());
    if (index != m_byAddress.end()) {
        index->removeOne(it.key());
        if (index->isEmpty())
            m_byAddress.erase(index);
    }
    releaseEntries();
    entryGoing(it.key());
    return m_entries.erase(it);
}

Bookmark *HistoryManager::find(Bookmark &entry)
{
    Entries &entries = writable();
    const auto it = entries.find(ensureUuid(entry));
    return it == entries.end() ? nullptr : &*it;
}

void HistoryManager::visit(Bookmark &entry)
{
    if (!m_recording)
        return;
    QList<QUuid> same = withAddress(entry.location());
    if (same.isEmpty()) {
        ensureUuid(entry);
        insert(entry);
        same.append(entry.uuid());
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const QUuid &id : std::as_const(same)) {
        Bookmark &stored = writable()[id];
        stored.setHits(stored.hits() + 1);
        stored.setLastVisited(now);
        if (entry.line() >= 0)
            stored.setLine(entry.line());
        if (!entry.title().isEmpty())
            stored.setTitle(entry.title());
        entryChanged(stored);
    }
    notifyChanged();
}

void HistoryManager::addUrl(const QString &title, const QString &url, const QString &category,
    int rating, bool pinned, const QString &packages)
{
    QUuid match;
    for (const QUuid &id : withAddress(url)) {
        // The last one in identifier order counts.
        if (m_entries.value(id).title() == title && (match.isNull() || match < id))
            match = id;
    }
    Bookmark record(url, -1, -1, title, Bookmark::NoSeverity, 0, QString(), 0);
    if (!match.isNull())
        record.setUuid(match);
    visit(record);
    setCategory(record, category);
    setRating(record, rating);
    setPinned(record, pinned);
    updateStored(record, packages, &Bookmark::packages, &Bookmark::setPackages);
}

void HistoryManager::storeEntry(Bookmark &entry)
{
    if (!m_recording)
        return;
    ensureUuid(entry);
    insert(entry);
    notifyChanged();
}

void HistoryManager::remove(Bookmark &entry)
{
    Entries &entries = writable();
    const auto it = entries.find(ensureUuid(entry));
    if (it == entries.end())
        return;
    erase(it);
    notifyChanged();
}

void HistoryManager::removeUrl(const QString &url)
{
    const QList<QUuid> same = withAddress(url);
    if (same.isEmpty())
        return;
    erase(writable().find(*std::min_element(same.cbegin(), same.cend())));
    notifyChanged();
}

void HistoryManager::removeFrom(const Bookmark &entry)
{
    if (entry.location().isEmpty())
        return;
    bool removed = false;
    Entries &entries = writable();
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->serialNumber() >= entry.serialNumber()) {
            it = erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        notifyChanged();
}

void HistoryManager::removeItemsOfPackage(const QString &package)
{
    bool removed = false;
    Entries &entries = writable();
    for (auto it = entries.begin(); it != entries.end();) {
        if (containsPackage(it->packages(), package)) {
            it = erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        notifyChanged();
}

void HistoryManager::clear()
{
    releaseEntries();
    m_entries.clear();
    m_orders.clear();
    m_byAddress.clear();
    notifyChanged();
}

template<typename Value, typename Getter, typename Setter>
void HistoryManager::updateStored(Bookmark &entry, const Value &value, Getter get, Setter set)
{
    if (!m_recording)
        return;
    Bookmark *stored = find(entry);
    if (stored && (stored->*get)() != value) {
        (stored->*set)(value);
        entryChanged(*stored);
        notifyChanged();
    }
}

void HistoryManager::setCategory(Bookmark &entry, const QString &category)
{
    updateStored(entry, category, &Bookmark::category, &Bookmark::setCategory);
}

void HistoryManager::setRating(Bookmark &entry, int rating)
{
    updateStored(entry, rating, &Bookmark::rating, &Bookmark::setRating);
}

void HistoryManager::setPinned(Bookmark &entry, bool pinned)
{
    updateStored(entry, pinned, &Bookmark::isPinned, &Bookmark::setPinned);
}

bool HistoryManager::isPinned(Bookmark &entry)
{
    const Bookmark *stored = find(entry);
    return stored && stored->isPinned();
}

QList<Bookmark> HistoryManager::history(const HistorySortKeys &keys, int maxCount) const
{
    if (keys.primary == 0 && keys.secondary == 0)
        return m_entries.values();
    const QList<const Bookmark *> listed = listing(keys, maxCount);
    QList<Bookmark> result;
    result.reserve(listed.size());
    for (const Bookmark *entry : listed)
        result.append(*entry);
    return result;
}

QList<const Bookmark *> HistoryManager::listing(const HistorySortKeys &keys, int maxCount) const
{
    QList<const Bookmark *> result;
    if (keys.primary == 0 && keys.secondary == 0) {
        result.reserve(m_entries.size());
        for (const Bookmark &entry : m_entries)
            result.append(&entry);
        return result;
    }
    if (maxCount <= 0)
        return result;
    return orderFor(keys).head(maxCount, m_entries);
}

HistoryOrder &HistoryManager::orderFor(const HistorySortKeys &keys) const
{
    const auto same = [&keys](const std::unique_ptr<HistoryOrder> &order) {
        const HistorySortKeys &kept = order->keys();
        return kept.primary == keys.primary && kept.secondary == keys.secondary
            && kept.tertiary == keys.tertiary;
    };
    auto it = std::find_if(m_orders.begin(), m_orders.end(), same);
    if (it == m_orders.end()) {
        if (m_orders.size() >= size_t(KeptOrders))
            m_orders.pop_back();
        m_orders.insert(m_orders.begin(), std::make_unique<HistoryOrder>(keys));
        return *m_orders.front();
    }
    std::rotate(m_orders.begin(), it, it + 1);
    return *m_orders.front();
}

void HistoryManager::entryAdded(const Bookmark &entry)
{
    for (const auto &order : m_orders)
        order->add(entry);
}

void HistoryManager::entryChanged(const Bookmark &entry)
{
    for (const auto &order : m_orders)
        order->change(entry);
}

void HistoryManager::entryGoing(const QUuid &id)
{
    for (const auto &order : m_orders)
        order->drop(id);
}

Bookmark HistoryManager::bookmarkBefore(const Bookmark &entry) const
{
    return neighbour(entry, false);
}

Bookmark HistoryManager::bookmarkAfter(const Bookmark &entry) const
{
    return neighbour(entry, true);
}

Bookmark HistoryManager::neighbour(const Bookmark &entry, bool after) const
{
    // Every entry counts, not only the first page of a listing, so that
    // stepping reaches every waypoint however many there are.
    const int serial = entry.serialNumber();
    const Bookmark *best = nullptr;
    for (const Bookmark &candidate : m_entries) {
        const int number = candidate.serialNumber();
        const bool beyond = after ? number > serial : number < serial;
        const bool closer = !best
            || (after ? number < best->serialNumber() : number > best->serialNumber());
        if (beyond && closer)
            best = &candidate;
    }
    return best ? *best : Bookmark();
}

QByteArray HistoryManager::storedBytes() const
{
    // Loading numbers entries in stream order, so writing them in serial
    // order keeps waypoints in their order across runs.
    std::vector<const Bookmark *> bySerial;
    bySerial.reserve(m_entries.size());
    for (const Bookmark &entry : m_entries)
        bySerial.push_back(&entry);
    std::sort(bySerial.begin(), bySerial.end(), [](const Bookmark *a, const Bookmark *b) {
        return a->serialNumber() < b->serialNumber();
    });
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << StoreVersion;
    for (const Bookmark *entry : bySerial)
        entry->write(stream);
    return bytes;
}

void saveHistoryStores()
{
    for (HistoryManager *store : HistoryManager::registry()) {
        if (!store->propertyValue() || store->keepsStoredText())
            continue;
        store->propertyValue()->setValue(QString::fromLatin1(store->storedBytes().toBase64()));
    }
}

namespace {

QString firstText(const QDomElement &parent, const QString &tag)
{
    return parent.elementsByTagName(tag).item(0).toElement().text();
}

QString channelName(const QDomDocument &document, const QString &container)
{
    const QDomElement first = document.elementsByTagName(container).item(0).toElement();
    const QString name = firstText(first, QStringLiteral("title"));
    return name.isEmpty() ? QStringLiteral("(No channel)") : name;
}

// An RFC 822 date ("Mon, 03 Feb 2025 17:45:10 +0100") rearranged into the
// text-date order weekday, month, day, time, year and read as local time;
// the zone is not used. Fewer than five parts give an invalid date.
QDateTime rssDate(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 5)
        return QDateTime();
    return QDateTime::fromString(parts[0] + QLatin1Char(' ') + parts[2] + QLatin1Char(' ')
            + parts[1] + QLatin1Char(' ') + parts[4] + QLatin1Char(' ') + parts[3],
        Qt::TextDate);
}

const QLatin1String kEmptyParagraph("<p>&nbsp;</p>");

} // namespace

void HistoryManager::storeFeedRecord(Bookmark &record)
{
    const QList<QUuid> same = withAddress(record.location());
    for (const QUuid &id : same) {
        Entries &entries = writable();
        const auto it = entries.find(id);
        if (it == entries.end() || it->title() != record.title())
            continue;
        // A feed is fetched again and again; what the user gave an item
        // must survive its next copy.
        record.setHits(it->hits());
        record.setLastVisited(it->lastVisited());
        record.setRating(it->rating());
        record.setPinned(it->isPinned());
        record.setCategory(it->category());
        erase(it);
    }
    record.setUuid(uuidFromBits(randomIdBits()));
    insert(record);
}

void HistoryManager::loadFeed(QDomDocument &document)
{
    m_outsideLinks = true;
    const QString title = QStringLiteral("title");
    if (!document.elementsByTagName(QStringLiteral("feed")).isEmpty()) {
        const QString channel = channelName(document, QStringLiteral("feed"));
        const QDomNodeList entries = document.elementsByTagName(QStringLiteral("entry"));
        // A feed is outside data: its size must not decide the store's.
        for (int i = 0; i < std::min(entries.size(), MaximumFeedItems); ++i) {
            const QDomElement entry = entries.item(i).toElement();
            Bookmark record;
            // Feeds that escape their entities twice still read as text.
            const QString name
                = unescapeXmlText(firstText(entry, title).simplified()).simplified();
            if (name.isEmpty())
                continue;
            record.setTitle(name);
            record.setProject(channel);
            record.setCategory(channel);
            record.setLocation(entry.elementsByTagName(QStringLiteral("link"))
                                   .item(0)
                                   .toElement()
                                   .attribute(QStringLiteral("href")));
            record.setPublished(
                QDateTime::fromString(firstText(entry, QStringLiteral("published")), Qt::ISODate));
            const QDomElement content
                = entry.elementsByTagName(QStringLiteral("content")).item(0).toElement();
            const QDomNode body = content.firstChild();
            QString text;
            if (body.isText() || body.isCDATASection())
                text = body.nodeValue();
            const QString type = content.attribute(QStringLiteral("type"));
            if (type == QLatin1String("html"))
                text.remove(kEmptyParagraph);
            record.setContent(text);
            record.setContentType(type);
            storeFeedRecord(record);
        }
    } else {
        const QString channel = channelName(document, QStringLiteral("channel"));
        const QDomNodeList items = document.elementsByTagName(QStringLiteral("item"));
        for (int i = 0; i < std::min(items.size(), MaximumFeedItems); ++i) {
            const QDomElement item = items.item(i).toElement();
            Bookmark record;
            const QString name = firstText(item, title).simplified();
            if (name.isEmpty())
                continue;
            record.setTitle(name);
            record.setProject(channel);
            record.setLocation(firstText(item, QStringLiteral("link")));
            QString text = QLatin1String("<p>") + firstText(item, QStringLiteral("description"))
                + QLatin1String("</p>");
            text.remove(kEmptyParagraph);
            record.setContent(text);
            const QString category = firstText(item, QStringLiteral("category"));
            record.setCategory(category.isEmpty() ? channel : category);
            record.setPublished(rssDate(firstText(item, QStringLiteral("pubDate"))));
            storeFeedRecord(record);
        }
    }
    notifyChanged();
}
