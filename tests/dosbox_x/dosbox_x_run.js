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

// GLFW key codes, as sendKeyEvent takes them.
const KEY = { ENTER: 257, F1: 290, F2: 291, F3: 292, F4: 293, Z: 90, PAUSE: 284, LEFT_CONTROL: 341 };

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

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
    const dir = fs.mkdtempSync("/tmp/kq-dosbox-x-");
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

// DOSBox-X starts on 1998-07-24. Its DATE command traps the wasm build
// often (in the text it prints), so today's date is set by a 16-byte
// program instead: INT 21h function 2Bh, then function 4Ch. For the same
// reason MOUNT and IMGMOUNT print to NUL.
function setDateProgram(now = new Date()) {
    const year = now.getFullYear();
    return Buffer.from([0xb4, 0x2b, 0xb9, year & 0xff, year >> 8, 0xb6, now.getMonth() + 1, 0xb2, now.getDate(),
                        0xcd, 0x21, 0xb8, 0x00, 0x4c, 0xcd, 0x21]);
}

// The dosbox.conf text for a run: quiet hardware, then the autoexec lines
// (the session puts SETDATE.COM on C:). `cputype` picks the processor
// ("8086" for the first PCs); left out, DOSBox-X's own choice.
function conf(autoexec, { machine = "svga_s3", cputype } = {}) {
    return [
        "[sdl]", "autolock=false",
        "[dosbox]", `machine=${machine}`, "memsize=16",
        "[cpu]", "core=normal", "cycles=max", ...(cputype ? [`cputype=${cputype}`] : []),
        "[mixer]", "nosound=true",
        "[sblaster]", "sbtype=none",
        "[speaker]", "pcspeaker=false",
        "[midi]", "mpu401=none",
        "[dos]", "xms=true", "ems=true", "umb=true",
        "[autoexec]", "@echo off", "mount c . >NUL", "c:", "SETDATE", ...autoexec, "",
    ].join("\n");
}

class Session {
    constructor() {
        this.lines = [];
        this.console = "";
        this.lastFrame = null;
        this.frameCount = 0;
        this.waiters = [];
    }

    wake() {
        for (const w of this.waiters.splice(0)) w();
    }

    async start(confText, files) {
        // Each file goes in as a fresh Uint8Array: a Buffer's .buffer is a shared pool.
        const init = [confText, ...[...files, ["SETDATE.COM", setDateProgram()]]
            .map(([p, c]) => ({ path: p, contents: new Uint8Array(c) }))];
        this.ci = await emulators.dosboxXNode(init);
        const events = this.ci.events();
        // The console comes in whole lines, byte for byte (a lone LF stays one).
        events.onStdout((text) => {
            this.console += text;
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
        await pause(holdMs);
        this.ci.sendKeyEvent(code, false);
    }

    // Ctrl-Break: Pause pressed while the left Ctrl is held.
    async ctrlBreak() {
        this.ci.sendKeyEvent(KEY.LEFT_CONTROL, true);
        await pause(50);
        await this.press(KEY.PAUSE);
        await pause(50);
        this.ci.sendKeyEvent(KEY.LEFT_CONTROL, false);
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
// the last digit whose IF held, and printed after a marker.
function ladder(index) {
    const digits = "0 1 2 3 4 5 6 7 8 9";
    return [
        "SET H=0", "SET T=0", "SET O=0",
        "FOR %%D IN (1 2) DO IF ERRORLEVEL %%D00 SET H=%%D",
        `FOR %%D IN (${digits}) DO IF ERRORLEVEL %H%%%D0 SET T=%%D`,
        `FOR %%D IN (${digits}) DO IF ERRORLEVEL %H%%T%%%D SET O=%%D`,
        `ECHO ${MARK}-LEVEL-${index} %H%%T%%O%`,
    ];
}
const MARK = "KEYQUILL";

// Runs commands from C:\ as one batch and returns {outputs, levels}: the
// console bytes each command printed, and its ERRORLEVEL. Output is read
// from the console, between marker lines, and never redirected to a file:
// a program whose standard output is a file traps this emulator in about
// one run in four as the program ends. Standard input may come from a file.
// options.during(session), when given, runs while the batch does (to press
// keys at the right moment).
async function runBatch(session, commands, files, options = {}) {
    const lines = ["@echo off"];
    const inputs = [];
    commands.forEach((c, i) => {
        let line = c.line;
        if (c.input !== undefined) {
            line += ` <IN${i}.TXT`;
            inputs.push([`IN${i}.TXT`, Buffer.from(c.input, "latin1")]);
        }
        lines.push(`ECHO ${MARK}-START-${i}`, line, ...ladder(i));
    });
    lines.push(`ECHO ${MARK}-BATCH-DONE`);
    const run = Buffer.from(lines.join("\r\n") + "\r\n", "latin1");
    await session.start(conf([...(options.before || []), "call RUN.BAT"], options), [...files, ["RUN.BAT", run], ...inputs]);
    if (options.during) await options.during(session);
    await session.untilLine(new RegExp(`${MARK}-BATCH-DONE$`), options.timeoutMs || 30000);
    const outputs = [], levels = [];
    commands.forEach((c, i) => {
        // A program's last line may lack its line end: the marker then follows on the same line.
        const m = new RegExp(`${MARK}-START-${i}\r\n([^]*?)${MARK}-LEVEL-${i} (\\d+)\r\n`).exec(session.console);
        outputs.push(m ? Buffer.from(m[1], "latin1") : null);
        levels.push(m ? parseInt(m[2], 10) : null);
    });
    return { outputs, levels };
}

// Prints the problems and ends the scenario: 0 when there are none.
function finish(problems, started) {
    for (const p of problems) console.log(p);
    console.log(`scenario time: ${((Date.now() - started) / 1000).toFixed(1)} s`);
    process.exit(problems.length ? 1 : 0);
}

// A scenario whose images are missing fails: nothing is proved by skipping.
function requireBuilt(...names) {
    const missing = names.filter((n) => !fs.existsSync(path.join(DOS, n)));
    if (missing.length) {
        console.log(`${missing.join(", ")} not built`);
        process.exit(1);
    }
}

module.exports = {
    BUILD, DOS, SOURCE, KEY, TRAPPED, Session, pause,
    image, blankFloppy, conf, session, runBatch, finish, requireBuilt,
};
