// Feeds arbitrary bytes to every load-file reader: each must either read the
// file or throw HException, never crash, and the sections it gives must fit
// in the 32-bit address space.
#include "binaryedit/binaryloadfile.h"
#include "binaryedit/hexloadfile.h"
#include "binaryedit/intelhexloadfile.h"
#include "binaryedit/srecordloadfile.h"
#include "binaryedit/tihexloadfile.h"
#include "foundation/hexception.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

template<typename Reader>
static void readWith(const std::string &path)
{
    try {
        Reader reader(path);
        uint64_t lowest = UINT64_MAX, end = 0;
        for (const auto &s : reader.sections().sections) {
            if (uint64_t(s->address()) + s->length() > (uint64_t(1) << 32))
                std::abort();
            lowest = std::min<uint64_t>(lowest, s->address());
            end = std::max<uint64_t>(end, uint64_t(s->address()) + s->length());
        }
        // Merging is only worth exploring where the image fits the fuzzer's
        // memory; a real 4 GiB span is a valid, if large, image.
        if (end - lowest < (uint64_t(64) << 20))
            reader.makeContiguous(0xFF);
    } catch (const HException &) {
        // Malformed input is expected to be refused.
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = memfd_create("loadfile", 0);
    if (fd < 0)
        return 0;
    if (size && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    readWith<HexLoadFile>(path);
    readWith<IntelHexLoadFile>(path);
    readWith<SRecordLoadFile>(path);
    readWith<TIHexLoadFile>(path);
    if (size < 4096)
        readWith<BinaryLoadFile>(path);
    close(fd);
    return 0;
}
