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
  // A real folder opened with "Open folder", and its tool files as last read or written there.
  let diskFolder = null;
  let onDisk = new Map();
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
      before = "Choose your level.dat first.";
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

  // The names a run of the tool reads or writes: the world, its copies and the working files.
  function isToolFile(name) {
    return name === WORLD || name.startsWith(WORLD + ".") || name === "levelhealth.dat";
  }

  function writeFolderInto(FS) {
    for (const name of FS.readdir(FOLDER)) {
      const path = `${FOLDER}/${name}`;
      if (name !== "." && name !== ".." && FS.isFile(FS.stat(path).mode)) {
        FS.unlink(path);
      }
    }
    for (const [name, bytes] of folder) {
      FS.writeFile(`${FOLDER}/${name}`, bytes);
    }
  }

  function readFolderFrom(FS) {
    folder.clear();
    for (const name of FS.readdir(FOLDER)) {
      const path = `${FOLDER}/${name}`;
      if (name !== "." && name !== ".." && FS.isFile(FS.stat(path).mode)) {
        folder.set(name, FS.readFile(path));
      }
    }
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

  function describeSize(bytes) {
    return bytes.length === 1 ? "1 byte" : `${bytes.length.toLocaleString("en")} bytes`;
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

  // A world the game exported: one ZIP file of the world's folder. The page does not unpack
  // one yet, so it is refused as any other file that is no world, before anything enters the
  // folder.
  async function takeExportedWorld(file) {
    void file;
    setNote(NOT_A_WORLD);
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
    const found = new Map();
    try {
      for await (const [name, entry] of handle.entries()) {
        if (entry.kind === "file" && isToolFile(name)) {
          const file = await entry.getFile();
          found.set(name, new Uint8Array(await file.arrayBuffer()));
        }
      }
    } catch (error) {
      setNote(`Could not read the folder ${handle.name}: ${error.message}`);
      return;
    }
    if (!worldCanChange()) {
      tooLate("Open the folder");
      return;
    }
    diskFolder = handle;
    onDisk = new Map(found);
    folder.clear();
    for (const [name, bytes] of found) {
      folder.set(name, bytes);
    }
    worldOrigin = "chosen";
    folderChanged();
    const world = found.has(WORLD) ? "" : " It has no level.dat yet.";
    setNote(`Working in the folder ${handle.name}: what the tool changes is saved there.${world}`);
  }

  function sameBytes(a, b) {
    if (a === undefined || b === undefined || a.length !== b.length) {
      return false;
    }
    for (let i = 0; i < a.length; i += 1) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  // Writes what the run changed into the real folder: level.dat last, once its copy is there,
  // and removes what the run removed. Each file is replaced whole when its writer closes.
  async function saveToDiskFolder() {
    const changed = [...folder.keys()].filter(
      (name) => !sameBytes(onDisk.get(name), folder.get(name)));
    changed.sort((a, b) => (a === WORLD) - (b === WORLD));
    const removed = [...onDisk.keys()].filter((name) => !folder.has(name));
    try {
      for (const name of changed) {
        const handle = await diskFolder.getFileHandle(name, { create: true });
        const writable = await handle.createWritable();
        await writable.write(folder.get(name));
        await writable.close();
        onDisk.set(name, folder.get(name));
      }
      for (const name of removed) {
        await diskFolder.removeEntry(name);
        onDisk.delete(name);
      }
    } catch (error) {
      return `Could not save into the folder ${diskFolder.name}: ${error.message}. ` +
        "The files can still be downloaded below.";
    }
    if (changed.length === 0 && removed.length === 0) {
      return `Nothing in the folder ${diskFolder.name} changed.`;
    }
    return `Saved into the folder ${diskFolder.name}: ${[...changed, ...removed].join(", ")}.`;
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
    return "a working file the tool left";
  }

  function fileItem(name, label) {
    const bytes = folder.get(name);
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
    text.append(fileName, `, ${describeSize(bytes)}`);
    const link = document.createElement("a");
    link.className = "download";
    link.textContent = "Download";
    link.setAttribute("aria-label", `Download ${name}${label === null ? "" : `, ${label}`}`);
    link.download = name;
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    downloadUrls.push(link.href);
    item.append(text, link);
    return item;
  }

  // The files worth a download, each told by what it is: the world, the world as loaded, then
  // the earlier worlds the tool kept, newest first, and anything else. Empty files stay in the
  // folder for the next run but are not offered: there is nothing in them to keep.
  function showFiles() {
    const stale = downloadUrls;
    downloadUrls = [];
    setTimeout(() => stale.forEach((url) => URL.revokeObjectURL(url)), DOWNLOAD_LINK_LIFETIME_MS);
    ui.fileList.replaceChildren();
    const offered = [...folder.keys()].filter((name) => folder.get(name).length > 0);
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
    if (offered.length === 0) {
      const item = document.createElement("li");
      item.textContent = "There is no file to download: the folder holds no world.";
      ui.fileList.append(item);
    }
    ui.files.hidden = false;
  }

  // The list of files in view once a run has ended: all of it where it fits, else its top.
  function bringFilesIntoView() {
    const fits = ui.files.getBoundingClientRect().height <= visibleHeight();
    ui.files.scrollIntoView({ block: fits ? "end" : "start" });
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
    thisRun.endAdvice = diskFolder !== null
      ? await saveToDiskFolder()
      : "Download the files you need, or run again.";
    showFiles();
    ui.runAgain.disabled = false;
    updateWorldControls();
    note = "";
    enterPhase(thisRun, "ended");
    bringFilesIntoView();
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
    folder: () => Object.fromEntries([...folder].map(([name, bytes]) => [name, bytes.length])),
  };

  startRun();
  // A file chosen while the page was still loading, before it listened for one.
  takeFromFileInput();
})();
