// The web page in headless Chromium: every row of the end-to-end dialogue tables through the
// page, held to what the native tool printed and left, and the page's own promises (a second
// run, a dropped file, a phone and its touch screen and keyboard, the keyboard alone, a real
// folder, a static host, the names list, the files told apart, a file that is no world refused,
// nothing sent anywhere). Run by scripts/test-web, which builds the site and the native export
// first.

import assert from "node:assert/strict";
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import {
  chooseFile,
  chooseWorld,
  dropFile,
  dropWorld,
  expectDownloads,
  findDialogue,
  focusTerminal,
  fromBase64,
  keysOf,
  launchBrowser,
  loadDialogues,
  loadNativeNamesList,
  nextPause,
  NOT_A_WORLD,
  openSite,
  rowOnScreen,
  runDialogue,
  siteFolder,
  swipe,
  terminalNow,
  terminalRows,
  withPage,
  STEP_TIMEOUT_MS,
} from "./PageDriver.mjs";

const dialogues = loadDialogues();
const parallel = Math.max(2, Math.min(8, os.availableParallelism()));
let browser;
// The site served on a port of the loopback address, for what the browser allows a page from a
// host and not from file://: its private file system, which stands in for a real folder.
let host;

before(async () => {
  browser = await launchBrowser();
  host = await startStaticHost();
});
after(async () => {
  await browser?.close();
  host?.close();
});

const phone = { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true,
  deviceScaleFactor: 2 };

// A row played through the page as a player would: the world chosen with the button once the
// start screen waits, the answers typed in the terminal, every file downloaded at the end.
// Gives "refused" when the page refuses the row's world as no world, with nothing played: the
// folder is then still empty.
async function playRow(page, row) {
  let first = await openSite(page);
  if (row.world !== null) {
    if ((await chooseFile(page, fromBase64(row.world))) === "refused") {
      assert.deepEqual(await page.evaluate(() => window.zorvPage.folder()), {});
      return "refused";
    }
    first = await terminalNow(page);
  }
  await focusTerminal(page);
  await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { first });
  await expectDownloads(page, row.runs[0].files);
  return "played";
}

// The folder picker is the system's own dialogue; the browser's private file system gives a
// folder handle of the same kind, and records the order of the writes. Runs in the page.
function pickPrivateFolder() {
  window.showDirectoryPicker = async () => {
    const storage = await navigator.storage.getDirectory();
    return storage.getDirectoryHandle("world");
  };
}

// Runs in the page: the files of the private folder "world", in base64.
async function privateFolderFiles() {
  const storage = await navigator.storage.getDirectory();
  const folder = await storage.getDirectoryHandle("world");
  const files = {};
  for await (const [name, entry] of folder.entries()) {
    const bytes = new Uint8Array(await (await entry.getFile()).arrayBuffer());
    let text = "";
    for (const byte of bytes) {
      text += String.fromCharCode(byte);
    }
    files[name] = btoa(text);
  }
  return files;
}

// A row played in a real folder with Open a world's folder, its world put there beforehand: what
// the run leaves in the folder must be the native run's files. Gives the status line at the end.
async function playRowInFolder(page, row) {
  await page.addInitScript(pickPrivateFolder);
  await page.goto(`${host.origin}/index.html`);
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
  const end = await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, {
    first: { ...waiting, status: await page.textContent("#status") } });
  const onDisk = await page.evaluate(privateFolderFiles);
  assert.deepEqual(Object.keys(onDisk).sort(), Object.keys(row.runs[0].files).sort());
  for (const [name, bytes] of Object.entries(row.runs[0].files)) {
    assert.equal(onDisk[name], bytes, name);
  }
  await expectDownloads(page, row.runs[0].files);
  return end.status;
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
      let outcome;
      await withPage(browser, async (page) => {
        outcome = await playRow(page, row);
      });
      if (outcome === "refused") {
        // The page refuses a chosen file that is no world; the tool's own refusal of it is
        // still seen through the page, in a folder the player opens.
        await withPage(browser, (page) => playRowInFolder(page, row), {}, `${host.origin}/`);
      }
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
      // Open a world's folder (Chromium has it), then the terminal.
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
      const { origin } = host;
      const requests = await withPage(browser, async (page) => {
        let first = await openSite(page, `${origin}/index.html`);
        await chooseWorld(page, fromBase64(row.world));
        first = await terminalNow(page);
        await focusTerminal(page);
        await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens, { first });
        await expectDownloads(page, row.runs[0].files);
      }, {}, `${origin}/`);
      const files = requests.filter((url) => url.startsWith(origin)).map((url) => url.slice(origin.length));
      assert.deepEqual([...files].sort(), ["/block-unpacking.js", "/fflate.js", "/file-intake.js",
        "/fzstd.js", "/index.html", "/line-discipline.js", "/names-list.js", "/page.css",
        "/page.js", "/soft-wrap.js", "/world-archive.js", "/xterm.css", "/xterm.js",
        "/zorv-inventory-editor.js"]);
    });

  it("works in a real folder with Open a world's folder: level.dat copied there first, replaced "
    + "last", async () => {
      const row = findDialogue(dialogues, "InventoryEdits", dialogues.find(
        (row) => row.table === "InventoryEdits" && !row.skip).name);
      await withPage(browser, async (page) => {
        const status = await playRowInFolder(page, row);
        assert.match(status, /Saved into the folder world: .*level\.dat\.copy, level\.dat\./,
          "level.dat is saved last");
      }, {}, `${host.origin}/`);
    });
});

