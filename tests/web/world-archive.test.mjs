// The exported world in and out, without a browser: worlds zipped here (by fflate's writer, and
// field by field for layouts it does not make), found and read back, refused with their reason,
// and written again with the edit's files, then checked by readers of their own: fflate's
// unzipSync, unzip -t where it is installed, and the original records searched for in the new
// file's bytes.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import { crc32 } from "node:zlib";

const require = createRequire(new URL("../../web/package.json", import.meta.url));
const { WorldArchive } = require("./world-archive.js");
const { deflateSync, unzipSync, zipSync } = require("fflate");
const { ArchiveError, openArchive, openWorld, writeEditedWorld, editedName } = WorldArchive;

const encoder = new TextEncoder();
const text = (string) => encoder.encode(string);

// Bytes that do not compress, the same for the same seed.
function noise(length, seed) {
  const bytes = new Uint8Array(length);
  let state = seed * 2654435761 + 1;
  for (let i = 0; i < length; i += 1) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    bytes[i] = state & 0xff;
  }
  return bytes;
}

const WORLD = {
  "level.dat": noise(240, 1),
  "levelname.txt": text("zorv world"),
  "db/CURRENT": text("MANIFEST-000002\n"),
  "db/MANIFEST-000002": noise(120, 2),
  "db/000003.log": noise(300, 3),
  "db/000005.ldb": text("zorv:stone zorv:dirt ".repeat(2000)),
  "db/LOCK": new Uint8Array(0),
};
const LEVEL_ONLY = { "level.dat": WORLD["level.dat"], "levelname.txt": WORLD["levelname.txt"] };

function inFolder(folder, files) {
  return Object.fromEntries(Object.entries(files).map(([path, bytes]) => [folder + path, bytes]));
}

const blobOf = (bytes) => new Blob([bytes]);
const bytesOf = async (blob) => new Uint8Array(await blob.arrayBuffer());
const sorted = (list) => [...list].sort();

// ---- a zip written field by field ----

function le(value, width) {
  const bytes = new Uint8Array(width);
  for (let i = 0; i < width; i += 1) {
    bytes[i] = Math.floor(value / 2 ** (8 * i)) & 0xff;
  }
  return bytes;
}
const u16 = (value) => le(value, 2);
const u32 = (value) => le(value, 4);
const u64 = (value) => le(value, 8);
const FULL = 0xffffffff;

