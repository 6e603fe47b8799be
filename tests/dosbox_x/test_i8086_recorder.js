// RECORD.COM on DOSBox-X's 8086 (machine=cga: the shell reads its command
// line through INT 16h function 0): an 8086 program puts the learn key, F5,
// "X A{" and Enter into the BIOS buffer, and RECORD records them typed into
// the shell it runs, where X.BAT appends its argument to R.TXT and ends the
// shell; COMPILER.COM compiles the source RECORD wrote on the same 8086,
// and MACRO.COM plays the macro into a new shell, which runs X.BAT again.
// This shell drops keys typed ahead after each Enter, so the macro, still
// open when the shell ends, is kept. The canary first shows that this very
// session runs as an 8086.
"use strict";
const x = require("./dosbox_x_run");
const { com, canary, CANARY_8086 } = require("./i8086_programs");

const LEARN = 0x8300, F5 = 0x3f00;
const LINE = [0x2d58, 0x3920, 0x1e41, 0x1a7b, 0x1c0d];   // X, blank, A, {, Enter
const SOURCE = "{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\nX A{{}{ENTER}\r\n{STOP}\r\n";

// A program that stores the key words with INT 16h function 5 and ends.
const stuff = (words) => com(() => [
    ...words.flatMap((w) => [0xb9, w & 0xff, w >> 8, 0xb4, 0x05, 0xcd, 0x16]),
    0xb8, 0x00, 0x4c, 0xcd, 0x21,
], []);

const COMMANDS = ["CANARY", "RECKEYS", "RECORD R.SRC", "COMPILER R.SRC R.KEY", "MACRO R.KEY /D", "PLAYKEYS", "COMMAND"];

x.requireBuilt("RECORD.COM", "COMPILER.COM", "MACRO.COM");
const started = Date.now();

(async () => {
    const problems = [];
    await x.session(async (s) => {
        const files = [...["RECORD.COM", "COMPILER.COM", "MACRO.COM"].map((n) => [n, x.image(n)]),
                       ["CANARY.COM", canary()], ["RECKEYS.COM", stuff([LEARN, F5, ...LINE])],
                       ["PLAYKEYS.COM", stuff([F5])],
                       ["X.BAT", Buffer.from("ECHO %1>>R.TXT\r\nEXIT\r\n", "latin1")]];
        const r = await x.runBatch(s, COMMANDS.map((line) => ({ line })), files,
            { machine: "cga", cputype: "8086", timeoutMs: 120000 });
        if (String(r.outputs[0]) !== CANARY_8086 + "\r\n") problems.push(`the canary printed ${JSON.stringify(String(r.outputs[0]))}`);
        if (!String(r.outputs[2]).includes('1 macro recorded into "R.SRC".')) {
            problems.push(`RECORD printed ${JSON.stringify(String(r.outputs[2]))}`);
        }
        if (r.levels[2] !== 0) problems.push(`RECORD's exit code: ${r.levels[2]}`);
        if (!String(r.outputs[3]).includes("Compile complete.")) problems.push(`COMPILER printed ${JSON.stringify(String(r.outputs[3]))}`);
        if (r.levels[3] !== 0) problems.push(`COMPILER's exit code: ${r.levels[3]}`);
        const written = String(await s.readFile("R.SRC"));
        if (written !== SOURCE) problems.push(`R.SRC holds ${JSON.stringify(written)}`);
        const typed = String(await s.readFile("R.TXT"));
        if (typed !== "A{\r\nA{\r\n") problems.push(`R.TXT holds ${JSON.stringify(typed)} (recorded, then played)`);
    });
    x.finish(problems, started);
})();
