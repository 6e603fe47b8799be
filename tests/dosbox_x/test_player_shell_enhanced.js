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
        await new Promise((r) => setTimeout(r, 300));   // the shell is at its prompt
        await s.press(x.KEY.F1);
        let made = null;
        const poll = setInterval(async () => {
            if ((await s.names()).includes("SHELL.TXT")) made = await s.readFile("SHELL.TXT");
            s.wake();
        }, 250);
        await s.until(() => made !== null, 15000, "SHELL.TXT written by the macro")
            .catch((e) => problems.push(`${e.message}; the console showed:\n${s.lines.slice(-6).join("\n")}`))
            .finally(() => clearInterval(poll));
        if (made !== null && String(made) !== "HI\r\n") problems.push(`SHELL.TXT holds ${JSON.stringify(String(made))}`);
    });
    x.finish(problems, started);
})();
