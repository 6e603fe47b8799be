// Data files made by the host build of the compiler (build/bin/keyquill-
// compiler), so a player scenario needs no compile step of its own.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const x = require("./dosbox_x_run");

// The .KEY bytes the source text compiles to; throws when it does not compile.
function compiled(source) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kq-compile-"));
    try {
        fs.writeFileSync(path.join(dir, "M.SRC"), Buffer.from(source, "latin1"));
        const run = spawnSync(path.join(x.BUILD, "bin", "keyquill-compiler"), ["M.SRC", "M.KEY"], { cwd: dir, input: "" });
        const out = path.join(dir, "M.KEY");
        if (run.status !== 0 || !fs.existsSync(out)) {
            throw new Error(`keyquill-compiler refused ${JSON.stringify(source)}: ${run.stdout}${run.error || ""}`);
        }
        return fs.readFileSync(out);
    } finally {
        fs.rmSync(dir, { recursive: true });
    }
}

module.exports = { compiled };
