#pragma once

#include <cstdint>

#include "worldfile/ByteStream.h"

// The first size bytes of in (all of it, for a file of that size), into out, which is empty:
// in the kernel where the system can copy between the two files, else through the streams'
// buffers, going on from wherever the kernel stopped. How many bytes were copied, or the failure
// of the stream at fault, in or out (which also reports it).
FileResult<std::uint64_t> copyWholeFile(ByteStream& in, ByteStream& out, std::uint64_t size);
