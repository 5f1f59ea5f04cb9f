// The web page in headless Chromium: every row of the end-to-end dialogue tables through the
// page, held to what the native tool printed and left, and the page's own promises (a second
// run, a dropped file, a phone, the keyboard alone, a real folder, a static host, nothing sent
// anywhere). Run by scripts/test-web, which builds the site and the native export first.

import assert from "node:assert/strict";
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import {
  chooseWorld,
  dropWorld,
  expectDownloads,
  findDialogue,
  focusTerminal,
  fromBase64,
  keysOf,
  launchBrowser,
  loadDialogues,
  nextPause,
  openSite,
  runDialogue,
  siteFolder,
  terminalNow,
  withPage,
  STEP_TIMEOUT_MS,
} from "./PageDriver.mjs";

const dialogues = loadDialogues();
const parallel = Math.max(2, Math.min(8, os.availableParallelism()));
let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// A row played through the page as a player would: the world chosen with the button once the
// start screen waits, the answers typed in the terminal, every file downloaded at the end.
async function playRow(page, row) {
  let first = await openSite(page);
  if (row.world !== null) {
    await chooseWorld(page, fromBase64(row.world));
    first = await terminalNow(page);
  }
  await focusTerminal(page);
  await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { first });
  await expectDownloads(page, row.runs[0].files);
}

function whySkipped(row) {
  if (row.skip) {
    return row.skip;
  }
  if (keysOf(fromBase64(row.input)) === null) {
    return "types bytes that a terminal's line editing does not pass on as they are (Ctrl-Z, a carriage return)";
  }
  return null;
}

describe("every dialogue of the tables, through the page", { concurrency: parallel }, () => {
  for (const row of dialogues) {
    it(`${row.table}/${row.name}`, async (t) => {
      const reason = whySkipped(row);
      if (reason !== null) {
        t.skip(reason);
        return;
      }
      await withPage(browser, (page) => playRow(page, row));
    });
  }
});

