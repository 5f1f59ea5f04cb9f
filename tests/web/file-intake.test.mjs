// What the page takes a chosen file for, by its first bytes, without a browser.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, it } from "node:test";

const require = createRequire(import.meta.url);
const { FileKind, HEAD_LENGTH, kindOfFile } = require("../../web/file-intake.js");

const bytes = (...values) => Uint8Array.from(values);
const header = [8, 0, 0, 0, 200, 7, 0, 0];

describe("the file intake", () => {
  it("tells a world, an exported world and anything else apart by the first bytes", () => {
    const cases = [
      ["a world: header, then the root compound", bytes(...header, 10), FileKind.WORLD],
      ["a world read past its head", bytes(...header, 10, 0, 5, 0, 0, 0), FileKind.WORLD],
      ["no root compound after the header", bytes(...header, 9), FileKind.NOT_A_WORLD],
      ["the header alone", bytes(...header), FileKind.NOT_A_WORLD],
      ["an empty file", bytes(), FileKind.NOT_A_WORLD],
      ["gzip, whatever byte 8 is", bytes(0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 10), FileKind.NOT_A_WORLD],
      ["text", new TextEncoder().encode("Level name\n"), FileKind.NOT_A_WORLD],
      ["a ZIP file", bytes(0x50, 0x4b, 3, 4, 20, 0, 0, 0, 8), FileKind.EXPORTED_WORLD],
      ["an empty ZIP file", bytes(0x50, 0x4b, 5, 6, 0, 0, 0, 0, 0), FileKind.EXPORTED_WORLD],
      ["PK, then no record a ZIP file starts with", bytes(0x50, 0x4b, 7, 8, 0, 0, 0, 0, 0),
        FileKind.NOT_A_WORLD],
    ];
    for (const [what, head, kind] of cases) {
      assert.equal(kindOfFile(head.subarray(0, HEAD_LENGTH)), kind, what);
    }
  });
});
