// Feeds arbitrary bytes to the program's own XML reader, then writes the tree
// it produced and reads that back: neither step may crash, and the writer's
// output must always read without error.
#include "foundation/xml/xmldocument.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    XMLDocument doc(size % 2 == 0);
    doc.parse(text);
    if (!doc.root())
        return 0;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    doc.write(&out, 2, 75);
    XMLDocument again(doc.keepText());
    if (!again.parse(out.data()) || !again.root())
        std::abort();
    return 0;
}
