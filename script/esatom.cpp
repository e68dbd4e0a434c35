#include "script/esatom.h"

#include "script/esexception.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <vector>

ESAtom *atomLength = nullptr;
ESAtom *atomPrototype = nullptr;
ESAtom *atomNull = nullptr;
ESAtom *atomTrue = nullptr;
ESAtom *atomFalse = nullptr;
ESAtom *atomEval = nullptr;
ESAtom *atomArguments = nullptr;
ESAtom *atomCallee = nullptr;
ESAtom *atomConstructor = nullptr;
ESAtom *atomIndex = nullptr;

namespace {

qint32 elementIndexOf(const QString &text)
{
    const qsizetype size = text.size();
    if (size == 0 || size > 10 || (size > 1 && text.at(0) == u'0'))
        return -1;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 2147483646 ? qint32(value) : -1;
}

// Atoms live for the whole process: the table is made on first use and never
// destroyed, so contexts deleted during static destruction still find it.
struct AtomTable
{
    // A hash rather than an ordered map: only lookups by text are ever made.
    QHash<QString, ESAtom *> byText;
    std::vector<ESAtom *> byIndex;
    std::deque<ESAtom> storage; // stable addresses
    ESAtom *elementNames[elementNameCacheSize] = {};
    // Element names above the fixed cache, kept once made so that walking a
    // long object by index does not format and hash the index text on every
    // access. It grows only by a short step past its end: indexes far beyond
    // it (a script writing indexes that double) take the text path, so its
    // size follows the indexes actually walked, not the largest one named.
    std::vector<ESAtom *> moreElementNames;

    // The names the natives install (about 300) and a script's first few
    // thousand fit without rehashing: growing the table moves every name,
    // which costs more than the room (about 18 KB for the hash's buckets).
    AtomTable()
    {
        byText.reserve(8192);
        byIndex.reserve(8192);
    }

    ESAtom *add(const QString &text)
    {
        if (byIndex.size() >= size_t(maximumAtomCount))
            throw ESFatalError("too many names");
        storage.push_back(ESAtom{int(byIndex.size()), elementIndexOf(text), text});
        ESAtom *atom = &storage.back();
        byIndex.push_back(atom);
        byText.insert(text, atom);
        return atom;
    }
};

AtomTable &table()
{
    static AtomTable *instance = [] {
        auto *t = new AtomTable; // intentionally never freed, see above
        // Made with the table, so the names are there once any atom is.
        atomLength = t->add(QStringLiteral("length"));
        atomPrototype = t->add(QStringLiteral("prototype"));
        atomNull = t->add(QStringLiteral("null"));
        atomTrue = t->add(QStringLiteral("true"));
        atomFalse = t->add(QStringLiteral("false"));
        atomEval = t->add(QStringLiteral("eval"));
        atomArguments = t->add(QStringLiteral("arguments"));
        atomCallee = t->add(QStringLiteral("callee"));
        atomConstructor = t->add(QStringLiteral("constructor"));
        atomIndex = t->add(QStringLiteral("index"));
        return t;
    }();
    return *instance;
}

} // namespace

ESAtom *internName(const QString &text)
{
    AtomTable &t = table();
    const auto it = t.byText.constFind(text);
    if (it != t.byText.constEnd())
        return it.value();
    return t.add(text);
}

ESAtom *internName(QLatin1StringView text)
{
    return internName(QString(text));
}

ESAtom *atomAt(int index)
{
    return table().byIndex[size_t(index)];
}

int atomCount()
{
    return int(table().byIndex.size());
}

ESAtom *elementName(quint32 index)
{
    AtomTable &t = table();
    if (index < quint32(elementNameCacheSize)) {
        ESAtom *&cached = t.elementNames[index];
        if (!cached)
            cached = internName(QString::number(index));
        return cached;
    }
    constexpr quint32 largestCached = 1u << 24;
    constexpr size_t step = 64;
    const size_t slot = index - quint32(elementNameCacheSize);
    std::vector<ESAtom *> &more = t.moreElementNames;
    if (slot >= more.size() && index < largestCached && slot < more.size() + step)
        more.resize(slot + 1, nullptr);
    if (slot < more.size()) {
        if (!more[slot])
            more[slot] = internName(QString::number(index));
        return more[slot];
    }
    return internName(QString::number(index));
}

void internWellKnownNames()
{
    table();
}
