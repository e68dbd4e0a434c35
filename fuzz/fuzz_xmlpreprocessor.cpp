// Feeds arbitrary bytes to both preprocessors as a project or package file
// would reach them: the own tree through its forgiving reader, the DOM through
// our stream builder. A folder of small files beside the input gives the
// include directives something to read, itself included, so that cycles,
// envelopes and text includes are reached. Nothing may crash or run away.
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/xmlpp.h"
#include "foundation/xml/xmlpp2.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

class QuietDocument : public XMLPP2
{
public:
    // The fuzzer looks for crashes and hangs; the messages are not its concern.
    void warning(const QString &) override { }
};

QString folder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        const struct
        {
            const char *name;
            const char *text;
        } files[] = {
            { "main.xml", "<r><include filename=\"main.xml\"/></r>" },
            { "env.xml", "<envelope><a x=\"$(i)\"/><include filename=\"inc.xml\"/></envelope>" },
            { "inc.xml",
                "<inc><for index=\"i\" start=\"0\" end=\"3\" incr=\"1\"><e v=\"$(i)\"/>"
                "</for><include filename=\"env.xml\"/></inc>" },
            { "text.txt", "<not>&xml;" },
            { "bad.xml", "<a><b></a>" },
            { "empty.xml", "" },
        };
        for (const auto &f : files) {
            QFile file(dir.path() + QLatin1Char('/') + QLatin1String(f.name));
            if (file.open(QIODevice::WriteOnly))
                file.write(f.text);
        }
        return true;
    }();
    (void)made;
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = folder() + QStringLiteral("/main.xml");
    MacroMap macros;
    macros.insert(QStringLiteral("a"), QStringLiteral("1"));

    QuietDocument document;
    document.parse(text);
    if (document.root())
        XmlPP::processConditionals(document, document.root(), path, macros, size % 2 == 0);

    QDomDocument dom;
    if (DomDocumentBuilder::build(dom, QString::fromUtf8(text)))
        XmlPP::processConditionals(dom, path, macros, size % 2 == 1);
    return 0;
}
