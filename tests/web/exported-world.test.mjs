// Worlds exported as the game exports them (zipped by zorv-export-worlds from worlds it made with
// stock LevelDB) edited through the page in headless Chromium: the screens and the files held to
// the native tool's run in the same folder, the download holding every entry of the chosen file
// unchanged and the run's new files, and its database read back by stock LevelDB
// (zorv-read-world-database); the same world's folder opened in place, on the browser's private
// file system, which stands in for the system's folder picker that no test can drive; and files
// that hold no world refused. Run by scripts/test-web.
//
//   ZORV_WORLDS            the worlds as zorv-export-worlds wrote them
//                          (default: build/web-tests/worlds.json)
//   ZORV_DATABASE_READER   zorv-read-world-database
//                          (default: build/default/tests/zorv-read-world-database)

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";

import {
  chooseFile,
  dropFile,
  focusTerminal,
  fromBase64,
  keysOf,
  launchBrowser,
  nextPause,
  NOT_A_WORLD,
  openSite,
  runDialogue,
  siteFolder,
  terminalNow,
  withPage,
  STEP_TIMEOUT_MS,
} from "./PageDriver.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(path.join(root, "web/package.json"));
const { unzipSync, zipSync } = require("fflate");

const worlds = JSON.parse(readFileSync(path.resolve(root,
  process.env.ZORV_WORLDS || "build/web-tests/worlds.json"), "utf8")).worlds;
const reader = path.resolve(root,
  process.env.ZORV_DATABASE_READER || "build/default/tests/zorv-read-world-database");
const PLAYER_KEYS = ["~local_player", "player_server_zorv"];

const findWorld = (name) => worlds.find((world) => world.name === name);
const parallel = Math.max(2, Math.min(4, os.availableParallelism()));
let browser;
let host;

before(async () => {
  browser = await launchBrowser();
  host = await startStaticHost();
});
after(async () => {
  await browser?.close();
  host?.close();
});

// The world's files as a map of path to bytes: the zip's files, its folder taken off.
function filesOfZip(bytes, folderInZip) {
  const files = new Map();
  for (const [name, content] of Object.entries(unzipSync(new Uint8Array(bytes)))) {
    assert.ok(name.startsWith(folderInZip), `${name} is outside the world's folder`);
    if (!name.endsWith("/")) {
      files.set(name.slice(folderInZip.length), Buffer.from(content));
    }
  }
  return files;
}

// Every file of the world's folder once the native tool ran in it.
function nativeFilesAfter(world) {
  const files = filesOfZip(fromBase64(world.zip), world.folderInZip);
  for (const removed of world.removed) {
    files.delete(removed);
  }
  for (const [file, bytes] of Object.entries(world.changed)) {
    files.set(file, fromBase64(bytes));
  }
  return files;
}

