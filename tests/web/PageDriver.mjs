// Drives the web page in headless Chromium as a player would, and reads back what its terminal
// shows. Used by page.test.mjs.
//
//   ZORV_SITE        the site folder (default: build/web/site)
//   ZORV_DIALOGUES   the dialogue tables with the native tool's runs of them, as written by
//                    zorv-export-dialogues (default: build/web-tests/dialogues.json)
//   ZORV_CHROMIUM    the browser (default: chromium, found on PATH)

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(path.join(root, "web/package.json"));
const { chromium } = require("playwright-core");

export const siteFolder = path.resolve(root, process.env.ZORV_SITE || "build/web/site");
export const siteUrl = pathToFileURL(path.join(siteFolder, "index.html")).href;
const dialoguesFile = path.resolve(
  root,
  process.env.ZORV_DIALOGUES || "build/web-tests/dialogues.json"
);

// How long the page may take for one step; a run that waits longer has hung.
export const STEP_TIMEOUT_MS = 20000;

export function loadDialogues() {
  return JSON.parse(readFileSync(dialoguesFile, "utf8")).dialogues;
}

// The names list as the native tool prints it with --names.
export function loadNativeNamesList() {
  return fromBase64(JSON.parse(readFileSync(dialoguesFile, "utf8")).namesList).toString("utf8");
}

// What the page says of a chosen file that is no world.
export const NOT_A_WORLD =
  "That file is not a world: choose level.dat or a world the game exported.";

export function findDialogue(dialogues, table, name) {
  const row = dialogues.find((row) => row.table === table && row.name === name);
  assert.ok(row, `no dialogue ${table}/${name} in ${dialoguesFile}`);
  return row;
}

function findChromium() {
  if (process.env.ZORV_CHROMIUM) {
    return process.env.ZORV_CHROMIUM;
  }
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no chromium on PATH; set ZORV_CHROMIUM or run scripts/install-deps");
  }
}

export async function launchBrowser() {
  const asRoot = typeof process.getuid === "function" && process.getuid() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    // Chromium's sandbox cannot start as root, and only then is it turned off.
    chromiumSandbox: !asRoot,
    // Without these Chromium calls home at start, which this page must never be seen doing.
    args: [
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      "--no-first-run",
    ],
  });
}

// A fresh browser context (no state shared with other tests) for body, which gets its page.
// Every request the context makes is recorded, workers' included; the page may ask for its own
// files and for nothing else.
export async function withPage(browser, body, contextOptions = {}, allowedPrefix = null) {
  const context = await browser.newContext({ acceptDownloads: true, ...contextOptions });
  const requests = [];
  context.on("request", (request) => requests.push(request.url()));
  const errors = [];
  try {
    const page = await context.newPage();
    page.on("pageerror", (error) => errors.push(error.message));
    // Playwright takes over the file chooser once a page has a listener for it, and taking over
    // takes a moment: a chooser opened at once by a key press could open before it otherwise.
    page.on("filechooser", () => {});
    await body(page);
  } finally {
    await context.close();
  }
  assert.deepEqual(errors, [], "the page threw");
  const own = allowedPrefix || pathToFileURL(siteFolder).href + "/";
  const foreign = requests.filter(
    (url) => !url.startsWith(own) && !url.startsWith("blob:") && !url.startsWith("data:")
  );
  assert.deepEqual(foreign, [], "the page asked for something that is not its own");
  return requests;
}

export const fromBase64 = (text) => Buffer.from(text, "base64");

// What the tool writes to clear the screen: home, erase the screen, erase the scrollback
// (optional: the native tool writes it where the terminal's entry has it).
function clearAt(bytes, at) {
  const screen = Buffer.from("\x1b[H\x1b[2J", "latin1");
  const scrollback = Buffer.from("\x1b[3J", "latin1");
  if (!bytes.subarray(at, at + screen.length).equals(screen)) {
    return 0;
  }
  const end = at + screen.length;
  return bytes.subarray(end, end + scrollback.length).equals(scrollback)
    ? screen.length + scrollback.length
    : screen.length;
}

// The bytes of a run cut at each clearing of the screen.
export function screensOf(bytes) {
  const screens = [];
  let start = 0;
  let at = 0;
  while (at < bytes.length) {
    const clear = clearAt(bytes, at);
    if (clear > 0) {
      screens.push(bytes.subarray(start, at));
      at += clear;
      start = at;
    } else {
      at += 1;
    }
  }
  screens.push(bytes.subarray(start));
  return screens;
}

