// What a file the player chose (with the chooser, or dropped on the page) is, told by its first
// bytes and never by its name: a world file, which goes into the folder as level.dat; a world
// the game exported, one ZIP file of the world's folder; or neither, which the page refuses
// before it enters the folder, so that nothing in the folder is touched for it.
(function (root) {
  "use strict";

  const WORLD = "world";
  const EXPORTED_WORLD = "exported world";
  const NOT_A_WORLD = "not a world";

  // How many bytes of a file kindOfFile needs to see.
  const HEAD_LENGTH = 9;

  // A world file: the 8-byte header (storage version, then the length of what follows), then the
  // root compound's type byte, 10; no gzip file (1F 8B), which the tool takes for no world.
  const ROOT_COMPOUND = 10;
  const isGzip = (head) => head.length >= 2 && head[0] === 0x1f && head[1] === 0x8b;

  // A ZIP file starts with a local file header, "PK\3\4", or, with no entries at all, with the
  // end of its central directory, "PK\5\6".
  function isZip(head) {
    return (
      head.length >= 4 &&
      head[0] === 0x50 &&
      head[1] === 0x4b &&
      ((head[2] === 3 && head[3] === 4) || (head[2] === 5 && head[3] === 6))
    );
  }

  // The kind of a file whose first bytes are head (at least HEAD_LENGTH of them, when the file
  // has that many).
  function kindOfFile(head) {
    if (head.length >= HEAD_LENGTH && head[8] === ROOT_COMPOUND && !isGzip(head)) {
      return WORLD;
    }
    return isZip(head) ? EXPORTED_WORLD : NOT_A_WORLD;
  }

  const exported = {
    FileKind: { WORLD, EXPORTED_WORLD, NOT_A_WORLD },
    HEAD_LENGTH,
    kindOfFile,
  };
  if (typeof module === "object" && module.exports) {
    module.exports = exported;
  } else {
    root.FileIntake = exported;
  }
})(this);
