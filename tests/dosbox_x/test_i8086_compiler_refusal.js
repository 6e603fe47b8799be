// COMPILER.COM on DOSBox-X's 8086: one line, "Needs a 386 or later.", then
// back at the prompt with ERRORLEVEL 1, so a batch file can tell.
"use strict";
const x = require("./dosbox_x_run");

x.requireBuilt("COMPILER.COM");
const started = Date.now();

(async () => {
    const r = await x.session((s) => x.runBatch(s, [{ line: "COMPILER DEMO DEMO" }, { line: "ECHO STILL HERE" }],
        [["COMPILER.COM", x.image("COMPILER.COM")]], { cputype: "8086" }));
    const problems = [];
    if (String(r.outputs[0]) !== "Needs a 386 or later.\r\n") problems.push(`COMPILER printed ${JSON.stringify(String(r.outputs[0]))}`);
    if (r.levels[0] !== 1) problems.push(`COMPILER ended with ERRORLEVEL ${r.levels[0]}, expected 1`);
    if (String(r.outputs[1]) !== "STILL HERE\r\n") problems.push(`the next command printed ${JSON.stringify(String(r.outputs[1]))}`);
    x.finish(problems, started);
})();
