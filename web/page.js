// The page around the tool: the folder the tool runs in, the terminal it talks through, and the
// runs themselves. Each run is a fresh instance of the tool's module (fresh C++ state, as a new
// process would have) on a file system of its own: the page writes the folder's files into it
// before main runs and reads them back once main returns, so a second run finds what the first
// one left, as a second start in a folder does.
(function () {
  "use strict";

  const FOLDER = "/folder";
  const WORLD = "level.dat";
  // The start banner is 39 columns wide: a narrow screen gets a smaller font rather than a
  // broken banner. Longer lines wrap there, as in a narrow terminal window.
  const MIN_COLUMNS = 40;
  const MAX_COLUMNS = 100;
  const FONT_SIZE = 15;
  // xterm.js draws its scroll bar over the right edge of the terminal: no column goes there.
  const SCROLL_BAR_WIDTH = 14;
  const MIN_FONT_SIZE = 9;
  const FONT_FAMILY =
    'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace';
  // How long a download link stays valid once the list that showed it is gone.
  const DOWNLOAD_LINK_LIFETIME_MS = 60000;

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
    files: byId("files"),
    filesHeading: byId("files-heading"),
    fileList: byId("file-list"),
    runAgain: byId("run-again"),
  };

  // The folder between runs: file name to bytes.
  const folder = new Map();
  // A real folder opened with "Open folder", and its tool files as last read or written there.
  let diskFolder = null;
  let onDisk = new Map();
  let run = null;
  let downloadUrls = [];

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

  function setStatus(text) {
    ui.status.textContent = text;
  }

  function setRunState(state) {
    document.body.dataset.run = state;
  }

  // --- Fitting the terminal to the screen

  let fittedWidth = -1;

  function characterWidth(fontSize) {
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${fontSize}px ${FONT_FAMILY}`;
    return context.measureText("W").width;
  }

  function fitTerminal() {
    const style = getComputedStyle(ui.terminal);
    const outerWidth = ui.terminal.clientWidth;
    if (outerWidth === fittedWidth || outerWidth <= 0) {
      return;  // the on-screen keyboard changes the height only
    }
    fittedWidth = outerWidth;
    const width = outerWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
      SCROLL_BAR_WIDTH;
    let fontSize = FONT_SIZE;
    if (width < MIN_COLUMNS * characterWidth(fontSize)) {
      const fitting = width / (MIN_COLUMNS * characterWidth(1));
      fontSize = Math.max(MIN_FONT_SIZE, Math.floor(fitting * 4) / 4);
    }
    const cell = characterWidth(fontSize);
    let columns = Math.min(MAX_COLUMNS, Math.max(MIN_COLUMNS, Math.floor(width / cell)));
    const lineHeight = fontSize * 1.2;
    // A little over half the screen's height: with a phone's keyboard up, the prompt and the
    // answer field still show together.
    const rows = Math.min(32, Math.max(12, Math.floor((window.innerHeight * 0.55) / lineHeight)));
    terminal.options.fontSize = fontSize;
    terminal.resize(columns, rows);
    // The measure above is the canvas's; the terminal's own cells may come out a little wider.
    const screen = ui.terminal.querySelector(".xterm-screen");
    while (screen && screen.getBoundingClientRect().width > width + 0.5 && columns > 10) {
      columns -= 1;
      terminal.resize(columns, rows);
    }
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
      const bytes = Uint8Array.from(thisRun.pending);
      thisRun.pending = [];
      thisRun.shown = new Promise((resolve) => terminal.write(bytes, resolve));
    }
    return thisRun.shown;
  }

  // The tool's standard input waits here for the next bytes the line discipline hands over.
  async function readInput(thisRun, capacity) {
    await flushOutput(thisRun);
    if (!thisRun.discipline.ready) {
      thisRun.reads += 1;
      document.body.dataset.reads = String(thisRun.reads);
      setRunState("waiting");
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
    setRunState("running");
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

  const TOO_LATE = "This run has loaded its level.dat already.";

  async function takeWorld(file) {
    if (!worldCanChange()) {
      setStatus(`${TOO_LATE} Choose the file again once it has ended.`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      setStatus(`Could not read ${file.name}: ${error.message}`);
      return;
    }
    if (!worldCanChange()) {
      setStatus(`${TOO_LATE} Choose the file again once it has ended.`);
      return;
    }
    folder.set(WORLD, bytes);
    folderChanged();
    const renamed = file.name === WORLD ? "" : ` (from ${file.name})`;
    setStatus(
      run !== null && !run.ended
        ? `level.dat${renamed} is ready, ${describeSize(bytes)}. Now answer in the terminal.`
        : `level.dat${renamed} is in the folder, ${describeSize(bytes)}. Press Run again to use it.`
    );
  }

  // --- A real folder, where the browser lets the page work on one

  async function openDiskFolder() {
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: "zorv-world", mode: "readwrite" });
    } catch (error) {
      if (error.name !== "AbortError") {
        setStatus(`Could not open the folder: ${error.message}`);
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
      setStatus(`Could not read the folder ${handle.name}: ${error.message}`);
      return;
    }
    if (!worldCanChange()) {
      setStatus(`${TOO_LATE} Open the folder again once it has ended.`);
      return;
    }
    diskFolder = handle;
    onDisk = new Map(found);
    folder.clear();
    for (const [name, bytes] of found) {
      folder.set(name, bytes);
    }
    folderChanged();
    const world = found.has(WORLD) ? "" : " It has no level.dat yet.";
    setStatus(
      `Working in the folder ${handle.name}: what the tool changes is saved there.${world}`);
  }

  function sameBytes(a, b) {
    if (a === undefined || a.length !== b.length) {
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

  function orderOfFiles(a, b) {
    if (a === WORLD || b === WORLD) {
      return (b === WORLD) - (a === WORLD);
    }
    return a.localeCompare(b, "en", { numeric: true });
  }

  function showFiles() {
    const stale = downloadUrls;
    downloadUrls = [];
    setTimeout(() => stale.forEach((url) => URL.revokeObjectURL(url)), DOWNLOAD_LINK_LIFETIME_MS);
    ui.fileList.replaceChildren();
    const names = [...folder.keys()].sort(orderOfFiles);
    for (const name of names) {
      const bytes = folder.get(name);
      const item = document.createElement("li");
      const label = document.createElement("span");
      const fileName = document.createElement("span");
      fileName.className = "file-name";
      fileName.textContent = name;
      label.append(fileName, `, ${describeSize(bytes)}`);
      const link = document.createElement("a");
      link.className = "download";
      link.textContent = "Download";
      link.setAttribute("aria-label", `Download ${name}`);
      link.download = name;
      link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      downloadUrls.push(link.href);
      item.append(label, link);
      ui.fileList.append(item);
    }
    if (names.length === 0) {
      const item = document.createElement("li");
      item.textContent = "The folder is empty.";
      ui.fileList.append(item);
    }
    ui.files.hidden = false;
  }

  // --- Runs

  async function startRun() {
    const thisRun = {
      discipline: new LineDiscipline((text) => terminal.write(text)),
      module: null,
      transcript: [],
      pending: [],
      shown: Promise.resolve(),
      reads: 0,
      answered: false,
      ended: false,
    };
    run = thisRun;
    ui.files.hidden = true;
    ui.answerForm.inert = false;
    ui.runAgain.disabled = true;
    updateWorldControls();
    setRunState("starting");
    document.body.dataset.reads = "0";
    terminal.reset();
    terminal.write("\x1b[?45h");  // Backspace may go back over a wrapped line break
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
      setRunState("running");
      await Promise.race([
        thisRun.module.ccall("main", "number", ["number", "number"], [0, 0], { async: true }),
        abort,
      ]);
    } catch (error) {
      failure = error;
    }
    await flushOutput(thisRun);
    if (thisRun.module !== null) {
      readFolderFrom(thisRun.module.FS);
    }
    thisRun.module = null;
    thisRun.ended = true;
    ui.answerForm.inert = true;
    let message = failure === null
      ? "The run has ended."
      : `The tool stopped with an error (${(failure && failure.message) || failure}).`;
    if (diskFolder !== null) {
      message += " " + (await saveToDiskFolder());
    } else {
      message += " Download the files you need, or run again.";
    }
    showFiles();
    setStatus(message);
    ui.runAgain.disabled = false;
    updateWorldControls();
    setRunState("ended");
    ui.filesHeading.focus();
  }

  // --- Controls

  ui.chooseFile.addEventListener("click", () => ui.fileInput.click());
  ui.fileInput.addEventListener("change", () => {
    const file = ui.fileInput.files[0];
    ui.fileInput.value = "";
    if (file) {
      takeWorld(file);
    }
  });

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
      takeWorld(file);
    }
  });

  if (typeof window.showDirectoryPicker === "function") {
    ui.openFolder.hidden = false;
    ui.openFolder.addEventListener("click", openDiskFolder);
  }

  ui.answerForm.addEventListener("submit", (event) => {
    event.preventDefault();
    if (run !== null && !run.ended) {
      run.discipline.typeLine(ui.answer.value);
    }
    ui.answer.value = "";
  });
  ui.endInput.addEventListener("click", () => {
    if (run !== null && !run.ended) {
      run.discipline.type(ui.answer.value.replace(/[\r\n]/g, " ") + "\x04");
    }
    ui.answer.value = "";
  });
  ui.runAgain.addEventListener("click", () => {
    startRun();
    terminal.focus();
  });
  ui.filesHeading.tabIndex = -1;

  window.addEventListener("resize", fitTerminal);
  fitTerminal();

  // For the page's own browser tests: the terminal, and the bytes the current run has written.
  window.zorvPage = {
    terminal,
    transcript: () => (run === null ? [] : run.transcript.slice()),
  };

  setStatus("Choose your level.dat, then answer the tool's questions in the terminal.");
  startRun();
})();
