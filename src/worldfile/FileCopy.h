#pragma once

#include <cstdint>

#include "worldfile/ByteStream.h"

// The first size bytes of in (all of it, for a file of that size), into out, which is empty:
// in the kernel where the system can copy between the two files, else through the streams'
// buffers, going on from wherever the kernel stopped. How many bytes were copied; a failure is
// the stream's at fault, in or out, and either's outcome tells it.
std::uint64_t copyWholeFile(ByteStream& in, ByteStream& out, std::uint64_t size);
