// COMPILER.COM on DOSBox-X's 8086 and 286 (on a CGA machine, as the other
// 8086 scenarios): the demo source and a 30 KB source compile to the bytes
// keyquill-compiler writes, with ERRORLEVEL 0; a source with errors prints
// exactly what the host prints, ends with ERRORLEVEL 1 and leaves no data
// file.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const x = require("./dosbox_x_run");

const DEMO = "{BREAK} {ON}\r\n{KEY}{F1}  lists the directory\r\n{START}dir{ENTER}{STOP}\r\n" +
             "{KEY}{F2}  greets from the shell, then leaves it\r\n" +
             "{START}ECHO Hello from a Keyquill macro>HELLO.TXT{ENTER}EXIT{ENTER}{STOP}\r\n";
const ERRORS = "{BREAK}={ON}\r\n{KEY}{F1}{START}{XYZ}{STOP}\r\n{KEY}{F1}{START}b{STOP}\r\n{KEY}{ALT127}{START}\tc{STOP}\r\n" +
               "{KEY}{F3}{START}d{KEY}{F4}{START}e{stop}\r\n";

// About 30 KB: macros on the function keys with commands, names in any
// spelling, TABs and comments.
function bigSource() {
    const shifts = ["", "SHIFT", "CTRL", "ALT"];
    const words = ["dir /w", "copy a:*.* b:", "type readme.txt", "Dear Sir,\t", "format a: /s", "del *.bak"];
    const names = ["{ENTER}", "{tab}", "{ESC}", "{CURSOR LEFT}", "{alt_f}", "{F3}", "{{}", "{Ctrl C}"];
    let s = "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTM}\r\n";
    for (let i = 0; i < 40; ++i) {
        s += `{KEY}={${shifts[Math.floor(i / 10)]}F${(i % 10) + 1}}   macro ${i + 1}, ${words[i % 6]}\r\n{START}`;
        for (let k = 0; k < 37; ++k) s += words[(i + k) % 6] + names[(i * 3 + k) % 8] + (k % 7 === 6 ? "\r\n" : " ");
        s += "{STOP}\r\n" + "-".repeat(60) + "\r\n";
    }
    return s;
}
const BIG = bigSource();
const SOURCES = [["DEMO.SRC", DEMO], ["BIG.SRC", BIG], ["ERR.SRC", ERRORS]].map(([n, t]) => [n, Buffer.from(t, "latin1")]);
const CASES = [["DEMO", "DEMO.KEY", true], ["BIG", "BIG.KEY", true], ["ERR", "ERR.KEY", false]];

// keyquill-compiler on the same files: what it prints, its exit code, its data file.
function host(name, dataName) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kq-i8086-"));
    try {
        for (const [n, b] of SOURCES) fs.writeFileSync(path.join(dir, n), b);
        const run = spawnSync(path.join(x.BUILD, "bin", "keyquill-compiler"), [name, name], { cwd: dir, input: "" });
        const out = path.join(dir, dataName);
        return { printed: run.stdout, level: run.status, data: fs.existsSync(out) ? fs.readFileSync(out) : null };
    } finally {
        fs.rmSync(dir, { recursive: true });
    }
}

x.requireBuilt("COMPILER.COM");
const started = Date.now();

(async () => {
    const problems = [];
    if (BIG.length < 29000 || BIG.length > 33000) problems.push(`the big source has ${BIG.length} bytes`);
    for (const cputype of ["8086", "286"]) {
        const r = await x.session(async (s) => {
            const res = await x.runBatch(s, CASES.map(([name]) => ({ line: `COMPILER ${name} ${name}` })),
                [["COMPILER.COM", x.image("COMPILER.COM")], ...SOURCES], { machine: "cga", cputype, timeoutMs: 120000 });
            res.data = [];
            for (const [, dataName] of CASES) res.data.push(await s.readFile(dataName));
            return res;
        });
        CASES.forEach(([name, dataName, compiles], i) => {
            const h = host(name, dataName);
            const printed = r.outputs[i], data = r.data[i];
            const where = `cputype=${cputype}, ${name}`;
            if (!printed || !printed.equals(h.printed)) {
                problems.push(`${where}: DOS printed ${JSON.stringify(String(printed))}\n   host printed ${JSON.stringify(String(h.printed))}`);
            }
            if (r.levels[i] !== (compiles ? 0 : 1) || h.level !== r.levels[i]) problems.push(`${where}: ERRORLEVEL ${r.levels[i]}, host ${h.level}`);
            if (compiles && !(data && h.data && data.equals(h.data))) problems.push(`${where}: the data file differs from the host's`);
            if (!compiles && data !== null) problems.push(`${where}: a data file was left`);
        });
        console.log(`cputype=${cputype}: ${CASES.map(([n], i) => `${n} ERRORLEVEL ${r.levels[i]}`).join(", ")}`);
    }
    x.finish(problems, started);
})();
