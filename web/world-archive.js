// A world the game exported, in and out: the export is one zip of the world's folder (level.dat,
// levelname.txt, db/ with the database's files), at the zip's top or inside one folder.
//
// Reading never takes the whole file into memory: the end record and the central directory are
// read with Blob slices, and each entry's bytes are sliced and unpacked only when asked for, with
// their CRC-32 checked. Writing the edited world keeps every entry of the chosen file byte for
// byte, as slices of the chosen file itself, writes anew only the files the edit replaced and
// adds the new ones under the world's folder, then a central directory and end record of its
// own. Inflate and deflate come from fflate (web/node_modules, shipped in the site as fflate.js).
(function (root) {
  "use strict";

  const inNode = typeof module === "object" && module.exports;

  // fflate: the page loads fflate.js as a global; node takes the package from web/node_modules.
  // Looked up at first use, so the page may load the two scripts in either order.
  let compressor = null;
  function fflate() {
    if (compressor === null) {
      compressor = inNode ? require("fflate") : root.fflate;
      if (!compressor) {
        throw new Error("fflate.js is not loaded: the page cannot unpack or pack zip entries");
      }
    }
    return compressor;
  }

  // ---- errors ----

  const NOT_A_WORLD = "That file is not a world: choose level.dat or a world the game exported.";

  // A file the page cannot take as an exported world, with the reason as a sentence the page can
  // show and a code it can act on: not-a-zip, not-a-world, damaged, bad-crc, encrypted,
  // unsupported, unsafe-name, duplicate-name, too-large, missing.
  class ArchiveError extends Error {
    constructor(code, message, entryName) {
      super(message);
      this.name = "ArchiveError";
      this.code = code;
      this.entryName = entryName;
    }
  }

  function damaged(detail, entryName) {
    return new ArchiveError("damaged", `That world file is damaged: ${detail}.`, entryName);
  }

  // ---- bytes ----

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n += 1) {
      let c = n;
      for (let k = 0; k < 8; k += 1) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      }
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let crc = 0xffffffff;
    for (let i = 0; i < bytes.length; i += 1) {
      crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    }
    return (crc ^ 0xffffffff) >>> 0;
  }

  const U16_MAX = 0xffff;
  const U32_MAX = 0xffffffff;

  function u16(bytes, at) {
    return bytes[at] | (bytes[at + 1] << 8);
  }

  function u32(bytes, at) {
    return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
  }

  function u64(bytes, at, what) {
    const high = u32(bytes, at + 4);
    if (high > 0x1fffff) {
      throw damaged(`${what} is beyond any file's size`);
    }
    return high * 0x100000000 + u32(bytes, at);
  }

  // Little-endian record bytes, field by field.
  class RecordWriter {
    constructor(length) {
      this.bytes = new Uint8Array(length);
      this.at = 0;
    }
    u16(value) {
      this.bytes[this.at] = value & 0xff;
      this.bytes[this.at + 1] = (value >>> 8) & 0xff;
      this.at += 2;
      return this;
    }
    u32(value) {
      this.u16(value & 0xffff);
      return this.u16(Math.floor(value / 0x10000) & 0xffff);
    }
    u64(value) {
      this.u32(value % 0x100000000);
      return this.u32(Math.floor(value / 0x100000000));
    }
    put(bytes) {
      this.bytes.set(bytes, this.at);
      this.at += bytes.length;
      return this;
    }
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) {
      return false;
    }
    for (let i = 0; i < a.length; i += 1) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  function startsWith(bytes, prefix) {
    return bytes.length >= prefix.length && sameBytes(bytes.subarray(0, prefix.length), prefix);
  }

  function isAscii(bytes) {
    return bytes.every((byte) => byte < 0x80);
  }

  // The bytes from start to end of the file, which must all be there.
  async function bytesAt(blob, start, end, what) {
    const bytes = new Uint8Array(await blob.slice(start, end).arrayBuffer());
    if (bytes.length !== end - start) {
      throw damaged(`the file ends inside ${what}`);
    }
    return bytes;
  }

  // Reads ranges of a file through a window of the bytes that follow the range it last had to
  // slice: the small headers of neighbouring entries then come from one slice, not one each.
  class WindowedReader {
    constructor(blob, windowSize) {
      this.blob = blob;
      this.windowSize = windowSize;
      this.start = 0;
      this.window = new Uint8Array(0);
    }

    async bytes(start, end, what) {
      if (start >= this.start && end <= this.start + this.window.length) {
        return this.window.subarray(start - this.start, end - this.start);
      }
      if (end - start > this.windowSize) {
        return bytesAt(this.blob, start, end, what);
      }
      this.start = start;
      this.window = new Uint8Array(
        await this.blob.slice(start, start + this.windowSize).arrayBuffer(),
      );
      if (this.window.length < end - start) {
        throw damaged(`the file ends inside ${what}`);
      }
      return this.window.subarray(0, end - start);
    }
  }

  // Reads each range with a slice of its own.
  function directReader(blob) {
    return { bytes: (start, end, what) => bytesAt(blob, start, end, what) };
  }

  // ---- names ----

  // The upper half of code page 437, the encoding of names without the UTF-8 flag, for names
  // that are not UTF-8 either (older zip tools).
  const CP437_HIGH =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  const UTF8_FLAG = 0x0800;

  function decodeName(bytes, flags) {
    if (flags & UTF8_FLAG) {
      return new TextDecoder("utf-8").decode(bytes);
    }
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
      return Array.from(bytes, (byte) =>
        byte < 0x80 ? String.fromCharCode(byte) : CP437_HIGH[byte - 0x80],
      ).join("");
    }
  }

  // Whether a name (a folder's with its trailing "/") stays inside the folder it is unpacked in:
  // relative, forward slashes only, no empty, "." or ".." step, no control character.
  function isSafeName(name) {
    if (name === "" || name.includes("\\") || /[\u0000-\u001f\u007f]/.test(name)) {
      return false;
    }
    if (name.startsWith("/") || /^[A-Za-z]:/.test(name)) {
      return false;
    }
    const steps = (name.endsWith("/") ? name.slice(0, -1) : name).split("/");
    return steps.every((step) => step !== "" && step !== "." && step !== "..");
  }

  // ---- the zip's end records and central directory ----

  const END_SIGNATURE = 0x06054b50;
  const END_LENGTH = 22;
  const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
  const ZIP64_LOCATOR_LENGTH = 20;
  const ZIP64_END_SIGNATURE = 0x06064b50;
  const ZIP64_END_LENGTH = 56;
  const CENTRAL_SIGNATURE = 0x02014b50;
  const CENTRAL_LENGTH = 46;
  const LOCAL_SIGNATURE = 0x04034b50;
  const LOCAL_LENGTH = 30;
  const DESCRIPTOR_SIGNATURE = 0x08074b50;
  const ZIP64_EXTRA = 0x0001;
  const MAX_COMMENT = 0xffff;

  const FLAG_ENCRYPTED = 0x0001;
  const FLAG_DESCRIPTOR = 0x0008;
  const FLAG_STRONG_ENCRYPTION = 0x0040;
  const STORED = 0;
  const DEFLATED = 8;

  // The end record: where the central directory is, how long it is and how many entries it
  // holds, from the ZIP64 end record where the zip has one. The record is the last one whose
  // comment reaches exactly to the end of the file.
  async function readEnd(blob) {
    const tailStart = Math.max(0, blob.size - (END_LENGTH + MAX_COMMENT + ZIP64_LOCATOR_LENGTH));
    const tail = new Uint8Array(await blob.slice(tailStart, blob.size).arrayBuffer());
    let at = tail.length - END_LENGTH;
    while (
      at >= 0 &&
      !(u32(tail, at) === END_SIGNATURE && at + END_LENGTH + u16(tail, at + 20) === tail.length)
    ) {
      at -= 1;
    }
    if (at < 0) {
      throw new ArchiveError(
        "not-a-zip",
        "That file is not a whole zip: its end record is missing (was it cut short?).",
      );
    }
    const endAt = tailStart + at;
    const end = {
      disk: u16(tail, at + 4),
      centralDisk: u16(tail, at + 6),
      count: u16(tail, at + 10),
      centralSize: u32(tail, at + 12),
      centralOffset: u32(tail, at + 16),
      comment: tail.slice(at + END_LENGTH),
      recordsStart: endAt,
    };
    if (
      at >= ZIP64_LOCATOR_LENGTH &&
      u32(tail, at - ZIP64_LOCATOR_LENGTH) === ZIP64_LOCATOR_SIGNATURE
    ) {
      const locator = at - ZIP64_LOCATOR_LENGTH;
      const zip64At = u64(tail, locator + 8, "the ZIP64 end record");
      if (u32(tail, locator + 4) !== 0 || u32(tail, locator + 16) > 1) {
        throw splitZip();
      }
      if (zip64At + ZIP64_END_LENGTH > endAt - ZIP64_LOCATOR_LENGTH) {
        throw damaged("its ZIP64 end record is not where its locator says");
      }
      const zip64 = await bytesAt(
        blob,
        zip64At,
        zip64At + ZIP64_END_LENGTH,
        "the ZIP64 end record",
      );
      if (u32(zip64, 0) !== ZIP64_END_SIGNATURE) {
        throw damaged("its ZIP64 end record is not where its locator says");
      }
      Object.assign(end, {
        disk: u32(zip64, 16),
        centralDisk: u32(zip64, 20),
        count: u64(zip64, 32, "the number of entries"),
        centralSize: u64(zip64, 40, "the central directory's size"),
        centralOffset: u64(zip64, 48, "the central directory's place"),
        recordsStart: zip64At,
      });
    }
    if (end.disk !== 0 || end.centralDisk !== 0) {
      throw splitZip();
    }
    if (end.centralOffset + end.centralSize > end.recordsStart) {
      throw damaged("its central directory does not end before its end record");
    }
    return end;
  }

  function splitZip() {
    return new ArchiveError(
      "unsupported",
      "That world file is split into several parts: the page reads only a zip in one file.",
    );
  }

  // The extra fields of a record as [{ id, data }], and the bytes after the last whole one.
  function extraFields(extra) {
    const fields = [];
    let at = 0;
    while (at + 4 <= extra.length && at + 4 + u16(extra, at + 2) <= extra.length) {
      const length = u16(extra, at + 2);
      fields.push({ id: u16(extra, at), data: extra.subarray(at + 4, at + 4 + length) });
      at += 4 + length;
    }
    return { fields, rest: extra.subarray(at) };
  }

  function zip64Field(extra) {
    const field = extraFields(extra).fields.find((candidate) => candidate.id === ZIP64_EXTRA);
    return field === undefined ? null : field.data;
  }

  // The 64-bit values of a ZIP64 extra field, each present only where its 32-bit field is full.
  function widenFromZip64(values, zip64, what) {
    let at = 0;
    const widened = {};
    for (const [key, value, width] of values) {
      const full = width === 2 ? U16_MAX : U32_MAX;
      if (value !== full) {
        widened[key] = value;
        continue;
      }
      const size = width === 2 ? 4 : 8;
      if (zip64 === null || at + size > zip64.length) {
        throw damaged(`${what} has no ZIP64 value for its ${key}`, what);
      }
      widened[key] = width === 2 ? u32(zip64, at) : u64(zip64, at, what);
      at += size;
    }
    return widened;
  }

  function readEntry(directory, at, index) {
    if (at + CENTRAL_LENGTH > directory.length || u32(directory, at) !== CENTRAL_SIGNATURE) {
      throw damaged(`its central directory is broken at entry ${index + 1}`);
    }
    const nameLength = u16(directory, at + 28);
    const extraLength = u16(directory, at + 30);
    const commentLength = u16(directory, at + 32);
    const recordEnd = at + CENTRAL_LENGTH + nameLength + extraLength + commentLength;
    if (recordEnd > directory.length) {
      throw damaged(`its central directory is broken at entry ${index + 1}`);
    }
    const flags = u16(directory, at + 8);
    const nameBytes = directory.slice(at + CENTRAL_LENGTH, at + CENTRAL_LENGTH + nameLength);
    const name = decodeName(nameBytes, flags);
    const extra = directory.slice(
      at + CENTRAL_LENGTH + nameLength,
      at + CENTRAL_LENGTH + nameLength + extraLength,
    );
    const wide = widenFromZip64(
      [
        ["size", u32(directory, at + 24), 4],
        ["compressedSize", u32(directory, at + 20), 4],
        ["localHeaderOffset", u32(directory, at + 42), 4],
        ["disk", u16(directory, at + 34), 2],
      ],
      zip64Field(extra),
      name,
    );
    if (wide.disk !== 0) {
      throw splitZip();
    }
    const entry = {
      name,
      nameBytes,
      isDirectory: name.endsWith("/"),
      method: u16(directory, at + 10),
      flags,
      crc32: u32(directory, at + 16),
      compressedSize: wide.compressedSize,
      size: wide.size,
      localHeaderOffset: wide.localHeaderOffset,
      // The rest of the record, kept to write it again.
      versionMadeBy: u16(directory, at + 4),
      versionNeeded: u16(directory, at + 6),
      time: u16(directory, at + 12),
      date: u16(directory, at + 14),
      internalAttributes: u16(directory, at + 36),
      externalAttributes: u32(directory, at + 38),
      extra,
      comment: directory.slice(recordEnd - commentLength, recordEnd),
      sizesInZip64: u32(directory, at + 24) === U32_MAX || u32(directory, at + 20) === U32_MAX,
      offsetInZip64: u32(directory, at + 42) === U32_MAX,
    };
    return { entry, next: recordEnd };
  }

  function checkNames(entries) {
    const seen = new Set();
    for (const entry of entries) {
      if (!isSafeName(entry.name)) {
        throw new ArchiveError(
          "unsafe-name",
          `That world file holds an entry whose name leads out of its folder: "${entry.name}".`,
          entry.name,
        );
      }
      if (seen.has(entry.name)) {
        throw new ArchiveError(
          "duplicate-name",
          `That world file holds two entries named "${entry.name}".`,
          entry.name,
        );
      }
      seen.add(entry.name);
    }
  }

  // Why the page cannot unpack an entry, or null when it can.
  function unreadable(entry) {
    if (entry.flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) {
      return new ArchiveError(
        "encrypted",
        `That world file holds an encrypted entry, which the page cannot read: "${entry.name}".`,
        entry.name,
      );
    }
    if (entry.method !== STORED && entry.method !== DEFLATED) {
      return new ArchiveError(
        "unsupported",
        `That world file holds an entry packed in a way the page cannot unpack (method ${entry.method}): "${entry.name}".`,
        entry.name,
      );
    }
    return null;
  }

  // ---- one entry's bytes in the file ----

  // Where an entry's data starts and ends in the file, and where its record ends (after its data
  // descriptor, if it has one), from its local header, which must agree with the central
  // directory.
  async function locate(reader, entry, centralOffset) {
    const start = entry.localHeaderOffset;
    const what = `the entry "${entry.name}"`;
    const guess = Math.min(
      centralOffset,
      start + LOCAL_LENGTH + entry.nameBytes.length + entry.extra.length + 64,
    );
    let header = await reader.bytes(start, Math.max(guess, start + LOCAL_LENGTH), what);
    if (u32(header, 0) !== LOCAL_SIGNATURE) {
      throw damaged(
        `the entry "${entry.name}" is not where its central directory says`,
        entry.name,
      );
    }
    const nameLength = u16(header, 26);
    const extraLength = u16(header, 28);
    const dataStart = start + LOCAL_LENGTH + nameLength + extraLength;
    if (header.length < LOCAL_LENGTH + nameLength + extraLength) {
      header = await reader.bytes(start, dataStart, what);
    }
    const flags = u16(header, 6);
    const localName = header.subarray(LOCAL_LENGTH, LOCAL_LENGTH + nameLength);
    const localExtra = header.subarray(
      LOCAL_LENGTH + nameLength,
      LOCAL_LENGTH + nameLength + extraLength,
    );
    if (
      !sameBytes(localName, entry.nameBytes) ||
      u16(header, 8) !== entry.method ||
      (flags & FLAG_ENCRYPTED) !== (entry.flags & FLAG_ENCRYPTED)
    ) {
      throw damaged(`the entry "${entry.name}" differs between its two headers`, entry.name);
    }
    if (!(flags & FLAG_DESCRIPTOR)) {
      const local = widenFromZip64(
        [
          ["size", u32(header, 22), 4],
          ["compressedSize", u32(header, 18), 4],
        ],
        zip64Field(localExtra),
        entry.name,
      );
      if (
        u32(header, 14) !== entry.crc32 ||
        local.size !== entry.size ||
        local.compressedSize !== entry.compressedSize
      ) {
        throw damaged(`the entry "${entry.name}" differs between its two headers`, entry.name);
      }
    }
    const dataEnd = dataStart + entry.compressedSize;
    if (dataEnd > centralOffset) {
      throw damaged(`the entry "${entry.name}" runs into the central directory`, entry.name);
    }
    let end = dataEnd;
    if (flags & FLAG_DESCRIPTOR) {
      const after = await reader.bytes(dataEnd, Math.min(dataEnd + 24, centralOffset), what);
      end += descriptorLength(after, entry, zip64Field(localExtra) !== null);
    }
    return { dataStart, dataEnd, end };
  }

  // The length of the data descriptor at the start of bytes: with or without its signature, with
  // 32-bit or (for a ZIP64 entry) 64-bit sizes, whichever repeats the entry's CRC and sizes.
  function descriptorLength(bytes, entry, zip64) {
    const layouts = [];
    for (const signed of [true, false]) {
      for (const wide of zip64 ? [true, false] : [false, true]) {
        layouts.push({ signed, wide });
      }
    }
    for (const { signed, wide } of layouts) {
      const at = signed ? 4 : 0;
      const length = at + 4 + (wide ? 16 : 8);
      if (
        length > bytes.length ||
        (signed && u32(bytes, 0) !== DESCRIPTOR_SIGNATURE) ||
        u32(bytes, at) !== entry.crc32
      ) {
        continue;
      }
      const compressedSize = wide ? u64(bytes, at + 4, entry.name) : u32(bytes, at + 4);
      const size = wide ? u64(bytes, at + 12, entry.name) : u32(bytes, at + 8);
      if (compressedSize === entry.compressedSize && size === entry.size) {
        return length;
      }
    }
    throw damaged(`the entry "${entry.name}" has no data descriptor after its data`, entry.name);
  }

  // Exactly size bytes unpacked from raw deflate data: a buffer one byte longer shows data that
  // unpacks to more than the entry says, which fflate would otherwise cut short silently.
  function inflateExactly(data, entry) {
    let buffer;
    try {
      buffer = new Uint8Array(entry.size + 1);
    } catch (error) {
      if (error instanceof RangeError) {
        throw new ArchiveError(
          "too-large",
          `That world file holds an entry too large to unpack in the page: "${entry.name}" (${entry.size} bytes).`,
          entry.name,
        );
      }
      throw error;
    }
    let unpacked;
    try {
      unpacked = fflate().inflateSync(data, { out: buffer });
    } catch (error) {
      throw damaged(`the entry "${entry.name}" cannot be unpacked (${error.message})`, entry.name);
    }
    if (unpacked.length !== entry.size) {
      throw damaged(
        `the entry "${entry.name}" unpacks to ${unpacked.length > entry.size ? "more" : "fewer"} bytes than it says`,
        entry.name,
      );
    }
    return unpacked;
  }

  // ---- the zip ----

  // A zip file read through its central directory: its entries, and each one's bytes on demand.
  class Archive {
    constructor(blob, end, entries) {
      this.blob = blob;
      this.entries = entries;
      this.comment = end.comment;
      this.centralOffset = end.centralOffset;
      this.byName = new Map(entries.map((entry) => [entry.name, entry]));
      this.places = new Map();
    }

    entry(name) {
      return this.byName.get(name);
    }

    // Where the entry's bytes are in the file: { dataStart, dataEnd, end }, read through reader.
    place(entry, reader = directReader(this.blob)) {
      let place = this.places.get(entry);
      if (place === undefined) {
        place = locate(reader, entry, this.centralOffset);
        this.places.set(entry, place);
      }
      return place;
    }

    // The entry's bytes, unpacked, and checked against its CRC-32.
    async read(entry) {
      const problem = unreadable(entry);
      if (problem !== null) {
        throw problem;
      }
      const { dataStart, dataEnd } = await this.place(entry);
      const data = await bytesAt(this.blob, dataStart, dataEnd, `the entry "${entry.name}"`);
      let bytes;
      if (entry.method === STORED) {
        if (entry.compressedSize !== entry.size) {
          throw damaged(`the stored entry "${entry.name}" has two different sizes`, entry.name);
        }
        bytes = data;
      } else if (data.length === 0 && entry.size === 0) {
        bytes = data;
      } else {
        bytes = inflateExactly(data, entry);
      }
      if (crc32(bytes) !== entry.crc32) {
        throw new ArchiveError(
          "bad-crc",
          `That world file is damaged: "${entry.name}" does not match its checksum.`,
          entry.name,
        );
      }
      return bytes;
    }
  }

  // Reads a zip's end record and central directory from a Blob (or File), and nothing else.
  async function openArchive(blob) {
    const end = await readEnd(blob);
    const directory = await bytesAt(
      blob,
      end.centralOffset,
      end.centralOffset + end.centralSize,
      "its central directory",
    );
    const entries = [];
    let at = 0;
    while (at < directory.length) {
      const { entry, next } = readEntry(directory, at, entries.length);
      entries.push(entry);
      at = next;
    }
    if (entries.length !== end.count) {
      throw damaged(
        `its central directory lists ${entries.length} entries, its end record ${end.count}`,
      );
    }
    checkNames(entries);
    return new Archive(blob, end, entries);
  }

  // ---- the world in the zip ----

  const LEVEL_DAT = "level.dat";

  // The world inside a zip: its folder in the zip (root, "" at the top or "Some World/") and its
  // files, each { path, size } with the path relative to that folder.
  class World {
    constructor(archive, levelDat) {
      this.archive = archive;
      this.levelDat = levelDat;
      this.root = levelDat.name.slice(0, -LEVEL_DAT.length);
      this.rootBytes = levelDat.nameBytes.slice(0, levelDat.nameBytes.length - LEVEL_DAT.length);
      this.entries = new Map();
      for (const entry of archive.entries) {
        if (!entry.isDirectory && startsWith(entry.nameBytes, this.rootBytes)) {
          this.entries.set(
            decodeName(entry.nameBytes.subarray(this.rootBytes.length), entry.flags),
            entry,
          );
        }
      }
      this.files = Array.from(this.entries, ([path, entry]) =>
        Object.freeze({ path, size: entry.size }),
      );
      this.hasDatabase = this.files.some((file) => file.path.startsWith("db/"));
    }

    entryOf(path) {
      return this.entries.get(path);
    }

    // The bytes of one of the world's files, unpacked and checked.
    read(path) {
      const entry = this.entries.get(path);
      if (entry === undefined) {
        return Promise.reject(
          new ArchiveError("missing", `The world has no file "${path}".`, path),
        );
      }
      return this.archive.read(entry);
    }
  }

  // The world in an opened zip: level.dat at the top or in exactly one folder, and only one such.
  function findWorld(archive) {
    const candidates = archive.entries.filter((entry) => {
      const steps = entry.name.split("/");
      return steps[steps.length - 1] === LEVEL_DAT && steps.length <= 2;
    });
    if (candidates.length !== 1) {
      throw new ArchiveError("not-a-world", NOT_A_WORLD);
    }
    return new World(archive, candidates[0]);
  }

  // The world in a zip file, with every one of its files known to be unpackable.
  async function openWorld(blob) {
    const world = findWorld(await openArchive(blob));
    for (const entry of world.entries.values()) {
      const problem = unreadable(entry);
      if (problem !== null) {
        throw problem;
      }
    }
    return world;
  }

  // ---- writing the edited world ----

  const VERSION_DEFLATE = 20;
  const VERSION_ZIP64 = 45;

  // The MS-DOS date and time a zip stores, in local time, within the years it can hold.
  function dosDateTime(when) {
    const year = when.getFullYear();
    if (year < 1980) {
      return { date: (1 << 5) | 1, time: 0 };
    }
    if (year > 2107) {
      return { date: (127 << 9) | (12 << 5) | 31, time: (23 << 11) | (59 << 5) | 29 };
    }
    return {
      date: ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
      time: (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1),
    };
  }

  // The changes as [{ path, bytes }], from an array of { path, bytes } or a Map of path to bytes.
  function normalisedChanges(changes) {
    const list =
      changes instanceof Map
        ? Array.from(changes, ([path, bytes]) => ({ path, bytes }))
        : Array.from(changes);
    const seen = new Set();
    for (const { path, bytes } of list) {
      if (typeof path !== "string" || !isSafeName(path) || path.endsWith("/")) {
        throw new TypeError(`not a file's path inside the world: ${JSON.stringify(path)}`);
      }
      if (seen.has(path)) {
        throw new TypeError(`the file ${path} is given twice`);
      }
      if (!(bytes instanceof Uint8Array)) {
        throw new TypeError(`the bytes of ${path} are not a Uint8Array`);
      }
      if (bytes.length >= U32_MAX) {
        throw new ArchiveError(
          "too-large",
          `The file "${path}" is too large to pack in the page.`,
          path,
        );
      }
      seen.add(path);
    }
    return list;
  }

  // A new entry's name under the world's folder. When the folder's name is plain ASCII the
  // UTF-8 flag tells the rest; else the name takes level.dat's flag, as its folder's bytes do.
  function newName(world, path) {
    const pathBytes = new TextEncoder().encode(path);
    const nameBytes = new Uint8Array(world.rootBytes.length + pathBytes.length);
    nameBytes.set(world.rootBytes);
    nameBytes.set(pathBytes, world.rootBytes.length);
    const utf8 = isAscii(world.rootBytes)
      ? !isAscii(pathBytes)
      : (world.levelDat.flags & UTF8_FLAG) !== 0;
    return { nameBytes, utf8 };
  }

  // A file written anew: its local header and data, and its central record's fields. It takes
  // the file system's attributes from like (the entry it replaces, or level.dat for a new file).
  function packedFile(nameBytes, utf8, bytes, like, options) {
    let method = STORED;
    let data = bytes;
    if (options.compression !== "store" && bytes.length > 0) {
      const deflated = fflate().deflateSync(bytes, { level: 6 });
      if (deflated.length < bytes.length) {
        method = DEFLATED;
        data = deflated;
      }
    }
    const record = {
      versionMadeBy: like.versionMadeBy,
      versionNeeded: VERSION_DEFLATE,
      flags: utf8 ? UTF8_FLAG : 0,
      method,
      ...dosDateTime(options.date),
      crc32: crc32(bytes),
      compressedSize: data.length,
      size: bytes.length,
      nameBytes,
      extra: new Uint8Array(0),
      comment: new Uint8Array(0),
      internalAttributes: 0,
      externalAttributes: like.externalAttributes,
      sizesInZip64: false,
      offsetInZip64: false,
    };
    const header = new RecordWriter(LOCAL_LENGTH + nameBytes.length)
      .u32(LOCAL_SIGNATURE)
      .u16(record.versionNeeded)
      .u16(record.flags)
      .u16(method)
      .u16(record.time)
      .u16(record.date)
      .u32(record.crc32)
      .u32(data.length)
      .u32(bytes.length)
      .u16(nameBytes.length)
      .u16(0)
      .put(nameBytes).bytes;
    return { record, parts: [header, data], length: header.length + data.length };
  }

  // The extra field of a central record with its ZIP64 field holding values (or none), in the
  // place it had, else at the end.
  function withZip64Values(extra, values) {
    const { fields, rest } = extraFields(extra);
    const zip64 = new RecordWriter(8 * values.length);
    values.forEach((value) => zip64.u64(value));
    const index = fields.findIndex((field) => field.id === ZIP64_EXTRA);
    if (index >= 0) {
      fields.splice(
        index,
        1,
        ...(values.length > 0 ? [{ id: ZIP64_EXTRA, data: zip64.bytes }] : []),
      );
    } else if (values.length > 0) {
      fields.push({ id: ZIP64_EXTRA, data: zip64.bytes });
    }
    const writer = new RecordWriter(
      fields.reduce((total, field) => total + 4 + field.data.length, 0) + rest.length,
    );
    for (const field of fields) {
      writer.u16(field.id).u16(field.data.length).put(field.data);
    }
    return writer.put(rest).bytes;
  }

  // A central directory record at its new offset. A kept entry keeps the form of its sizes and
  // offset (in a ZIP64 field or not), its other extra fields and its comment: only the offset
  // changes, and it moves into a ZIP64 field when it no longer fits in 32 bits.
  function centralRecord(record, offset) {
    const offsetInZip64 = record.offsetInZip64 || offset >= U32_MAX;
    const values = [
      ...(record.sizesInZip64 ? [record.size, record.compressedSize] : []),
      ...(offsetInZip64 ? [offset] : []),
    ];
    const extra =
      values.length > 0 || zip64Field(record.extra) !== null
        ? withZip64Values(record.extra, values)
        : record.extra;
    const versionNeeded =
      values.length > 0 ? Math.max(record.versionNeeded, VERSION_ZIP64) : record.versionNeeded;
    const bytes = new RecordWriter(
      CENTRAL_LENGTH + record.nameBytes.length + extra.length + record.comment.length,
    )
      .u32(CENTRAL_SIGNATURE)
      .u16(record.versionMadeBy)
      .u16(versionNeeded)
      .u16(record.flags)
      .u16(record.method)
      .u16(record.time)
      .u16(record.date)
      .u32(record.crc32)
      .u32(record.sizesInZip64 ? U32_MAX : record.compressedSize)
      .u32(record.sizesInZip64 ? U32_MAX : record.size)
      .u16(record.nameBytes.length)
      .u16(extra.length)
      .u16(record.comment.length)
      .u16(0)
      .u16(record.internalAttributes)
      .u32(record.externalAttributes)
      .u32(offsetInZip64 ? U32_MAX : offset)
      .put(record.nameBytes)
      .put(extra)
      .put(record.comment).bytes;
    return { bytes, zip64: values.length > 0 };
  }

  // The end record, after a ZIP64 end record and locator when the count, size or offset of the
  // central directory does not fit the plain one, or an entry has ZIP64 fields (some readers
  // look at those only in a ZIP64 zip). The plain record then says so by its full fields.
  function endRecords(count, centralOffset, centralSize, comment, entriesInZip64) {
    const zip64 =
      entriesInZip64 || count >= U16_MAX || centralOffset >= U32_MAX || centralSize >= U32_MAX;
    const parts = [];
    if (zip64) {
      const zip64At = centralOffset + centralSize;
      parts.push(
        new RecordWriter(ZIP64_END_LENGTH + ZIP64_LOCATOR_LENGTH)
          .u32(ZIP64_END_SIGNATURE)
          .u64(ZIP64_END_LENGTH - 12)
          .u16(VERSION_ZIP64)
          .u16(VERSION_ZIP64)
          .u32(0)
          .u32(0)
          .u64(count)
          .u64(count)
          .u64(centralSize)
          .u64(centralOffset)
          .u32(ZIP64_LOCATOR_SIGNATURE)
          .u32(0)
          .u64(zip64At)
          .u32(1).bytes,
      );
    }
    const plainCount = zip64 ? U16_MAX : count;
    parts.push(
      new RecordWriter(END_LENGTH + comment.length)
        .u32(END_SIGNATURE)
        .u16(0)
        .u16(0)
        .u16(plainCount)
        .u16(plainCount)
        .u32(zip64 ? U32_MAX : centralSize)
        .u32(zip64 ? U32_MAX : centralOffset)
        .u16(comment.length)
        .put(comment).bytes,
    );
    return parts;
  }

  const HEADER_WINDOW = 64 * 1024;

  // Where every kept entry's record is, found in file order, refusing records that overlap.
  async function keptPlaces(archive, kept) {
    const places = new Map();
    const reader = new WindowedReader(archive.blob, HEADER_WINDOW);
    const inFileOrder = [...kept].sort((a, b) => a.localHeaderOffset - b.localHeaderOffset);
    let previous = null;
    for (const entry of inFileOrder) {
      const place = await archive.place(entry, reader);
      if (previous !== null && places.get(previous).end > entry.localHeaderOffset) {
        throw damaged(`the entries "${previous.name}" and "${entry.name}" overlap`);
      }
      places.set(entry, place);
      previous = entry;
    }
    return places;
  }

  // The edited world as a new zip Blob: every entry of the chosen file copied as it is, in its
  // place, but those of the world's files that changes replaces, which are written anew in their
  // place; then the world's new files, under the world's folder. changes: an array of
  // { path, bytes } or a Map of path to bytes, paths relative to the world's folder.
  // options.compression: "deflate" (the default: each new file deflated where that makes it
  // smaller) or "store"; options.date: the new files' time (default now).
  async function writeEditedWorld(world, changes, options = {}) {
    const settings = {
      compression: options.compression ?? "deflate",
      date: options.date ?? new Date(),
    };
    const archive = world.archive;
    const replaced = new Map();
    const added = [];
    for (const change of normalisedChanges(changes)) {
      const entry = world.entryOf(change.path);
      if (entry === undefined) {
        added.push(change);
      } else {
        replaced.set(entry, change.bytes);
      }
    }
    const places = await keptPlaces(
      archive,
      archive.entries.filter((entry) => !replaced.has(entry)),
    );
    // Each entry's record and where it goes in the new file, entry by entry in file order.
    const parts = [];
    let offset = 0;
    const put = (record, pieces, length) => {
      parts.push(...pieces);
      offset += length;
      return { record, offset: offset - length };
    };
    const placed = new Map();
    const inFileOrder = [...archive.entries].sort(
      (a, b) => a.localHeaderOffset - b.localHeaderOffset,
    );
    for (const entry of inFileOrder) {
      if (replaced.has(entry)) {
        const utf8 = (entry.flags & UTF8_FLAG) !== 0;
        const packed = packedFile(entry.nameBytes, utf8, replaced.get(entry), entry, settings);
        placed.set(entry, put(packed.record, packed.parts, packed.length));
      } else {
        const { end } = places.get(entry);
        const record = archive.blob.slice(entry.localHeaderOffset, end);
        placed.set(entry, put(entry, [record], end - entry.localHeaderOffset));
      }
    }
    const addedPlaced = added.map(({ path, bytes }) => {
      const { nameBytes, utf8 } = newName(world, path);
      const packed = packedFile(nameBytes, utf8, bytes, world.levelDat, settings);
      return put(packed.record, packed.parts, packed.length);
    });

    // The central directory in the chosen file's order, the new files last.
    const centralOffset = offset;
    let entriesInZip64 = false;
    for (const { record, offset: at } of [
      ...archive.entries.map((entry) => placed.get(entry)),
      ...addedPlaced,
    ]) {
      const { bytes, zip64 } = centralRecord(record, at);
      parts.push(bytes);
      offset += bytes.length;
      entriesInZip64 ||= zip64;
    }
    const count = archive.entries.length + added.length;
    parts.push(
      ...endRecords(count, centralOffset, offset - centralOffset, archive.comment, entriesInZip64),
    );
    return new Blob(parts, { type: archive.blob.type || "" });
  }

  // The edited world's file name: the chosen file's name with " (edited)" before its extension,
  // whatever that extension is ("My World.abc" gives "My World (edited).abc"); a name without
  // one, or a dot file's, gets it at the end.
  function editedName(name) {
    const dot = name.lastIndexOf(".");
    if (dot <= 0) {
      return `${name} (edited)`;
    }
    return `${name.slice(0, dot)} (edited)${name.slice(dot)}`;
  }

  const WorldArchive = {
    ArchiveError,
    NOT_A_WORLD,
    openArchive,
    findWorld,
    openWorld,
    writeEditedWorld,
    editedName,
  };

  if (inNode) {
    module.exports = { WorldArchive };
  } else {
    root.WorldArchive = WorldArchive;
  }
})(this);
