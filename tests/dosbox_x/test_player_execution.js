// MACRO.COM in execution mode in DOSBox-X: KEYTEST.COM, run by the player,
// receives the F1 macro (d, i, r, Enter), the toggle key switches macros
// off and on, the extended functions pass untouched; the exit code is the
// options byte, and failures print one message and add 128.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");

const F1_DIR = pf.dataFile({ toggle: pf.ALT_F10, macros: [[pf.F1, pf.DIR]] });
const BREAK_OFF = pf.dataFile({ options: 1, toggle: pf.ALT_F10, macros: [[pf.F1, pf.DIR]] });

// [command, expected KEYTEST lines (prefixes) or printed text, exit code]
const CASES = [
    ["MACRO F1 KEYTEST.COM 5=3B00 5=1E61 0 1 0 0 0 0",
     ["05 AX=0500", "05 AX=0500", "00 AX=2064", "01 AX=1769 ZF=0", "00 AX=1769", "00 AX=1372",
      "00 AX=1C0D", "00 AX=1E61"], 0],
    // toggle off: F1 arrives as itself; toggle on: F1 plays
    ["MACRO F1.KEY KEYTEST.COM 5=7100 5=3B00 5=7100 5=3B00 0 0 0",
     ["05 AX=0500", "05 AX=0500", "05 AX=0500", "05 AX=0500", "00 AX=3B00", "00 AX=2064", "00 AX=1769"], 0],
    // the extended functions never see a macro, and do see the toggle key
    ["MACRO F1 KEYTEST.COM 5=3B00 5=7100 11 10 10",
     ["05 AX=0500", "05 AX=0500", "11 AX=3B00 ZF=0", "10 AX=3B00", "10 AX=7100"], 0],
    ["MACRO OFF KEYTEST.COM 5=3B00 0", ["05 AX=0500", "00 AX=2064"], 1],
    ["MACRO NOPE KEYTEST.COM", pf.BANNER + 'File not found:\r\n"NOPE.KEY"\r\n\r\n', 128],
    ["MACRO F1", pf.BANNER + "Bad parameters.\r\n\r\n", 128],
    ["MACRO EVEN KEYTEST.COM", pf.BANNER + "Data file invalid.\r\n\r\n", 128],
    ["MACRO OFF NOPROG", pf.BANNER + 'File not found:\r\n"NOPROG"\r\n\r\n', 129],
    // the program still finds its keys after a failed run unhooked the filter
    ["KEYTEST 5=3B00 0", ["05 AX=0500", "00 AX=3B00"], 0],
];

x.requireBuilt("MACRO.COM", "KEYTEST.COM");
const started = Date.now();

(async () => {
    const r = await x.session((s) => x.runBatch(s, CASES.map(([line]) => ({ line })),
        pf.playerFiles(["F1.KEY", F1_DIR], ["OFF.KEY", BREAK_OFF], ["EVEN.KEY", Buffer.from([0, 0xff, 0xff, 0])])));
    const problems = [];
    CASES.forEach(([command, want, level], i) => {
        const out = r.outputs[i];
        if (typeof want === "string") {
            if (String(out) !== want) problems.push(`${command}: printed ${JSON.stringify(String(out))}, expected ${JSON.stringify(want)}`);
        } else {
            const lines = pf.keytestLines(out);
            if (lines.length !== want.length || lines.some((l, k) => !l.startsWith(want[k]))) {
                problems.push(`${command}: KEYTEST got ${JSON.stringify(lines)}, expected ${JSON.stringify(want)}`);
            }
            if (lines.some((l) => !l.endsWith(" KEPT"))) problems.push(`${command}: registers changed: ${lines}`);
        }
        if (r.levels[i] !== level) problems.push(`${command}: exit code ${r.levels[i]}, expected ${level}`);
    });
    x.finish(problems, started);
})();
