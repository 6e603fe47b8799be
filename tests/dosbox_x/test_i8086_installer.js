// KEYQUILL.EXE on DOSBox-X's 8086 onto a blank floppy image: the same
// transcript, files, bytes and stamps as on the default processor.
"use strict";
const x = require("./dosbox_x_run");
const { installOnFloppy } = require("./installer_floppy");

const started = Date.now();
(async () => x.finish(await installOnFloppy({ cputype: "8086" }), started))();
