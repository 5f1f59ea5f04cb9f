// How soon the web page shows the tool's start screen: each run opens the page afresh in
// headless Chromium (a new browser context, nothing cached), chooses a world at once, and
// takes the page's own clock at the first frame in which the terminal shows the start banner
// and level.dat has been taken (milliseconds since the page was opened), then at the first in
// which the summary shows once the pause is answered (milliseconds since the answer's last key).
//
//   node bench/web-start.mjs SITE_FOLDER WORLD_FILE RUNS
// prints one line per run: "<start screen ms> <summary ms>".

import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [site, worldFile, runs] = process.argv.slice(2);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(root, "web/package.json"));
const { chromium } = require("playwright-core");

const executablePath =
  process.env.ZORV_CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const asRoot = typeof process.getuid === "function" && process.getuid() === 0;
const browser = await chromium.launch({
  executablePath,
  chromiumSandbox: !asRoot,
  args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-quic", "--no-first-run"],
});
const world = readFileSync(worldFile);
const url = pathToFileURL(path.join(path.resolve(site), "index.html")).href;

// Runs in the page: the page's clock once its terminal shows text (and condition holds), or false.
function shownAt({ text, needsWorld }) {
  const buffer = window.zorvPage?.terminal.buffer.active;
  if (!buffer || (needsWorld && !/is ready/.test(document.getElementById("status").textContent))) {
    return false;
  }
  for (let row = 0; row < buffer.length; row += 1) {
    if (buffer.getLine(row).translateToString(true).includes(text)) {
      return performance.now();
    }
  }
  return false;
}

try {
  for (let run = 0; run < Number(runs); run += 1) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url, { waitUntil: "commit" });
    await page.waitForSelector("#file-input", { state: "attached" });
    await page.setInputFiles("#file-input", { name: "level.dat", mimeType: "application/octet-stream", buffer: world });
    const started = await page.waitForFunction(shownAt, { text: "ZORV Inventory", needsWorld: true },
      { polling: "raf", timeout: 30000 });
    await page.waitForFunction(() => document.body.dataset.run === "waiting");
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.type("x");
    const answered = await page.evaluate(() => performance.now());
    await page.keyboard.press("Enter");
    const summary = await page.waitForFunction(shownAt,
      { text: "Would you like to change these settings?", needsWorld: false },
      { polling: "raf", timeout: 30000 });
    const summaryMs = (await summary.jsonValue()) - answered;
    console.log(`${Math.round(await started.jsonValue())} ${Math.round(summaryMs)}`);
    await context.close();
  }
} finally {
  await browser.close();
}
