// Reading a FAT floppy image back: files with mtools, and the root
// directory entries themselves, where stamps are kept to two seconds.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");

function withImage(bytes, body) {
    const dir = fs.mkdtempSync("/tmp/kq-floppy-");
    const img = path.join(dir, "a.img");
    fs.writeFileSync(img, bytes);
    try {
        return body(img, dir);
    } finally {
        fs.rmSync(dir, { recursive: true });
    }
}

// {NAME: Buffer} of the root directory, copied out with mcopy.
function files(bytes) {
    return withImage(bytes, (img, dir) => {
        const names = execFileSync("mdir", ["-b", "-i", img, "::"], { encoding: "latin1" })
            .split(/\s+/).map((l) => l.split("/").pop()).filter(Boolean);
        const out = {};
        for (const name of names) {
            const dest = path.join(dir, "_" + name);
            execFileSync("mcopy", ["-n", "-i", img, "::" + name, dest]);
            out[name.toUpperCase()] = fs.readFileSync(dest);
        }
        return out;
    });
}

// mdir's listing, which shows each stamp to the minute.
function listing(bytes) {
    return withImage(bytes, (img) => execFileSync("mdir", ["-i", img, "::"], { encoding: "latin1" }));
}

// [{name, size, time, date}] of the root directory's file entries, in order.
function rootEntries(bytes) {
    const b = Buffer.from(bytes);
    const sector = b.readUInt16LE(11), reserved = b.readUInt16LE(14), fats = b[16];
    const entries = b.readUInt16LE(17), fatSectors = b.readUInt16LE(22);
    const at = (reserved + fats * fatSectors) * sector;
    const found = [];
    for (let i = 0; i < entries; i++) {
        const e = b.subarray(at + 32 * i, at + 32 * (i + 1));
        if (e[0] === 0) break;
        if (e[0] === 0xe5 || (e[11] & 0x18)) continue;   // deleted, label or directory
        const base = e.toString("latin1", 0, 8).trimEnd(), ext = e.toString("latin1", 8, 11).trimEnd();
        found.push({ name: ext ? `${base}.${ext}` : base, time: e.readUInt16LE(22), date: e.readUInt16LE(24),
                     size: e.readUInt32LE(28) });
    }
    return found;
}

// "1987-07-21 15:40:02" as the DOS packed words.
function packed(stamp) {
    const [, y, mo, d, h, mi, s] = stamp.match(/^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)$/).map(Number);
    return { time: h * 2048 + mi * 32 + s / 2, date: (y - 1980) * 512 + mo * 32 + d };
}

module.exports = { files, listing, rootEntries, packed };