// The local entries of a zip, each as its raw bytes (local header and data) by name: what the
// page must copy as it found it.
function rawEntries(bytes) {
  const view = Buffer.from(bytes);
  const end = view.lastIndexOf(Buffer.from([0x50, 0x4b, 5, 6]));
  const count = view.readUInt16LE(end + 10);
  let at = view.readUInt32LE(end + 16);
  const entries = new Map();
  for (let i = 0; i < count; i += 1) {
    const packed = view.readUInt32LE(at + 20);
    const nameLength = view.readUInt16LE(at + 28);
    const extra = view.readUInt16LE(at + 30);
    const comment = view.readUInt16LE(at + 32);
    const local = view.readUInt32LE(at + 42);
    const name = view.subarray(at + 46, at + 46 + nameLength).toString("utf8");
    const localLength = 30 + view.readUInt16LE(local + 26) + view.readUInt16LE(local + 28);
    entries.set(name, view.subarray(local, local + localLength + packed));
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

// What stock LevelDB and the tool's reader find in the database of files (a world's files).
function readDatabase(files) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "zorv-page-db-"));
  try {
    for (const [file, bytes] of files) {
      if (file.startsWith("db/")) {
        const target = path.join(folder, file.slice(3));
        mkdirSync(path.dirname(target), { recursive: true });
        writeFileSync(target, bytes);
      }
    }
    return JSON.parse(execFileSync(reader, [folder, ...PLAYER_KEYS],
      { encoding: "utf8", maxBuffer: 256 << 20 }));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Runs in the page: the list of files as the player reads it, [label, file name] for each.
const readList = () => [...document.querySelectorAll("#file-list > li")].map((item) => [
  item.querySelector(".file-label")?.textContent ?? "",
  item.querySelector("a.download")?.download,
]);

async function download(page, name) {
  const [file] = await Promise.all([
    page.waitForEvent("download"),
    page.click(`#file-list a.download[download="${name}"]`),
  ]);
  assert.equal(file.suggestedFilename(), name);
  return readFile(await file.path());
}

// The world's edit through the page: chosen, played as the native tool played it, and its
// download. Gives the download's bytes (null when the list offers the chosen file as it was)
// and the files the page read for the run.
async function editInPage(page, world) {
  await openSite(page);
  assert.equal(await chooseFile(page, fromBase64(world.zip), { name: world.zipName }), "taken");
  assert.match(await page.textContent("#status"),
    new RegExp(`^level\\.dat of ${world.zipName.replace(/[()]/g, "\\$&")}`));
  const first = await terminalNow(page);
  await focusTerminal(page);
  await runDialogue(page, keysOf(fromBase64(world.input)), world.screens, { first });
  const fetched = await page.evaluate(() => window.zorvPage.fetched());
  const edited = Object.keys(world.changed).some((file) => file === "level.dat" ||
    file.startsWith("db/"));
  const name = edited ? world.zipName.replace(/(\.[^.]*)$/, " (edited)$1") : world.zipName;
  assert.deepEqual(await page.evaluate(readList),
    [[edited ? "your edited world" : "your world, unchanged", name]]);
  const bytes = await download(page, name);
  return { bytes, fetched, edited };
}

describe("a world the game exported, edited in the page", { concurrency: parallel }, () => {
  for (const world of worlds) {
    it(`${world.name}: the native tool's screens and files, every entry kept`, async () => {
      await withPage(browser, async (page) => {
        const { bytes, fetched, edited } = await editInPage(page, world);
        const chosen = Buffer.from(fromBase64(world.zip));
        if (!edited) {
          assert.ok(bytes.equals(chosen), "the world as it was chosen");
          return;
        }
        // Every entry of the chosen file, byte for byte, but those the run replaced.
        const before = rawEntries(chosen);
        const now = rawEntries(bytes);
        for (const [name, raw] of before) {
          const file = name.slice(world.folderInZip.length);
          assert.ok(now.has(name), `${name} is kept`);
          if (!(file in world.changed)) {
            assert.ok(now.get(name).equals(raw), `${name} is kept byte for byte`);
          }
        }
        // What the world holds now is what the native tool left in its folder, the new files
        // under the world's folder in the zip.
        const files = filesOfZip(bytes, world.folderInZip);
        const expected = nativeFilesAfter(world);
        assert.deepEqual([...files.keys()].sort(), [...expected.keys()].sort());
        for (const [file, content] of expected) {
          assert.ok(files.get(file).equals(content), `${file} as the native tool wrote it`);
        }
        // The page read of the database only what the tool opened: not every table.
        const tables = [...files.keys()].filter((file) => /^db\/\d+\.ldb$/.test(file));
        const tablesRead = fetched.filter((file) => /^db\/\d+\.ldb$/.test(file));
        if (tables.length > 0) {
          assert.ok(fetched.includes("db/CURRENT"), `the page read ${fetched}`);
          assert.ok(tablesRead.length < tables.length,
            `the page read ${tablesRead.length} of ${tables.length} tables`);
        }
        if (!files.has("db/CURRENT")) {
          return;
        }
        // Its database as stock LevelDB reads it, and the tool's own reader where stock
        // LevelDB cannot read the blocks: the native run's, with the player's new record.
        const read = readDatabase(files);
        const native = readDatabase(expected);
        const original = readDatabase(filesOfZip(chosen, world.folderInZip));
        assert.equal(read.toolError, "");
        assert.equal(read.leveldb.error, native.leveldb.error);
        assert.deepEqual(read.tool, native.tool, "the players, as the tool's reader finds them");
        const sameContents = (a, b, what) => {
          assert.deepEqual(Object.keys(a).sort(), Object.keys(b).sort(), `${what}: the keys`);
          for (const key of Object.keys(a)) {
            assert.ok(a[key] === b[key], `${what}: the value of ${key}`);
          }
        };
        sameContents(read.leveldb.contents, native.leveldb.contents, "as stock LevelDB reads it");
        assert.notEqual(read.tool["~local_player"], original.tool["~local_player"]);
        assert.equal(read.tool.player_server_zorv, original.tool.player_server_zorv);
        if (original.leveldb.error === "") {
          assert.equal(read.leveldb.error, "");
          assert.equal(read.leveldb.contents["~local_player"], read.tool["~local_player"]);
          const others = (reading) => Object.fromEntries(Object.entries(reading.leveldb.contents)
            .filter(([key]) => key !== "~local_player"));
          sameContents(others(read), others(original), "every other key");
        }
      });
    });
  }

  it("runs again on what the first run left, and offers the world of both runs", async () => {
    const world = findWorld("AtTheTopOfTheZip");
    await withPage(browser, async (page) => {
      await editInPage(page, world);
      await page.click("#run-again");
      await focusTerminal(page);
      // The same answers again, on the record the first run wrote.
      const answers = keysOf(fromBase64(world.input));
      let snapshot = await nextPause(page, 0);
      while (snapshot.state !== "ended") {
        const answer = answers.shift();
        if (answer === undefined) {
          await page.keyboard.press("Control+d");
        } else {
          await page.keyboard.type(answer.text);
          await page.keyboard.press(answer.end === "enter" ? "Enter" : "Control+d");
        }
        snapshot = await nextPause(page, snapshot.reads);
      }
      const name = world.zipName.replace(/(\.[^.]*)$/, " (edited)$1");
      const files = filesOfZip(await download(page, name), world.folderInZip);
      const logsOf = (paths) => [...paths].filter((file) => /^db\/\d+\.log$/.test(file));
      const chosen = filesOfZip(fromBase64(world.zip), world.folderInZip);
      assert.equal(logsOf(files.keys()).length, logsOf(chosen.keys()).length + 2);
      // The record the first run found, kept under a number by the second.
      const firstRecord = fromBase64(world.changed["player.copy"]);
      assert.ok(files.get("player.copy.1").equals(firstRecord));
      assert.ok(!files.get("player.copy").equals(firstRecord));
    });
  });
});

describe("a world the game exported, dropped on the page", () => {
  it("enters the folder by its files' names and sizes, and nothing of it is read yet", async () => {
    const world = findWorld("InAFolderOfTheZip");
    await withPage(browser, async (page) => {
      await openSite(page);
      assert.equal(await dropFile(page, fromBase64(world.zip), world.zipName), "taken");
      const files = filesOfZip(fromBase64(world.zip), world.folderInZip);
      files.delete("levelname.txt");  // not a file of the tool's
      assert.deepEqual(await page.evaluate(() => window.zorvPage.folder()),
        Object.fromEntries([...files].map(([file, bytes]) => [file, bytes.length])));
      assert.deepEqual(await page.evaluate(() => window.zorvPage.fetched()), []);
    });
  });
});

describe("a world the game exported whose file is damaged", () => {
  // The zip with another checksum for one file's bytes, in its local header and its central
  // record.
  function withWrongChecksum(zip, name) {
    const bytes = Buffer.from(zip);
    const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 5, 6]));
    let at = bytes.readUInt32LE(end + 16);
    for (let i = 0; i < bytes.readUInt16LE(end + 10); i += 1) {
      const nameLength = bytes.readUInt16LE(at + 28);
      if (bytes.subarray(at + 46, at + 46 + nameLength).toString() === name) {
        const local = bytes.readUInt32LE(at + 42);
        bytes.writeUInt32LE((bytes.readUInt32LE(at + 16) ^ 1) >>> 0, at + 16);
        bytes.writeUInt32LE((bytes.readUInt32LE(local + 14) ^ 1) >>> 0, local + 14);
        return bytes;
      }
      at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    }
    throw new Error(`no ${name} in the zip`);
  }

  it("is told when the tool opens the damaged file, and nothing is changed", async () => {
    const world = findWorld("AtTheTopOfTheZip");
    await withPage(browser, async (page) => {
      await openSite(page);
      const zip = withWrongChecksum(fromBase64(world.zip), "db/CURRENT");
      assert.equal(await chooseFile(page, zip, { name: world.zipName }), "taken");
      await focusTerminal(page);
      await page.keyboard.type(fromBase64(world.input).toString());
      await page.keyboard.press("Control+d");
      await page.waitForFunction(() => document.body.dataset.run === "ended", null,
        { timeout: STEP_TIMEOUT_MS });
      const { lines } = await terminalNow(page);
      assert.deepEqual(lines.slice(-2), [
        "Could not open db/CURRENT: a checksum does not match ",
        "The world's database could not be read, so nothing was changed. ",
      ]);
      assert.deepEqual(await page.evaluate(readList), [["your world, unchanged", world.zipName]]);
    });
  });
});

