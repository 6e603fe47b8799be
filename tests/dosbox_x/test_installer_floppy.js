// KEYQUILL.EXE in DOSBox-X onto a blank floppy image: transcript, files,
// bytes and stamps (installer_floppy.js), on DOSBox-X's default processor.
"use strict";
const x = require("./dosbox_x_run");
const { installOnFloppy } = require("./installer_floppy");

const started = Date.now();
(async () => x.finish(await installOnFloppy(), started))();
