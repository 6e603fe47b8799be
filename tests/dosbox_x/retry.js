// Runs one DOSBox-X scenario in a child node process; a run that ended in
// the emulator's own trap (exit TRAPPED, named on its console) runs again,
// at most three times. Every other ending, a wrong result above all, is the
// scenario's own and passes through unchanged.
"use strict";
const { spawnSync } = require("child_process");

const TRAPPED = 3;   // as dosbox_x_run.js ends a trapped run
const RETRIES = 3;
const LIMIT_MS = 120000;   // one attempt; CTest allows 300 s for all of them
const [scenario, ...args] = process.argv.slice(2);

for (let attempt = 0; ; attempt++) {
    // A wasm loop that never yields would stop the scenario's own timers: kill it from here.
    const run = spawnSync(process.execPath, [scenario, ...args], { stdio: ["ignore", "pipe", "inherit"], encoding: "latin1",
                                                                   timeout: LIMIT_MS, killSignal: "SIGKILL" });
    process.stdout.write(run.stdout || "");
    if (run.signal) console.log(`${scenario} killed (${run.signal}) after ${LIMIT_MS / 1000} s`);
    const trap = run.status === TRAPPED && /^DOSBox(-X)? trapped: /m.test(run.stdout || "");
    if (!trap || attempt === RETRIES) {
        process.exit(run.status === null ? 1 : run.status);
    }
    console.log(`retry ${attempt + 1} of ${RETRIES}: the run above ended in the DOSBox-X trap`);
}
