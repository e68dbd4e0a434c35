// Feeds arbitrary bytes to the program's own XML reader, then writes the tree
// it produced and reads that back: neither step may crash, the writer's
// output must always read without error, and it must read back to the same
// tree (which then writes to the same text), so that a file read and saved
// is never lost or changed by the next read.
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
    QBuffer rewritten;
    rewritten.open(QIODevice::WriteOnly);
    again.write(&rewritten, 2, 75);
    if (rewritten.data() != out.data())
        std::abort();
    return 0;
}
