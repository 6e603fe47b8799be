// What DOSBox-X's BIOS stores and gives for keys pressed on its keyboard
// (not stuffed with function 05h), held to tests/support/stored_keys.hpp,
// the table the emulated PC's BIOS and the function-0 rule are tested on.
// KEYTEST.COM reads every key twice over: with "P 10" (the word at the
// buffer's head, then function 10h), and with function 0, which passes the
// enhanced keyboard's own keys by (the key pressed after them shows it).
// Each KEYTEST run first stores 7F7Fh itself: its answer says the program
// is reading, so no key is pressed into the shell.
"use strict";
const path = require("path");
const { execFileSync } = require("child_process");
const x = require("./dosbox_x_run");

// GLFW key codes of the keys and modifiers the table names.
const GLFW = {
    A: 65, Enter: 257, Esc: 256, Tab: 258, Backspace: 259, F1: 290, F11: 300,
    Insert: 260, Delete: 261, Right: 262, Left: 263, Down: 264, Up: 265, PgUp: 266, PgDn: 267, Home: 268, End: 269,
    "[": 91, "]": 93, ";": 59, "'": 39, "`": 96, "\\": 92, ",": 44, ".": 46, "/": 47,
    "keypad 5": 325, "keypad 8": 328, "keypad /": 331, "keypad *": 332, "keypad -": 333, "keypad +": 334,
    "keypad Enter": 335,
};
const MODIFIER = { Shift: 340, Ctrl: 341, Alt: 342 };
const READY = 0x7f7f;        // stored by KEYTEST itself; function 0 gives it too
const CLOSING = "A";         // pressed after the rows function 0 reads: shows the last ones passed by
const MAX_TAIL = 120;        // within the 126 characters of a command tail, with room

const hex = (w) => w.toString(16).toUpperCase().padStart(4, "0");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The table's rows, as keyquill-stored-keys prints them.
function storedKeys() {
    const tool = path.join(x.BUILD, "bin", "keyquill-stored-keys");
    return execFileSync(tool, { encoding: "latin1" }).split("\n").filter(Boolean).map((line) => {
        const [modifier, key, stored, from10h, from0] = line.split("\t");
        return { modifier, key, stored: parseInt(stored, 16), from10h: parseInt(from10h, 16),
                 from0: from0 === "-" ? null : parseInt(from0, 16), name: (modifier ? modifier + "-" : "") + key };
    });
}

// KEYTEST runs over the rows: each as many rows as its tail has room for.
function runs(rows, readsOf, first, each, reserve = 0) {
    const out = [];
    let current = null;
    for (const row of rows) {
        const reads = readsOf(row);
        if (!current || current.tail.length + (each.length + 1) * reads > MAX_TAIL - reserve) {
            current = { tail: `5=${hex(READY)} ${first}`, rows: [] };
            out.push(current);
        }
        current.rows.push(row);
        current.tail += ` ${each}`.repeat(reads);
    }
    return out;
}

class Lines {
    constructor(session) {
        this.s = session;
        this.at = 0;
    }
    // The next whole console line; throws after ms.
    async next(what, ms = 5000) {
        const whole = () => this.s.console.split("\r\n").slice(0, -1).filter(Boolean);
        await this.s.until(() => whole().length > this.at, ms, what);
        return whole()[this.at++];
    }
    async until(pattern, ms = 30000) {
        for (;;) if (pattern.test(await this.next(String(pattern), ms))) return;
    }
}

async function press(s, row) {
    const modifier = row.modifier ? MODIFIER[row.modifier] : null;
    if (modifier) {
        s.ci.sendKeyEvent(modifier, true);
        await sleep(40);
    }
    await s.press(GLFW[row.key], 50);
    if (modifier) {
        await sleep(40);
        s.ci.sendKeyEvent(modifier, false);
    }
    await sleep(30);
}

// The word a KEYTEST line shows after `prefix`, or null for another line.
const word = (line, prefix) => (line.startsWith(prefix) ? parseInt(line.slice(prefix.length), 16) : null);

// Presses one row's key: the problem its words show, or null.
async function pressRow(s, lines, row, with10h) {
    await press(s, row);
    if (with10h) {
        const stored = word(await lines.next(`the word ${row.name} stored`), "BUF=");
        const given = word(await lines.next(`what 10h gave for ${row.name}`), "10 AX=");
        if (stored === row.stored && given === row.from10h) return null;
        return `${row.name} stored ${hex(stored ?? 0)}, 10h gave ${hex(given ?? 0)};` +
               ` the table says ${hex(row.stored)}, ${hex(row.from10h)}`;
    }
    if (row.from0 === null) return null;   // passed by: the line for the next key shows it
    const given = word(await lines.next(`function 0's answer for ${row.name}`), "00 AX=");
    if (given === row.from0) return null;
    return `function 0 gave ${hex(given ?? 0)} where ${row.name} gives ${hex(row.from0)}` +
           " (or a key before it was not passed by)";
}

// Presses every row on `machine` and returns the problems (none: the BIOS
// agrees with the table).
async function check(machine) {
    const rows = storedKeys();
    const problems = rows.filter((r) => !(r.key in GLFW) || (r.modifier && !(r.modifier in MODIFIER)))
        .map((r) => `no key code to press ${r.name}`);
    if (problems.length) return problems;
    const closing = rows.find((r) => r.key === CLOSING && !r.modifier);
    const enhanced = runs(rows, () => 1, "P 10", "P 10");
    const plain = runs(rows, (r) => (r.from0 === null ? 0 : 1), "0", "0", 2);
    plain.forEach((run) => { run.rows.push(closing); run.tail += " 0"; });
    const all = [...enhanced, ...plain];
    const autoexec = all.flatMap((run, i) => [`KEYTEST ${run.tail}`, `echo KEYQUILL-RUN-${i}`]);
    await x.session(async (s) => {
        await s.start(x.conf(autoexec, { machine }), [["KEYTEST.COM", x.image("KEYTEST.COM")]]);
        const lines = new Lines(s);
        try {
            for (const [i, run] of all.entries()) {
                const with10h = i < enhanced.length;
                await lines.until(new RegExp(`^${with10h ? "10" : "00"} AX=${hex(READY)} `));
                for (const row of run.rows) {
                    const problem = await pressRow(s, lines, row, with10h);
                    if (problem) problems.push(`${machine}: ${problem}`);
                }
                await lines.until(new RegExp(`^KEYQUILL-RUN-${i}$`));
            }
        } catch (e) {
            const last = s.console.split("\r\n").slice(-6).join("\n");
            problems.push(`${machine}: ${e.message}; the console's last lines:\n${last}`);
        }
    });
    return problems;
}

// The scenario for one machine type.
function scenario(machine) {
    x.requireBuilt("KEYTEST.COM");
    const started = Date.now();
    (async () => x.finish(await check(machine), started))();
}

module.exports = { scenario };
