// The browser page, end to end and offline: the page is built, served on
// 127.0.0.1 and loaded in headless Chromium; once the sample's player is
// resident, F3 is pressed and its macro must make HELLO.TXT in the page's
// DOS. Any request for another host is refused and fails the test.
// Then, as the page's line on recording tells, RECORD MY /E, Alt-=, F5,
// "ver" and Enter, Alt-= and EXIT must leave MY.SRC with that macro.
// Chromium: KEYQUILL_CHROMIUM, else chromium or chromium-browser on PATH.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");
const { serve } = require("./serve");

const SOURCE = path.resolve(__dirname, "..");
const BUILD = process.env.KEYQUILL_BUILD || path.join(SOURCE, "build");
const TRAPPED = 3;   // as retry.js expects a run that met the emulator's own trap

function chromium() {
    if (process.env.KEYQUILL_CHROMIUM) return process.env.KEYQUILL_CHROMIUM;
    for (const name of ["chromium", "chromium-browser"]) {
        try {
            return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
        } catch (e) { /* not on PATH */ }
    }
    return null;
}

async function until(what, ms, probe) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await probe();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 250));
    }
}

(async () => {
    const browserPath = chromium();
    if (!browserPath) {
        console.log("no chromium on PATH and KEYQUILL_CHROMIUM unset");
        process.exit(1);
    }
    if (!fs.existsSync(path.join(BUILD, "dos", "keyquill.img"))) {
        console.log("keyquill.img was not built");
        process.exit(1);
    }
    const started = Date.now();
    const site = path.join(BUILD, "web-test");
    execFileSync("python3", [path.join(__dirname, "make_site.py"), BUILD, site], { stdio: "ignore" });
    const server = await serve(site, 0);
    const origin = `http://127.0.0.1:${server.address().port}`;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kq-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({ executablePath: browserPath, args, headless: true, pipe: true,
                                            protocolTimeout: 60000 });
    const problems = [];
    let trap = null;
    try {
        const page = await browser.newPage();
        await page.setViewport({ width: 1000, height: 900 });
        await page.setRequestInterception(true);
        page.on("request", (req) => {
            const url = req.url();
            if (url.startsWith(origin + "/") || url.startsWith("data:") || url.startsWith("blob:")) {
                req.continue();
            } else {
                problems.push(`the page asked for ${url}`);
                req.abort();
            }
        });
        const watch = (text) => { if (/RuntimeError: (unreachable|null function)/.test(text)) trap = text.split("\n")[0]; };
        page.on("console", (m) => watch(m.text()));
        page.on("pageerror", (e) => watch(String(e)));
        page.on("workercreated", (w) => w.on("console", (m) => watch(m.text())));

        await page.goto(origin + "/", { waitUntil: "load" });
        await until("the player's command interface", 60000, () => page.evaluate(() => !!window.keyquillCi));
        // fsReadFile never answers for a missing file: look in the tree first.
        const readFile = (name) => page.evaluate(async (n) => {
            const ci = window.keyquillCi;
            const tree = await ci.fsTree();
            if (!(tree.nodes || []).some((f) => f.name === n && f.nodes === null)) return null;
            return Array.from(await ci.fsReadFile(n));
        }, name);
        await until("START.BAT to finish (READY.TXT)", 60000, async () => trap || await readFile("READY.TXT"));
        if (trap) throw Object.assign(new Error(trap), { trap: true });
        const key = await readFile("SAMPLE.KEY");
        if (!key || key.length % 2 !== 1) problems.push(`SAMPLE.KEY was not compiled in the page (${key && key.length} bytes)`);

        await new Promise((r) => setTimeout(r, 500));   // the shell is at its prompt
        const screen = await page.$("#dos canvas");
        if (screen) await screen.click();
        await page.keyboard.press("F3");
        const hello = await until("HELLO.TXT made by the F3 macro", 20000, async () => trap || await readFile("HELLO.TXT"))
            .catch((e) => { problems.push(e.message); return null; });
        if (trap) throw Object.assign(new Error(trap), { trap: true });
        if (hello && Buffer.from(hello).toString("latin1") !== "Keyquill was here\r\n") {
            problems.push(`HELLO.TXT holds ${JSON.stringify(Buffer.from(hello).toString("latin1"))}`);
        }
        // RECORD.COM on the page's drive, as the page's line on recording tells
        const recorder = await readFile("RECORD.COM");
        if (!recorder || !Buffer.from(recorder).equals(fs.readFileSync(path.join(BUILD, "dos", "RECORD.COM")))) {
            problems.push("RECORD.COM is not the build's on the page's drive");
        }
        // the page's keyboard sends keys as on the US layout without Shift: small letters
        await page.keyboard.type("record my /e\n");
        await new Promise((r) => setTimeout(r, 1000));
        await page.keyboard.down("Alt");
        await page.keyboard.press("Equal");
        await page.keyboard.up("Alt");
        await new Promise((r) => setTimeout(r, 300));
        await page.keyboard.press("F5");
        await new Promise((r) => setTimeout(r, 300));
        await page.keyboard.type("ver\n");
        await new Promise((r) => setTimeout(r, 500));
        await page.keyboard.down("Alt");
        await page.keyboard.press("Equal");
        await page.keyboard.up("Alt");
        await new Promise((r) => setTimeout(r, 500));
        await page.keyboard.type("exit\n");
        const mine = await until("MY.SRC written by RECORD in the page", 20000, async () => trap || await readFile("MY.SRC"))
            .catch((e) => { problems.push(e.message); return null; });
        if (trap) throw Object.assign(new Error(trap), { trap: true });
        const recorded = "{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\nver{ENTER}\r\n{STOP}\r\n";
        if (mine && Buffer.from(mine).toString("latin1") !== recorded) {
            problems.push(`MY.SRC holds ${JSON.stringify(Buffer.from(mine).toString("latin1"))}`);
        }
        if (problems.length || process.env.KEYQUILL_WEB_SHOT) {
            await new Promise((r) => setTimeout(r, 500));
            const shot = process.env.KEYQUILL_WEB_SHOT || path.join(site, "failure.png");
            await page.screenshot({ path: shot });
            console.log(`the page as it ended: ${shot}`);
        }
    } catch (e) {
        if (!e.trap) throw e;
        console.log(`DOSBox trapped: ${e.message} (in the page)`);
        process.exitCode = TRAPPED;
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    if (process.exitCode === TRAPPED) process.exit(TRAPPED);
    for (const p of problems) console.log(p);
    console.log(`scenario time: ${((Date.now() - started) / 1000).toFixed(1)} s`);
    process.exit(problems.length ? 1 : 0);
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