describe("the names list", { concurrency: parallel }, () => {
  it("is what the tool prints with --names, behind Names you can type", async () => {
    await withPage(browser, async (page) => {
      await openSite(page);
      assert.equal(await page.isVisible("#names"), false);
      await page.click("#show-names");
      assert.equal(await page.isVisible("#names-list"), true);
      assert.equal(await page.textContent("#names-list"), loadNativeNamesList());
      await page.click("#close-names");
      assert.equal(await page.isVisible("#names"), false);
    });
  });

  // A name the tool does not know, each answer on a line of its own so that the refusal waits.
  const row = findDialogue(dialogues, "InventoryRefusals", "UnknownNameIsRefused");
  const answers = fromBase64(row.input).toString("utf8").split(/\s+/).filter((word) => word !== "")
    .map((text) => ({ text, end: "enter" }));
  for (const { how, context, tap } of [
    { how: "a click", context: {}, tap: false },
    { how: "a tap on a phone", context: phone, tap: true },
  ]) {
    it(`opens from the refusal's file name in the terminal, underlined as a link, with ${how}`,
      async () => {
        let opened = false;
        await withPage(browser, async (page) => {
          await openSite(page);
          await chooseWorld(page, fromBase64(row.world), { tap });
          const first = await terminalNow(page);
          await runDialogue(page, answers, row.runs[0].screens, { via: "field", first,
            atPause: async (snapshot) => {
              if (snapshot.state === "ended" || !snapshot.lines.some((line) => line.includes(
                "Look at the file Hippos Are Pooping NOW!"))) {
                return;
              }
              const link = await page.evaluate(findNamesFile);
              assert.ok(link !== null, "the file name is in view");
              assert.ok(link.underlined, "the file name is underlined");
              if (tap) {
                await page.tap("#terminal", { position: link.at });
              } else {
                await page.mouse.move(link.x, link.y);
                await page.mouse.click(link.x, link.y);
              }
              await page.waitForSelector("#names", { state: "visible", timeout: STEP_TIMEOUT_MS });
              assert.equal(await page.textContent("#names-list"), loadNativeNamesList());
              await page.click("#close-names");
              opened = true;
            } });
          await expectDownloads(page, row.runs[0].files);
        }, context);
        assert.ok(opened, "the refusal was shown");
      });
  }
});

// Runs in the page: where the terminal shows "Hippos Are Pooping NOW" ("Hippos", the link's
// first word): the middle of its first cell on the page and within the terminal, and whether
// it is underlined. Null when no row in view shows it.
function findNamesFile() {
  const terminal = window.zorvPage.terminal;
  const buffer = terminal.buffer.active;
  const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
  const box = document.getElementById("terminal").getBoundingClientRect();
  const width = screen.width / terminal.cols;
  const height = screen.height / terminal.rows;
  for (let shown = 0; shown < terminal.rows; shown += 1) {
    const line = buffer.getLine(buffer.viewportY + shown);
    const column = line ? line.translateToString(false).indexOf("Hippos") : -1;
    if (column >= 0) {
      const x = screen.left + (column + 2.5) * width;
      const y = screen.top + (shown + 0.5) * height;
      return { x, y, at: { x: x - box.left, y: y - box.top },
        underlined: line.getCell(column).isUnderline() !== 0 };
    }
  }
  return null;
}

