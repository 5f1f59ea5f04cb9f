// The page's line discipline: what a terminal's cooked mode does between the keyboard and a
// program that reads its standard input. Typed characters are echoed and collected into a line,
// Backspace takes back the last one, Enter hands the whole line over with its line break, and
// Ctrl-D hands over what has been typed so far or, on an empty line, ends the input. A line
// typed before the program asks for it waits until it does.
(function (root) {
  "use strict";

  const ENTER = "\r";
  const NEWLINE = "\n";
  const BACKSPACE = "\x7f";
  const CTRL_H = "\b";
  const CTRL_D = "\x04";
  const ESCAPE = "\x1b";

  // Where the escape sequence starting at characters[start] ends: an arrow or function key
  // moves nothing and types nothing here. CSI sequences end at a byte from @ to ~, SS3 ones
  // after one more character, any other after the character that follows the escape.
  function endOfEscapeSequence(characters, start) {
    const kind = characters[start + 1];
    if (kind === "[") {
      let end = start + 2;
      while (end < characters.length && !/[@-~]/.test(characters[end])) {
        end += 1;
      }
      return end;
    }
    return kind === "O" ? start + 2 : start + 1;
  }

  // How many columns a character takes on the terminal (soft-wrap.js, loaded first).
  const { columnsOf } =
    typeof module === "object" && module.exports ? require("./soft-wrap.js") : root;

  function isTypable(character) {
    const codePoint = character.codePointAt(0);
    return codePoint >= 0x20 && codePoint !== 0x7f && !(codePoint >= 0x80 && codePoint < 0xa0);
  }

  class LineDiscipline {
    // echo(text): writes to the terminal what typing shows there.
    constructor(echo) {
      this.echo = echo;
      this.line = [];  // the line being typed, as characters (code points)
      this.handedOver = [];  // bytes handed over and not read yet, as Uint8Array chunks
      this.ended = false;
      this.waiting = null;  // the pending read's { capacity, resolve }
      this.encoder = new TextEncoder();
    }

    // Whether a read now would have something to return at once, bytes or the end of input.
    get ready() {
      return this.handedOver.length > 0 || this.ended;
    }

    // What the keyboard sent, as xterm.js's onData gives it: typed text, pasted text (line
    // breaks as "\r"), or a control character.
    type(data) {
      const characters = Array.from(data);
      for (let i = 0; i < characters.length && !this.ended; i += 1) {
        const character = characters[i];
        if (character === ESCAPE) {
          i = endOfEscapeSequence(characters, i);
        } else if (character === ENTER || character === NEWLINE) {
          this.handOver(this.takeLine() + NEWLINE);
        } else if (character === BACKSPACE || character === CTRL_H) {
          this.eraseLast();
        } else if (character === CTRL_D) {
          this.endOfFile();
        } else if (isTypable(character)) {
          this.line.push(character);
          this.echo(character);
        }
      }
    }

    // A whole answer from the page's answer field, as if it were typed and Enter pressed.
    typeLine(text) {
      this.type(text.replace(/[\r\n]/g, " ") + ENTER);
    }

    // Ctrl-D: what is typed so far goes as it is; on an empty line, input ends.
    endOfFile() {
      if (this.line.length > 0) {
        this.handOver(this.takeLine());
        return;
      }
      this.ended = true;
      this.wakeReader();
    }

    // Resolves with the next handed-over bytes, at most capacity of them, as soon as there are
    // any; with no bytes at all once input has ended.
    read(capacity) {
      if (this.ready) {
        return Promise.resolve(this.takeBytes(capacity));
      }
      return new Promise((resolve) => {
        this.waiting = { capacity, resolve };
      });
    }

    takeLine() {
      const text = this.line.join("");
      this.line = [];
      // The answer stays on its own line in the terminal, whatever is printed next.
      this.echo("\r\n");
      return text;
    }

    eraseLast() {
      const character = this.line.pop();
      if (character === undefined) {
        return;
      }
      const columns = Math.max(1, columnsOf(character));
      this.echo("\b".repeat(columns) + " ".repeat(columns) + "\b".repeat(columns));
    }

    handOver(text) {
      if (text.length > 0) {
        this.handedOver.push(this.encoder.encode(text));
      }
      this.wakeReader();
    }

    wakeReader() {
      if (this.waiting === null) {
        return;
      }
      if (!this.ready) {
        return;
      }
      const { capacity, resolve } = this.waiting;
      this.waiting = null;
      resolve(this.takeBytes(capacity));
    }

    takeBytes(capacity) {
      if (this.handedOver.length === 0) {
        return new Uint8Array(0);
      }
      const first = this.handedOver[0];
      if (first.length <= capacity) {
        this.handedOver.shift();
        return first;
      }
      this.handedOver[0] = first.subarray(capacity);
      return first.subarray(0, capacity);
    }
  }

  if (typeof module === "object" && module.exports) {
    module.exports = { LineDiscipline };
  } else {
    root.LineDiscipline = LineDiscipline;
  }
})(this);