// The lines a stretch of output shows, as the terminal's logical lines: no trailing empty ones.
export function linesOf(bytes) {
  const lines = new TextDecoder().decode(bytes).split("\n");
  while (lines.length > 0 && lines[lines.length - 1] === "") {
    lines.pop();
  }
  return lines;
}

// Runs in the page: the terminal's buffer as logical lines (wrapped rows joined to the row they
// continue, cells nothing was written to left out, and the concealed spaces of the page's soft
// line breaks too), where the cursor is, and the run's state.
function readTerminal() {
  const terminal = window.zorvPage.terminal;
  const buffer = terminal.buffer.active;
  const lines = [];
  let cursorLine = -1;
  const cursorRow = buffer.baseY + buffer.cursorY;
  for (let row = 0; row < buffer.length; row += 1) {
    const line = buffer.getLine(row);
    let end = line.length;
    while (end > 0) {
      const cell = line.getCell(end - 1);
      if ((cell.getChars() !== "" || cell.getWidth() === 0) && !cell.isInvisible()) {
        break;
      }
      end -= 1;
    }
    let text = "";
    for (let x = 0; x < end; x += 1) {
      const cell = line.getCell(x);
      if (cell.getWidth() !== 0 && !cell.isInvisible()) {
        text += cell.getChars() || " ";
      }
    }
    if (line.isWrapped && lines.length > 0) {
      lines[lines.length - 1] += text;
    } else {
      lines.push(text);
    }
    if (row === cursorRow) {
      cursorLine = lines.length - 1;
    }
  }
  while (lines.length > 0 && lines[lines.length - 1] === "") {
    lines.pop();
  }
  return {
    lines,
    cursorLine,
    cursorX: buffer.cursorX,
    columns: terminal.cols,
    state: document.body.dataset.run,
    reads: Number(document.body.dataset.reads),
    status: document.getElementById("status").textContent,
    transcript: window.zorvPage.transcript(),
  };
}

export async function terminalNow(page) {
  const snapshot = await page.evaluate(readTerminal);
  snapshot.transcript = Buffer.from(snapshot.transcript);
  return snapshot;
}

// Waits until the run waits for input for the time after reads waits, or has ended.
export async function nextPause(page, reads) {
  await page.waitForFunction(
    (seen) => {
      const { run, reads } = document.body.dataset;
      return (run === "waiting" && Number(reads) > seen) || run === "ended";
    },
    reads,
    { timeout: STEP_TIMEOUT_MS }
  );
  return terminalNow(page);
}

export async function openSite(page, url = siteUrl) {
  await page.goto(url);
  return nextPause(page, 0);
}

// A row's input as the keys that type it: each line then Enter, and what follows the last
// line break (typed without one) then Ctrl-D, as at a terminal. Null when the input holds bytes
// that line editing does not pass on as they are.
export function keysOf(inputBytes) {
  const input = inputBytes.toString("utf8");
  if (/[\x00-\x09\x0b-\x1f\x7f]/.test(input) || !Buffer.from(input, "utf8").equals(inputBytes)) {
    return null;
  }
  const lines = input.split("\n");
  const last = lines.pop();
  const answers = lines.map((text) => ({ text, end: "enter" }));
  if (last !== "") {
    answers.push({ text: last, end: "ctrl-d" });
  }
  return answers;
}

// What the status line ends with at a pause after this output: the last line printed.
function askedIn(output) {
  const printed = linesOf(output).map((line) => line.replace(/[\x00-\x1f\x7f]/g, "").trim())
    .filter((line) => line !== "");
  return printed.length === 0
    ? "The tool waits for an answer."
    : `The tool asks: ${printed.at(-1)}`;
}

// Types one answer in the terminal, which has the focus, or in the page's answer field.
async function typeAnswer(page, answer, via) {
  if (via === "field") {
    await page.fill("#answer", answer.text);
    if (answer.end === "enter") {
      await page.press("#answer", "Enter");
    } else {
      await page.click("#end-input");
    }
    return;
  }
  await page.keyboard.type(answer.text);
  await page.keyboard.press(answer.end === "enter" ? "Enter" : "Control+d");
}

async function endInput(page, via) {
  if (via === "field") {
    await page.click("#end-input");
  } else {
    await page.keyboard.press("Control+d");
  }
}

