// Runs scenarios in DOSBox-X: the wasm build of the `emulators` package,
// headless under node. A session starts the emulator on a dosbox.conf and a
// few files (they form the folder mounted as C:), follows its console
// lines, presses keys and reads files back.
//
// The wasm build now and then traps in its own code: "RuntimeError:
// unreachable" in its console device, or "null function or function
// signature mismatch" in DOS_CloseFile as a program ends. The process
// cannot run another emulator after that, so a scenario that meets such a
// trap ends at once with TRAPPED, naming it, and retry.js runs it again
// (only for that exit).
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");

const DIST = path.join(path.dirname(require.resolve("emulators")), path.sep);
require("emulators");
const emulators = global.emulators;
emulators.pathPrefix = DIST;

const SOURCE = path.resolve(__dirname, "..", "..");
const BUILD = process.env.KEYQUILL_BUILD || path.join(SOURCE, "build");
const DOS = path.join(BUILD, "dos");
const SKIPPED = 77;      // CTest's skip code for these scenarios

// GLFW key codes, as sendKeyEvent takes them.
const KEY = { ENTER: 257, F1: 290, F2: 291, F3: 292, F4: 293 };

const TRAPPED = 3;

// The emulator's function a trap happened in, from the symbol map beside its wasm.
function trapSite(stack) {
    const m = /wasm-function\[(\d+)\]/.exec(stack);
    if (!m) return "?";
    const map = fs.readFileSync(path.join(DIST, "wdosbox-x.js.symbols"), "latin1");
    const line = new RegExp(`^${m[1]}:(.*)$`, "m").exec(map);
    return line ? line[1] : `wasm function ${m[1]}`;
}
function onStray(error) {
    const text = String(error && (error.stack || error));
    if (error instanceof WebAssembly.RuntimeError) {
        console.log(`DOSBox-X trapped: ${text.split("\n")[0]} in ${trapSite(text)}`);
        process.exit(TRAPPED);
    }
    console.error(text);
    process.exit(1);
}
process.on("uncaughtException", onStray);
process.on("unhandledRejection", onStray);

function image(name) {
    return new Uint8Array(fs.readFileSync(path.join(DOS, name)));
}

// A blank FAT floppy image (360 KB), optionally holding files, made with
// the same tools the DOSBox scenarios use.
function blankFloppy(files = []) {
    const dir = fs.mkdtempSync("/tmp/kq-dosboxx-");
    const img = path.join(dir, "a.img");
    execFileSync("mkfs.fat", ["-C", img, "360"], { stdio: "ignore" });
    for (const [name, data, mtime] of files) {
        const src = path.join(dir, name);
        fs.writeFileSync(src, data);
        if (mtime) fs.utimesSync(src, mtime, mtime);
        execFileSync("mcopy", ["-m", "-i", img, src, "::" + name], { stdio: "ignore" });
    }
    const bytes = new Uint8Array(fs.readFileSync(img));
    fs.rmSync(dir, { recursive: true });
    return bytes;
}

// The dosbox.conf text for a run: quiet hardware, the date set (DOSBox-X
// starts in 1998), then the autoexec lines.
function conf(autoexec, { machine = "svga_s3" } = {}) {
    const now = new Date();
    const date = `${now.getMonth() + 1}-${now.getDate()}-${now.getFullYear()}`;
    return [
        "[sdl]", "autolock=false",
        "[dosbox]", `machine=${machine}`, "memsize=16",
        "[cpu]", "core=normal", "cycles=max",
        "[mixer]", "nosound=true",
        "[sblaster]", "sbtype=none",
        "[speaker]", "pcspeaker=false",
        "[midi]", "mpu401=none",
        "[dos]", "xms=true", "ems=true", "umb=true",
        "[autoexec]", "@echo off", `date ${date}`, "mount c .", "c:", ...autoexec, "",
    ].join("\n");
}

class Session {
    constructor() {
        this.lines = [];
        this.lastFrame = null;
        this.frameCount = 0;
        this.waiters = [];
    }

    wake() {
        for (const w of this.waiters.splice(0)) w();
    }

    async start(confText, files) {
        // Each file goes in as a fresh Uint8Array: a Buffer's .buffer is a shared pool.
        const init = [confText, ...files.map(([p, c]) => ({ path: p, contents: new Uint8Array(c) }))];
        this.ci = await emulators.dosboxXNode(init);
        const events = this.ci.events();
        events.onStdout((text) => {
            for (const line of text.split(/\r?\n/)) if (line) this.lines.push(line);
            this.wake();
        });
        events.onFrame((rgb, rgba) => {
            this.lastFrame = { rgb, rgba };
            this.frameCount++;
            this.wake();
        });
    }

