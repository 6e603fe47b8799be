// RECORD in DOSBox-X (machine=cga, as first tried): KEYTEST.COM, run by the
// recorder, stuffs the learn key, F5, a and b and reads them, and
// Ctrl-Break ends it while it waits for more. RECORD writes the source and
// prints its summary with exit code 0, INT 16h is the BIOS's again (MPROBE
// prints the vector before and after), and a program loaded afterwards
// runs where RECORD was. Then a source named with 100 characters: RECORD
// names it, and writes it, as DOS names it.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");
const { com } = require("./i8086_programs");

const LEARN = 0x8300, F5 = 0x3F00, A = 0x1E61, B = 0x3062;
const stuff = (words) => words.map((w) => "5=" + w.toString(16).toUpperCase().padStart(4, "0")).join(" ");
const SOURCE = (body) => `{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\n${body}\r\n{STOP}\r\n`;

// S.COM: stuffs the key words with INT 16h function 5, then reads `reads`
// keys with function 0 and ends: a program short enough to name on a
// command line beside a 100-character source name.
function stuffAndRead(words, reads) {
    return com(() => [
        ...words.flatMap((w) => [0xb9, w & 0xff, w >> 8, 0xb4, 0x05, 0xcd, 0x16]),
        ...Array(reads).fill([0xb4, 0x00, 0xcd, 0x16]).flat(),
        0xb8, 0x00, 0x4c, 0xcd, 0x21,
    ], []);
}

const LONG = "b".repeat(100);
const COMMANDS = [
    "MPROBE V16",
    `RECORD R.SRC KEYTEST.COM ${stuff([LEARN, F5, A, B])} 0 0 0`,
    "MPROBE V16",
    "COMPILER R.SRC R.KEY",
    `RECORD ${LONG} S.COM`,
];

x.requireBuilt("RECORD.COM", "COMPILER.COM", "KEYTEST.COM", "MPROBE.COM");
const started = Date.now();

(async () => {
    const problems = [];
    await x.session(async (s) => {
        const files = ["RECORD.COM", "COMPILER.COM", "MPROBE.COM"].map((n) => [n, x.image(n)]);
        files.push(["S.COM", stuffAndRead([LEARN, F5, A, LEARN, B], 2)]);
        const during = async () => {
            // KEYTEST has read a and b and waits for a key it never gets
            await s.untilLine(/^00 AX=3062 KEPT$/, 30000);
            await x.pause(500);
            await s.ctrlBreak();
        };
        const r = await x.runBatch(s, COMMANDS.map((line) => ({ line })), [...pf.playerFiles(), ...files],
            { machine: "cga", during, timeoutMs: 60000 });
        const recorded = String(r.outputs[1]);
        if (!recorded.includes("00 AX=3062 KEPT\r\n^C\r\n1 macro recorded into \"R.SRC\".\r\n")) {
            problems.push(`RECORD printed ${JSON.stringify(recorded)}`);
        }
        if (r.levels[1] !== 0) problems.push(`RECORD's exit code: ${r.levels[1]}`);
        const before = String(r.outputs[0]), after = String(r.outputs[2]);
        if (!/^V=F000:/.test(before) || after !== before) {
            problems.push(`INT 16h before RECORD ${JSON.stringify(before)}, after it ${JSON.stringify(after)}`);
        }
        if (!String(r.outputs[3]).includes("Compile complete.") || r.levels[3] !== 0) {
            problems.push(`COMPILER after RECORD printed ${JSON.stringify(String(r.outputs[3]))}, exit code ${r.levels[3]}`);
        }
        const written = String(await s.readFile("R.SRC"));
        if (written !== SOURCE("ab")) problems.push(`R.SRC holds ${JSON.stringify(written)}`);
        const named = String(r.outputs[4]);
        if (!named.includes('1 macro recorded into "BBBBBBBB.SRC".\r\n') || r.levels[4] !== 0) {
            problems.push(`RECORD with a 100-character name printed ${JSON.stringify(named)}, exit code ${r.levels[4]}`);
        }
        const long = String(await s.readFile("BBBBBBBB.SRC"));
        if (long !== SOURCE("a")) problems.push(`BBBBBBBB.SRC holds ${JSON.stringify(long)}`);
    });
    x.finish(problems, started);
})();
