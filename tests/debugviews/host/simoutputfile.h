// The simulated engine's symbol table of one executable: its symbols with
// sections, sizes, frame sizes and code/const/data flags, and its call graph,
// read from the fixture's "symbolTable" executables or made in code (the
// benchmarks' large tables).
#pragma once

#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/symbolinfo.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

struct SimSymbolRecord
{
    QString name;
    int kind = SymbolInfo::Function;
    quint32 address = 0;
    quint32 size = 0;
    int line = 0;
    bool local = false;
    QString sourceFile;
    QString section;
    qint32 frameSize = -1;
    bool code = false;
    bool constant = false;
    bool data = false;
    quint32 value = 0;
    QString type;
};

// One symbol handed out by the table; owns a copy of its record.
class SimSymbolInfo : public SymbolInfo
{
public:
    explicit SimSymbolInfo(const SimSymbolRecord &record) : m_record(record) { }

    quint32 address() const override { return m_record.address; }
    quint32 size() const override { return m_record.size; }
    int line() const override { return m_record.line; }
    int kind() const override { return m_record.kind; }
    int isLocal() const override { return m_record.local ? 1 : 0; }
    QString valueText() const override;
    QString sizeText() const override;
    QString addressText() const override;
    QString rangeText() const override;
    QString sourceFile() const override { return m_record.sourceFile; }
    QString name() const override { return m_record.name; }
    QString typeText() const override { return m_record.type; }
    QString section() const override { return m_record.section; }
    qint32 frameSize() const override { return m_record.frameSize; }
    QString frameSizeText() const override;
    bool isCode() const override { return m_record.code; }
    bool isConst() const override { return m_record.constant; }
    bool isData() const override { return m_record.data; }

private:
    SimSymbolRecord m_record;
};

// A memory segment or a section of the output file; a section names the
// segment it is placed in, and a segment names itself there.
struct SimMemoryRange
{
    QString name;
    QString segment;
    quint32 start = 0;
    quint32 size = 0;
    quint32 used = 0;
};

class SimOutputFile : public OutputFileInfo
{
public:
    SimOutputFile() = default;
    // An executable of the fixture: "path", "symbols", "callGraph" (roots
    // and calls by function name) and "callGraphMessage".
    explicit SimOutputFile(const QJsonObject &executable);

    // count symbols spread over sources, sections and kinds, as a large
    // program's table looks.
    static SimOutputFile generated(int count);

    void setPath(const Path &path) { m_path = path; }
    void addSymbol(const SimSymbolRecord &record);
    // Calls by function name; a table with roots has a call graph.
    void setCallGraph(const QStringList &roots, const QHash<QString, QStringList> &calls);
    void setCallGraphMessage(const QString &text) { m_callGraphMessage = text; }
    const QList<SimSymbolRecord> &records() const { return m_records; }
    // The fixture's "outputFile": "segments" and "sections" (name, segment,
    // start, size, used).
    void setMemoryLayout(const QJsonObject &layout);
    QList<SimMemoryRange> &segmentRecords() { return m_segments; }
    QList<SimMemoryRange> &sectionRecords() { return m_sections; }

    void segments(std::vector<std::unique_ptr<SegmentInformation>> &out) override;
    void sections(std::vector<std::unique_ptr<SectionInformation>> &out) override;

    void rewindSymbols() override { m_next = 0; }
    std::unique_ptr<SymbolInfo> nextSymbol() override;
    Path filePath() const override { return m_path; }
    bool hasCallGraph() const override { return m_hasCallGraph; }
    std::unique_ptr<SymbolInfo> nextCallGraphRoot() override;
    void callees(quint32 address,
                 std::vector<std::pair<quint64, std::unique_ptr<SymbolInfo>>> &out) override;
    QString callGraphMessage() const override { return m_callGraphMessage; }

private:
    const SimSymbolRecord *function(const QString &name) const;

    Path m_path;
    QList<SimSymbolRecord> m_records;
    int m_next = 0;
    bool m_hasCallGraph = false;
    QStringList m_roots;
    int m_nextRoot = 0;
    QHash<QString, QStringList> m_calls;
    QHash<QString, int> m_functionIndex;
    QHash<quint32, QString> m_functionAt;
    QString m_callGraphMessage;
    QList<SimMemoryRange> m_segments;
    QList<SimMemoryRange> m_sections;
};
