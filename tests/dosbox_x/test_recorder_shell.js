// RECORD into DOSBox-X's own shell (machine=cga: it reads its command line
// through INT 16h function 0), then COMPILER, then MACRO playing the macro
// into a new shell with the same result. This shell drops keys typed ahead
// after each Enter, so the recorded line runs X.BAT, which appends its
// argument to R.TXT and ends the shell itself with EXIT; the macro, still
// open when the shell ends, is kept.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");

const LEARN = 0x8300, F5 = 0x3F00;
const LINE = [0x2d58, 0x3920, 0x1e41, 0x1a7b, 0x1c0d];   // X, blank, A, {, Enter
const stuff = (words) => "KEYTEST " + words.map((w) => "5=" + w.toString(16).toUpperCase().padStart(4, "0")).join(" ");
const SOURCE = "{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\nX A{{}{ENTER}\r\n{STOP}\r\n";
const COMMANDS = [stuff([LEARN, F5, ...LINE]), "RECORD R.SRC", "COMPILER R.SRC R.KEY", "MACRO R.KEY /D", stuff([F5]),
                  "COMMAND"];

x.requireBuilt("RECORD.COM", "COMPILER.COM", "MACRO.COM", "KEYTEST.COM");
const started = Date.now();

(async () => {
    const problems = [];
    await x.session(async (s) => {
        const files = [...pf.playerFiles(), ...["RECORD.COM", "COMPILER.COM"].map((n) => [n, x.image(n)]),
                       ["X.BAT", Buffer.from("ECHO %1>>R.TXT\r\nEXIT\r\n", "latin1")]];
        const r = await x.runBatch(s, COMMANDS.map((line) => ({ line })), files, { machine: "cga", timeoutMs: 60000 });
        if (!String(r.outputs[1]).includes('1 macro recorded into "R.SRC".')) {
            problems.push(`RECORD printed ${JSON.stringify(String(r.outputs[1]))}`);
        }
        if (r.levels[1] !== 0) problems.push(`RECORD's exit code: ${r.levels[1]}`);
        if (!String(r.outputs[2]).includes("Compile complete.")) problems.push(`COMPILER printed ${JSON.stringify(String(r.outputs[2]))}`);
        const written = String(await s.readFile("R.SRC"));
        if (written !== SOURCE) problems.push(`R.SRC holds ${JSON.stringify(written)}`);
        const typed = String(await s.readFile("R.TXT"));
        if (typed !== "A{\r\nA{\r\n") problems.push(`R.TXT holds ${JSON.stringify(typed)}`);
    });
    x.finish(problems, started);
})();