describe("a zip that holds no world", { concurrency: parallel }, () => {
  const text = (string) => new TextEncoder().encode(string);
  const world = findWorld("AtTheTopOfTheZip");
  const levelDat = filesOfZip(fromBase64(world.zip), "").get("level.dat");
  const notWorlds = [
    ["photos.zip", zipSync({ "holiday.txt": text("sun"), "db/CURRENT": text("MANIFEST-1\n") })],
    ["deep.zip", zipSync({ "a/b/level.dat": levelDat })],
    ["two.zip", zipSync({ "one/level.dat": levelDat, "two/level.dat": levelDat })],
    ["text.zip", zipSync({ "level.dat": text("Level name ==> My World\n") })],
  ];

  it("is refused before anything enters the folder", async () => {
    await withPage(browser, async (page) => {
      await openSite(page);
      for (const [name, bytes] of notWorlds) {
        assert.equal(await chooseFile(page, Buffer.from(bytes), { name }), "refused", name);
        assert.deepEqual(await page.evaluate(() => window.zorvPage.folder()), {}, name);
      }
      assert.match(await page.textContent("#status"), new RegExp(`^${NOT_A_WORLD}`));
    });
  });
});

// The folder picker is the system's own dialogue: the browser's private file system gives a
// folder handle of the same kind, made here to hold the world's folder. With allowed false,
// the handle says the page may not write there. Runs in the page.
function pickPrivateFolder(allowed) {
  window.showDirectoryPicker = async () => {
    const storage = await navigator.storage.getDirectory();
    const folder = await storage.getDirectoryHandle("world");
    if (!allowed) {
      folder.queryPermission = async () => "denied";
    }
    return folder;
  };
}

