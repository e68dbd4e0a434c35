/*
 * Builds a symbol table from fixture JSON or from a counter and hands it out one symbol at a time.
 * Records go in through addSymbol(), which also indexes functions by name and by address; the call
 * graph holds only names and is resolved through those indexes when it is walked. Symbol and root
 * iteration keep their positions in the object, so two walks of the same kind cannot be
 * interleaved. Symbols handed out are copies owned by the caller. Segments and sections come from
 * a separate layout, set by setMemoryLayout().
 */
#include "simoutputfile.h"

#include "foundation/debugger/sectioninformation.h"
#include "foundation/debugger/segmentinformation.h"

#include <QJsonArray>

namespace {

QString simoutputfileHex(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Base 0 lets a string carry its own prefix: "0x20" is 32, "010" is octal 8, and unreadable text
// gives 0. JSON numbers go through double, which holds 32-bit values exactly, where toInt() would
// give up above the signed range. A missing value gives 0.
quint32 number(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toUInt(nullptr, 0);
    return quint32(value.toDouble());
}

int kindOf(const QString &text)
{
    static const QHash<QString, int> kinds = {
        { QStringLiteral("source"), SymbolInfo::SourceFile },
        { QStringLiteral("variable"), SymbolInfo::Variable },
        { QStringLiteral("section"), SymbolInfo::Section },
        { QStringLiteral("label"), SymbolInfo::Label },
        { QStringLiteral("equate"), SymbolInfo::Equate },
        { QStringLiteral("function"), SymbolInfo::Function },
    };
    // Text outside the table is taken as the kind's number, and anything that is not a number
    // becomes 0.
    return kinds.value(text, text.toInt());
}

} // namespace

QString SimSymbolInfo::valueText() const
{
    return simoutputfileHex(m_record.value);
}

QString SimSymbolInfo::sizeText() const
{
    // A size of zero shows as empty text.
    return m_record.size ? QString::number(m_record.size) : QString();
}

QString SimSymbolInfo::addressText() const
{
    return simoutputfileHex(m_record.address);
}

QString SimSymbolInfo::rangeText() const
{
    // The end is the last address inside the symbol: address 0x100 with size 0x10 gives
    // 0x00000100-0x0000010f.
    return simoutputfileHex(m_record.address) + QLatin1Char('-') + simoutputfileHex(m_record.address + m_record.size - 1);
}

QString SimSymbolInfo::frameSizeText() const
{
    // Negative means that no frame size is known; a frame of 0 bytes is still shown as 0.
    return m_record.frameSize < 0 ? QString() : QString::number(m_record.frameSize);
}

SimOutputFile::SimOutputFile(const QJsonObject &executable)
{
    m_path = Path(executable.value("path").toString());
    for (const QJsonValue &value : executable.value("symbols").toArray()) {
        const QJsonObject object = value.toObject();
        SimSymbolRecord record;
        record.name = object.value("name").toString();
        // An entry without a kind counts as a function.
        record.kind = kindOf(object.value("kind").toString(QStringLiteral("function")));
        record.address = number(object.value("address"));
        record.size = number(object.value("size"));
        record.line = object.value("line").toInt();
        record.local = object.value("local").toBool();
        record.sourceFile = object.value("file").toString();
        record.section = object.value("section").toString();
        // The default of -1 keeps a missing frame size apart from a real 0.
        record.frameSize = object.value("frame").toInt(-1);
        // At most one of the three flags is set; a missing or different text leaves them all
        // false.
        const QString in = object.value("in").toString();
        record.code = in == QLatin1String("code");
        record.constant = in == QLatin1String("const");
        record.data = in == QLatin1String("data");
        record.value = number(object.value("value"));
        record.type = object.value("type").toString();
        addSymbol(record);
    }
    const QJsonObject graph = executable.value("callGraph").toObject();
    // Without this check setCallGraph() would report a call graph for executables that have none.
    if (!graph.isEmpty()) {
        QStringList roots;
        for (const QJsonValue &root : graph.value("roots").toArray())
            roots.append(root.toString());
        QHash<QString, QStringList> calls;
        const QJsonObject callObject = graph.value("calls").toObject();
        // Names are taken as they are. Those without a function record are passed over later,
        // during the walk.
        for (auto it = callObject.begin(); it != callObject.end(); ++it)
            for (const QJsonValue &callee : it.value().toArray())
                calls[it.key()].append(callee.toString());
        setCallGraph(roots, calls);
    }
    m_callGraphMessage = executable.value("callGraphMessage").toString();
}

// The content depends only on count, so repeated runs work on the same table.
SimOutputFile SimOutputFile::generated(int count)
{
    SimOutputFile table;
    table.m_path = Path(QStringLiteral("/target/generated.elf"));
    // As a reader of debug information would, the table keeps one text per
    // source file and section, shared by the symbols that name it.
    const int files = qMax(1, count / 100);
    QStringList fileNames;
    for (int file = 0; file < files; ++file)
        fileNames.append(QStringLiteral("src/module%1.c").arg(file));
    const QString sections[] = { QStringLiteral(".text"), QStringLiteral(".rodata"),
                                 QStringLiteral(".data"), QStringLiteral(".bss") };
    const QString functionType = QStringLiteral("void (void)");
    const QString variableType = QStringLiteral("int");
    table.m_records.reserve(count);
    for (int i = 0; i < count; ++i) {
        SimSymbolRecord record;
        // Kinds, sections and flags follow a cycle of four: two functions, then a constant and a
        // data variable.
        const int flavour = i % 4;
        record.kind = flavour == 0 || flavour == 1 ? SymbolInfo::Function : SymbolInfo::Variable;
        // The running index at the end makes each name unique, while the middle number repeats:
        // symbol 1000 is fn_23_1000.
        record.name = QStringLiteral("%1_%2_%3")
                          .arg(record.kind == SymbolInfo::Function ? "fn" : "var")
                          .arg(i % 977)
                          .arg(i);
        record.address = 0x08000000u + quint32(i) * 16;
        record.size = 4 + quint32(i % 60);
        record.line = 1 + i % 400;
        record.local = i % 7 == 0;
        // Every fiftieth symbol, starting with the first, has no source file, so that case occurs
        // in the table too.
        if (i % 50 != 0)
            record.sourceFile = fileNames[i % files];
        record.section = sections[flavour];
        record.frameSize = record.kind == SymbolInfo::Function ? int(i % 64) : -1;
        record.code = flavour < 2;
        record.constant = flavour == 2;
        record.data = flavour == 3;
        record.type = record.kind == SymbolInfo::Function ? functionType : variableType;
        table.addSymbol(record);
    }
    return table;
}

// Only functions are indexed, and the first of a name wins; later ones of that name are still
// listed as symbols but are not found by function().
void SimOutputFile::addSymbol(const SimSymbolRecord &record)
{
    if (record.kind == SymbolInfo::Function && !m_functionIndex.contains(record.name))
    {
        // Taken before the append, so the size is the position the new record will get. A position
        // stays valid when the list reallocates, which a pointer would not.
        m_functionIndex.insert(record.name, int(m_records.size()));
        m_functionAt.insert(record.address, record.name);
    }
    m_records.append(record);
}

void SimOutputFile::setCallGraph(const QStringList &roots, const QHash<QString, QStringList> &calls)
{
    // Set even when roots is empty, in which case the walk ends at once.
    m_hasCallGraph = true;
    m_roots = roots;
    m_nextRoot = 0;
    m_calls = calls;
}

// The pointer leads into m_records and holds only until a record is added; the callers here copy
// the record at once.
const SimSymbolRecord *SimOutputFile::function(const QString &name) const
{
    const auto it = m_functionIndex.constFind(name);
    return it == m_functionIndex.constEnd() ? nullptr : &m_records[*it];
}

std::unique_ptr<SymbolInfo> SimOutputFile::nextSymbol()
{
    // At the end it keeps returning null until rewindSymbols() is called.
    if (m_next >= m_records.size())
        return nullptr;
    return std::make_unique<SimSymbolInfo>(m_records[m_next++]);
}

std::unique_ptr<SymbolInfo> SimOutputFile::nextCallGraphRoot()
{
    while (m_nextRoot < m_roots.size()) {
        // The position advances before the lookup, so a root without a function record is skipped
        // instead of being tried forever.
        if (const SimSymbolRecord *record = function(m_roots[m_nextRoot++]))
            return std::make_unique<SimSymbolInfo>(*record);
    }
    // The walk starts again with the next build of the tree.
    m_nextRoot = 0;
    return nullptr;
}

void SimOutputFile::callees(quint32 address,
                            std::vector<std::pair<quint64, std::unique_ptr<SymbolInfo>>> &out)
{
    // Goes from address to name, from name to callee names, and from those to records. Only a
    // function's start address matches. Entries are appended to out without clearing it, and
    // callees without a record are left out.
    const auto it = m_functionAt.constFind(address);
    if (it == m_functionAt.constEnd())
        return;
    for (const QString &callee : m_calls.value(*it))
        if (const SimSymbolRecord *record = function(callee))
            out.emplace_back(1, std::make_unique<SimSymbolInfo>(*record));
}

void SimOutputFile::setMemoryLayout(const QJsonObject &layout)
{
    // Both lists have the same shape and share one reader; the flag makes a segment name itself as
    // its segment.
    const auto read = [](const QJsonValue &list, bool segments) {
        QList<SimMemoryRange> ranges;
        for (const QJsonValue &value : list.toArray()) {
            const QJsonObject object = value.toObject();
            SimMemoryRange range;
            range.name = object.value("name").toString();
            range.segment = segments ? range.name : object.value("segment").toString();
            range.start = number(object.value("start"));
            range.size = number(object.value("size"));
            range.used = number(object.value("used"));
            ranges.append(range);
        }
        return ranges;
    };
    // Each call replaces both lists, and a missing key leaves its list empty.
    m_segments = read(layout.value("segments"), true);
    m_sections = read(layout.value("sections"), false);
}

void SimOutputFile::segments(std::vector<std::unique_ptr<SegmentInformation>> &out)
{
    // as_const keeps the range loop from detaching the Qt list, which could copy it just for
    // reading.
    for (const SimMemoryRange &range : std::as_const(m_segments)) {
        auto segment = std::make_unique<SegmentInformation>();
        segment->m_name = range.name;
        segment->m_secondName = range.segment;
        segment->m_start = range.start;
        segment->m_size = range.size;
        segment->m_used = range.used;
        out.push_back(std::move(segment));
    }
}

// Like segments(), this appends newly made objects that the caller owns, so later changes to the
// records do not reach them.
void SimOutputFile::sections(std::vector<std::unique_ptr<SectionInformation>> &out)
{
    for (const SimMemoryRange &range : std::as_const(m_sections))
        out.push_back(std::make_unique<SectionInformation>(range.name, range.segment, range.start,
                                                           range.size, range.used));
}
