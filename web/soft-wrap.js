// Soft line breaks for the page's terminal: a word that would not fit in what is left of a row
// starts on the next one, as a text view wraps, where a terminal would break it in the middle
// ("fo" at the end of one row, "lder" on the next). Only the display changes: the tool's output
// and the files are never touched, and the break is a soft one. What is left of the row is filled
// with concealed spaces (SGR 8), so that the terminal wraps there on its own and marks the next
// row as the continuation of this one; a reader of the terminal that leaves concealed cells out
// gets the tool's line back exactly.
//
// The wrapper follows the cursor's column through everything written to the terminal, its own
// echo of typing included, and must be given all of it, in order.
(function (root) {
  "use strict";

  const ESCAPE = "\x1b";
  const CONCEAL = "\x1b[8m";
  const REVEAL = "\x1b[28m";
  const TAB_WIDTH = 8;

  // Code points a terminal shows two columns wide: the wide East Asian blocks and emoji.
  function isWide(codePoint) {
    return (
      (codePoint >= 0x1100 && codePoint <= 0x115f) ||
      (codePoint >= 0x2e80 && codePoint <= 0xa4cf) ||
      (codePoint >= 0xac00 && codePoint <= 0xd7a3) ||
      (codePoint >= 0xf900 && codePoint <= 0xfaff) ||
      (codePoint >= 0xfe30 && codePoint <= 0xfe4f) ||
      (codePoint >= 0xff00 && codePoint <= 0xff60) ||
      (codePoint >= 0xffe0 && codePoint <= 0xffe6) ||
      (codePoint >= 0x1f300 && codePoint <= 0x1faff) ||
      (codePoint >= 0x20000 && codePoint <= 0x3fffd)
    );
  }

  // How many columns a printable character takes: none for a combining mark, which joins the
  // character before it.
  function columnsOf(character) {
    if (/^[\p{Mn}\p{Me}\u200b-\u200f]$/u.test(character)) {
      return 0;
    }
    return isWide(character.codePointAt(0)) ? 2 : 1;
  }

  const isControl = (character) => {
    const codePoint = character.codePointAt(0);
    return codePoint < 0x20 || codePoint === 0x7f || (codePoint >= 0x80 && codePoint < 0xa0);
  };
  const isWordCharacter = (character) =>
    character !== " " && character !== ESCAPE && !isControl(character);

  class SoftWrap {
    constructor(columns) {
      this.columns = columns;
      // The cursor's column; equal to columns after the last cell of a row is written, when
      // the next character goes to the start of the next row.
      this.column = 0;
      // Rows the current line has wrapped onto: Backspace at the start of one goes back up.
      this.wrappedRows = 0;
      // An escape sequence cut off at the end of the last text: "" outside of one.
      this.sequence = "";
    }

    // The tool's output, with soft breaks before the words that would be broken.
    wrap(text) {
      return this.pass(text, true);
    }

    // Text the page writes as it is, such as the echo of what is typed: only followed.
    follow(text) {
      return this.pass(text, false);
    }

    pass(text, breakWords) {
      const characters = Array.from(text);
      let shown = "";
      let i = 0;
      while (i < characters.length) {
        const character = characters[i];
        if (this.sequence !== "" || character === ESCAPE) {
          shown += character;
          this.followSequence(character);
          i += 1;
        } else if (isWordCharacter(character)) {
          let end = i;
          while (end < characters.length && isWordCharacter(characters[end])) {
            end += 1;
          }
          const word = characters.slice(i, end);
          if (breakWords) {
            shown += this.breakBefore(word, characters[end] === " ");
          }
          for (const letter of word) {
            this.advance(columnsOf(letter));
          }
          shown += word.join("");
          i = end;
        } else {
          shown += character;
          this.followCharacter(character);
          i += 1;
        }
      }
      return shown;
    }

    // The concealed spaces that move a word that does not fit to the next row: none for a word
    // that fits, starts a row, or is too long for any row. A word followed by a space needs room
    // for the space too, or the space would start the next row.
    breakBefore(word, spaceFollows) {
      const width = word.reduce((sum, letter) => sum + columnsOf(letter), 0);
      const left = this.columns - this.column;
      const needed = spaceFollows && width < this.columns ? width + 1 : width;
      if (this.column === 0 || left <= 0 || needed <= left || width > this.columns) {
        return "";
      }
      this.column = this.columns;
      return CONCEAL + " ".repeat(left) + REVEAL;
    }

    // A character printed in the given number of columns, wrapping at the end of the row.
    advance(width) {
      if (width === 0) {
        return;
      }
      if (this.column + width > this.columns) {
        this.column = width;
        this.wrappedRows += 1;
      } else {
        this.column += width;
      }
    }

    followCharacter(character) {
      if (character === " ") {
        this.advance(1);
      } else if (character === "\n" || character === "\r") {
        // The terminal turns each line feed into a carriage return and a line feed.
        this.column = 0;
        this.wrappedRows = 0;
      } else if (character === "\b") {
        this.backspace();
      } else if (character === "\t") {
        const column = Math.min(this.column, this.columns - 1);
        this.column = Math.min(this.columns - 1, (Math.floor(column / TAB_WIDTH) + 1) * TAB_WIDTH);
      }
      // Other control characters move nothing.
    }

    // As the terminal does with reverse wraparound on: from the start of a wrapped row back to
    // the end of the one before.
    backspace() {
      if (this.column > 0) {
        this.column = Math.min(this.column, this.columns) - 1;
      } else if (this.wrappedRows > 0) {
        this.wrappedRows -= 1;
        this.column = this.columns - 1;
      }
    }

    // Escape sequences move the cursor only when they put it at a column: the tool's own is the
    // clearing of the screen, which starts at home.
    followSequence(character) {
      this.sequence += character;
      const sequence = this.sequence;
      if (sequence.length === 1) {
        return;
      }
      if (sequence[1] !== "[") {
        this.sequence = "";  // a two-character sequence
        return;
      }
      if (sequence.length === 2 || !/[@-~]/.test(character)) {
        return;
      }
      this.sequence = "";
      const parameters = sequence.slice(2, -1).split(";");
      if (character === "H" || character === "f") {
        this.column = Math.max(0, Math.min(this.columns - 1, (Number(parameters[1]) || 1) - 1));
        this.wrappedRows = 0;
      } else if (character === "G") {
        this.column = Math.max(0, Math.min(this.columns - 1, (Number(parameters[0]) || 1) - 1));
      }
    }
  }

  const exported = { SoftWrap, columnsOf };
  if (typeof module === "object" && module.exports) {
    module.exports = exported;
  } else {
    Object.assign(root, exported);
  }
})(this);
