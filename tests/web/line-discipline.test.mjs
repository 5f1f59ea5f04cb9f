// The page's line discipline on its own, without a browser: what it echoes and what it hands
// over to the tool's reads.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, it } from "node:test";

const require = createRequire(import.meta.url);
const { LineDiscipline } = require("../../web/line-discipline.js");

function discipline() {
  const echoed = [];
  const lines = new LineDiscipline((text) => echoed.push(text));
  return { lines, echoed: () => echoed.join("") };
}

const text = (bytes) => new TextDecoder().decode(bytes);

describe("the line discipline", () => {
  it("echoes what is typed and hands over the whole line, with its line break, on Enter", async () => {
    const { lines, echoed } = discipline();
    const read = lines.read(4096);
    lines.type("y Hea");
    lines.type("lth");
    assert.equal(lines.ready, false, "nothing goes before Enter");
    lines.type("\r");
    assert.equal(text(await read), "y Health\n");
    assert.equal(echoed(), "y Health\r\n");
  });

  it("takes back the last character on Backspace, two columns for a wide one, none at the start", async () => {
    const { lines, echoed } = discipline();
    lines.type("\x7fab\x7fc\u6c34\x7f\b\r");
    assert.equal(text(await lines.read(4096)), "a\n");
    assert.equal(echoed(), "ab\b \bc\u6c34\b\b  \b\b\b \b\r\n");
  });

  it("hands over a line typed before the tool asks, and a long one over several reads", async () => {
    const { lines } = discipline();
    lines.type("x\r12345\r");
    assert.equal(text(await lines.read(4096)), "x\n");
    assert.equal(text(await lines.read(4)), "1234");
    assert.equal(text(await lines.read(4)), "5\n");
    assert.equal(lines.ready, false);
  });

  it("ends the input at Ctrl-D on an empty line, for every read after, and takes no more keys", async () => {
    const { lines, echoed } = discipline();
    const read = lines.read(4096);
    lines.type("\x04more\r");
    assert.equal((await read).length, 0);
    assert.equal((await lines.read(4096)).length, 0);
    assert.equal(echoed(), "");
  });

  it("hands over what is typed so far, without a line break, at Ctrl-D on a typed line", async () => {
    const { lines, echoed } = discipline();
    lines.type("x y Health 7\x04");
    assert.equal(text(await lines.read(4096)), "x y Health 7");
    assert.equal(lines.ended, false);
    lines.type("\x04");
    assert.equal((await lines.read(4096)).length, 0);
    assert.equal(echoed(), "x y Health 7\r\n");
  });

  it("types nothing for other control keys, arrows and function keys included", async () => {
    const { lines, echoed } = discipline();
    lines.type("a\x1b[A\x1b[1;5C\x1bOP\t\x1a\x03\x1bxb\r");
    assert.equal(text(await lines.read(4096)), "ab\n");
    assert.equal(echoed(), "ab\r\n");
  });

  it("hands over answers from the answer field as typed lines, in UTF-8", async () => {
    const { lines } = discipline();
    lines.typeLine("Grüne\nWolle");
    assert.deepEqual([...(await lines.read(4096))], [...Buffer.from("Grüne Wolle\n", "utf8")]);
  });
});
