// The page's unpacking of table blocks, without a browser: zlib and raw deflate made by node's
// zlib, zstd frames written here byte by byte (raw and RLE blocks); the end-to-end tests read
// worlds whose blocks the native tests' own table writer packed.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, it } from "node:test";
import zlib from "node:zlib";

const require = createRequire(import.meta.url);
const { Compression, DAMAGED, unpack } = require("../../web/block-unpacking.js");

const LIMIT = 64 << 20;

// Bytes that deflate well but not to nothing: a block's keys and values repeat a lot.
function blockLike(size) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) {
    bytes[i] = (i % 251) ^ ((i >> 9) & 0x3f);
  }
  return bytes;
}

// A zstd frame of the given blocks, with a window descriptor (no single segment, no checksum).
function zstdFrame(blocks, { windowByte = 0x50 } = {}) {
  const parts = [[0x28, 0xb5, 0x2f, 0xfd], [0x00, windowByte]];
  blocks.forEach((block, index) => {
    const last = index === blocks.length - 1 ? 1 : 0;
    const header = (block.size << 3) | (block.type << 1) | last;
    parts.push([header & 0xff, (header >> 8) & 0xff, (header >> 16) & 0xff], block.content);
  });
  return Uint8Array.from(parts.flatMap((part) => [...part]));
}
const rawBlock = (bytes) => ({ type: 0, size: bytes.length, content: bytes });
const rleBlock = (byte, size) => ({ type: 1, size, content: [byte] });

describe("the page's unpacking of table blocks", () => {
  const plain = blockLike(20000);

  it("unpacks zlib, raw deflate and zstd blocks to their bytes", () => {
    const cases = [
      ["zlib", Compression.ZLIB, zlib.deflateSync(plain), plain],
      ["zlib, packed the least", Compression.ZLIB, zlib.deflateSync(plain, { level: 1 }), plain],
      ["raw deflate", Compression.RAW_DEFLATE, zlib.deflateRawSync(plain), plain],
      ["raw deflate of nothing", Compression.RAW_DEFLATE, zlib.deflateRawSync(new Uint8Array(0)),
        new Uint8Array(0)],
      ["zstd, a raw block", Compression.ZSTD, zstdFrame([rawBlock(plain.subarray(0, 3000))]),
        plain.subarray(0, 3000)],
      ["zstd, a raw block and an RLE block", Compression.ZSTD,
        zstdFrame([rawBlock(plain.subarray(0, 100)), rleBlock(7, 5000)]),
        Uint8Array.from([...plain.subarray(0, 100), ...new Uint8Array(5000).fill(7)])],
    ];
    for (const [what, compression, packed, expected] of cases) {
      assert.deepEqual(unpack(compression, new Uint8Array(packed), LIMIT), expected, what);
    }
  });

  it("refuses a damaged block: cut short anywhere, a wrong check, a bad header", () => {
    const zlibbed = new Uint8Array(zlib.deflateSync(plain));
    const raw = new Uint8Array(zlib.deflateRawSync(plain));
    const frame = zstdFrame([rawBlock(plain.subarray(0, 600)), rleBlock(1, 900)]);
    for (const [compression, packed] of [[Compression.ZLIB, zlibbed],
      [Compression.RAW_DEFLATE, raw], [Compression.ZSTD, frame]]) {
      for (let length = 0; length < packed.length; length += 1) {
        assert.equal(unpack(compression, packed.subarray(0, length), LIMIT), DAMAGED,
          `compression ${compression} cut to ${length} of ${packed.length} bytes`);
      }
    }
    const withByte = (bytes, at, value) => {
      const copy = Uint8Array.from(bytes);
      copy[at] = value;
      return copy;
    };
    const cases = [
      ["zlib with another Adler-32", Compression.ZLIB, withByte(zlibbed, zlibbed.length - 1,
        zlibbed.at(-1) ^ 1)],
      ["zlib whose header's check bits are wrong", Compression.ZLIB, withByte(zlibbed, 1, 0x9d)],
      ["zlib with a method other than deflate", Compression.ZLIB, withByte(zlibbed, 0, 0x77)],
      ["zlib with a preset dictionary", Compression.ZLIB,
        Uint8Array.from([0x78, 0xbb, ...zlibbed.subarray(2)])],
      ["zlib, a deflate block type that does not exist", Compression.ZLIB,
        Uint8Array.from([0x78, 0x9c, 0x07, 0, 0, 0, 0, 0])],
      ["raw deflate, garbage", Compression.RAW_DEFLATE, Uint8Array.from([0xff, 0xff, 0xff, 0xff])],
      ["zstd, a reserved block type", Compression.ZSTD,
        zstdFrame([{ type: 3, size: 1, content: [0] }])],
      ["zstd, not a frame at all", Compression.ZSTD, Uint8Array.from([0x28, 0xb5, 0x2f, 0xfd,
        0xff, 0xff, 0xff, 0xff])],
    ];
    for (const [what, compression, packed] of cases) {
      assert.equal(unpack(compression, packed, LIMIT), DAMAGED, what);
    }
  });

  it("refuses a block that would unpack to more than the limit, before it fills the memory",
    () => {
      const limit = 1 << 20;
      const zeros = new Uint8Array(limit + 1);
      const cases = [
        ["zlib", Compression.ZLIB, zlib.deflateSync(zeros)],
        ["raw deflate", Compression.RAW_DEFLATE, zlib.deflateRawSync(zeros)],
        ["zstd, RLE blocks", Compression.ZSTD, zstdFrame(Array(9).fill(rleBlock(0, 128 * 1024)),
          { windowByte: 0x38 })],
        // The window is allocated first: a frame that asks for 2 GiB of it is refused unread.
        ["zstd, a window past the limit", Compression.ZSTD, zstdFrame([rleBlock(0, 10)],
          { windowByte: 0xa8 })],
      ];
      for (const [what, compression, packed] of cases) {
        assert.equal(unpack(compression, new Uint8Array(packed), limit), DAMAGED, what);
      }
      // At the limit exactly, the block is whole.
      assert.equal(unpack(Compression.RAW_DEFLATE, new Uint8Array(zlib.deflateRawSync(
        zeros.subarray(1))), limit).length, limit);
    });
});
