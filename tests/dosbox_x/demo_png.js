// The README's picture: DOSBox-X's screen right after a resident macro has
// typed a command into the DOS shell, with the macro source shown above
// it. Usage: node demo_png.js OUT.png. On DOSBox-X's default machine the
// shell reads its command line through INT 16h function 10h, hence /E.
"use strict";
const fs = require("fs");
const x = require("./dosbox_x_run");
const png = require("./png");

const SOURCE = "{BREAK} {ON}\r\n" +
               "{KEY}{F1}  greets from the shell\r\n" +
               "{START}ECHO Hello from a Keyquill macro{ENTER}{STOP}\r\n" +
               "{KEY}{F2}  lists the directory\r\n" +
               "{START}DIR /W{ENTER}{STOP}\r\n";

const out = process.argv[2];
if (!out) {
    console.log("usage: node demo_png.js OUT.png");
    process.exit(2);
}
x.requireBuilt("MACRO.COM", "COMPILER.COM");

(async () => {
    await x.session(async (s) => {
        const autoexec = ["cls", "echo on", "TYPE DEMO.SRC", "COMPILER DEMO DEMO >NUL", "MACRO DEMO /E /D",
                          "@ECHO (F1 is pressed at the next prompt)"];
        await s.start(x.conf(autoexec),
            [["MACRO.COM", x.image("MACRO.COM")], ["COMPILER.COM", x.image("COMPILER.COM")],
             ["DEMO.SRC", Buffer.from(SOURCE, "latin1")]]);
        await s.untilLine(/^\(F1 is pressed at the next prompt\)$/);
        await new Promise((r) => setTimeout(r, 300));   // the shell is at its prompt
        await s.press(x.KEY.F1);
        await s.untilLine(/^Hello from a Keyquill macro$/);
        // Frames follow the screen: take one that came well after the output.
        await new Promise((r) => setTimeout(r, 500));
        const seen = s.frameCount;
        await s.until(() => s.frameCount > seen + 2, 5000, "fresh frames");
        const { width, height, rgb } = s.frame;
        fs.writeFileSync(out, png.encode(width, height, rgb, height <= 240 ? 2 : 1));
        console.log(`${out}: ${width} x ${height} frame written`);
    });
    process.exit(0);
})();