function concat(...parts) {
  const bytes = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// shapes: [{ name (text or bytes), bytes, method (0 or 8), flags, utf8, descriptor ("signed" or
// "bare"), zip64, crc and size (what the headers say, if not the truth), localName }].
// options.zip64 adds the ZIP64 end records. Gives the zip and each entry's record's place.
function handZip(shapes, options = {}) {
  const chunks = [];
  const central = [];
  const records = [];
  let offset = 0;
  for (const shape of shapes) {
    const nameBytes = typeof shape.name === "string" ? text(shape.name) : shape.name;
    const localName = shape.localName === undefined ? nameBytes : text(shape.localName);
    const method = shape.method ?? 0;
    const data = method === 8 ? deflateSync(shape.bytes) : shape.bytes;
    const crc = shape.crc ?? crc32(shape.bytes);
    const size = shape.size ?? shape.bytes.length;
    const flags = (shape.flags ?? 0) | (shape.descriptor ? 0x8 : 0) | (shape.utf8 ? 0x800 : 0);
    const wide = shape.zip64 === true;
    const known = !shape.descriptor;
    const localExtra = wide
      ? concat(u16(1), u16(16), u64(known ? size : 0), u64(known ? data.length : 0))
      : new Uint8Array(0);
    const local = concat(
      u32(0x04034b50),
      u16(wide ? 45 : 20),
      u16(flags),
      u16(method),
      u16(0x6000),
      u16(0x5a21),
      u32(known ? crc : 0),
      u32(wide ? FULL : known ? data.length : 0),
      u32(wide ? FULL : known ? size : 0),
      u16(localName.length),
      u16(localExtra.length),
      localName,
      localExtra,
    );
    let descriptor = new Uint8Array(0);
    if (shape.descriptor) {
      const sizes = wide
        ? concat(u64(data.length), u64(size))
        : concat(u32(data.length), u32(size));
      descriptor = concat(
        shape.descriptor === "signed" ? u32(0x08074b50) : new Uint8Array(0),
        u32(crc),
        sizes,
      );
    }
    const record = concat(local, data, descriptor);
    records.push({ name: shape.name, start: offset, end: offset + record.length });
    chunks.push(record);
    const centralExtra = wide
      ? concat(u16(1), u16(24), u64(size), u64(data.length), u64(offset))
      : new Uint8Array(0);
    central.push(
      concat(
        u32(0x02014b50),
        u16(0x031e),
        u16(wide ? 45 : 20),
        u16(flags),
        u16(method),
        u16(0x6000),
        u16(0x5a21),
        u32(crc),
        u32(wide ? FULL : data.length),
        u32(wide ? FULL : size),
        u16(nameBytes.length),
        u16(centralExtra.length),
        u16(0),
        u16(0),
        u16(0),
        u32(0o100644 * 0x10000),
        u32(wide ? FULL : offset),
        nameBytes,
        centralExtra,
      ),
    );
    offset += record.length;
  }
  const directory = concat(...central);
  const comment = text(options.comment ?? "");
  const ends = [];
  if (options.zip64) {
    const zip64At = offset + directory.length;
    ends.push(
      concat(
        u32(0x06064b50),
        u64(44),
        u16(45),
        u16(45),
        u32(0),
        u32(0),
        u64(shapes.length),
        u64(shapes.length),
        u64(directory.length),
        u64(offset),
      ),
    );
    ends.push(concat(u32(0x07064b50), u32(0), u64(zip64At), u32(1)));
  }
  ends.push(
    concat(
      u32(0x06054b50),
      u16(0),
      u16(0),
      u16(options.zip64 ? 0xffff : shapes.length),
      u16(options.zip64 ? 0xffff : shapes.length),
      u32(options.zip64 ? FULL : directory.length),
      u32(options.zip64 ? FULL : offset),
      u16(comment.length),
      comment,
    ),
  );
  return { bytes: concat(...chunks, directory, ...ends), records };
}

const handWorld = (folder, files, shape = () => ({})) =>
  Object.entries(files).map(([path, bytes], i) => ({
    name: folder + path,
    bytes,
    ...shape(path, i),
  }));

// ---- checks by readers other than the module ----

const hasUnzip = !spawnSync("unzip", ["-v"]).error;

// unzip -t on the bytes: what it says, and whether every entry tested fine.
function unzipTest(bytes) {
  const folder = mkdtempSync(join(tmpdir(), "zorv-archive-"));
  try {
    const file = join(folder, "world.zip");
    writeFileSync(file, bytes);
    const run = spawnSync("unzip", ["-tq", file], {
      encoding: "utf8",
      maxBuffer: 64 * 1024 * 1024,
    });
    return { ok: run.status === 0, output: run.stdout + run.stderr };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function assertUnzipAccepts(bytes) {
  if (hasUnzip) {
    const { ok, output } = unzipTest(bytes);
    assert.ok(ok, output.slice(-2000));
  }
}

// Whether bytes hold part somewhere, as one run.
const holds = (bytes, part) =>
  Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).indexOf(Buffer.from(part)) >= 0;

// The local records of a zip without data descriptors, read one after the other from the
// start: name and raw bytes, in file order.
function localRecords(bytes) {
  const view = Buffer.from(bytes);
  const records = [];
  let at = 0;
  while (view.readUInt32LE(at) === 0x04034b50) {
    const nameLength = view.readUInt16LE(at + 26);
    const end = at + 30 + nameLength + view.readUInt16LE(at + 28) + view.readUInt32LE(at + 18);
    records.push({
      name: view.toString("utf8", at + 30, at + 30 + nameLength),
      raw: bytes.slice(at, end),
    });
    at = end;
  }
  return records;
}

async function readAll(world) {
  const files = {};
  for (const { path } of world.files) {
    files[path] = await world.read(path);
  }
  return files;
}

// ---- the tests ----

describe("finding the world in an exported zip", () => {
  const layouts = [
    {
      name: "in one folder",
      zip: () => zipSync(inFolder("zorv world/", WORLD)),
      root: "zorv world/",
      files: WORLD,
    },
    { name: "at the zip's top", zip: () => zipSync(WORLD), root: "", files: WORLD },
    {
      name: "without db/",
      zip: () => zipSync(inFolder("zorv world/", LEVEL_ONLY)),
      root: "zorv world/",
      files: LEVEL_ONLY,
    },
    {
      name: "with folder entries, stored files and a file beside the world",
      zip: () =>
        zipSync(
          {
            "zorv world/": new Uint8Array(0),
            "zorv world/db/": new Uint8Array(0),
            ...inFolder("zorv world/", WORLD),
            "notes.txt": text("not the world's"),
          },
          { level: 0 },
        ),
      root: "zorv world/",
      files: WORLD,
    },
    {
      name: "written with data descriptors, with and without their signature",
      zip: () =>
        handZip(
          handWorld("zorv world/", WORLD, (_, i) => ({
            method: i % 2 ? 8 : 0,
            descriptor: i % 3 ? "signed" : "bare",
          })),
        ).bytes,
      root: "zorv world/",
      files: WORLD,
    },
    {
      name: "with ZIP64 end records and ZIP64 entries, one with a data descriptor",
      zip: () =>
        handZip(
          handWorld("", WORLD, (_, i) => ({
            method: 8,
            zip64: i < 5,
            descriptor: i === 2 ? "signed" : undefined,
          })),
          { zip64: true, comment: "zorv" },
        ).bytes,
      root: "",
      files: WORLD,
    },
    {
      name: "in a folder named in code page 437, not UTF-8",
      zip: () =>
        handZip(
          Object.entries(WORLD).map(([path, bytes]) => ({
            name: concat(text("zorv w"), new Uint8Array([0x94]), text("rld/" + path)),
            bytes,
            method: 8,
          })),
        ).bytes,
      root: "zorv w\u00f6rld/",
      files: WORLD,
    },
  ];
  for (const layout of layouts) {
    it(`finds and reads a world ${layout.name}`, async () => {
      const world = await openWorld(blobOf(layout.zip()));
      assert.equal(world.root, layout.root);
      assert.deepEqual(
        sorted(world.files.map((file) => file.path)),
        sorted(Object.keys(layout.files)),
      );
      assert.equal(world.hasDatabase, "db/CURRENT" in layout.files);
      for (const file of world.files) {
        assert.equal(file.size, layout.files[file.path].length, file.path);
      }
      assert.deepEqual(await readAll(world), layout.files);
    });
  }

  it("reads only the end, the central directory and the entries it unpacks", async () => {
    const bytes = zipSync(
      inFolder("zorv world/", { ...WORLD, "db/000009.ldb": noise(3 << 20, 9) }),
      { level: 0 },
    );
    const blob = blobOf(bytes);
    const slices = [];
    const counting = {
      size: blob.size,
      type: "",
      slice: (start, end) => (slices.push([start, end]), blob.slice(start, end)),
    };
    const world = await openWorld(counting);
    assert.deepEqual(await world.read("level.dat"), WORLD["level.dat"]);
    const read = slices.reduce(
      (total, [start, end]) => total + (Math.min(end, blob.size) - start),
      0,
    );
    assert.ok(bytes.length > 3 << 20 && read < 80 * 1024, `read ${read} bytes of ${bytes.length}`);
  });
});

describe("refusing a zip that is no world or not safe to take", () => {
  // The world at the zip's top with one entry written as shape says, or one entry beside it.
  const worldWith = (path, shape) =>
    handZip(handWorld("", WORLD, (each) => (each === path ? shape : {}))).bytes;
  const besideWorld = (name) =>
    handZip([...handWorld("", LEVEL_ONLY), { name, bytes: text("x") }]).bytes;
  const notWorlds = {
    "a zip without level.dat": { "zorv world/db/CURRENT": WORLD["db/CURRENT"] },
    "two worlds": { ...inFolder("zorv one/", LEVEL_ONLY), ...inFolder("zorv two/", LEVEL_ONLY) },
    "a world at the top and one in a folder": { ...LEVEL_ONLY, ...inFolder("zorv/", LEVEL_ONLY) },
    "a world two folders deep": inFolder("zorv/worlds/", LEVEL_ONLY),
  };
  const cases = [
    ...Object.entries(notWorlds).map(([name, files]) => ({
      name,
      code: "not-a-world",
      zip: () => zipSync(files),
    })),
    ...[
      "zorv/../../zorv.txt",
      "/tmp/zorv.txt",
      "db\\..\\zorv.txt",
      "C:/zorv.txt",
      "db//zorv.txt",
    ].map((name) => ({
      name: `the entry name ${name}`,
      code: "unsafe-name",
      zip: () => besideWorld(name),
    })),
    {
      name: "two entries of one name",
      code: "duplicate-name",
      zip: () => besideWorld("level.dat"),
    },
    {
      name: "an encrypted entry",
      code: "encrypted",
      zip: () => worldWith("level.dat", { flags: 1 }),
    },
    {
      name: "an entry packed by an unknown method",
      code: "unsupported",
      zip: () => worldWith("db/000005.ldb", { method: 12 }),
    },
    {
      name: "a stored entry that fails its CRC",
      code: "bad-crc",
      zip: () => worldWith("db/000003.log", { crc: 1234 }),
    },
    {
      name: "a deflated entry that fails its CRC",
      code: "bad-crc",
      zip: () => worldWith("db/000005.ldb", { method: 8, crc: 99 }),
    },
    {
      name: "a deflated entry that unpacks to more than it says",
      code: "damaged",
      zip: () => worldWith("db/000005.ldb", { method: 8, size: WORLD["db/000005.ldb"].length - 1 }),
    },
    {
      name: "an entry whose local header names another file",
      code: "damaged",
      zip: () => worldWith("db/CURRENT", { localName: "db/CURRENX" }),
    },
    {
      name: "a zip cut short",
      code: "not-a-zip",
      zip: () => zipSync(inFolder("zorv world/", WORLD)).slice(0, -10),
    },
    { name: "a file that is not a zip", code: "not-a-zip", zip: () => text("zorv: no zip") },
  ];
  for (const { name, code, zip } of cases) {
    it(`refuses ${name} (${code})`, async () => {
      await assert.rejects(
        async () => readAll(await openWorld(blobOf(zip()))),
        (error) =>
          (error instanceof ArchiveError && error.code === code && error.message.length > 0) ||
          assert.fail(`${error.code}: ${error.message}`),
      );
    });
  }

  it("says that a file is no world in the page's words", async () => {
    await assert.rejects(openWorld(blobOf(zipSync({ "zorv.txt": text("x") }))), {
      message: "That file is not a world: choose level.dat or a world the game exported.",
    });
  });
});

describe("writing the edited world", () => {
  const DATE = new Date(2024, 4, 17, 13, 45, 30);
  const newLevel = noise(250, 11);
  const changes = [
    { path: "level.dat", bytes: newLevel },
    { path: "db/000007.log", bytes: noise(500, 12) },
    { path: "player.copy", bytes: text("zorv:player ".repeat(40)) },
    { path: "player.copy1", bytes: noise(90, 13) },
    { path: "level.dat.copy", bytes: WORLD["level.dat"] },
  ];
  const edited = {
    ...WORLD,
    ...Object.fromEntries(changes.map(({ path, bytes }) => [path, bytes])),
  };

  it("keeps every other entry byte for byte, writes level.dat anew in its place and adds the new files", async () => {
    const original = zipSync({
      ...inFolder("zorv world/", WORLD),
      "notes.txt": text("beside the world"),
    });
    const out = await bytesOf(
      await writeEditedWorld(await openWorld(blobOf(original)), changes, { date: DATE }),
    );

    const before = localRecords(original);
    const after = localRecords(out);
    assert.deepEqual(
      after.map((record) => record.name),
      [
        ...before.map((record) => record.name),
        ...changes.slice(1).map(({ path }) => "zorv world/" + path),
      ],
    );
    before.forEach((record, i) => {
      if (record.name !== "zorv world/level.dat") {
        assert.deepEqual(after[i].raw, record.raw, record.name);
      }
    });

    const unzipped = unzipSync(out);
    assert.deepEqual(unzipped, {
      ...inFolder("zorv world/", edited),
      "notes.txt": text("beside the world"),
    });
    assert.notEqual(
      Buffer.from(out).readUInt32LE(out.length - 22 - 20),
      0x07064b50,
      "no ZIP64 records",
    );
    const again = await openWorld(blobOf(out));
    assert.deepEqual(await readAll(again), edited);
    assert.deepEqual(again.entryOf("db/000007.log").date, ((2024 - 1980) << 9) | (5 << 5) | 17);
    assertUnzipAccepts(out);
  });

  const unchanged = [
    { name: "in one folder", zip: () => zipSync(inFolder("zorv world/", WORLD)) },
    {
      name: "at the top, stored, with a comment",
      zip: () => zipSync(WORLD, { level: 0, comment: "zorv" }),
    },
    {
      name: "written with data descriptors",
      zip: () =>
        handZip(
          handWorld("zorv world/", WORLD, (_, i) => ({
            method: 8,
            descriptor: i % 2 ? "signed" : "bare",
          })),
        ).bytes,
    },
  ];
  for (const { name, zip } of unchanged) {
    it(`gives a zip ${name} back byte for byte when nothing changed`, async () => {
      const original = zip();
      assert.deepEqual(
        await bytesOf(await writeEditedWorld(await openWorld(blobOf(original)), [])),
        original,
      );
    });
  }

  it("keeps entries with data descriptors and ZIP64 fields as they were, in a zip unzip accepts", async () => {
    const original = handZip(
      handWorld("zorv world/", WORLD, (_, i) => ({
        method: i % 2 ? 8 : 0,
        zip64: i % 3 === 0,
        descriptor: ["signed", "bare", undefined][i % 3],
      })),
      { zip64: true },
    );
    const world = await openWorld(blobOf(original.bytes));
    const out = await bytesOf(
      await writeEditedWorld(world, new Map(changes.map(({ path, bytes }) => [path, bytes]))),
    );
    for (const record of original.records) {
      if (record.name !== "zorv world/level.dat") {
        assert.ok(holds(out, original.bytes.subarray(record.start, record.end)), record.name);
      }
    }
    assert.deepEqual(unzipSync(out), inFolder("zorv world/", edited));
    assertUnzipAccepts(out);
  });

  const folders = [
    {
      name: "in code page 437, without the UTF-8 flag",
      bytes: concat(text("zorv w"), new Uint8Array([0x94]), text("rld/")),
      utf8: false,
    },
    { name: "in UTF-8, with the UTF-8 flag", bytes: text("zorv w\u00f6rld/"), utf8: true },
  ];
  for (const folder of folders) {
    it(`puts new files in the same folder when its name is ${folder.name}`, async () => {
      const original = handZip(
        Object.entries(WORLD).map(([path, bytes]) => ({
          name: concat(folder.bytes, text(path)),
          bytes,
          utf8: folder.utf8,
        })),
      );
      const out = await writeEditedWorld(await openWorld(blobOf(original.bytes)), changes);
      const archive = await openArchive(out);
      assert.ok(
        archive.entries.every((entry) =>
          holds(entry.nameBytes.subarray(0, folder.bytes.length), folder.bytes),
        ),
      );
      assert.deepEqual(await readAll(await openWorld(out)), edited);
      const topFolders = new Set(
        Object.keys(unzipSync(await bytesOf(out))).map((name) => name.split("/")[0]),
      );
      assert.equal(topFolders.size, 1, [...topFolders].join(", "));
      assertUnzipAccepts(await bytesOf(out));
    });
  }

  it("stores or deflates the new files as asked, and stores what deflate would not shrink", async () => {
    const world = await openWorld(blobOf(zipSync(inFolder("zorv world/", WORLD))));
    const methods = async (compression) => {
      const archive = await openArchive(await writeEditedWorld(world, changes, { compression }));
      return Object.fromEntries(
        changes.map(({ path }) => [path, archive.entry("zorv world/" + path).method]),
      );
    };
    assert.deepEqual(await methods("deflate"), {
      "level.dat": 0,
      "db/000007.log": 0,
      "player.copy": 8,
      "player.copy1": 0,
      "level.dat.copy": 0,
    });
    assert.deepEqual(await methods("store"), {
      "level.dat": 0,
      "db/000007.log": 0,
      "player.copy": 0,
      "player.copy1": 0,
      "level.dat.copy": 0,
    });
  });

  it("writes ZIP64 end records once the entries outnumber the plain end record", async () => {
    const files = { ...LEVEL_ONLY };
    for (let i = 0; i < 0xffff - 2; i += 1) {
      files[`db/${String(i).padStart(6, "0")}.ldb`] = new Uint8Array([i & 0xff]);
    }
    const world = await openWorld(blobOf(zipSync(inFolder("zorv world/", files), { level: 0 })));
    assert.equal(world.files.length, 0xffff);
    const out = await writeEditedWorld(world, [{ path: "db/999999.log", bytes: text("zorv") }]);
    const bytes = await bytesOf(out);
    assert.equal(Buffer.from(bytes).readUInt32LE(bytes.length - 22 - 20), 0x07064b50);
    const again = await openWorld(out);
    assert.equal(again.files.length, 0x10000);
    assert.deepEqual(await again.read("db/999999.log"), text("zorv"));
    assert.equal(Object.keys(unzipSync(bytes)).length, 0x10000);
    assertUnzipAccepts(bytes);
  });

  it("refuses a change that is not a file inside the world", async () => {
    const world = await openWorld(blobOf(zipSync(inFolder("zorv world/", WORLD))));
    for (const path of ["../zorv.txt", "/zorv.txt", "db/", "db\\x.log", ""]) {
      await assert.rejects(writeEditedWorld(world, [{ path, bytes: text("x") }]), TypeError, path);
    }
    await assert.rejects(
      writeEditedWorld(world, [
        { path: "a", bytes: text("x") },
        { path: "a", bytes: text("y") },
      ]),
      TypeError,
    );
  });
});

describe("the edited world's file name", () => {
  const names = [
    ["My World.zorvworld", "My World (edited).zorvworld"],
    ["world.zip", "world (edited).zip"],
    ["world", "world (edited)"],
    ["zorv.v2.world", "zorv.v2 (edited).world"],
    [".world", ".world (edited)"],
    ["world.", "world (edited)."],
  ];
  for (const [chosen, name] of names) {
    it(`names ${JSON.stringify(chosen)} ${JSON.stringify(name)}`, () => {
      assert.equal(editedName(chosen), name);
    });
  }
});
