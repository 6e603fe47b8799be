// Runs one DOSBox-X scenario in a child node process; a run that ended in
// the emulator's own trap (exit TRAPPED, named on its console) runs again,
// at most three times. Every other ending, a wrong result above all, is the
// scenario's own and passes through unchanged.
"use strict";
const { spawnSync } = require("child_process");

const TRAPPED = 3;   // as dosboxx_run.js ends a trapped run
const RETRIES = 3;
const [scenario, ...args] = process.argv.slice(2);

for (let attempt = 0; ; attempt++) {
    const run = spawnSync(process.execPath, [scenario, ...args], { stdio: ["ignore", "pipe", "inherit"], encoding: "latin1" });
    process.stdout.write(run.stdout || "");
    const trap = run.status === TRAPPED && /^DOSBox(-X)? trapped: /m.test(run.stdout || "");
    if (!trap || attempt === RETRIES) {
        process.exit(run.status === null ? 1 : run.status);
    }
    console.log(`retry ${attempt + 1} of ${RETRIES}: the run above ended in the DOSBox-X trap`);
}
