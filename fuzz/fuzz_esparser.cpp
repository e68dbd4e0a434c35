// Feeds arbitrary text to the script compiler's lexer and parser. Every
// failure must come out as a SyntaxError (an ESException); a crash, a hang,
// a stack overflow or a sanitizer report is a fault.
#include "script/escode.h"
#include "script/escompiler.h"
#include "script/escontext.h"
#include "script/esexception.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ESContext *context = initializeContext(nullptr);
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ESCompiler compiler(context);
    auto code = std::make_unique<ESCode>();
    compiler.setSource(source);
    try {
        ESNode *root = compiler.parseText(code.get());
        (void)ESNode::chainItems(root, ';');
    } catch (const ESException &) {
        // A SyntaxError is the expected end of a malformed text.
    }
    return 0;
}
