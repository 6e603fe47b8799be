// The resident player on DOSBox-X's 8086, typing into the shell itself: on
// machine=cga the shell reads its command line through INT 16h function 0,
// which the player serves. F1 at the prompt types one command line (this
// shell drops keys still pending after each Enter) that writes a file.
"use strict";
const x = require("./dosbox_x_run");
const pf = require("./player_files");
const { compiled } = require("./host_compile");

x.requireBuilt("MACRO.COM");
const started = Date.now();
const SHELL_MACRO = compiled("{BREAK}={ON}\r\n{KEY}={F1}\r\n{START}ECHO HI>SHELL.TXT{ENTER}{STOP}\r\n");

(async () => {
    const problems = [];
    await x.session(async (s) => {
        await s.start(x.conf(["MACRO SH /D", "echo KEYQUILL-READY"], { machine: "cga", cputype: "8086" }),
                      [["MACRO.COM", x.image("MACRO.COM")], ["SH.KEY", SHELL_MACRO]]);
        await s.untilLine(/^KEYQUILL-READY$/);
        problems.push(...await pf.shellMacroWrites(s, "SHELL.TXT", "HI\r\n", 10000));
    });
    x.finish(problems, started);
})();
