// The web page on a phone, in headless Chromium: 360 by 740 CSS pixels, a touch screen, the
// answers given in the answer field. A swipe scrolls the terminal, the newest line stays above
// the on-screen keyboard, no word is broken at the terminal's 40 columns, every line is shown
// again for a new width when the phone turns, and the list of files comes into view when a run
// ends; through it all the dialogue is the native tool's, byte for byte. Run by scripts/test-web.

import assert from "node:assert/strict";
import os from "node:os";
import { after, before, describe, it } from "node:test";

import {
  chooseWorld,
  expectDownloads,
  findDialogue,
  fromBase64,
  launchBrowser,
  loadDialogues,
  openSite,
  rowOnScreen,
  runDialogue,
  swipe,
  terminalNow,
  terminalRows,
  withPage,
} from "./PageDriver.mjs";

const dialogues = loadDialogues();
const parallel = Math.max(2, Math.min(4, os.availableParallelism()));
const phone = { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true,
  deviceScaleFactor: 2 };
// The first answer opens the summary, the second the inventory editor and its 36-slot listing.
// The tool reads words: given one a line, its answers make a pause each.
const row = findDialogue(dialogues, "InventoryEdits", "HiddenSlotMinusOne");
const answers = fromBase64(row.input).toString("utf8").split(/\s+/).filter((word) => word !== "")
  .map((text) => ({ text, end: "enter" }));
let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// The row played on the phone, answered in the answer field, atPause called at each pause and
// at the end.
async function playOnPhone(atPause) {
  await withPage(browser, async (page) => {
    await openSite(page);
    await chooseWorld(page, fromBase64(row.world), { tap: true });
    const first = await terminalNow(page);
    await runDialogue(page, answers, row.runs[0].screens,
      { via: "field", first, atPause: (snapshot) => atPause(page, snapshot) });
    await expectDownloads(page, row.runs[0].files, { tap: true });
  }, phone);
}

const asking = (snapshot, question) => snapshot.status.includes(`The tool asks: ${question}`);

// The rows where the terminal broke a word: a row that ends in a letter continued by a row
// that starts with one. Concealed cells, the page's soft breaks, end no word.
function brokenWords({ rows, columns }) {
  const broken = [];
  for (let i = 1; i < rows.length; i += 1) {
    const last = rows[i - 1].cells[columns - 1];
    const first = rows[i].cells[0];
    if (rows[i].wrapped && last !== "" && last !== " " && first !== " " && first !== "") {
      broken.push(`${rows[i - 1].text.trimEnd()}/${rows[i].text.trimEnd()}`);
    }
  }
  return broken;
}

// The rows where a soft break is not at the row's end: concealed cells with text after them,
// a gap in the line where no break is.
function gapsInLines({ rows }) {
  return rows.filter(({ cells }) => {
    const concealed = cells.indexOf("");
    return concealed >= 0 && cells.slice(concealed).some((cell) => cell !== "" && cell !== " ");
  }).map(({ text }) => text.trimEnd());
}