describe("the page", { concurrency: parallel }, () => {
  it("runs again on the folder the first run left, as a second start in it does", async () => {
    for (const name of ["HealthIsRewritten", "MissingWorldShowsTheErrorBlockTwice"]) {
      const row = dialogues.find((row) => row.name === name);
      await withPage(browser, async (page) => {
        await playRow(page, row);
        await page.click("#run-again");
        const first = await nextPause(page, 0);
        await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[1].screens, { first });
        await expectDownloads(page, row.runs[1].files);
      });
    }
  });

  it("takes a dropped file as level.dat, whatever its name", async () => {
    const row = findDialogue(dialogues, "InventoryEdits", dialogues.find(
      (row) => row.table === "InventoryEdits" && !row.skip).name);
    await withPage(browser, async (page) => {
      await openSite(page);
      await dropWorld(page, fromBase64(row.world), "My World (2).dat");
      const first = await terminalNow(page);
      await focusTerminal(page);
      await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { first });
      await expectDownloads(page, row.runs[0].files);
    });
  });

  it("works on a phone: 360 by 740, touch, answers in the text field, no sideways scrolling",
    async () => {
      const row = findDialogue(dialogues, "Health", "NoHealthAnswerEndsTheRun");
      const phone = { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true,
        deviceScaleFactor: 2 };
      await withPage(browser, async (page) => {
        const noSidewaysScrolling = async (when) => {
          const { scroll, width } = await page.evaluate(() => ({
            scroll: document.documentElement.scrollWidth, width: window.innerWidth }));
          assert.ok(scroll <= width, `${when}: ${scroll} px of page in ${width} px`);
        };
        let first = await openSite(page);
        await noSidewaysScrolling("at the start");
        // The banner, 39 columns, fits on one row of the phone's terminal.
        assert.ok(first.columns >= 40, `${first.columns} columns`);
        const wrappedBanner = await page.evaluate(() => {
          const buffer = window.zorvPage.terminal.buffer.active;
          for (let row = 0; row < 10; row += 1) {
            if (buffer.getLine(row).isWrapped) {
              return true;
            }
          }
          return false;
        });
        assert.equal(wrappedBanner, false, "the banner wraps");
        // A font the phone does not zoom into when the field takes the focus.
        const fieldFont = await page.$eval("#answer", (field) => parseFloat(getComputedStyle(field).fontSize));
        assert.ok(fieldFont >= 16, `the answer field's font is ${fieldFont} px`);
        await chooseWorld(page, fromBase64(row.world), { tap: true });
        first = await terminalNow(page);
        // Ends with an answer without a line break, then no more: both through "End input".
        await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { via: "field", first });
        await noSidewaysScrolling("with the files listed");
        await expectDownloads(page, row.runs[0].files, { tap: true });
      }, phone);
    });

  it("is used with the keyboard alone, and its terminal is in screen-reader mode", async () => {
    const row = findDialogue(dialogues, "GameMode", "CreativeIsWritten");
    await withPage(browser, async (page) => {
      await openSite(page);
      const focused = () => page.evaluate(() => {
        const element = document.activeElement;
        return element.id || element.className;
      });
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "choose-file");
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.keyboard.press("Enter")]);
      await chooser.setFiles({ name: "level.dat", mimeType: "application/octet-stream",
        buffer: fromBase64(row.world) });
      await page.waitForFunction(() => /is ready/.test(document.getElementById("status").textContent));
      // Open folder (Chromium has it), then the terminal.
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "open-folder");
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "xterm-helper-textarea");
      // Tab leaves the terminal rather than being typed into it, and Shift-Tab comes back.
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "answer");
      await page.keyboard.press("Shift+Tab");
      assert.equal(await focused(), "xterm-helper-textarea");
      const first = await terminalNow(page);
      await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { first });
      // The end of the run moves the focus to the list of files; Tab goes on from there.
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "download");
      const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
      assert.equal(download.suggestedFilename(), "level.dat");
      // What a screen reader reads: the terminal's rows, brought up to date shortly after.
      assert.equal(await page.evaluate(() => window.zorvPage.terminal.options.screenReaderMode), true);
      await page.waitForFunction(() => /DONE!/.test(
        document.querySelector(".xterm-accessibility-tree")?.textContent ?? ""), null,
        { timeout: STEP_TIMEOUT_MS });
    });
  });

  it("asks for nothing but its own files, from a static host too, and each of them once",
    async () => {
      const row = findDialogue(dialogues, "Health", "HealthIsRewritten");
      await withStaticHost(async (origin) => {
        const requests = await withPage(browser, async (page) => {
          let first = await openSite(page, `${origin}/index.html`);
          await chooseWorld(page, fromBase64(row.world));
          first = await terminalNow(page);
          await focusTerminal(page);
          await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { first });
          await expectDownloads(page, row.runs[0].files);
        }, {}, `${origin}/`);
        const files = requests.filter((url) => url.startsWith(origin)).map((url) => url.slice(origin.length));
        assert.deepEqual([...files].sort(), ["/index.html", "/line-discipline.js", "/page.css", "/page.js",
          "/xterm.css", "/xterm.js", "/zorv-inventory-editor.js"]);
      });
    });

  it("works in a real folder with Open folder: level.dat copied there first, replaced last",
    async () => {
      const row = findDialogue(dialogues, "InventoryEdits", dialogues.find(
        (row) => row.table === "InventoryEdits" && !row.skip).name);
      await withStaticHost(async (origin) => {
        await withPage(browser, async (page) => {
          // The folder picker is the system's own dialogue; the browser's private file system
          // gives a folder handle of the same kind, and records the order of the writes.
          await page.addInitScript(() => {
            window.showDirectoryPicker = async () => {
              const storage = await navigator.storage.getDirectory();
              return storage.getDirectoryHandle("world");
            };
          });
          await page.goto(`${origin}/index.html`);
          await page.evaluate(async (base64) => {
            const storage = await navigator.storage.getDirectory();
            const folder = await storage.getDirectoryHandle("world", { create: true });
            const world = await folder.getFileHandle("level.dat", { create: true });
            const writable = await world.createWritable();
            await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
            await writable.close();
          }, row.world);
          const waiting = await nextPause(page, 0);
          await page.click("#open-folder");
          await page.waitForFunction(() => /Working in the folder world/.test(
            document.getElementById("status").textContent), null, { timeout: STEP_TIMEOUT_MS });
          await focusTerminal(page);
          await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, {
            first: { ...waiting } });
          await page.waitForFunction(() => /Saved into the folder world/.test(
            document.getElementById("status").textContent), null, { timeout: STEP_TIMEOUT_MS });
          const onDisk = await page.evaluate(async () => {
            const storage = await navigator.storage.getDirectory();
            const folder = await storage.getDirectoryHandle("world");
            const files = {};
            for await (const [name, entry] of folder.entries()) {
              const bytes = new Uint8Array(await (await entry.getFile()).arrayBuffer());
              files[name] = btoa(String.fromCharCode(...bytes));
            }
            return files;
          });
          assert.deepEqual(Object.keys(onDisk).sort(), Object.keys(row.runs[0].files).sort());
          for (const [name, bytes] of Object.entries(row.runs[0].files)) {
            assert.equal(onDisk[name], bytes, name);
          }
          const status = await page.textContent("#status");
          assert.match(status, /level\.dat\.copy, level\.dat\./, "level.dat is saved last");
        }, {}, `${origin}/`);
      });
    });
});

// Serves the site on a port of the loopback address for the time of body.
async function withStaticHost(body) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
    ".txt": "text/plain" };
  const server = http.createServer(async (request, response) => {
    const name = path.basename(new URL(request.url, "http://localhost").pathname);
    const file = path.join(siteFolder, name);
    try {
      await stat(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    await body(`http://127.0.0.1:${server.address().port}`);
  } finally {
    server.close();
  }
}