describe("the files after a run", { concurrency: parallel }, () => {
  // Runs in the page: the list of files as the player reads it, [label, file name] for each,
  // the earlier worlds as [heading, [file names]].
  const readList = () => [...document.querySelectorAll("#file-list > li")].map((item) => {
    const label = item.querySelector(".file-label")?.textContent ?? "";
    const names = [...item.querySelectorAll("a.download")].map((link) => link.download);
    return item.classList.contains("file-group") ? [label, names] : [label, names[0]];
  });

  it("are told apart: the edited world, the world as loaded, the earlier worlds", async () => {
    const row = findDialogue(dialogues, "Health", "HealthIsRewritten");
    await withPage(browser, async (page) => {
      await playRow(page, row);
      assert.deepEqual(await page.evaluate(readList), [
        ["your edited world", "level.dat"],
        ["the world as loaded", "level.dat.copy"],
      ]);
      await page.click("#run-again");
      const first = await nextPause(page, 0);
      await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[1].screens, { first });
      await expectDownloads(page, row.runs[1].files);
      // The same health again: the tool wrote level.dat anew, with the bytes it had.
      assert.deepEqual(await page.evaluate(readList), [
        ["your world, unchanged", "level.dat"],
        ["the world as loaded", "level.dat.copy"],
        ["earlier worlds (1)", ["level.dat.copy.1"]],
      ]);
    });
  });

  it("say when the world is unchanged, and offer no empty file", async () => {
    for (const [name, list] of [
      ["InputEndsAtTheMenu", [["your world, unchanged", "level.dat"],
        ["the world as loaded", "level.dat.copy"]]],
      // The folder keeps the empty level.dat.copy for the next run, as the tool left it.
      ["MissingWorldShowsTheErrorBlockTwice", [["", undefined]]],
    ]) {
      const row = findDialogue(dialogues, "Startup", name);
      await withPage(browser, async (page) => {
        await playRow(page, row);
        assert.deepEqual(await page.evaluate(readList), list, name);
      });
    }
  });
});

describe("a chosen file that is no world", { concurrency: parallel }, () => {
  const header = [8, 0, 0, 0, 200, 7, 0, 0];
  const notWorlds = [
    ["notes.txt", Buffer.from("Level name ==> My World\n")],
    ["empty.dat", Buffer.alloc(0)],
    ["level.dat", Buffer.from(header)],
    ["level.dat", Buffer.from([...header, 9, 0, 0])],
    // A ZIP file, as the game exports a world, holding no world.
    ["world.zip", Buffer.from([0x50, 0x4b, 5, 6, ...Array(18).fill(0)])],
  ];

  it("is refused before it enters the folder, at the first pause and after a run", async () => {
    const row = findDialogue(dialogues, "Health", "HealthIsRewritten");
    await withPage(browser, async (page) => {
      const first = await openSite(page);
      for (const [name, bytes] of notWorlds) {
        assert.equal(await chooseFile(page, bytes, { name }), "refused", name);
        assert.equal(await page.textContent("#status"),
          `${NOT_A_WORLD} The tool asks: Press any key then enter when you do that`);
        assert.deepEqual(await page.evaluate(() => window.zorvPage.folder()), {}, name);
      }
      assert.equal(await dropFile(page, notWorlds[0][1], notWorlds[0][0]), "refused");
      await chooseWorld(page, fromBase64(row.world));
      await focusTerminal(page);
      await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[0].screens,
        { first: { ...(await terminalNow(page)), reads: first.reads } });
      const listed = await page.innerHTML("#file-list");
      for (const [name, bytes] of notWorlds) {
        assert.equal(await chooseFile(page, bytes, { name }), "refused", name);
        assert.equal(await page.textContent("#status"), `The run has ended. ${NOT_A_WORLD}`);
      }
      // The folder, and the list, as the run left them.
      await expectDownloads(page, row.runs[0].files);
      assert.equal((await page.innerHTML("#file-list")).replace(/blob:[^"]*/g, ""),
        listed.replace(/blob:[^"]*/g, ""));
      // No copy was moved: a second run goes on as a second start of the tool does.
      await page.click("#run-again");
      await runDialogue(page, keysOf(fromBase64(row.input)), row.runs[1].screens,
        { first: await nextPause(page, 0) });
      await expectDownloads(page, row.runs[1].files);
    });
  });
});

// Serves the site on a port of the loopback address until its close() is called.
async function startStaticHost() {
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
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => server.close(),
  };
}
