// The program's own XML reader and writer on generated documents of 2, 8 and
// 20 MB, next to Qt's stream reader and writer on the same bytes and the same
// tree (read without blank text, written with the same indent and no
// attribute wrapping; the tree's texts are turned into the UTF-16 strings
// Qt's writer takes before the clock starts), and the settings store reading
// a 1 MB file and saving one changed value. Run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for
// interleaved min and median.
#include "foundation/xml/settingsfile.h"
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A solution-like file: projects with folders of files, each with a few
// attributes, some configuration text and the odd escaped character.
const QByteArray &document(int megabytes)
{
    static std::map<int, QByteArray> made;
    QByteArray &doc = made[megabytes];
    if (doc.isEmpty()) {
        QByteArray out;
        out.reserve((megabytes + 1) * 1024 * 1024);
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Tamsolin_Solution_File>\n";
        out += "<solution Name=\"bench\" target=\"8\" version=\"2\">\n";
        int n = 0;
        while (out.size() < megabytes * 1024 * 1024) {
            out += "  <project Name=\"project" + QByteArray::number(n) + "\">\n";
            out += "    <configuration Name=\"Common\" c_preprocessor_definitions=\"A=1;B=&quot;x&quot;\" "
                   "c_user_include_directories=\"$(ProjectDir)/include;$(PackagesDir)/lib &amp; more\"/>\n";
            for (int f = 0; f < 20; ++f) {
                out += "    <folder Name=\"Source Files\" file_name=\"\">\n";
                for (int i = 0; i < 10; ++i) {
                    out += "      <file file_name=\"src/module" + QByteArray::number(n) + "_"
                        + QByteArray::number(f * 10 + i)
                        + ".c\" build_exclude_from_build=\"No\"><configuration Name=\"Debug\" "
                          "build_treat_warnings_as_errors=\"Yes\"/></file>\n";
                }
                out += "      <note>text &lt;with&gt; entities &#xc3;&#xa9; and more</note>\n";
                out += "    </folder>\n";
            }
            out += "  </project>\n";
            ++n;
        }
        out += "</solution>\n";
        doc = out;
    }
    return doc;
}

double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Sizes in MB, repetitions reporting min and median as well as the mean.
void sized(benchmark::internal::Benchmark *b)
{
    b->ArgName("MB")->Arg(2)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
}

void BM_OwnReader(benchmark::State &state)
{
    const QByteArray &bytes = document(int(state.range(0)));
    for (auto _ : state) {
        XMLDocument doc(true);
        const bool ok = doc.parse(bytes);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_OwnReader)->Apply(sized);

void BM_QXmlStreamReader(benchmark::State &state)
{
    const QByteArray &bytes = document(int(state.range(0)));
    for (auto _ : state) {
        QXmlStreamReader xml(bytes);
        qsizetype sum = 0;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                sum += xml.name().size();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    sum += a.value().size();
                break;
            case QXmlStreamReader::Characters:
                sum += xml.text().size();
                break;
            default:
                break;
            }
        }
        benchmark::DoNotOptimize(sum);
        if (xml.hasError())
            state.SkipWithError("QXmlStreamReader failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_QXmlStreamReader)->Apply(sized);

// The tree the writers write: read once per size, without blank text.
const XMLDocument &tree(int megabytes)
{
    static std::map<int, std::unique_ptr<XMLDocument>> made;
    auto &doc = made[megabytes];
    if (!doc) {
        doc = std::make_unique<XMLDocument>(false);
        doc->parse(document(megabytes));
    }
    return *doc;
}

// The same tree with its texts as the UTF-16 strings Qt's writer takes.
struct Utf16Node
{
    XMLNode::Type type = XMLNode::Element;
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    QString text;
    std::vector<Utf16Node> children;
};

Utf16Node utf16Of(const XMLNode *node)
{
    Utf16Node out;
    out.type = node->type();
    if (node->type() == XMLNode::Element) {
        const auto *e = static_cast<const XMLElement *>(node);
        out.name = QString::fromUtf8(e->tagName());
        for (const XMLAttribute &a : e->attributes())
            out.attributes.emplace_back(QString::fromUtf8(a.name), QString::fromUtf8(a.value));
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling())
            out.children.push_back(utf16Of(c));
    } else {
        out.text = QString::fromUtf8(static_cast<const XMLTextNode *>(node)->text());
    }
    return out;
}

const Utf16Node &utf16Tree(int megabytes)
{
    static std::map<int, Utf16Node> made;
    auto found = made.find(megabytes);
    if (found == made.end())
        found = made.emplace(megabytes, utf16Of(tree(megabytes).root())).first;
    return found->second;
}

void BM_OwnWriter(benchmark::State &state)
{
    const XMLDocument &source = tree(int(state.range(0)));
    auto &doc = const_cast<XMLDocument &>(source); // write stores its layout values
    qint64 written = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        doc.write(&buffer, 2, 0);
        written = buffer.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["bytes_written"] = double(written);
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}
BENCHMARK(BM_OwnWriter)->Apply(sized);

void writeWithQt(QXmlStreamWriter &w, const Utf16Node &node)
{
    switch (node.type) {
    case XMLNode::Element:
        w.writeStartElement(node.name);
        for (const auto &[name, value] : node.attributes)
            w.writeAttribute(name, value);
        for (const Utf16Node &c : node.children)
            writeWithQt(w, c);
        w.writeEndElement();
        break;
    case XMLNode::Data:
        w.writeCharacters(node.text);
        break;
    case XMLNode::Comment:
        w.writeComment(node.text);
        break;
    case XMLNode::CDATASection:
        w.writeCDATA(node.text);
        break;
    }
}

void BM_QXmlStreamWriter(benchmark::State &state)
{
    const Utf16Node &root = utf16Tree(int(state.range(0)));
    qint64 written = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument();
        w.writeDTD(QStringLiteral("<!DOCTYPE Tamsolin_Solution_File>"));
        writeWithQt(w, root);
        w.writeEndDocument();
        written = buffer.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["bytes_written"] = double(written);
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}
BENCHMARK(BM_QXmlStreamWriter)->Apply(sized);

// Reading a 1 MB settings file and saving one changed value, as the
// environment does when one option changes.
void BM_SettingsReloadAndSaveOne(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("environment.xml"));
    {
        SettingsFile seed(path);
        for (int i = 0; seed.entries().size() * 70 < 1024 * 1024; ++i)
            seed.setValue(QStringLiteral("Environment/Window%1/Splitters/Pane%2").arg(i / 10).arg(i),
                          QStringLiteral("120,340,%1 & <more>").arg(i));
        seed.write();
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
    int round = 0;
    for (auto _ : state) {
        SettingsFile store(path);
        store.reload();
        store.setValue(QStringLiteral("Environment/Window1/Geometry"),
                       QStringLiteral("10,20,%1,400").arg(++round));
        store.save();
        benchmark::DoNotOptimize(store.isDirty());
    }
}
BENCHMARK(BM_SettingsReloadAndSaveOne)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
