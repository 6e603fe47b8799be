// KEYQUILL.EXE in DOSBox-X onto a blank floppy image mounted as A:: its
// transcript byte for byte, and the files it wrote. This DOS honours the
// set-date-and-time call on an image, so the four files read back with
// mtools carry the installer's fixed stamps to the second, besides this
// build's exact bytes, in writing order. `options` go to the dosbox.conf
// (cputype=8086 for the first PCs).
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const x = require("./dosbox_x_run");
const floppy = require("./floppy");

const STAMPS = [
    ["MACRO.COM", "1987-07-21 15:40:02", 0x7d01, 0x0ef5],
    ["COMPILER.COM", "1987-07-18 23:07:42", 0xb8f5, 0x0ef2],
    ["KEYQUILL.DOC", "1987-07-18 18:17:10", 0x9225, 0x0ef2],
    ["PRINTDOC.BAT", "1987-07-17 23:36:20", 0xbc8a, 0x0ef1],
];

// The installer's texts are kept once, beside the DOSBox scenarios.
function expectedTranscript() {
    return execFileSync("python3", ["-c", "import sys, installer_expect as x; sys.stdout.buffer.write(x.SUCCESS)"],
                        { cwd: path.join(x.SOURCE, "tests", "dosbox"), env: { ...process.env, PYTHONDONTWRITEBYTECODE: "1" } });
}

// Runs the install and returns the problems found (none: it passed).
async function installOnFloppy(options = {}) {
    x.requireBuilt("KEYQUILL.EXE");
    const carried = {
        "MACRO.COM": fs.readFileSync(path.join(x.DOS, "MACRO.COM")),
        "COMPILER.COM": fs.readFileSync(path.join(x.DOS, "COMPILER.COM")),
        "KEYQUILL.DOC": fs.readFileSync(path.join(x.DOS, "KEYQUILL.DOC")),
        "PRINTDOC.BAT": fs.readFileSync(path.join(x.SOURCE, "payload", "PRINTDOC.BAT")),
    };
    const { outputs, levels, img } = await x.session(async (s) => {
        const r = await x.runBatch(s, [{ line: "KEYQUILL", input: "\r\r" }, { line: "imgmount -u a >NUL" }],
            [["KEYQUILL.EXE", x.image("KEYQUILL.EXE")], ["a.img", x.blankFloppy()]],
            { ...options, before: ["imgmount a a.img -t floppy >NUL"] });
        return { outputs: r.outputs, levels: r.levels, img: await s.readFile("a.img") };
    });
    const problems = [];
    if (levels[0] !== 0) problems.push(`KEYQUILL ended with ERRORLEVEL ${levels[0]}, expected 0`);
    if (!outputs[0] || !outputs[0].equals(expectedTranscript())) {
        problems.push(`KEYQUILL printed ${JSON.stringify(String(outputs[0]))}`);
    }

    const entries = floppy.rootEntries(img);
    const names = entries.map((e) => e.name);
    if (names.join() !== STAMPS.map((s) => s[0]).join()) problems.push(`root directory holds ${names}`);
    const listing = floppy.listing(img);
    for (const [name, stamp, time, date] of STAMPS) {
        const p = floppy.packed(stamp);
        if (p.time !== time || p.date !== date) problems.push(`${name}: the table's words disagree with ${stamp}`);
        const e = entries.find((f) => f.name === name);
        if (!e) continue;
        if (e.time !== time || e.date !== date) {
            problems.push(`${name}: stamp ${e.time.toString(16)}h/${e.date.toString(16)}h, expected ${stamp}`);
        }
        if (e.size !== carried[name].length) problems.push(`${name}: ${e.size} bytes, expected ${carried[name].length}`);
        // mtools shows the same date and time, to the minute.
        const [base, ext] = name.split(".");
        const line = `${base.padEnd(8)} ${ext.padEnd(3)} ${String(carried[name].length).padStart(9)} ${stamp.slice(0, 16).replace(" ", "  ")}`;
        if (!listing.includes(line)) problems.push(`mdir does not show ${JSON.stringify(line)}:\n${listing}`);
    }
    const back = floppy.files(img);
    for (const [name, bytes] of Object.entries(carried)) {
        if (!back[name] || !back[name].equals(bytes)) problems.push(`${name}: the bytes read back differ from this build's`);
    }
    return problems;
}

module.exports = { installOnFloppy };
