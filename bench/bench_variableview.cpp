// A watched array of 1k, 10k and 100k ints re-evaluated through the
// simulated engine after a stop that changed 1 % of its elements, against a
// QTreeWidget whose value texts and colours are set for the same rows.
// Rounds alternate which side goes first; each side's minimum and median,
// their ratio and our cost per element are printed (the cost per element
// should stay flat across the sizes), and, for scale, the median cost per
// element of the engine's report alone (into a builder that does nothing).
// Argument: the number of rounds (5 when none).
#include "debughostwindow.h"
#include "simdebugger.h"

#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "foundation/debugger/pointerdisplaymode.h"

#include "peerfigures.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTreeWidget>

#include <cstdio>
#include <vector>

namespace {

// Takes the report and keeps nothing: the engine's own share.
class DiscardingBuilder : public VariableListBuilder
{
public:
    bool setEvaluationContext(const EvaluationContext &) override { return true; }
    int getPointerDisplayMode(const QString &, const QString &, quint64, int &) override { return 0; }
    int getArrayDisplayMode(const QString &, const QString &, unsigned &) override
    {
        return PointerDisplayMode::Array;
    }
    void addPrimitive(const QString &, const QString &, const ExpressionValue &, const QString &,
                      const QString &) override
    {
    }
    void *beginStruct(const QString &, const QString &, const ExpressionValue &, const QString &,
                      const QString &, int) override
    {
        return nullptr;
    }
    void endStruct(void *) override {}
    void *beginArray(const QString &, const QString &, const ExpressionValue &, const QString &,
                     const QString &, int) override
    {
        return nullptr;
    }
    void endArray(void *) override {}
    void clearParent() override {}
    XMLElement *getListTemplate(const QString &) override { return nullptr; }
    bool showMemberFunctions() override { return false; }
};

constexpr quint32 arrayAddress = 0x20000000;

QJsonObject fixture(int elements)
{
    const QJsonObject region { { "name", "sram" }, { "start", "0x20000000" },
                               { "size", elements * 4 + 64 }, { "access", "rw" } };
    const QJsonObject global { { "name", "big" }, { "type", QStringLiteral("int[%1]").arg(elements) },
                               { "address", "0x20000000" } };
    return QJsonObject { { "memory", QJsonArray { region } }, { "globals", QJsonArray { global } } };
}

// The "stop": every hundredth element, from a different start each round,
// gets a new value. Returns the element values as the target now holds them.
void changeOnePercent(SimDebugger &debugger, std::vector<qint32> &values, int round)
{
    for (size_t i = size_t(round) % 100; i < values.size(); i += 100) {
        values[i] += 1 + round;
        const qint32 v = values[i];
        debugger.target().write(QString(), arrayAddress + quint32(i) * 4,
                                QByteArray(reinterpret_cast<const char *>(&v), 4));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::printf("%-9s %11s %11s %11s %11s %7s %14s %12s\n", "elements", "view min", "view med",
                "tree min", "tree med", "ratio", "ns per element", "engine ns");
    for (const int elements : { 1000, 10000, 100000 }) {
        DebugHostWindow host;
        SimDebugger debugger { SimTarget(fixture(elements)) };
        host.debugger = &debugger;
        std::vector<qint32> values(size_t(elements), 0);

        WatchVariableView view(nullptr);
        view.resize(600, 400);
        EvaluationContext context;
        view.addExpression(context, QStringLiteral("big"), QStringLiteral("big"));
        VariableViewItem *row = view.findTopLevelItem(QStringLiteral("big"));
        view.redisplay(row, PointerDisplayMode::Array, elements, QString());

        QTreeWidget tree;
        tree.resize(600, 400);
        tree.setHeaderLabels({ QStringLiteral("Expression"), QStringLiteral("Value") });
        auto *top = new QTreeWidgetItem(&tree, QStringList { QStringLiteral("big") });
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < elements; ++i)
            items << new QTreeWidgetItem(QStringList { QStringLiteral("[%1]").arg(i), QStringLiteral("0") });
        top->addChildren(items);
        top->setExpanded(true);

        std::vector<double> ours;
        std::vector<double> peer;
        std::vector<double> engine;
        for (int round = 0; round < rounds; ++round) {
            std::vector<qint32> previous = values;
            changeOnePercent(debugger, values, round);
            // The peer gets the texts the view shows, made outside its time.
            QStringList texts;
            texts.reserve(elements);
            for (qint32 v : values)
                texts << QString::number(v);
            const auto runView = [&] {
                const double before = processCpuSeconds();
                view.updateValues(nullptr);
                ours.push_back(processCpuSeconds() - before);
            };
            const auto runTree = [&] {
                const double before = processCpuSeconds();
                for (int i = 0; i < elements; ++i) {
                    QTreeWidgetItem *item = items.at(i);
                    item->setText(1, texts.at(i));
                    item->setForeground(1, values[size_t(i)] != previous[size_t(i)] ? QBrush(Qt::red) : QBrush());
                }
                peer.push_back(processCpuSeconds() - before);
            };
            runAlternating(round, runView, runTree);
            DiscardingBuilder discarding;
            const double before = processCpuSeconds();
            debugger.evaluateInto(context, QStringLiteral("big"), QStringLiteral("big"), discarding);
            engine.push_back(processCpuSeconds() - before);
        }
        const PeerFigures a = peerFigures(ours);
        const PeerFigures b = peerFigures(peer);
        std::printf("%-9d %10.5fs %10.5fs %10.5fs %10.5fs %7.2f %14.1f %12.1f\n", elements, a.min,
                    a.median, b.min, b.median, peerRatio(a.median, b.median), a.median * 1e9 / elements,
                    peerFigures(engine).median * 1e9 / elements);
    }
    return 0;
}
