// The page's soft line breaks on their own, without a browser: where concealed spaces go, and
// that the text around them is the tool's, unchanged.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, it } from "node:test";

const require = createRequire(import.meta.url);
const { SoftWrap, columnsOf } = require("../../web/soft-wrap.js");

const pad = (count) => `\x1b[8m${" ".repeat(count)}\x1b[28m`;
const withoutBreaks = (text) => text.replace(/\x1b\[8m *\x1b\[28m/g, "");

describe("soft line breaks", () => {
  it("move a word that would be cut to the next row, and only that word", () => {
    const cases = [
      // 38 columns, then a word of 6: two concealed spaces fill the row.
      ["First, put your level.dat in the same folder you used \n",
        `First, put your level.dat in the same ${pad(2)}folder you used \n`],
      // A word that ends at the last column and has a space after it goes too: the space would
      // start the next row.
      ["Would you like to change these settings? Type y or n \n",
        `Would you like to change these ${pad(9)}settings? Type y or n \n`],
      // A word that ends at the last column with the line: no break.
      ["You will need to follow some directions before you begin \n",
        "You will need to follow some directions before you begin \n"],
      // A word longer than a row is cut as the terminal cuts it; one at a row's start stays.
      [`${"x".repeat(45)} y\n`, `${"x".repeat(45)} y\n`],
      ["ab cdefghijklmnopqrstuvwxyzabcdefghijklmnopq\n",
        "ab cdefghijklmnopqrstuvwxyzabcdefghijklmnopq\n"],
    ];
    for (const [text, wrapped] of cases) {
      const wrap = new SoftWrap(40);
      const shown = wrap.wrap(text);
      assert.equal(shown, wrapped, JSON.stringify(text));
      assert.equal(withoutBreaks(shown), text);
    }
  });

  it("follow the column over lines, clearings, echoed typing and Backspace", () => {
    const wrap = new SoftWrap(10);
    assert.equal(wrap.wrap("12345678\nabc de"), "12345678\nabc de");
    assert.equal(wrap.column, 6);
    // The echo of typing is shown as it is, and moves the column.
    assert.equal(wrap.follow("xy"), "xy");
    assert.equal(wrap.wrap(" long"), ` ${pad(1)}long`);
    assert.equal(wrap.column, 4);
    wrap.follow("\b \b\b");
    assert.equal(wrap.column, 2);
    wrap.wrap("\x1b[H\x1b[2J\x1b[3J");
    assert.equal(wrap.column, 0);
    // Backspace at the start of a wrapped row goes back to the end of the one before.
    wrap.follow("0123456789a\b\b");
    assert.equal(wrap.column, 9);
  });

  it("count wide characters as two columns, combining marks as none", () => {
    assert.deepEqual(["a", "\u6c34", "\u0301", "\u{1f600}"].map(columnsOf), [1, 2, 0, 2]);
    const wrap = new SoftWrap(10);
    assert.equal(wrap.wrap("abcdef \u6c34\u6c34\n"), `abcdef ${pad(3)}\u6c34\u6c34\n`);
    assert.equal(wrap.wrap("e\u0301e\u0301e\u0301 abcdef\n"), "e\u0301e\u0301e\u0301 abcdef\n");
  });

  it("take an escape sequence cut between two writes as one", () => {
    const wrap = new SoftWrap(10);
    wrap.wrap("abcdefg\x1b[");
    assert.equal(wrap.column, 7);
    assert.equal(wrap.wrap("Hxyz abcdefgh\n"), `Hxyz ${pad(6)}abcdefgh\n`);
    assert.equal(wrap.column, 0);
  });
});
