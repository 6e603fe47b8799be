// RECORD in DOSBox-X around a program: KEYTEST.COM, run by the recorder,
// stuffs the learn key, F5, "X A{", Enter, the learn key and "a" into the
// BIOS buffer and reads them; the source RECORD writes compiles without a
// report, and MACRO plays it into KEYTEST again with the same key words
// (the registers kept too). test_recorder_shell.js records the shell.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");

const LEARN = 0x8300, F5 = 0x3F00;
const BODY = [0x2d58, 0x3920, 0x1e41, 0x1a7b, 0x1c0d];   // X, blank, A, {, Enter
const stuff = (words) => words.map((w) => "5=" + w.toString(16).toUpperCase().padStart(4, "0")).join(" ");
const reads = (n) => Array(n).fill("0").join(" ");
const got = (w) => "00 AX=" + w.toString(16).toUpperCase().padStart(4, "0");
const SOURCE = "{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\nX A{{}{ENTER}\r\n{STOP}\r\n";

const CASES = [
    [`RECORD R.SRC KEYTEST.COM ${stuff([LEARN, F5, ...BODY, LEARN, 0x1e61])} ${reads(6)}`,
     [...Array(9).fill("05 AX=0500"), ...BODY.map(got), got(0x1e61)], 0],
    ["COMPILER R.SRC R.KEY", null, 0],
    [`MACRO R.KEY KEYTEST.COM ${stuff([F5])} ${reads(5)}`, ["05 AX=0500", ...BODY.map(got)], 0],
];

x.requireBuilt("RECORD.COM", "COMPILER.COM", "MACRO.COM", "KEYTEST.COM");
const started = Date.now();

(async () => {
    const problems = [];
    await x.session(async (s) => {
        const files = ["RECORD.COM", "COMPILER.COM"].map((n) => [n, x.image(n)]);
        const r = await x.runBatch(s, CASES.map(([line]) => ({ line })), [...pf.playerFiles(), ...files]);
        CASES.forEach(([command, want, level], i) => {
            const out = String(r.outputs[i]);
            if (want === null) {
                if (!out.includes("Compile complete.")) problems.push(`${command}: printed ${JSON.stringify(out)}`);
            } else {
                const lines = pf.keytestLines(r.outputs[i]);
                if (lines.length !== want.length || lines.some((l, k) => !l.startsWith(want[k]))) {
                    problems.push(`${command}: KEYTEST got ${JSON.stringify(lines)}, expected ${JSON.stringify(want)}`);
                }
                if (lines.some((l) => !l.endsWith(" KEPT"))) problems.push(`${command}: registers changed: ${lines}`);
            }
            if (r.levels[i] !== level) problems.push(`${command}: exit code ${r.levels[i]}, expected ${level}`);
        });
        const written = String(await s.readFile("R.SRC"));
        if (written !== SOURCE) problems.push(`R.SRC holds ${JSON.stringify(written)}`);
    });
    x.finish(problems, started);
})();
