// COMPILER.COM in DOSBox-X: the worked examples compile to their exact
// bytes, errors delete the data file and end with ERRORLEVEL 1, the prompts
// take redirected input, and the host build prints the same text and
// writes the same data file for every case. On a floppy image this DOS keeps
// stamps, so the data file is seen to take the source file's date and time.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const x = require("./dosbox_x_run");
const floppy = require("./floppy");

const SIX = "{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n" +
            "{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n";
const FOUR = "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n{KEY}={CTRLA}\r\n{START}dir{ENTER}{STOP}\r\n";
const ONE = "{BREAK}={ON}{KEY}={F1}{START}a{STOP}";
const ERRORS = "{BREAK}={ON}\r\n{KEY}{F1}{START}{XYZ}{STOP}\r\n{KEY}{F1}{START}b{STOP}\r\n";
const SOURCES = [["SIX.SRC", SIX], ["FOUR.SRC", FOUR], ["ONE.SRC", ONE], ["ERR.SRC", ERRORS], ["EMPTY.SRC", ""]]
    .map(([n, t]) => [n, Buffer.from(t, "latin1")]);

const hex = (s) => Buffer.from(s.replace(/ /g, ""), "hex");
// [command tail, redirected input, data file, expected bytes (null: none may be left)]
const BATCHES = [[
    ["SIX SIX", undefined, "SIX.KEY", hex("01 00 67 00 20 64 20 69 17 72 13 20 39 2F 35 77 11 0D 1C 00 00")],
    ["FOUR.SRC FOUR.KEY", undefined, "FOUR.KEY", hex("01 00 71 01 1E 64 20 69 17 72 13 0D 1C 00 00")],
    ["ONE", "\r", "ONE.KEY", hex("00FFFF003B611E0000")],          // Enter takes the default
    ["ERR", "\r", "ERR.KEY", null],
    ["EMPTY EMPTY", undefined, "EMPTY.KEY", null],
    ["MISSING X", undefined, "X.KEY", null],
], [
    [" ", "ONE\r\r", "ONE.KEY", hex("00FFFF003B611E0000")],     // both prompts
]];

function host(tail, input, dataName) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kq-host-"));
    for (const [n, b] of SOURCES) fs.writeFileSync(path.join(dir, n), b);
    const run = spawnSync(path.join(x.BUILD, "bin", "keyquill-compiler"), tail.split(" ").filter(Boolean),
                          { cwd: dir, input: Buffer.from(input || "", "latin1") });
    const out = path.join(dir, dataName);
    const data = fs.existsSync(out) ? fs.readFileSync(out) : null;
    fs.rmSync(dir, { recursive: true });
    return { printed: run.stdout, level: run.status, data };
}

x.requireBuilt("COMPILER.COM");
const started = Date.now();

(async () => {
    const problems = [];
    for (const [index, cases] of BATCHES.entries()) {
        const r = await x.session(async (s) => {
            const commands = cases.map(([tail, input]) => ({ line: tail.trim() ? `COMPILER ${tail}` : "COMPILER", input }));
            const res = await x.runBatch(s, commands, [["COMPILER.COM", x.image("COMPILER.COM")], ...SOURCES]);
            res.data = [];
            for (const c of cases) res.data.push(await s.readFile(c[2]));
            return res;
        });
        cases.forEach(([tail, input, dataName, want], i) => {
            const printed = r.outputs[i], level = r.levels[i], data = r.data[i];
            const h = host(tail, input, dataName);
            if (want && !(data && data.equals(want))) problems.push(`${tail}: data ${data && data.toString("hex")}, expected ${want.toString("hex")}`);
            if (want && level !== 0) problems.push(`${tail}: ERRORLEVEL ${level}, expected 0`);
            if (!want && (level !== 1 || data !== null)) problems.push(`${tail}: ERRORLEVEL ${level}, data file left: ${data !== null}; expected 1 and none`);
            if (!printed || !printed.equals(h.printed)) problems.push(`${tail}: DOS printed ${JSON.stringify(String(printed))}\n   host printed ${JSON.stringify(String(h.printed))}`);
            if (level !== h.level || String(data) !== String(h.data)) problems.push(`${tail}: DOS gave ${level}, host ${h.level} (or the data differ)`);
            if (tail === "ERR" && !String(printed).includes("Expression key not found:\r\n{XYZ}\r\nThis occurred on line: 2\r\n\r\n")) {
                problems.push("ERR: the report of {XYZ} is missing");
            }
        });
    }

    // The data file takes the source file's date and time: a 1990 stamp on A:.
    const stamped = new Date(1990, 4, 17, 9, 30, 44);
    const img = await x.session(async (s) => {
        await x.runBatch(s, [{ line: "COMPILER A:\\SIX.SRC A:\\SIX.KEY" }, { line: "imgmount -u a >NUL" }],
            [["COMPILER.COM", x.image("COMPILER.COM")], ["a.img", x.blankFloppy([["SIX.SRC", SOURCES[0][1], stamped]])]],
            { before: ["imgmount a a.img -t floppy >NUL"] });
        return s.readFile("a.img");
    });
    const entries = floppy.rootEntries(img);
    const src = entries.find((e) => e.name === "SIX.SRC"), key = entries.find((e) => e.name === "SIX.KEY");
    const want = floppy.packed("1990-05-17 09:30:44");
    if (!src || src.time !== want.time || src.date !== want.date) problems.push(`SIX.SRC on A: was not stamped as made: ${JSON.stringify(src)}`);
    if (!key || !src || key.time !== src.time || key.date !== src.date) {
        problems.push(`SIX.KEY on A: ${JSON.stringify(key)}, expected the stamp of SIX.SRC ${JSON.stringify(src)}`);
    }
    x.finish(problems, started);
})();
