// MACRO.COM in DOSBox-X: Ctrl-Break stops a macro playing into a program
// that reads slowly (MSLOW.COM, half a second a key), through DOS or
// through INT 16h, and the program reads on with the keys typed after it:
// the BIOS's 0000h word never reaches it, nor becomes Ctrl-C in DOS's
// console read. MSLOW counts INT 23h with a handler of its own, because
// this DOSBox-X raises INT 23h once at the program's next console write
// after any Ctrl-Break, from a flag of its own that its keyboard interrupt
// sets whatever INT 1Bh does; no DOS program can clear it (the emulated PC
// shows a program reading through DOS going on without a handler).
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");

const LETTERS = [..."abcdefghij"].map((c) => c.charCodeAt(0));
const F1 = pf.dataFile({ macros: [[pf.F1, LETTERS]] });

// [command, the keys as MSLOW prints them]: a and b from the macro, then
// z and Enter typed after the break. DOSBox-X's console reads with 10h,
// hence /E for the program that reads through DOS.
const CASES = [
    ["MACRO F1 /E MSLOW.COM d c", ["k=0061", "k=0062", "k=007A", "k=000D"]],
    ["MACRO F1 MSLOW.COM c", ["k=0061", "k=0062", "k=2C7A", "k=1C0D"]],
];

x.requireBuilt("MACRO.COM", "MSLOW.COM");
const started = Date.now();

(async () => {
    const problems = [];
    for (const [command, want] of CASES) {
        await x.session(async (s) => {
            const during = async () => {
                await s.untilLine(/^READY$/, 30000);
                await x.pause(300);
                await s.press(x.KEY.F1);
                await s.untilLine(/^k=(00|30)62$/, 30000);  // b: the macro is still playing
                await s.ctrlBreak();
                await x.pause(1500);
                await s.press(x.KEY.Z);
                await x.pause(800);
                await s.press(x.KEY.ENTER);
            };
            const r = await x.runBatch(s, [{ line: command }],
                [["MACRO.COM", x.image("MACRO.COM")], ["MSLOW.COM", x.image("MSLOW.COM")], ["F1.KEY", F1]],
                { during, timeoutMs: 60000 });
            const out = String(r.outputs[0]);
            const keys = out.split("\r\n").filter((l) => l.startsWith("k="));
            if (JSON.stringify(keys) !== JSON.stringify(want)) {
                problems.push(`${command}: the program read ${JSON.stringify(keys)}, expected ${JSON.stringify(want)}`);
            }
            if (out.includes("^C")) problems.push(`${command}: DOS met the break: ${JSON.stringify(out)}`);
            if (!out.includes("INT 23h: 0001")) problems.push(`${command}: INT 23h other than DOSBox-X's one: ${JSON.stringify(out)}`);
            if (r.levels[0] !== 0) problems.push(`${command}: exit code ${r.levels[0]}`);
        });
    }
    x.finish(problems, started);
})();