    // Waits until test(this) holds; throws after ms.
    async until(test, ms, what) {
        const end = Date.now() + ms;
        for (;;) {
            if (test(this)) return;
            const left = end - Date.now();
            if (left <= 0) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
            await new Promise((resolve) => {
                const t = setTimeout(resolve, Math.min(left, 200));
                this.waiters.push(() => { clearTimeout(t); resolve(); });
            });
        }
    }

    untilLine(pattern, ms = 20000) {
        return this.until((s) => s.lines.some((l) => pattern.test(l)), ms, String(pattern));
    }

    // The latest video frame as {width, height, rgb} (3 bytes a pixel).
    get frame() {
        const w = this.ci.width(), h = this.ci.height(), { rgb, rgba } = this.lastFrame;
        if (rgb) return { width: w, height: h, rgb: Uint8Array.from(rgb.subarray(0, w * h * 3)) };
        const out = new Uint8Array(w * h * 3);
        for (let i = 0; i < w * h; i++) out.set(rgba.subarray(4 * i, 4 * i + 3), 3 * i);
        return { width: w, height: h, rgb: out };
    }

    async press(code, holdMs = 60) {
        this.ci.sendKeyEvent(code, true);
        await new Promise((r) => setTimeout(r, holdMs));
        this.ci.sendKeyEvent(code, false);
    }

    async readFile(name) {
        try {
            return Buffer.from(await this.ci.fsReadFile(name));
        } catch (e) {
            return null;   // no such file
        }
    }

    async names() {
        const tree = await this.ci.fsTree();
        return (tree.nodes || []).filter((n) => n.nodes === null).map((n) => n.name.toUpperCase());
    }

    async exit() {
        await this.ci.exit();
    }
}

// Runs body(session) on a fresh DOSBox-X and ends that emulator after it.
async function session(body) {
    const s = new Session();
    try {
        return await body(s);
    } finally {
        await s.exit();
    }
}

// DOSBox-X's shell has no %ERRORLEVEL%: the level is found digit by
// digit (IF ERRORLEVEL n holds for a level of n or more), each FOR keeping
// the last digit whose IF held.
function ladder(index) {
    const digits = "0 1 2 3 4 5 6 7 8 9";
    return [
        "SET H=0", "SET T=0", "SET O=0",
        "FOR %%D IN (1 2) DO IF ERRORLEVEL %%D00 SET H=%%D",
        `FOR %%D IN (${digits}) DO IF ERRORLEVEL %H%%%D0 SET T=%%D`,
        `FOR %%D IN (${digits}) DO IF ERRORLEVEL %H%%T%%%D SET O=%%D`,
        `ECHO %H%%T%%O% >EL${index}.TXT`,
    ];
}

// Runs commands from C:\ as one batch. Each command's standard output
// goes to OUTn.TXT and its ERRORLEVEL to ELn.TXT; the batch ends with a
// sentinel line. Returns {outputs, levels, session} after body(session)
// ran, if given, with the session still open.
function batch(commands) {
    const lines = ["@echo off"];
    commands.forEach((c, i) => {
        let line = c.line;
        if (c.input !== undefined) line += ` <IN${i}.TXT`;
        if (c.capture !== false) line += ` >OUT${i}.TXT`;
        lines.push(line, ...ladder(i));
    });
    lines.push("echo KEYQUILL-BATCH-DONE");
    const inputs = commands.flatMap((c, i) => (c.input !== undefined ? [[`IN${i}.TXT`, Buffer.from(c.input, "latin1")]] : []));
    return { text: Buffer.from(lines.join("\r\n") + "\r\n", "latin1"), inputs };
}

async function runBatch(session, commands, files, options = {}) {
    const b = batch(commands);
    const autoexec = [...(options.before || []), "call RUN.BAT"];
    await session.start(conf(autoexec, options), [...files, ["RUN.BAT", b.text], ...b.inputs]);
    await session.untilLine(/^KEYQUILL-BATCH-DONE$/, options.timeoutMs || 30000);
    const outputs = [];
    const levels = [];
    for (let i = 0; i < commands.length; i++) {
        outputs.push(commands[i].capture === false ? null : await session.readFile(`OUT${i}.TXT`));
        const level = await session.readFile(`EL${i}.TXT`);
        levels.push(level === null ? null : parseInt(level.toString("latin1"), 10));
    }
    return { outputs, levels };
}

// Prints the problems and ends the scenario: 0 when there are none.
function finish(problems, started) {
    for (const p of problems) console.log(p);
    console.log(`scenario time: ${((Date.now() - started) / 1000).toFixed(1)} s`);
    process.exit(problems.length ? 1 : 0);
}

function requireBuilt(...names) {
    const missing = names.filter((n) => !fs.existsSync(path.join(DOS, n)));
    if (missing.length) {
        console.log(`${missing.join(", ")} not built yet: skipped`);
        process.exit(SKIPPED);
    }
}

module.exports = {
    BUILD, DOS, SOURCE, KEY, SKIPPED, TRAPPED, Session,
    image, blankFloppy, conf, session, runBatch, finish, requireBuilt,
};
