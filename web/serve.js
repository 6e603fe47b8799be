// Serves a built page folder on 127.0.0.1 only: node serve.js DIR [PORT].
// The port defaults to KEYQUILL_WEB_PORT or 8086; serve(dir, 0) picks a
// free one (the browser test uses that).
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".wasm": "application/wasm", ".json": "application/json",
    ".png": "image/png", ".woff": "font/woff", ".jsdos": "application/zip",
};

function serve(dir, port) {
    const root = path.resolve(dir);
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
        const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            res.writeHead(404);
            res.end("not found");
            return;
        }
        res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
        fs.createReadStream(file).pipe(res);
    });
    return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

if (require.main === module) {
    const dir = process.argv[2] || "build/web";
    const port = Number(process.argv[3] || process.env.KEYQUILL_WEB_PORT || 8086);
    serve(dir, port).then((s) => console.log(`Keyquill page on http://127.0.0.1:${s.address().port}/ (Ctrl-C ends)`));
}

module.exports = { serve };
