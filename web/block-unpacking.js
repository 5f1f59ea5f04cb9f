// The unpacking of a world database's table blocks in the page, where the tool has no zlib or
// zstd of its own: the tool's module hands each compressed block here (Decompress-web.cpp) and
// takes back its bytes, or the reason it has none. Inflate comes from fflate, zstd frames from
// fzstd (both from web/node_modules, shipped in the site as fflate.js and fzstd.js).
//
// A block unpacks to at most limit bytes: the packed bytes are handed to the unpacker a little
// at a time, so that a damaged or hostile block is refused once it passes the limit instead of
// filling the page's memory.
(function (root) {
  "use strict";

  const inNode = typeof module === "object" && module.exports;

  // The compressions, numbered as the tool's module numbers them (Decompress-web.cpp).
  const Compression = { ZLIB: 1, RAW_DEFLATE: 2, ZSTD: 3 };

  // What unpack gives instead of bytes, and why.
  const DAMAGED = "damaged";  // not a stream of its compression, cut short, or over the limit
  const NOT_BUILT_IN = "not built in";  // the page has no unpacker for it loaded
  const OUT_OF_MEMORY = "out of memory";  // the browser could not give the room it needs

  // How many packed bytes go to the unpacker at a time. A deflate stream unpacks at most about
  // 1032 times its size, a zstd block of 4 bytes to 128 KiB: the limit is passed by a few MiB at
  // the most before it is noticed.
  const DEFLATE_PIECE = 4096;
  const ZSTD_PIECE = 256;

  function library(name) {
    const found = inNode ? require(name) : root[name];
    return found || null;
  }

  class TooLarge extends Error {}

  // The unpacked pieces as they come, refused past the limit.
  class Collected {
    constructor(limit) {
      this.limit = limit;
      this.pieces = [];
      this.size = 0;
    }
    add(piece) {
      this.size += piece.length;
      if (this.size > this.limit) {
        throw new TooLarge();
      }
      if (piece.length > 0) {
        this.pieces.push(piece);
      }
    }
    bytes() {
      const all = new Uint8Array(this.size);
      let at = 0;
      for (const piece of this.pieces) {
        all.set(piece, at);
        at += piece.length;
      }
      return all;
    }
  }

  // Hands packed to push in pieces, the last one marked final (fflate's inflater takes an empty
  // final piece for a stream that is complete, so the last piece is never empty).
  function pushInPieces(packed, pieceSize, push) {
    for (let at = 0; at < packed.length; at += pieceSize) {
      const end = Math.min(packed.length, at + pieceSize);
      push(packed.subarray(at, end), end === packed.length);
    }
  }

  function inflateRaw(fflate, packed, limit) {
    if (packed.length === 0) {
      return DAMAGED;
    }
    const out = new Collected(limit);
    let ended = false;
    const inflater = new fflate.Inflate((piece, final) => {
      out.add(piece);
      ended = ended || final;
    });
    pushInPieces(packed, DEFLATE_PIECE, (piece, final) => inflater.push(piece, final));
    return ended ? out.bytes() : DAMAGED;
  }

  function adler32(bytes) {
    let a = 1;
    let b = 0;
    // 5552 bytes is the most that keeps the sums within 32 bits before they are reduced.
    for (let start = 0; start < bytes.length; start += 5552) {
      const end = Math.min(bytes.length, start + 5552);
      for (let i = start; i < end; i += 1) {
        a += bytes[i];
        b += a;
      }
      a %= 65521;
      b %= 65521;
    }
    return ((b << 16) | a) >>> 0;
  }

  // A zlib stream: a 2-byte header (deflate, a window zlib allows, no preset dictionary, the
  // check bits right), the deflate stream, then the Adler-32 of the unpacked bytes, big-endian,
  // as its last 4 bytes.
  function inflateZlib(fflate, packed, limit) {
    if (packed.length < 6) {
      return DAMAGED;
    }
    const method = packed[0] & 0x0f;
    const window = packed[0] >> 4;
    const presetDictionary = (packed[1] & 0x20) !== 0;
    if (method !== 8 || window > 7 || presetDictionary || ((packed[0] << 8) | packed[1]) % 31 !== 0) {
      return DAMAGED;
    }
    const unpacked = inflateRaw(fflate, packed.subarray(2, packed.length - 4), limit);
    if (unpacked === DAMAGED) {
      return DAMAGED;
    }
    const end = packed.length - 4;
    const stored = ((packed[end] << 24) | (packed[end + 1] << 16) | (packed[end + 2] << 8) |
      packed[end + 3]) >>> 0;
    return stored === adler32(unpacked) ? unpacked : DAMAGED;
  }

  // The window a zstd frame asks for, from its header; the unpacker allocates that much before
  // it unpacks a byte. Null when the header is cut short.
  function zstdWindow(packed) {
    if (packed.length < 6) {
      return null;
    }
    const descriptor = packed[4];
    const singleSegment = (descriptor & 0x20) !== 0;
    if (!singleSegment) {
      const exponent = packed[5] >> 3;
      const base = 2 ** (10 + exponent);
      return base + (base / 8) * (packed[5] & 7);
    }
    // The frame's content size is its window: 1, 2, 4 or 8 bytes after the dictionary's id.
    const sizeBytes = [1, 2, 4, 8][descriptor >> 6];
    const at = 5 + [0, 1, 2, 4][descriptor & 3];
    if (packed.length < at + sizeBytes) {
      return null;
    }
    let size = 0;
    for (let i = sizeBytes - 1; i >= 0; i -= 1) {
      size = size * 256 + packed[at + i];
    }
    return sizeBytes === 2 ? size + 256 : size;
  }

  function unpackZstd(fzstd, packed, limit) {
    const window = zstdWindow(packed);
    if (window === null || window > limit) {
      return DAMAGED;
    }
    const out = new Collected(limit);
    let ended = false;
    const unpacker = new fzstd.Decompress((piece, final) => {
      out.add(piece);
      ended = ended || final;
    });
    pushInPieces(packed, ZSTD_PIECE, (piece, final) => unpacker.push(piece, final));
    if (!ended) {
      // The frame's end was in the last piece: the unpacker says so with an empty final piece.
      unpacker.push(new Uint8Array(0), true);
    }
    return ended ? out.bytes() : DAMAGED;
  }

  // The block's bytes, unpacked: a Uint8Array of at most limit bytes, or DAMAGED,
  // NOT_BUILT_IN or OUT_OF_MEMORY.
  function unpack(compression, packed, limit) {
    const unpacker = compression === Compression.ZSTD ? library("fzstd") : library("fflate");
    if (unpacker === null) {
      return NOT_BUILT_IN;
    }
    try {
      switch (compression) {
        case Compression.ZLIB:
          return inflateZlib(unpacker, packed, limit);
        case Compression.RAW_DEFLATE:
          return inflateRaw(unpacker, packed, limit);
        case Compression.ZSTD:
          return unpackZstd(unpacker, packed, limit);
        default:
          return NOT_BUILT_IN;
      }
    } catch (error) {
      // Over the limit, the unpacker's own word for bad data, or an unpacker lost in bytes that
      // are no stream of its kind: all of them a block that cannot be read.
      return error instanceof RangeError ? OUT_OF_MEMORY : DAMAGED;
    }
  }

  const exported = { Compression, DAMAGED, NOT_BUILT_IN, OUT_OF_MEMORY, unpack };
  if (inNode) {
    module.exports = exported;
  } else {
    root.BlockUnpacking = exported;
  }
})(this);
