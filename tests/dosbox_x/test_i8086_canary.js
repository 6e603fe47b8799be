// The canary of the cputype=8086 scenarios: the same tiny program prints
// its 386 text on cputype=386 and never on cputype=8086, where 66h runs as
// a jump. A DOSBox-X whose 8086 ran newer code would pass every 8086
// scenario for nothing; this one would fail first.
"use strict";
const x = require("./dosbox_x_run");
const programs = require("./i8086_programs");

const started = Date.now();
const EXPECTED = {
    "386": { text: programs.CANARY_386 + "\r\n", level: 0 },
    "8086": { text: programs.CANARY_8086 + "\r\n", level: 1 },
};

(async () => {
    const problems = [];
    for (const [cputype, want] of Object.entries(EXPECTED)) {
        const r = await x.session((s) => x.runBatch(s, [{ line: "CANARY" }], [["CANARY.COM", programs.canary()]], { cputype }));
        const printed = String(r.outputs[0]);
        if (printed !== want.text) problems.push(`cputype=${cputype}: printed ${JSON.stringify(printed)}, expected ${JSON.stringify(want.text)}`);
        if (r.levels[0] !== want.level) problems.push(`cputype=${cputype}: ERRORLEVEL ${r.levels[0]}, expected ${want.level}`);
        console.log(`cputype=${cputype}: the canary printed ${JSON.stringify(printed)}`);
    }
    x.finish(problems, started);
})();