describe("the page on a phone", { concurrency: parallel }, () => {
  it("scrolls the terminal with a swipe: the first slot of the 36-slot listing, and back",
    async () => {
      let swiped = false;
      await playOnPhone(async (page, snapshot) => {
        if (!asking(snapshot, "What slot number") || swiped) {
          return;
        }
        swiped = true;
        const before = await terminalRows(page);
        const firstSlot = before.rows.findIndex((row) => row.text.startsWith("Slot 0 has"));
        assert.ok(firstSlot >= 0 && firstSlot < before.viewportY, "Slot 0 is out of view at first");
        const box = await page.locator("#terminal").boundingBox();
        const top = Math.max(box.y, 0) + 10;
        const bottom = Math.min(box.y + box.height, phone.viewport.height) - 10;
        const scrolled = await page.evaluate(() => window.scrollY);
        await swipe(page, { x: box.x + box.width / 2, y: top, dy: bottom - top });
        const after = await terminalRows(page);
        assert.ok(after.viewportY <= firstSlot && firstSlot < after.viewportY + after.shownRows,
          `Slot 0 in row ${firstSlot}, ${after.shownRows} rows in view from ${after.viewportY}`);
        assert.equal(await page.evaluate(() => window.scrollY), scrolled, "the page stayed");
        await swipe(page, { x: box.x + box.width / 2, y: bottom, dy: top - bottom });
        assert.equal((await terminalRows(page)).viewportY, before.viewportY, "back at the end");
      });
      assert.ok(swiped, "the listing was shown");
    });

  it("keeps the question's line and the answer field in view with the keyboard up (440 px)",
    async () => {
      let pauses = 0;
      await playOnPhone(async (page, snapshot) => {
        if (snapshot.state === "ended") {
          return;
        }
        if (pauses === 0) {
          // The keyboard comes up for the answer field, and the page is 440 px high from then on.
          await page.tap("#answer");
          await page.setViewportSize({ width: phone.viewport.width, height: 440 });
        }
        pauses += 1;
        const question = snapshot.status.replace(/^.*The tool asks: /, "").slice(0, 16);
        // Rows are fitted, and the page scrolled, on the resize, and the terminal shows them in
        // a frame or two.
        const inView = (line) => line !== null && line.top >= line.viewTop &&
          line.bottom <= line.viewBottom;
        let line = await rowOnScreen(page, question);
        for (let tries = 0; tries < 40 && !inView(line); tries += 1) {
          await new Promise((resolve) => setTimeout(resolve, 50));
          line = await rowOnScreen(page, question);
        }
        assert.ok(line !== null, `the question's line "${question}" is in the terminal's view`);
        assert.ok(line.top >= line.viewTop && line.bottom <= line.viewBottom,
          `the question's line at ${line.top} to ${line.bottom} px, ` +
          `the visible part ${line.viewTop} to ${line.viewBottom} px`);
        const field = await page.locator("#answer").boundingBox();
        assert.ok(field.y >= line.viewTop && field.y + field.height <= line.viewBottom,
          "the answer field is visible");
      });
      assert.ok(pauses >= 3, `${pauses} pauses`);
    });

  it("breaks no word at 40 columns, on the start screen, the summary and every screen after",
    async () => {
      const screens = [];
      await playOnPhone(async (page, snapshot) => {
        const rows = await terminalRows(page);
        assert.equal(rows.columns, 40);
        assert.deepEqual(brokenWords(rows), [], `the screen that asks: ${snapshot.status}`);
        assert.deepEqual(gapsInLines(rows), [], `the screen that asks: ${snapshot.status}`);
        screens.push(snapshot.status);
      });
      assert.ok(asking({ status: screens[0] }, "Press any key then enter when you do that"));
      assert.ok(asking({ status: screens[1] }, "Would you like to change these settings?"));
    });

  it("shows every line again, wrapped anew, when the phone turns", async () => {
    let turned = false;
    await playOnPhone(async (page, snapshot) => {
      if (!asking(snapshot, "Would you like to change these settings?")) {
        return;
      }
      // Across, then upright again: 40 columns, then more, then 40 again.
      for (const { width, height } of [{ width: 740, height: 360 }, phone.viewport]) {
        await page.setViewportSize({ width, height });
        await page.waitForFunction((wide) => (window.zorvPage.terminal.cols > 40) === wide,
          width > height);
        await page.evaluate(() => new Promise((shown) => window.zorvPage.terminal.write("", shown)));
        const now = await terminalNow(page);
        assert.deepEqual(now.lines, snapshot.lines, `the lines at ${now.columns} columns`);
        const rows = await terminalRows(page);
        assert.deepEqual(brokenWords(rows), [], `broken words at ${now.columns} columns`);
        assert.deepEqual(gapsInLines(rows), [], `gaps at ${now.columns} columns`);
      }
      turned = true;
    });
    assert.ok(turned);
  });

  it("brings the list of files into view when the run ends", async () => {
    await playOnPhone(async (page, snapshot) => {
      if (snapshot.state !== "ended") {
        return;
      }
      const files = await page.locator("#files").boundingBox();
      assert.ok(files.y >= 0 && files.y + files.height <= phone.viewport.height,
        `the list at ${files.y} to ${files.y + files.height}`);
    });
  });
});