// Answers each pause of the run with the next of answers, then ends the input if the run still
// waits, and checks at every pause and at the end that the terminal shows what the native tool
// showed: the screen since the last clearing equal to the native output since its last
// clearing, line for line, apart from the echo of the answers; the bytes of every screen before
// it equal to the native ones; and at the end every screen equal. The status line says at each
// pause what the tool asks, the last line it printed, and at the end that the run has ended.
// first: the snapshot of the first pause, when the caller has waited for it already.
// atPause(snapshot): called at each pause before it is answered, and at the end.
export async function runDialogue(page, answers, nativeScreens,
  { via = "terminal", first, atPause = async () => {} } = {}) {
  const native = nativeScreens.map(fromBase64);
  const pending = [...answers];
  let echoes = [];  // the answers on the current screen: { line, text }
  let screen = 0;
  let snapshot = first || (await nextPause(page, 0));
  for (;;) {
    const shown = screensOf(snapshot.transcript);
    const current = shown.length - 1;
    assert.ok(current < native.length, `the page cleared the screen ${current} times, the tool ${native.length - 1}`);
    for (let i = 0; i < current; i += 1) {
      assert.equal(shown[i].toString("latin1"), native[i].toString("latin1"), `screen ${i}`);
    }
    const soFar = shown[current];
    assert.equal(
      soFar.toString("latin1"),
      native[current].subarray(0, soFar.length).toString("latin1"),
      `screen ${current} so far`
    );
    if (current !== screen) {
      echoes = [];
      screen = current;
    }
    const lines = [...snapshot.lines];
    for (const echo of [...echoes].reverse()) {
      if (echo.line >= lines.length) {
        // An empty answer on the last lines: no trailing empty line is kept to compare.
        assert.equal(echo.text, "", "the echo of an answer");
        continue;
      }
      assert.equal(lines[echo.line], echo.text, "the echo of an answer");
      lines.splice(echo.line, 1);
    }
    assert.deepEqual(lines, linesOf(soFar), `what screen ${current} shows`);
    if (snapshot.state === "ended") {
      assert.match(snapshot.status, /^The run has ended\. /, "the status line at the end");
      await atPause(snapshot);
      break;
    }
    assert.ok(snapshot.status.endsWith(askedIn(soFar)),
      `the status line at a pause: ${snapshot.status}`);
    await atPause(snapshot);
    const answer = pending.shift();
    if (answer === undefined) {
      await endInput(page, via);
    } else {
      assert.equal(snapshot.cursorX, 0, "the tool asks on a line of its own");
      echoes.push({ line: snapshot.cursorLine, text: answer.text });
      await typeAnswer(page, answer, via);
    }
    snapshot = await nextPause(page, snapshot.reads);
  }
  const shown = screensOf(snapshot.transcript).map((bytes) => bytes.toString("latin1"));
  assert.deepEqual(shown, native.map((bytes) => bytes.toString("latin1")), "every screen");
  return snapshot;
}

// Chooses the world with the page's button and the file chooser, under a name of its own.
export async function chooseWorld(page, bytes, options = {}) {
  assert.equal(await chooseFile(page, bytes, options), "taken", "the page took the world");
}

// Chooses a file as chooseWorld does; "taken" once the page has taken it as the folder's
// level.dat, "refused" once it has refused it as no world.
export async function chooseFile(page, bytes, { name = "level.dat", tap = false } = {}) {
  await forgetStatus(page);
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    tap ? page.tap("#choose-file") : page.click("#choose-file"),
  ]);
  await chooser.setFiles({ name, mimeType: "application/octet-stream", buffer: bytes });
  return fileTaken(page);
}

const TAKEN = /(^|\. )level\.dat\b.* (is ready|is in the folder)/.source;

// The status line emptied, so that what the page says of the next file is not taken for what it
// said of the last one: the page writes the whole line whenever it says something.
async function forgetStatus(page) {
  await page.$eval("#status", (status) => {
    status.textContent = "";
  });
}

async function fileTaken(page) {
  const outcome = await page.waitForFunction(({ taken, refused }) => {
    const status = document.getElementById("status").textContent;
    return new RegExp(taken).test(status) ? "taken" : status.includes(refused) && "refused";
  }, { taken: TAKEN, refused: NOT_A_WORLD }, { timeout: STEP_TIMEOUT_MS });
  return outcome.jsonValue();
}