// Runs in the page: the files of the private folder "world" and its folders, in base64.
async function privateFolderFiles() {
  const files = {};
  const walk = async (folder, prefix) => {
    for await (const [name, entry] of folder.entries()) {
      if (entry.kind === "directory") {
        await walk(entry, `${prefix}${name}/`);
      } else {
        const bytes = new Uint8Array(await (await entry.getFile()).arrayBuffer());
        let text = "";
        for (const byte of bytes) {
          text += String.fromCharCode(byte);
        }
        files[`${prefix}${name}`] = btoa(text);
      }
    }
  };
  const storage = await navigator.storage.getDirectory();
  await walk(await storage.getDirectoryHandle("world"), "");
  return files;
}

// Runs in the page: the world's files (path to base64) put into the private folder "world".
async function fillPrivateFolder(files) {
  const storage = await navigator.storage.getDirectory();
  await storage.removeEntry("world", { recursive: true }).catch(() => {});
  const world = await storage.getDirectoryHandle("world", { create: true });
  for (const [file, base64] of Object.entries(files)) {
    const steps = file.split("/");
    let folder = world;
    for (const step of steps.slice(0, -1)) {
      folder = await folder.getDirectoryHandle(step, { create: true });
    }
    const writable = await (await folder.getFileHandle(steps.at(-1), { create: true }))
      .createWritable();
    await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    await writable.close();
  }
}

