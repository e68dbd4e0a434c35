// The program's own XML reader and writer on a generated 20 MB document, next
// to Qt's stream reader and writer on the same bytes and the same tree, and
// the settings store reading a 1 MB file and saving one changed value.
#include "foundation/xml/settingsfile.h"
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

namespace {

// A solution-like file: projects with folders of files, each with a few
// attributes, some configuration text and the odd escaped character.
const QByteArray &document()
{
    static const QByteArray doc = [] {
        QByteArray out;
        out.reserve(21 * 1024 * 1024);
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Tamsolin_Solution_File>\n";
        out += "<solution Name=\"bench\" target=\"8\" version=\"2\">\n";
        int n = 0;
        while (out.size() < 20 * 1024 * 1024) {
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
        return out;
    }();
    return doc;
}

void BM_OwnReader(benchmark::State &state)
{
    const QByteArray &bytes = document();
    for (auto _ : state) {
        XMLDocument doc(true);
        const bool ok = doc.parse(bytes);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
// Several seconds each: the first read in a process pays for faulting in the
// memory of the tree, which says more about the machine than the reader.
BENCHMARK(BM_OwnReader)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_QXmlStreamReader(benchmark::State &state)
{
    const QByteArray &bytes = document();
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
BENCHMARK(BM_QXmlStreamReader)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_OwnWriter(benchmark::State &state)
{
    XMLDocument doc(true);
    doc.parse(document());
    qint64 written = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        doc.write(&buffer, 2, 75);
        written = buffer.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}
BENCHMARK(BM_OwnWriter)->Unit(benchmark::kMillisecond)->MinTime(3);

void writeWithQt(QXmlStreamWriter &w, const XMLNode *node)
{
    switch (node->type()) {
    case XMLNode::Element: {
        const auto *e = static_cast<const XMLElement *>(node);
        w.writeStartElement(QString::fromUtf8(e->tagName()));
        for (const XMLAttribute &a : e->attributes())
            w.writeAttribute(QString::fromUtf8(a.name), QString::fromUtf8(a.value));
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling())
            writeWithQt(w, c);
        w.writeEndElement();
        break;
    }
    case XMLNode::Data:
        w.writeCharacters(QString::fromUtf8(static_cast<const XMLTextNode *>(node)->text()));
        break;
    case XMLNode::Comment:
        w.writeComment(QString::fromUtf8(static_cast<const XMLTextNode *>(node)->text()));
        break;
    case XMLNode::CDATASection:
        w.writeCDATA(QString::fromUtf8(static_cast<const XMLTextNode *>(node)->text()));
        break;
    }
}

// The same tree through Qt's stream writer (which needs each text as UTF-16).
void BM_QXmlStreamWriter(benchmark::State &state)
{
    XMLDocument doc(false);
    doc.parse(document());
    qint64 written = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument();
        w.writeDTD(QStringLiteral("<!DOCTYPE Tamsolin_Solution_File>"));
        writeWithQt(w, doc.root());
        w.writeEndDocument();
        written = buffer.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}
BENCHMARK(BM_QXmlStreamWriter)->Unit(benchmark::kMillisecond)->MinTime(3);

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
