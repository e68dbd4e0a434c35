// libdeflate inflates a whole archive entry in one call. Every host of the
// foundation would load it at start, and only an archive read from a
// restart point needs it, so the call lives in a library of its own
// (libzorvan_deflate.so) that no level links: the zlib stream loads it
// beside the levels the first time it reads an entry whole.
#pragma once

#include <cstddef>

constexpr char DeflateLibrary[] = "libzorvan_deflate.so";
constexpr char DeflateEntry[] = "zorvanInflateWhole";
// Inflates the raw deflate bytes into output; true when they decode and
// fill exactly outputLength bytes.
using DeflateEntryFunction = bool (*)(const unsigned char *input, std::size_t inputLength, char *output,
                                      std::size_t outputLength);