// The world's folder opened with Open a world's folder and edited there as the native tool
// edited it. Gives the status line at the end.
async function editInFolder(page, world, allowed) {
  await page.addInitScript(pickPrivateFolder, allowed);
  await page.goto(`${host.origin}/index.html`);
  const files = Object.fromEntries([...filesOfZip(fromBase64(world.zip), world.folderInZip)]
    .map(([file, bytes]) => [file, bytes.toString("base64")]));
  await page.evaluate(fillPrivateFolder, files);
  const waiting = await nextPause(page, 0);
  await page.click("#open-folder");
  await page.waitForFunction(() => /Working in the folder world/.test(
    document.getElementById("status").textContent), null, { timeout: STEP_TIMEOUT_MS });
  await focusTerminal(page);
  const end = await runDialogue(page, keysOf(fromBase64(world.input)), world.screens, {
    first: { ...waiting, status: await page.textContent("#status") } });
  return { end, files };
}

describe("a world's folder opened with Open a world's folder", { concurrency: parallel }, () => {
  it("is written in place as the native tool writes it: new files only, level.dat last",
    async () => {
      const world = findWorld("InAFolderOfTheZip");
      await withPage(browser, async (page) => {
        const { end } = await editInFolder(page, world, true);
        assert.match(end.status, /Saved into the folder world: .*db\/\d+\.log.*, level\.dat\.$/);
        const onDisk = await page.evaluate(privateFolderFiles);
        const expected = nativeFilesAfter(world);
        assert.deepEqual(Object.keys(onDisk).sort(), [...expected.keys()].sort());
        for (const [file, bytes] of expected) {
          assert.equal(onDisk[file], bytes.toString("base64"), file);
        }
      }, {}, `${host.origin}/`);
    });

  it("where the page may not write, is offered as one file, the folder left as it was",
    async () => {
      const world = findWorld("AtTheTopOfTheZip");
      await withPage(browser, async (page) => {
        const { end, files } = await editInFolder(page, world, false);
        assert.match(end.status, /Could not save into the folder world .*nothing was changed/);
        assert.deepEqual(await page.evaluate(privateFolderFiles), files);
        assert.deepEqual(await page.evaluate(readList), [
          ["your edited world", "world (edited).zip"],
          ["your world, unchanged", "level.dat"],
          ["the world as loaded", "level.dat.copy"],
          ["the player as the tool found it", "player.copy"],
        ]);
        const zipped = filesOfZip(await download(page, "world (edited).zip"), "");
        const expected = nativeFilesAfter(world);
        assert.deepEqual([...zipped.keys()].sort(), [...expected.keys()].sort());
        for (const [file, bytes] of expected) {
          assert.ok(zipped.get(file).equals(bytes), file);
        }
      }, {}, `${host.origin}/`);
    });
});

// Serves the site on a port of the loopback address until its close() is called: the private
// file system is the browser's for a page from a host, not from file://.
async function startStaticHost() {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
  const server = createServer(async (request, response) => {
    const name = path.basename(new URL(request.url, "http://localhost").pathname);
    try {
      const bytes = await readFile(path.join(siteFolder, name));
      response.writeHead(200, { "Content-Type": types[path.extname(name)] || "text/plain" });
      response.end(bytes);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => server.close(),
  };
}
