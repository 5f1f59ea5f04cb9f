// The page around the tool: the folder the tool runs in, the terminal it talks through, and the
// runs themselves. Each run is a fresh instance of the tool's module (fresh C++ state, as a new
// process would have) on a file system of its own: the page writes the folder's files into it
// before main runs and reads them back once main returns, so a second run finds what the first
// one left, as a second start in a folder does.
(function () {
  "use strict";

  const FOLDER = "/folder";
  const WORLD = "level.dat";
  const START_COPY = "level.dat.copy";
  // The world's database folder, and the file the tool keeps a player's record in as it found
  // it, beside level.dat.
  const DATABASE = "db";
  const KEPT_PLAYER = "player.copy";
  // The start copies of earlier runs that the tool kept under a number: level.dat.copy.N.
  const EARLIER_COPY = /^level\.dat\.copy\.(\d+)$/;
  // The start banner is 39 columns wide: a narrow screen gets a smaller font rather than a
  // broken banner. Longer lines wrap there, at spaces (soft-wrap.js).
  const MIN_COLUMNS = 40;
  const MAX_COLUMNS = 100;
  const FONT_SIZE = 15;
  // xterm.js draws its scroll bar over the right edge of the terminal: no column goes there.
  const SCROLL_BAR_WIDTH = 14;
  const MIN_FONT_SIZE = 9;
  const MIN_ROWS = 6;
  const MAX_ROWS = 32;
  // The share of the screen's height the terminal takes while nothing covers the screen.
  const TERMINAL_SHARE_OF_HEIGHT = 0.55;
  const FONT_FAMILY =
    'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace';
  // How long a download link stays valid once the list that showed it is gone.
  const DOWNLOAD_LINK_LIFETIME_MS = 60000;
  // The file the tool's refusal of a name it does not know sends the player to: the names list.
  const NAMES_FILE = "Hippos Are Pooping NOW";
  // A full reset of the terminal, then Backspace allowed back over a wrapped line break.
  const RESET = "\x1bc\x1b[?45h";
  const UNDERLINE = "\x1b[4m";
  const NO_UNDERLINE = "\x1b[24m";
  const NOT_A_WORLD = "That file is not a world: choose level.dat or a world the game exported.";
  const TOO_LATE = "This run has loaded its level.dat already.";

  const byId = (id) => document.getElementById(id);
  const ui = {
    chooseFile: byId("choose-file"),
    fileInput: byId("file-input"),
    dropZone: byId("drop-zone"),
    openFolder: byId("open-folder"),
    status: byId("status"),
    terminal: byId("terminal"),
    answerForm: byId("answer-form"),
    answer: byId("answer"),
    endInput: byId("end-input"),
    showNames: byId("show-names"),
    names: byId("names"),
    namesList: byId("names-list"),
    closeNames: byId("close-names"),
    files: byId("files"),
    filesHeading: byId("files-heading"),
    fileList: byId("file-list"),
    runAgain: byId("run-again"),
  };

  // The folder between runs: file name to bytes.
  const folder = new Map();
  // What the page knows of the folder's level.dat beyond its bytes: "chosen" (the player put it
  // there and no run has had it yet), "edited" or "unchanged" (by the last run).
  let worldOrigin = null;
  // A real folder opened with "Open a world's folder", and its tool files as last read or
  // written there; the edited world as one file, where the page could not write there.
  let diskFolder = null;
  let onDisk = new Map();
  let diskDownload = null;
  // The world the game exported that the folder holds, while it does: the chosen file, its world
  // (world-archive.js), its level.dat as chosen, and the file offered after a run.
  let exported = null;
  let run = null;
  let downloadUrls = [];
  // What the player last did with a file, for the status line, until the run moves on.
  let note = "";

  const terminal = new Terminal({
    convertEol: true,
    screenReaderMode: true,
    scrollback: 5000,
    fontFamily: FONT_FAMILY,
    fontSize: FONT_SIZE,
    cols: 80,
    rows: 24,
    cursorBlink: false,
    theme: { background: "#000000", foreground: "#e8e8e8" },
  });
  terminal.open(ui.terminal);
  // Tab moves on to the next control, so that the terminal is no trap for the keyboard; the tool
  // takes no tabs that a space would not do.
  terminal.attachCustomKeyEventHandler((event) => event.key !== "Tab");
  terminal.onData((data) => {
    if (run !== null && !run.ended) {
      run.discipline.type(data);
    }
  });

  // --- The status line: what is true now

  // What a run that has not ended is doing, in a sentence.
  function runSentence() {
    if (run === null || run.phase === "starting") {
      return "The tool is starting.";
    }
    if (run.phase === "waiting") {
      return run.question === ""
        ? "The tool waits for an answer."
        : `The tool asks: ${run.question}`;
    }
    return "The tool is working.";
  }

  // The note of what the player last did with a file, and what the run does now; once it has
  // ended, what it left and what to do next.
  function showStatus() {
    if (run !== null && run.phase === "ended") {
      ui.status.textContent = `${run.endMessage} ${note === "" ? run.endAdvice : note}`;
      return;
    }
    let before = note;
    if (before === "" && run !== null && run.phase === "waiting" && !run.answered &&
        !folder.has(WORLD)) {
      before = "Choose your world first.";
    }
    ui.status.textContent = before === "" ? runSentence() : `${before} ${runSentence()}`;
  }

  function setNote(text) {
    note = text;
    showStatus();
  }

  // The status line first, then the state the page's tests wait for.
  function enterPhase(thisRun, phase) {
    thisRun.phase = phase;
    showStatus();
    document.body.dataset.run = phase === "working" ? "running" : phase;
  }

  // The question of a pause: the last line the tool printed, without its trailing spaces.
  function followQuestion(thisRun, text) {
    for (const character of text) {
      if (thisRun.inSequence) {
        thisRun.inSequence = !/[@-~]/.test(character) || character === "[";
        if (!thisRun.inSequence && character === "J") {
          thisRun.question = "";  // the screen was cleared
          thisRun.line = "";
        }
      } else if (character === "\x1b") {
        thisRun.inSequence = true;
      } else if (character === "\n") {
        if (thisRun.line.trim() !== "") {
          thisRun.question = thisRun.line.trim();
        }
        thisRun.line = "";
      } else if (character >= " ") {
        thisRun.line += character;
      }
    }
  }

  function questionOf(thisRun) {
    return thisRun.line.trim() !== "" ? thisRun.line.trim() : thisRun.question;
  }

  // --- What the terminal shows: the tool's output with soft line breaks, and the echo of typing

  const display = {
    // Everything this run has shown, so that another width can show it all again.
    log: [],
    wrapper: new SoftWrap(terminal.cols),

    // A reset terminal for a new run, in order after what is still on its way to it.
    start() {
      this.log = [];
      this.wrapper = new SoftWrap(terminal.cols);
      terminal.write(RESET);
    },

    // The tool's output: the names list's file underlined, as a link (see namesLinks).
    output(text, done) {
      const marked = text.split(NAMES_FILE).join(UNDERLINE + NAMES_FILE + NO_UNDERLINE);
      this.log.push({ text: marked, wrap: true });
      terminal.write(this.wrapper.wrap(marked), done);
    },

    echo(text) {
      this.log.push({ text, wrap: false });
      terminal.write(this.wrapper.follow(text));
    },

    // After a change of columns: the terminal reset and everything written again, wrapped for
    // the new width, in order after whatever is still on its way to the terminal.
    rewrap() {
      this.wrapper = new SoftWrap(terminal.cols);
      let all = RESET;
      for (const { text, wrap } of this.log) {
        all += wrap ? this.wrapper.wrap(text) : this.wrapper.follow(text);
      }
      terminal.write(all);
    },
  };

  // --- Fitting the terminal to the screen

  let fittedWidth = -1;
  // The tallest the page has been at this width: the height with no on-screen keyboard up.
  let tallestHeight = 0;

  function characterWidth(fontSize) {
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${fontSize}px ${FONT_FAMILY}`;
    return context.measureText("W").width;
  }

  // How much of the page's height is visible: above a phone's keyboard, say. In the page's own
  // pixels, as if not zoomed in: a pinch that zooms in does not make the terminal shorter.
  const visibleHeight = () =>
    window.visualViewport ? window.visualViewport.height * window.visualViewport.scale
      : window.innerHeight;
  const zoomedIn = () => window.visualViewport && window.visualViewport.scale > 1.01;

  function fitColumns(outerWidth) {
    const style = getComputedStyle(ui.terminal);
    const width = outerWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
      SCROLL_BAR_WIDTH;
    let fontSize = FONT_SIZE;
    if (width < MIN_COLUMNS * characterWidth(fontSize)) {
      const fitting = width / (MIN_COLUMNS * characterWidth(1));
      fontSize = Math.max(MIN_FONT_SIZE, Math.floor(fitting * 4) / 4);
    }
    const cell = characterWidth(fontSize);
    let columns = Math.min(MAX_COLUMNS, Math.max(MIN_COLUMNS, Math.floor(width / cell)));
    terminal.options.fontSize = fontSize;
    terminal.resize(columns, terminal.rows);
    // The measure above is the canvas's; the terminal's own cells may come out a little wider.
    const screen = ui.terminal.querySelector(".xterm-screen");
    while (screen && screen.getBoundingClientRect().width > width + 0.5 && columns > 10) {
      columns -= 1;
      terminal.resize(columns, terminal.rows);
    }
  }

  // The rows: a little over half the screen, and never more than fit above the answer field in
  // what is visible of the page, so that with a phone's keyboard up the newest line and the
  // answer field show together.
  function fitRows() {
    const screen = ui.terminal.querySelector(".xterm-screen");
    const rowHeight = screen ? screen.getBoundingClientRect().height / terminal.rows : 0;
    if (!(rowHeight > 0)) {
      return;
    }
    const style = getComputedStyle(ui.terminal);
    const formStyle = getComputedStyle(ui.answerForm);
    const around = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) +
      ui.answerForm.offsetHeight + parseFloat(formStyle.marginTop) +
      parseFloat(formStyle.marginBottom);
    const byScreen = Math.floor((tallestHeight * TERMINAL_SHARE_OF_HEIGHT) / rowHeight);
    const byVisible = Math.floor((visibleHeight() - around) / rowHeight);
    const rows = Math.min(MAX_ROWS, Math.max(MIN_ROWS, Math.min(byScreen, byVisible)));
    if (rows !== terminal.rows) {
      terminal.resize(terminal.cols, rows);
    }
  }

  function fitTerminal() {
    const outerWidth = ui.terminal.clientWidth;
    if (outerWidth <= 0) {
      return;
    }
    if (outerWidth !== fittedWidth) {
      fittedWidth = outerWidth;
      tallestHeight = 0;
      const columns = terminal.cols;
      fitColumns(outerWidth);
      if (terminal.cols !== columns) {
        display.rewrap();
      }
    }
    tallestHeight = Math.max(tallestHeight, window.innerHeight);
    fitRows();
  }

  const typingHere = () => ui.answerForm.contains(document.activeElement) ||
    ui.terminal.contains(document.activeElement);

  // While the player types, the newest line and the answer field stay in what is visible:
  // the terminal at its last row, and the page scrolled so that the answer field ends where the
  // visible part of the page does (above a phone's keyboard).
  // A player who zoomed in scrolls the page as they like.
  function keepNewestLineInView() {
    if (!typingHere()) {
      return;
    }
    terminal.scrollToBottom();
    if (zoomedIn()) {
      return;
    }
    const view = window.visualViewport;
    const top = view ? view.offsetTop : 0;
    const bottom = top + visibleHeight();
    const formBottom = ui.answerForm.getBoundingClientRect().bottom;
    const terminalTop = ui.terminal.getBoundingClientRect().top;
    if (formBottom > bottom || terminalTop < top) {
      window.scrollBy(0, formBottom - bottom);
    }
  }

  function onViewportChange() {
    fitTerminal();
    keepNewestLineInView();
  }

  // --- Scrolling the terminal with a swipe

  // A swipe over the terminal scrolls its lines, as the wheel does, while there is more to see
  // in that direction; past its first or last line the swipe scrolls the page instead.
  function scrollBySwipe() {
    let lastY = null;
    let swipeIsTerminals = null;  // decided at the swipe's first move
    let carried = 0;  // pixels moved and not scrolled yet: less than one row
    const rowHeight = () => {
      const screen = ui.terminal.querySelector(".xterm-screen");
      return screen ? screen.getBoundingClientRect().height / terminal.rows : 16;
    };
    ui.terminal.addEventListener("touchstart", (event) => {
      lastY = event.touches.length === 1 ? event.touches[0].clientY : null;
      swipeIsTerminals = null;
      carried = 0;
    }, { passive: true });
    ui.terminal.addEventListener("touchmove", (event) => {
      if (lastY === null || event.touches.length !== 1) {
        return;
      }
      const y = event.touches[0].clientY;
      const moved = y - lastY;
      if (swipeIsTerminals === null) {
        if (moved === 0) {
          return;
        }
        const buffer = terminal.buffer.active;
        swipeIsTerminals = moved > 0 ? buffer.viewportY > 0 : buffer.viewportY < buffer.baseY;
      }
      if (!swipeIsTerminals) {
        return;
      }
      event.preventDefault();
      lastY = y;
      carried += moved;
      const lines = Math.trunc(carried / rowHeight());
      if (lines !== 0) {
        terminal.scrollLines(-lines);
        carried -= lines * rowHeight();
      }
    }, { passive: false });
    const end = () => {
      lastY = null;
    };
    ui.terminal.addEventListener("touchend", end, { passive: true });
    ui.terminal.addEventListener("touchcancel", end, { passive: true });
  }

  // --- The names list

  function showNames() {
    if (!ui.names.open) {
      ui.names.showModal();
    }
    ui.namesList.scrollTop = 0;
  }

  // The names list's file, wherever the terminal shows it, is a link that opens the list. A
  // line may wrap: the link is found in the whole line, concealed cells (soft breaks) left out.
  function namesLinks(bufferLineNumber) {
    const buffer = terminal.buffer.active;
    const row = bufferLineNumber - 1;
    let first = row;
    while (first > 0 && buffer.getLine(first)?.isWrapped) {
      first -= 1;
    }
    let last = row;
    while (buffer.getLine(last + 1)?.isWrapped) {
      last += 1;
    }
    let text = "";
    const cells = [];  // where each character of text is: { x, y }, both from 1
    for (let y = first; y <= last; y += 1) {
      const line = buffer.getLine(y);
      for (let x = 0; line && x < line.length; x += 1) {
        const cell = line.getCell(x);
        if (cell.getWidth() === 0 || cell.isInvisible()) {
          continue;
        }
        const characters = cell.getChars() || " ";
        text += characters;
        for (let i = 0; i < characters.length; i += 1) {
          cells.push({ x: x + 1, y: y + 1 });
        }
      }
    }
    const links = [];
    for (let at = text.indexOf(NAMES_FILE); at >= 0; at = text.indexOf(NAMES_FILE, at + 1)) {
      const start = cells[at];
      const end = cells[at + NAMES_FILE.length - 1];
      if (start.y <= bufferLineNumber && end.y >= bufferLineNumber) {
        links.push({
          range: { start, end },
          text: NAMES_FILE,
          activate: showNames,
          decorations: { pointerCursor: true, underline: true },
        });
      }
    }
    return links;
  }

  // --- Output and input of a run

  function writeOutput(thisRun, byte) {
    thisRun.transcript.push(byte);
    thisRun.pending.push(byte);
    if (byte === 10) {
      flushOutput(thisRun);
    }
  }

  // Hands what the tool wrote to the terminal; resolves once the terminal shows it.
  function flushOutput(thisRun) {
    if (thisRun.pending.length > 0) {
      const text = thisRun.decoder.decode(Uint8Array.from(thisRun.pending), { stream: true });
      thisRun.pending = [];
      followQuestion(thisRun, text);
      thisRun.shown = new Promise((resolve) => display.output(text, resolve));
    }
    return thisRun.shown;
  }

  // The tool's standard input waits here for the next bytes the line discipline hands over.
  async function readInput(thisRun, capacity) {
    await flushOutput(thisRun);
    if (!thisRun.discipline.ready) {
      thisRun.reads += 1;
      document.body.dataset.reads = String(thisRun.reads);
      thisRun.question = questionOf(thisRun);
      enterPhase(thisRun, "waiting");
      keepNewestLineInView();
    }
    const bytes = await thisRun.discipline.read(capacity);
    if (bytes.length > 0 && !thisRun.answered) {
      // The first answer ends the first pause, and from here on the tool may open level.dat.
      thisRun.answered = true;
      updateWorldControls();
    }
    if (thisRun.discipline.ended) {
      ui.answerForm.inert = true;
    }
    note = "";
    enterPhase(thisRun, "working");
    return bytes;
  }

  // --- The folder

  // A file of the folder whose bytes the page has not read: one of the files of a world the game
  // exported, still packed in the chosen file, or of a world's folder the player opened. Known by
  // its size and fetched whenever something needs its bytes: the tool opening it, a download, a
  // save. origin is where it came from, as a path in the world, so that a file still at that
  // path is known to be unchanged (a file the tool renamed keeps its origin, at its new path).
  class LaterFile {
    constructor(size, read, origin) {
      this.size = size;
      this.read = read;
      this.origin = origin;
    }
  }

  const sizeOf = (file) => (file instanceof LaterFile ? file.size : file.length);
  const bytesOf = async (file) => (file instanceof LaterFile ? file.read() : file);
  const isUnchangedAt = (path, file) => file instanceof LaterFile && file.origin === path;

  // The names a run of the tool reads or writes: the world, its copies and the working files,
  // and the world's database folder.
  function isToolFile(name) {
    return name === WORLD || name.startsWith(WORLD + ".") || name === "levelhealth.dat" ||
      name === KEPT_PLAYER || name.startsWith(KEPT_PLAYER + ".");
  }
  const isDatabaseFile = (path) => path.startsWith(DATABASE + "/");

  // Emscripten's error number for "Input/output error", which a file read before the page has
  // fetched it gives (the tool fetches every file it opens, so no read should ever get it).
  const EIO = 29;

  function emptyFolder(FS, path) {
    for (const name of FS.readdir(path)) {
      if (name === "." || name === "..") {
        continue;
      }
      const inside = `${path}/${name}`;
      if (FS.isDir(FS.stat(inside).mode)) {
        emptyFolder(FS, inside);
        FS.rmdir(inside);
      } else {
        FS.unlink(inside);
      }
    }
  }

  function makeFoldersFor(FS, path) {
    const steps = path.split("/").slice(0, -1);
    let folderPath = FOLDER;
    for (const step of steps) {
      folderPath += `/${step}`;
      if (!FS.analyzePath(folderPath).exists) {
        FS.mkdir(folderPath);
      }
    }
  }

  // A file the page has not read, in the module's file system: its name and size, read-only (so
  // that nothing there can change it unseen), its bytes fetched when the tool opens it.
  function placeLaterFile(FS, path, file) {
    FS.writeFile(path, new Uint8Array(0));
    FS.chmod(path, 0o444);
    const node = FS.lookupPath(path).node;
    node.usedBytes = file.size;
    node.zorvLater = file;
    node.zorvStreamOps = node.stream_ops;
    node.stream_ops = Object.assign({}, node.stream_ops, {
      read() {
        throw new FS.ErrnoError(EIO);
      },
    });
  }

  function writeFolderInto(FS) {
    emptyFolder(FS, FOLDER);
    for (const [path, file] of folder) {
      makeFoldersFor(FS, path);
      if (file instanceof LaterFile) {
        placeLaterFile(FS, `${FOLDER}/${path}`, file);
      } else {
        FS.writeFile(`${FOLDER}/${path}`, file);
      }
    }
  }

  // The module's file system's node of a file the page has yet to read for the tool, or null.
  function nodeToFetch(thisRun, name) {
    try {
      const { node } = thisRun.module.FS.lookupPath(name);
      return node.zorvLater !== undefined && !node.zorvFetched ? node : null;
    } catch {
      return null;  // not there: the tool's open says so
    }
  }

  // What the module's file system answers the tool before it opens a file the page has not read
  // (FileSystem-posix.cpp): 0 once the file's bytes are there, 1 when they could not be read, 2
  // when they are damaged, 3 when there was no room for them.
  async function fetchFileFor(thisRun, name) {
    const node = nodeToFetch(thisRun, name);
    if (node === null) {
      return 0;
    }
    const file = node.zorvLater;
    let bytes;
    try {
      bytes = await file.read();
    } catch (error) {
      console.warn(`Could not read ${name}: ${error.message}`);
      return error instanceof RangeError ? 3 : error && error.code === "bad-crc" ? 2 : 1;
    }
    if (bytes.length !== file.size) {
      return 1;
    }
    node.contents = bytes;
    node.usedBytes = bytes.length;
    node.stream_ops = node.zorvStreamOps;
    node.zorvFetched = true;
    thisRun.fetched.push(name);
    return 0;
  }

  // The folder as the run left it. A file the page had not read that is still there stays unread
  // (the tool read some of them, and can change none of them: they are read-only), so a large
  // world is never whole in the page's memory.
  function readFolderFrom(FS) {
    folder.clear();
    const walk = (path, prefix) => {
      for (const name of FS.readdir(path).sort()) {
        if (name === "." || name === "..") {
          continue;
        }
        const inside = `${path}/${name}`;
        const node = FS.lookupPath(inside).node;
        if (FS.isDir(node.mode)) {
          walk(inside, `${prefix}${name}/`);
        } else if (FS.isFile(node.mode)) {
          const later = node.zorvLater;
          folder.set(`${prefix}${name}`, later !== undefined && node.usedBytes === later.size
            ? later : FS.readFile(inside));
        }
      }
    };
    walk(FOLDER, "");
  }

  // Until the tool has had the answer to its first pause, a chosen world goes into this run.
  function worldCanChange() {
    return run === null || run.ended || !run.answered;
  }

  function updateWorldControls() {
    const open = worldCanChange();
    ui.chooseFile.disabled = !open;
    ui.openFolder.disabled = !open;
    ui.dropZone.setAttribute("aria-disabled", String(!open));
  }

  function folderChanged() {
    if (run !== null && run.module !== null && !run.ended) {
      writeFolderInto(run.module.FS);
    }
    if (run !== null && run.ended) {
      showFiles();
    }
  }

  // The size of bytes, a Blob or a file the page has not read.
  function describeSize(file) {
    const size = file instanceof Blob ? file.size : sizeOf(file);
    return size === 1 ? "1 byte" : `${size.toLocaleString("en")} bytes`;
  }

  // --- The file the player chooses

  function tooLate(what) {
    setNote(`${TOO_LATE} ${what} again once it has ended.`);
  }

  // A chosen or dropped file: its first bytes decide what it is (file-intake.js), and only a
  // world enters the folder. An exported world, once the page can unpack one, goes in through
  // takeExportedWorld.
  async function takeChosenFile(file) {
    if (!worldCanChange()) {
      tooLate("Choose the file");
      return;
    }
    let kind;
    try {
      const head = await file.slice(0, FileIntake.HEAD_LENGTH).arrayBuffer();
      kind = FileIntake.kindOfFile(new Uint8Array(head));
    } catch (error) {
      setNote(`Could not read ${file.name}: ${error.message}`);
      return;
    }
    if (kind === FileIntake.FileKind.WORLD) {
      await takeWorldFile(file);
    } else if (kind === FileIntake.FileKind.EXPORTED_WORLD) {
      await takeExportedWorld(file);
    } else {
      setNote(NOT_A_WORLD);
    }
  }

  // A world the game exported: one zip file of the world's folder (world-archive.js). Its
  // level.dat is read at once, and must be a world; its other files enter the folder by name and
  // size alone, to be read when the tool opens them. A file that holds no world is refused before
  // anything enters the folder.
  async function takeExportedWorld(file) {
    let world;
    let levelDat;
    try {
      world = await WorldArchive.openWorld(file);
      levelDat = await world.read(WORLD);
    } catch (error) {
      setNote(error instanceof WorldArchive.ArchiveError ? error.message
        : `Could not read ${file.name}: ${error.message}`);
      return;
    }
    if (FileIntake.kindOfFile(levelDat.subarray(0, FileIntake.HEAD_LENGTH)) !==
        FileIntake.FileKind.WORLD) {
      setNote(NOT_A_WORLD);
      return;
    }
    if (!worldCanChange()) {
      tooLate("Choose the file");
      return;
    }
    forgetWorld();
    for (const { path, size } of world.files) {
      if (path === WORLD) {
        folder.set(WORLD, levelDat);
      } else if (isToolFile(path) || isDatabaseFile(path)) {
        folder.set(path, new LaterFile(size, () => world.read(path), path));
      }
    }
    exported = { file, world, levelDat, download: null };
    worldOrigin = "chosen";
    folderChanged();
    const inside = world.hasDatabase ? ", with its database" : "";
    setNote(
      run !== null && !run.ended
        ? `level.dat of ${file.name}${inside} is ready.`
        : `level.dat of ${file.name}${inside} is in the folder: press Run again to use it.`
    );
  }

  // A new world for the folder: nothing of the last one stays, so that no file of one world
  // is taken for a file of another.
  function forgetWorld() {
    folder.clear();
    exported = null;
    diskFolder = null;
    onDisk = new Map();
    diskDownload = null;
  }

  async function takeWorldFile(file) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      setNote(`Could not read ${file.name}: ${error.message}`);
      return;
    }
    if (!worldCanChange()) {
      tooLate("Choose the file");
      return;
    }
    // A level.dat alone after a world with its database: that database is another world's.
    if (exported !== null) {
      forgetWorld();
    }
    folder.set(WORLD, bytes);
    worldOrigin = "chosen";
    folderChanged();
    const renamed = file.name === WORLD ? "" : ` (from ${file.name})`;
    setNote(
      run !== null && !run.ended
        ? `level.dat${renamed} is ready, ${describeSize(bytes)}.`
        : `level.dat${renamed} is in the folder, ${describeSize(bytes)}: press Run again to use it.`
    );
  }

  // --- A real folder, where the browser lets the page work on one

  // The files of a folder the player opened, by their paths in it: the tool's files beside
  // level.dat read at once (they are small, and the page compares them after a run), the
  // database's known by their sizes and read when the tool opens them.
  async function filesOfDiskFolder(handle) {
    const found = new Map();
    const readFile = (entry) => async () =>
      new Uint8Array(await (await entry.getFile()).arrayBuffer());
    const listDatabase = async (directory, prefix) => {
      for await (const [name, entry] of directory.entries()) {
        if (entry.kind === "directory") {
          await listDatabase(entry, `${prefix}${name}/`);
        } else {
          const { size } = await entry.getFile();
          found.set(`${prefix}${name}`, new LaterFile(size, readFile(entry), `${prefix}${name}`));
        }
      }
    };
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind === "file" && isToolFile(name)) {
        found.set(name, await readFile(entry)());
      } else if (entry.kind === "directory" && name === DATABASE) {
        await listDatabase(entry, `${DATABASE}/`);
      }
    }
    return found;
  }

  async function openDiskFolder() {
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: "zorv-world", mode: "readwrite" });
    } catch (error) {
      if (error.name !== "AbortError") {
        setNote(`Could not open the folder: ${error.message}`);
      }
      return;
    }
    let found;
    try {
      found = await filesOfDiskFolder(handle);
    } catch (error) {
      setNote(`Could not read the folder ${handle.name}: ${error.message}`);
      return;
    }
    if (!worldCanChange()) {
      tooLate("Open the folder");
      return;
    }
    forgetWorld();
    diskFolder = handle;
    onDisk = new Map(found);
    for (const [name, file] of found) {
      folder.set(name, file);
    }
    worldOrigin = "chosen";
    folderChanged();
    const world = found.has(WORLD) ? "" : " It has no level.dat yet.";
    setNote(`Working in the folder ${handle.name}: what the tool changes is saved there.${world}`);
  }

  function sameBytes(a, b) {
    if (!(a instanceof Uint8Array) || !(b instanceof Uint8Array) || a.length !== b.length) {
      return false;
    }
    for (let i = 0; i < a.length; i += 1) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  // Whether the page may write in the folder: asked of the browser, which may have been told no.
  async function mayWriteIn(handle) {
    if (typeof handle.queryPermission !== "function") {
      return true;
    }
    return (await handle.queryPermission({ mode: "readwrite" })) === "granted";
  }

  async function writeFileAt(root, path, bytes) {
    const steps = path.split("/");
    let directory = root;
    for (const step of steps.slice(0, -1)) {
      directory = await directory.getDirectoryHandle(step, { create: true });
    }
    const handle = await directory.getFileHandle(steps.at(-1), { create: true });
    const writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
  }

  async function removeFileAt(root, path) {
    const steps = path.split("/");
    let directory = root;
    for (const step of steps.slice(0, -1)) {
      directory = await directory.getDirectoryHandle(step);
    }
    await directory.removeEntry(steps.at(-1));
  }

  // Writes what the run changed into the real folder as the tool writes it into its own: new
  // files only (the new log among them), level.dat last, once its copy is there, and removes what
  // the run removed. Each file is replaced whole when its writer closes. A file the run moved is
  // read from its old place before anything is written. Where the page may not write there, the
  // edited world is offered as one file instead (diskDownload).
  async function saveToDiskFolder() {
    const changed = [...folder.keys()].filter((path) => {
      const file = folder.get(path);
      return file instanceof LaterFile ? file.origin !== path : !sameBytes(onDisk.get(path), file);
    });
    changed.sort((a, b) => (a === WORLD) - (b === WORLD));
    const removed = [...onDisk.keys()].filter((path) => !folder.has(path));
    if (changed.length === 0 && removed.length === 0) {
      return `Nothing in the folder ${diskFolder.name} changed.`;
    }
    const name = diskFolder.name;
    let written = 0;
    try {
      if (!(await mayWriteIn(diskFolder))) {
        throw new Error("the browser does not let this page write there");
      }
      const bytes = new Map();
      for (const path of changed) {
        bytes.set(path, await bytesOf(folder.get(path)));
      }
      for (const path of changed) {
        await writeFileAt(diskFolder, path, bytes.get(path));
        folder.set(path, bytes.get(path));
        onDisk.set(path, bytes.get(path));
        written += 1;
      }
      for (const path of removed) {
        await removeFileAt(diskFolder, path);
        onDisk.delete(path);
      }
    } catch (error) {
      try {
        await offerFolderAsOneFile();
      } catch (zipError) {
        return `Could not save into the folder ${name} (${error.message}), nor make your ` +
          `edited world into one file (${zipError.message}).`;
      }
      const partly = written === 0 ? "nothing was changed there"
        : `only ${changed.slice(0, written).join(", ")} ${written === 1 ? "was" : "were"} saved`;
      return `Could not save into the folder ${name} (${error.message}), so ${partly}. ` +
        "Your edited world is below, as one file.";
    }
    return `Saved into the folder ${name}: ${[...changed, ...removed].join(", ")}.`;
  }

  // The world of a folder the page could not write, with the run's changes, as one zip file
  // holding every file of the folder (the ones the tool never read too), made with fflate.
  async function offerFolderAsOneFile() {
    const parts = [];
    let failed = null;
    const zip = new fflate.Zip((error, chunk) => {
      if (error) {
        failed = error;
      } else {
        parts.push(chunk);
      }
    });
    const add = (path, bytes) => {
      const entry = new fflate.ZipPassThrough(path);
      zip.add(entry);
      entry.push(bytes, true);
    };
    const inFolder = new Set(folder.keys());
    const walk = async (directory, prefix) => {
      for await (const [name, entry] of directory.entries()) {
        const path = `${prefix}${name}`;
        if (entry.kind === "directory") {
          await walk(entry, `${path}/`);
        } else if (!inFolder.has(path) && !onDisk.has(path)) {
          add(path, new Uint8Array(await (await entry.getFile()).arrayBuffer()));
        }
      }
    };
    await walk(diskFolder, "");
    for (const [path, file] of folder) {
      add(path, await bytesOf(file));
    }
    zip.end();
    if (failed !== null) {
      throw failed;
    }
    diskDownload = {
      blob: new Blob(parts, { type: "application/zip" }),
      name: `${diskFolder.name} (edited).zip`,
    };
  }

  // --- The list of files after a run

  const WORLD_LABELS = {
    edited: "your edited world",
    unchanged: "your world, unchanged",
    chosen: "the world you chose, for the next run",
  };

  // What a file of the folder is, in the player's words.
  function labelOf(name) {
    if (name === WORLD) {
      return WORLD_LABELS[worldOrigin] || WORLD_LABELS.chosen;
    }
    if (name === START_COPY) {
      return "the world as loaded";
    }
    if (name === KEPT_PLAYER) {
      return "the player as the tool found it";
    }
    return "a working file the tool left";
  }

  // One file to download: what it is (label, or null), its name and its size.
  function downloadItem(name, label, blob) {
    const item = document.createElement("li");
    const text = document.createElement("span");
    text.className = "file-text";
    if (label !== null) {
      const what = document.createElement("span");
      what.className = "file-label";
      what.textContent = label;
      text.append(what);
    }
    const fileName = document.createElement("span");
    fileName.className = "file-name";
    fileName.textContent = name;
    text.append(fileName, `, ${describeSize(blob)}`);
    const link = document.createElement("a");
    link.className = "download";
    link.textContent = "Download";
    link.setAttribute("aria-label", `Download ${name}${label === null ? "" : `, ${label}`}`);
    link.download = name;
    link.href = URL.createObjectURL(blob);
    downloadUrls.push(link.href);
    item.append(text, link);
    return item;
  }

  const fileItem = (name, label) => downloadItem(name, label,
    new Blob([folder.get(name)], { type: "application/octet-stream" }));

  // The world the game exported, as one file of the same kind: after a run that changed it, the
  // chosen file with the tool's changes; else the chosen file as it is.
  function exportedWorldItem() {
    const { name, label, blob } = exported.download ||
      { name: exported.file.name, label: WORLD_LABELS.chosen, blob: exported.file };
    return downloadItem(name, label, blob);
  }

  // The files worth a download, each told by what it is: the world, the world as loaded, then
  // the earlier worlds the tool kept, newest first, and anything else. Empty files stay in the
  // folder for the next run but are not offered: there is nothing in them to keep. The
  // database's files are offered only as part of the world, in one file: an exported world, or
  // the world of a folder the page could not write.
  function showFiles() {
    const stale = downloadUrls;
    downloadUrls = [];
    setTimeout(() => stale.forEach((url) => URL.revokeObjectURL(url)), DOWNLOAD_LINK_LIFETIME_MS);
    ui.fileList.replaceChildren();
    if (exported !== null) {
      ui.fileList.append(exportedWorldItem());
      ui.files.hidden = false;
      return;
    }
    if (diskDownload !== null) {
      ui.fileList.append(downloadItem(diskDownload.name, WORLD_LABELS.edited, diskDownload.blob));
    }
    const offered = [...folder.keys()].filter((name) => !isDatabaseFile(name) &&
      folder.get(name) instanceof Uint8Array && folder.get(name).length > 0);
    const earlier = offered.filter((name) => EARLIER_COPY.test(name)).sort(
      (a, b) => Number(EARLIER_COPY.exec(b)[1]) - Number(EARLIER_COPY.exec(a)[1]));
    const others = offered.filter((name) => name !== WORLD && name !== START_COPY &&
      !EARLIER_COPY.test(name)).sort();
    for (const name of [WORLD, START_COPY].filter((name) => offered.includes(name))) {
      ui.fileList.append(fileItem(name, labelOf(name)));
    }
    if (earlier.length > 0) {
      const group = document.createElement("li");
      group.className = "file-group";
      const heading = document.createElement("span");
      heading.className = "file-label";
      heading.textContent = `earlier worlds (${earlier.length})`;
      const list = document.createElement("ul");
      list.append(...earlier.map((name) => fileItem(name, null)));
      group.append(heading, list);
      ui.fileList.append(group);
    }
    for (const name of others) {
      ui.fileList.append(fileItem(name, labelOf(name)));
    }
    if (offered.length === 0 && diskDownload === null) {
      const item = document.createElement("li");
      item.textContent = "There is no file to download: the folder holds no world.";
      ui.fileList.append(item);
    }
    ui.files.hidden = false;
  }

  // After a run on a world the game exported: what to offer. The world changed when its
  // level.dat or a file of its database did; the new file then keeps every entry of the chosen
  // one byte for byte but those the run replaced, and adds the run's new files (the new log, the
  // player as found, the start copy) under the world's folder.
  async function prepareExportedWorld() {
    const changes = [...folder].filter(([path, file]) => !isUnchangedAt(path, file) &&
      !(path === WORLD && sameBytes(file, exported.levelDat)));
    const worldChanged = changes.some(([path]) => path === WORLD || isDatabaseFile(path));
    if (!worldChanged) {
      exported.download = { name: exported.file.name, label: WORLD_LABELS.unchanged,
        blob: exported.file };
      return;
    }
    const files = [];
    for (const [path, file] of changes) {
      files.push({ path, bytes: await bytesOf(file) });
    }
    exported.download = {
      name: WorldArchive.editedName(exported.file.name),
      label: WORLD_LABELS.edited,
      blob: await WorldArchive.writeEditedWorld(exported.world, files),
    };
  }

  // The list of files in view once a run has ended: all of it where it fits, else its top.
  function bringFilesIntoView() {
    const fits = ui.files.getBoundingClientRect().height <= visibleHeight();
    ui.files.scrollIntoView({ block: fits ? "end" : "start" });
    // The page scrolls by whole device pixels: a list that ends between two is moved up whole.
    const below = ui.files.getBoundingClientRect().bottom - visibleHeight();
    if (fits && below > 0) {
      window.scrollBy(0, Math.ceil(below));
    }
    ui.filesHeading.focus({ preventScroll: true });
  }

  // --- Runs

  async function startRun() {
    const thisRun = {
      discipline: new LineDiscipline((text) => display.echo(text)),
      module: null,
      decoder: new TextDecoder(),
      transcript: [],
      pending: [],
      shown: Promise.resolve(),
      reads: 0,
      answered: false,
      ended: false,
      phase: "starting",
      // The question of the pause, and what the tool has printed of its current line.
      question: "",
      line: "",
      inSequence: false,
      endMessage: "",
      endAdvice: "",
      fetched: [],
    };
    run = thisRun;
    note = "";
    ui.files.hidden = true;
    ui.answerForm.inert = false;
    ui.runAgain.disabled = true;
    updateWorldControls();
    enterPhase(thisRun, "starting");
    document.body.dataset.reads = "0";
    display.start();
    let failure = null;
    // A module that aborts, or a read of its input that fails (neither ever should), leaves
    // main's promise pending for ever: the run ends there, and the folder is still read back.
    let aborted;
    const abort = new Promise((resolve, reject) => {
      aborted = reject;
    });
    thisRun.fail = (error) => aborted(error);
    try {
      thisRun.module = await createZorvModule({
        stdout: (byte) => writeOutput(thisRun, byte),
        stderr: (byte) => writeOutput(thisRun, byte),
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onAbort: (what) => aborted(new Error(String(what))),
        zorvUnpackBlock: BlockUnpacking.unpack,
        zorvMustFetch: (name) => nodeToFetch(thisRun, name) !== null,
        zorvFetchFile: (name) => fetchFileFor(thisRun, name),
        zorvReadInput: (capacity) =>
          readInput(thisRun, capacity).catch((error) => {
            thisRun.fail(error);
            return new Promise(() => {});  // the module is done with
          }),
      });
      const FS = thisRun.module.FS;
      FS.mkdir(FOLDER);
      writeFolderInto(FS);
      FS.chdir(FOLDER);
      enterPhase(thisRun, "working");
      await Promise.race([
        thisRun.module.ccall("main", "number", ["number", "number"], [0, 0], { async: true }),
        abort,
      ]);
    } catch (error) {
      failure = error;
    }
    await flushOutput(thisRun);
    // The echo of the last answer too, when the tool printed nothing after it.
    await new Promise((resolve) => terminal.write("", resolve));
    // The folder's level.dat is what the run had: nothing can replace it after the first answer.
    const worldGiven = folder.get(WORLD);
    if (thisRun.module !== null) {
      readFolderFrom(thisRun.module.FS);
    }
    if (folder.has(WORLD)) {
      worldOrigin = sameBytes(worldGiven, folder.get(WORLD)) ? "unchanged" : "edited";
    }
    thisRun.module = null;
    thisRun.ended = true;
    ui.answerForm.inert = true;
    thisRun.endMessage = failure === null
      ? "The run has ended."
      : `The tool stopped with an error (${(failure && failure.message) || failure}).`;
    thisRun.endAdvice = await whatTheRunLeft();
    showFiles();
    ui.runAgain.disabled = false;
    updateWorldControls();
    note = "";
    enterPhase(thisRun, "ended");
    bringFilesIntoView();
  }

  // Where the run's changes go once it has ended, and what the player does next, in a sentence:
  // into the folder the player opened, into the world the game exported as a new file of its
  // own, or into the files to download.
  async function whatTheRunLeft() {
    if (diskFolder !== null) {
      diskDownload = null;
      try {
        return await saveToDiskFolder();
      } catch (error) {
        return `Could not save into the folder ${diskFolder.name}: ${error.message}.`;
      }
    }
    if (exported !== null) {
      try {
        await prepareExportedWorld();
      } catch (error) {
        exported.download = null;
        return `Could not write the edited world: ${error.message}.`;
      }
      return exported.download.label === WORLD_LABELS.edited
        ? "Download your edited world and open it on your device to import it into the game, " +
          "or run again."
        : "Nothing in the world changed, so there is nothing to import. Run again to edit it.";
    }
    return "Download the files you need, or run again.";
  }

  // --- Controls

  function takeFromFileInput() {
    const file = ui.fileInput.files[0];
    ui.fileInput.value = "";
    if (file) {
      takeChosenFile(file);
    }
  }
  ui.chooseFile.addEventListener("click", () => ui.fileInput.click());
  ui.fileInput.addEventListener("change", takeFromFileInput);

  // The whole page takes a dropped file: one dropped beside the zone must not make the browser
  // leave the page for it.
  const carriesFiles = (event) =>
    event.dataTransfer && [...event.dataTransfer.types].includes("Files");
  window.addEventListener("dragover", (event) => {
    if (carriesFiles(event)) {
      event.preventDefault();
      event.dataTransfer.dropEffect = worldCanChange() ? "copy" : "none";
      ui.dropZone.classList.add("dragging");
    }
  });
  window.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) {
      ui.dropZone.classList.remove("dragging");
    }
  });
  window.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) {
      return;
    }
    event.preventDefault();
    ui.dropZone.classList.remove("dragging");
    const file = event.dataTransfer.files[0];
    if (file) {
      takeChosenFile(file);
    }
  });

  if (typeof window.showDirectoryPicker === "function") {
    ui.openFolder.hidden = false;
    ui.openFolder.addEventListener("click", openDiskFolder);
  }

  ui.answerForm.addEventListener("submit", (event) => {
    event.preventDefault();
    if (run !== null && !run.ended) {
      terminal.scrollToBottom();
      run.discipline.typeLine(ui.answer.value);
    }
    ui.answer.value = "";
  });
  ui.endInput.addEventListener("click", () => {
    if (run !== null && !run.ended) {
      terminal.scrollToBottom();
      run.discipline.type(ui.answer.value.replace(/[\r\n]/g, " ") + "\x04");
    }
    ui.answer.value = "";
  });
  ui.answer.addEventListener("focus", keepNewestLineInView);
  ui.runAgain.addEventListener("click", () => {
    startRun();
    terminal.focus();
  });
  ui.filesHeading.tabIndex = -1;

  ui.namesList.textContent = window.zorvNamesList;
  ui.showNames.addEventListener("click", showNames);
  ui.closeNames.addEventListener("click", () => ui.names.close());
  // A tap beside the list, on the dialog's backdrop, closes it too.
  ui.names.addEventListener("click", (event) => {
    if (event.target === ui.names) {
      ui.names.close();
    }
  });
  terminal.registerLinkProvider({
    provideLinks: (bufferLineNumber, callback) => callback(namesLinks(bufferLineNumber)),
  });

  scrollBySwipe();
  window.addEventListener("resize", onViewportChange);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", onViewportChange);
  }
  fitTerminal();

  // For the page's own browser tests: the terminal, the bytes the current run has written, and
  // the folder's files with their sizes.
  window.zorvPage = {
    terminal,
    transcript: () => (run === null ? [] : run.transcript.slice()),
    folder: () => Object.fromEntries([...folder].map(([name, file]) => [name, sizeOf(file)])),
    // The files of the folder the current run had the page read for it, in order.
    fetched: () => (run === null ? [] : run.fetched.slice()),
  };

  startRun();
  // A file chosen while the page was still loading, before it listened for one.
  takeFromFileInput();
})();
