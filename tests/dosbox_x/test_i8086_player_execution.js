// MACRO.COM in execution mode on DOSBox-X's 8086: it runs an 8086 key
// probe, F1 pressed there plays the macro "dir" Enter, the probe echoes
// it and ends on the Enter, and the player ends with exit code 0.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");
const programs = require("./i8086_programs");
const { compiled } = require("./host_compile");

x.requireBuilt("MACRO.COM");
const started = Date.now();
const DIR = compiled("{BREAK}={ON}\r\n{KEY}={F1}\r\n{START}dir{ENTER}{STOP}\r\n");

(async () => {
    const problems = [];
    await x.session(async (s) => {
        const batch = x.runBatch(s, [{ line: "MACRO DIR PROBE.COM" }],
            [["MACRO.COM", x.image("MACRO.COM")], ["PROBE.COM", programs.keyProbe()], ["DIR.KEY", DIR]],
            { cputype: "8086", timeoutMs: 30000 });
        // The probe prints its READY line and waits in INT 16h; a player
        // that cannot run here ends the batch instead.
        const ready = new RegExp(programs.PROBE_READY), done = /KEYQUILL-BATCH-DONE$/;
        await s.until((t) => t.lines.some((l) => ready.test(l) || done.test(l)), 20000, "the probe's READY line")
            .catch((e) => problems.push(e.message));
        if (s.lines.some((l) => ready.test(l))) {
            await new Promise((r) => setTimeout(r, 300));
            await s.press(x.KEY.F1);
        }
        const r = await batch.catch((e) => problems.push(`${e.message}; the console showed:\n${s.lines.slice(-6).join("\n")}`));
        if (!r) return;
        const printed = String(r.outputs[0]);
        if (!printed.endsWith(`${programs.PROBE_READY}\r\ndir`)) problems.push(`the probe run printed ${JSON.stringify(printed)}`);
        if (r.levels[0] !== 0) problems.push(`MACRO ended with ERRORLEVEL ${r.levels[0]}, expected 0`);
    });
    x.finish(problems, started);
})();