// Drops the world on the page's drop zone, as a file dragged there from the desktop.
export async function dropWorld(page, bytes, name) {
  assert.equal(await dropFile(page, bytes, name), "taken", "the page took the world");
}

// Drops a file as dropWorld does; "taken" or "refused" as for chooseFile.
export async function dropFile(page, bytes, name) {
  await forgetStatus(page);
  const dataTransfer = await page.evaluateHandle(
    ({ base64, name }) => {
      const transfer = new DataTransfer();
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([data], name));
      return transfer;
    },
    { base64: bytes.toString("base64"), name }
  );
  await page.dispatchEvent("#drop-zone", "dragover", { dataTransfer });
  await page.dispatchEvent("#drop-zone", "drop", { dataTransfer });
  return fileTaken(page);
}

// Checks that the folder holds the native run's files, and downloads every file the page lists
// after the run: the native run's files but the empty ones, byte for byte.
export async function expectDownloads(page, expectedFiles, { tap = false } = {}) {
  const sizes = Object.fromEntries(Object.entries(expectedFiles).map(
    ([name, bytes]) => [name, fromBase64(bytes).length]));
  const folder = await page.evaluate(() => window.zorvPage.folder());
  assert.deepEqual(folder, sizes, "the folder's files");
  const offered = Object.keys(sizes).filter((name) => sizes[name] > 0);
  const names = await page.$$eval("#file-list a.download", (links) => links.map((a) => a.download));
  assert.deepEqual([...names].sort(), offered.sort(), "the files listed");
  for (const name of names) {
    const link = `#file-list a.download[download="${name}"]`;
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      tap ? page.tap(link) : page.click(link),
    ]);
    assert.equal(download.suggestedFilename(), name);
    const bytes = await readFile(await download.path());
    assert.ok(bytes.equals(fromBase64(expectedFiles[name])), `the download of ${name}`);
  }
}

export async function focusTerminal(page) {
  await page.focus(".xterm-helper-textarea");
}

// A finger's swipe from (x, y) by dy pixels down (up when negative), in steps, as a touch
// screen sends it.
export async function swipe(page, { x, y, dy, steps = 12 }) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, touchY) => cdp.send("Input.dispatchTouchEvent",
    { type, touchPoints: touchY === null ? [] : [{ x, y: touchY }] });
  await touch("touchStart", y);
  for (let step = 1; step <= steps; step += 1) {
    await touch("touchMove", y + (dy * step) / steps);
  }
  await touch("touchEnd", null);
  await cdp.detach();
}

// Runs in the page: the terminal's rows as they are shown, each { text, wrapped }, concealed
// cells (the page's soft line breaks) as "" in text, and which rows are in view.
function readRows() {
  const terminal = window.zorvPage.terminal;
  const buffer = terminal.buffer.active;
  const rows = [];
  for (let row = 0; row < buffer.length; row += 1) {
    const line = buffer.getLine(row);
    const cells = [];
    for (let x = 0; x < terminal.cols; x += 1) {
      const cell = line.getCell(x);
      cells.push(cell.isInvisible() ? "" : cell.getChars() || " ");
    }
    rows.push({ cells, wrapped: line.isWrapped, text: cells.map((c) => c || " ").join("") });
  }
  return { rows, viewportY: buffer.viewportY, shownRows: terminal.rows, columns: terminal.cols };
}

export function terminalRows(page) {
  return page.evaluate(readRows);
}

// Where the rows that hold text are on the page, and what of the page is visible: the first
// row in view that holds it, with the visual viewport's top and bottom, in CSS pixels of the
// layout viewport. Null when no row in view holds it.
export function rowOnScreen(page, text) {
  return page.evaluate((wanted) => {
    const terminal = window.zorvPage.terminal;
    const buffer = terminal.buffer.active;
    const elements = document.querySelectorAll(".xterm-rows > div");
    for (let shown = 0; shown < terminal.rows; shown += 1) {
      const line = buffer.getLine(buffer.viewportY + shown);
      if (line && line.translateToString(true).includes(wanted)) {
        const box = elements[shown].getBoundingClientRect();
        const view = window.visualViewport;
        return { top: box.top, bottom: box.bottom, viewTop: view.offsetTop,
          viewBottom: view.offsetTop + view.height };
      }
    }
    return null;
  }, text);
}
