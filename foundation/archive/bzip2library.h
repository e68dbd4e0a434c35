// libbzip2 behind the bzip2 archive streams. Every host of the foundation
// would load it at start, and only a bzip2-compressed archive needs it, so
// its functions come from a library of its own (libzorvan_bzip2.so) that no
// level links: the streams load it beside the levels when the first one is
// opened.
#pragma once

#include <bzlib.h>

// The libbzip2 functions the streams call.
struct Bzip2Functions
{
    decltype(&BZ2_bzReadOpen) readOpen;
    decltype(&BZ2_bzRead) read;
    decltype(&BZ2_bzReadClose) readClose;
    decltype(&BZ2_bzWriteOpen) writeOpen;
    decltype(&BZ2_bzWrite) write;
    decltype(&BZ2_bzWriteClose) writeClose;
};

constexpr char Bzip2Library[] = "libzorvan_bzip2.so";
constexpr char Bzip2Entry[] = "zorvanBzip2Functions";
using Bzip2EntryFunction = const Bzip2Functions *(*)();

// The functions, the library loaded with the first call; throws HException
// saying why when it cannot be loaded.
const Bzip2Functions &bzip2Functions();
