// Feeds arbitrary bytes to the program's own XML reader, then writes the tree
// it produced and reads that back: neither step may crash, the writer's
// output must always read without error, and what it reads back must write
// to the same text again, so that a file read and saved is never lost or
// changed by the next read and save: the tree read back is the same tree, so
// it writes to the same text at the first round already, text nodes or not.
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
    const auto rewrite = [&doc](const QByteArray &text) {
        XMLDocument again(doc.keepText());
        if (!again.parse(text) || !again.root())
            std::abort();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        again.write(&buffer, 2, 75);
        return buffer.data();
    };
    const QByteArray second = rewrite(out.data());
    if (second != out.data())
        std::abort();
    return 0;
}
