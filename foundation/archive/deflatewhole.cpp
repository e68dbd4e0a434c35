// libdeflate behind the zlib archive stream's whole-entry reads; built as
// libzorvan_deflate.so (foundation/archive/deflatelibrary.h).
#include "foundation/archive/deflatelibrary.h"

#include <libdeflate.h>

#include <QtGlobal>

extern "C" Q_DECL_EXPORT bool zorvanInflateWhole(const unsigned char *input, std::size_t inputLength,
                                                 char *output, std::size_t outputLength)
{
    // Allocated and freed within the call, so concurrent calls share no decompressor state.
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    if (!decompressor)
        return false;
    std::size_t produced = 0;
    const libdeflate_result status
            = libdeflate_deflate_decompress(decompressor, input, inputLength, output, outputLength, &produced);
    libdeflate_free_decompressor(decompressor);
    // Given a pointer for the produced length, libdeflate reports success for short output too, so
    // the length is compared here: 90 bytes decoded for an outputLength of 100 return false.
    return status == LIBDEFLATE_SUCCESS && produced == outputLength;
}
