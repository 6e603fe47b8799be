// Data files and KEYTEST lines for the player's DOSBox-X scenarios, built
// as bytes here so the scenarios need no compiler.
"use strict";
const x = require("./dosbox_x_run");

const F1 = 0x3b00, F2 = 0x3c00, ALT_F10 = 0x7100;
const DIR = [0x2064, 0x1769, 0x1372, 0x1c0d];   // d, i, r, ENTER

// A .KEY file: options byte, toggle key word, then (key, [words]) declarations.
function dataFile({ options = 0, toggle = 0xffff, macros = [] } = {}) {
    const words = [toggle];
    for (const [key, keys] of macros) words.push(key, ...keys, 0);
    const out = Buffer.alloc(1 + 2 * words.length);
    out[0] = options;
    words.forEach((w, i) => out.writeUInt16LE(w, 1 + 2 * i));
    return out;
}

// Key words for plain text: the ASCII code with a scan byte of 0, CR as Enter.
function typed(text) {
    return [...text].map((c) => (c === "\r" ? 0x1c0d : c.charCodeAt(0)));
}

// KEYTEST's answer lines, without the player's banner in front.
function keytestLines(output) {
    return String(output || "").split("\n").map((l) => l.replace(/\r$/, ""))
        .filter((l) => ["00 ", "01 ", "02 ", "05 ", "10 ", "11 "].includes(l.slice(0, 3)));
}

// MACRO.COM, KEYTEST.COM and the given [name, bytes] data files for drive C:.
function playerFiles(...dataFiles) {
    return [["MACRO.COM", x.image("MACRO.COM")], ["KEYTEST.COM", x.image("KEYTEST.COM")], ...dataFiles];
}

const BANNER = "\r\nKeyquill; Version 1.00\r\nA keyboard macro player for DOS\r\n\n" +
               "Free to copy and share unchanged.\r\nProvided as is, without any warranty.\r\n\n";

// F1 pressed at the shell's prompt: its macro is to type a command line
// that writes `name` holding `want`. Returns the problems (none: it did).
async function shellMacroWrites(s, name, want, ms) {
    await new Promise((r) => setTimeout(r, 300));   // the shell is at its prompt
    await s.press(x.KEY.F1);
    const problems = [];
    let made = null;
    const poll = setInterval(async () => {
        if ((await s.names()).includes(name)) made = await s.readFile(name);
        s.wake();
    }, 250);
    await s.until(() => made !== null, ms, `${name} written by the macro`)
        .catch((e) => problems.push(`${e.message}; the console showed:\n${s.lines.slice(-6).join("\n")}`))
        .finally(() => clearInterval(poll));
    if (made !== null && String(made) !== want) problems.push(`${name} holds ${JSON.stringify(String(made))}`);
    return problems;
}

module.exports = { F1, F2, ALT_F10, DIR, dataFile, typed, keytestLines, playerFiles, shellMacroWrites, BANNER };
