// The resident player with /E, typing into DOSBox-X's own shell: the shell
// reads its command line through INT 16h function 10h, which the player
// serves only with /E. F1 is pressed at the prompt; its macro types one
// command line (this shell drops the keys still pending after each Enter)
// that writes a file. A player that refuses /E fails here.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");

const SHELL_MACRO = pf.dataFile({ macros: [[pf.F1, pf.typed("ECHO HI>SHELL.TXT\r")]] });
const NOT_ACCEPTED = [/File not found:\r\n"\/E"/, /Bad parameters\./];

x.requireBuilt("MACRO.COM");
const started = Date.now();

(async () => {
    const problems = [];
    await x.session(async (s) => {
        await s.start(x.conf(["MACRO SH /E /D", "echo KEYQUILL-READY"]), pf.playerFiles(["SH.KEY", SHELL_MACRO]));
        await s.untilLine(/^KEYQUILL-READY$/);
        const refusal = NOT_ACCEPTED.map((re) => re.exec(s.console)).find(Boolean);
        if (refusal) {
            problems.push(`MACRO SH /E /D was refused: it printed ${JSON.stringify(refusal[0])}`);
            return;
        }
        problems.push(...await pf.shellMacroWrites(s, "SHELL.TXT", "HI\r\n", 15000));
    });
    x.finish(problems, started);
})();
