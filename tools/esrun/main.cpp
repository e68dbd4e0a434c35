// esrun: evaluates script files with the interpreter, with a print function
// that writes its arguments to standard output. The differential corpus and
// the script benchmark run scripts through it.
//
//   esrun [-l] file.js...     -l prints the bytecode listing of every unit
#include "script/esatom.h"
#include "script/escode.h"
#include "script/escontext.h"
#include "script/esexception.h"
#include "script/esobject.h"

#include <QFile>
#include <QStringList>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class PrintClass : public ESClass
{
public:
    PrintClass() : ESClass("print") {}

    void callBuiltin(ESContext *context, ESObject *, ESObject *, int argumentCount, ESValue *arguments) override
    {
        QStringList parts;
        for (int i = 0; i < argumentCount; ++i)
            parts << context->toString(arguments[i]);
        const QByteArray line = (parts.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        arguments[0] = ESValue();
    }
};

QString describe(ESContext *context, const ESValue &value)
{
    if (value.isObject()) {
        const ESValue message = context->getProperty(value.object, internName(QStringLiteral("message")));
        if (!message.isUndefined()) {
            // "TypeError: ...", as script runners print an error.
            const ESValue kind = context->getProperty(value.object, internName(QStringLiteral("name")));
            QString text = context->toString(message);
            if (kind.isString() && !kind.text().isEmpty())
                text = kind.text() + QStringLiteral(": ") + text;
            const ESValue line = context->getProperty(value.object, internName(QStringLiteral("lineNumber")));
            if (line.isNumber())
                text += QStringLiteral(" (line %1)").arg(context->toString(line));
            return text;
        }
    }
    return QStringLiteral("Uncaught exception: ") + context->toString(value);
}

// A short run's own work is mostly first touches of fresh heap pages, and
// on a virtual machine each costs as much as thousands of instructions. So
// the heap is grown once by a large reserve (address space only), marked for
// 2 MB pages, and what malloc hands out next starts at the first 2 MB
// boundary: one fault then serves 512 pages. The part below that boundary is
// taken by a block never touched, and blocks up to 4 MB stay in the heap
// rather than in mappings of their own. Where the system gives no large
// pages, this only costs address space.
void esrunReserveHeap()
{
    constexpr size_t reserve = size_t(32) << 20;
    constexpr uintptr_t largePage = uintptr_t(2) << 20;
    constexpr uintptr_t chunkHeader = 2 * sizeof(size_t);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, int(reserve));
    // A block that the heap's free space cannot hold: malloc grows the heap
    // by it and the reserve, and freeing it leaves all of that free space
    // starting at the block's header.
    void *volatile probe = std::malloc(256 * 1024);
    const uintptr_t top = uintptr_t(probe) - chunkHeader;
    std::free(probe);
    mallopt(M_TOP_PAD, 128 * 1024);
    const uintptr_t end = uintptr_t(sbrk(0));
    if (!probe || top >= end || end - top < reserve)
        return; // the heap is not where this expects it: leave it as it is
    const uintptr_t first = (top + largePage - 1) & ~(largePage - 1);
    const uintptr_t last = end & ~(largePage - 1);
    if (last <= first || madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE) != 0)
        return;
    if (first - top >= 4 * chunkHeader) {
        // Exactly the space up to the boundary: malloc rounds a request up
        // by one size field to a multiple of 16, and first - top is one.
        static void *volatile below = std::malloc(first - top - sizeof(size_t));
        Q_UNUSED(below);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // No application object: nothing here needs an event loop, and making
    // one is a noticeable part of an empty script's run.
    esrunReserveHeap();
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    // -c N collects after every N objects made (0: between any two
    // instructions where it may), which shows an object freed too early as a
    // wrong result long before a real program would notice.
    qint64 collectionInterval = -1;
    for (;;) {
        if (!files.isEmpty() && files.first() == QLatin1String("-l")) {
            scriptDebugOptions |= ScriptDebugListing;
            files.removeFirst();
        } else if (files.size() >= 2 && files.first() == QLatin1String("-c")) {
            bool ok = false;
            collectionInterval = files.at(1).toLongLong(&ok);
            if (!ok || collectionInterval < 0) {
                std::fprintf(stderr, "esrun: -c needs a count of objects\n");
                return 2;
            }
            files.remove(0, 2);
        } else {
            break;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: esrun [-l] [-c objects] file.js...\n");
        return 2;
    }
    // The context is never destroyed, nor does the last file's evaluation
    // end with a collection: the process exits right after it, and giving
    // back every object and text one by one would cost a short script a
    // good part of its run. Both stay reachable from here for leak checkers.
    static PrintClass printClass;
    static ESContext *context = nullptr;
    context = initializeContext(nullptr);
    if (collectionInterval >= 0)
        context->setCollectionInterval(collectionInterval);
    ESBuiltinMethod method;
    makeBuiltinMethod(&method, "print", "print", 1, 0, 0);
    context->defineBuiltinMethod(context->globalObject(), method, context->functionPrototype(), &printClass);
    int status = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &fileName = files.at(i);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "esrun: cannot read %s\n", qPrintable(fileName));
            return 2;
        }
        const QString text = QString::fromUtf8(file.readAll());
        context->setCollectsAfterEvaluation(i + 1 < files.size());
        try {
            const ESCompletion completion = context->evaluate(fileName, text);
            if (completion.type == ESCompletion::Throw) {
                std::fflush(stdout);
                std::fprintf(stderr, "%s\n", qPrintable(describe(context, completion.value)));
                status = 1;
                break;
            }
        } catch (const ESFatalError &error) {
            std::fflush(stdout);
            std::fprintf(stderr, "esrun: fatal: %s\n", error.message().c_str());
            status = 3;
            break;
        }
    }
    std::fflush(stdout);
    return status;
}
