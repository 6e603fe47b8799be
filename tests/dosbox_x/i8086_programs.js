// Tiny 8086 programs for the cputype=8086 scenarios, assembled here as
// bytes (KEYTEST.COM is C++ and needs a 386).
"use strict";

// A .COM of code followed by "$"-terminated texts; `code(at)` gets each
// text's offset (from 100h) and returns the code bytes, whose length must
// not depend on those offsets.
function com(code, texts) {
    const probe = code(texts.map(() => 0));
    let at = 0x100 + probe.length;
    const offsets = texts.map((t) => { const o = at; at += t.length; return o; });
    return Buffer.concat([Buffer.from(code(offsets)), ...texts.map((t) => Buffer.from(t, "latin1"))]);
}
const lo = (w) => w & 0xff, hi = (w) => w >> 8;

// The canary: its second instruction is INC EAX (66h 40h) on a 386, but
// an 8086 reads 66h as 76h, JBE: with ZF set by the XOR it jumps 40h
// bytes on, to the text that says so and exit code 1.
const CANARY_386 = "386 instruction ran.";
const CANARY_8086 = "8086 read 66h as a jump.";
function canary() {
    const code = [];
    const print = (text, level) => [0xba, lo(text), hi(text), 0xb4, 0x09, 0xcd, 0x21, 0xb8, level, 0x4c, 0xcd, 0x21];
    return com(([ran, jumped]) => {
        code.length = 0;
        code.push(0x31, 0xc0, 0x66, 0x40, ...print(ran, 0));
        while (code.length < 4 + 0x40) code.push(0x90);
        code.push(...print(jumped, 1));
        return code.slice();
    }, [CANARY_386 + "\r\n$", CANARY_8086 + "\r\n$"]);
}

// A client on any processor: prints READY, then echoes the keys that INT
// 16h function 0 returns until Enter, and ends with exit code 0.
const PROBE_READY = "KEYQUILL-PROBE-READY";
function keyProbe() {
    return com(([ready]) => [
        0xba, lo(ready), hi(ready), 0xb4, 0x09, 0xcd, 0x21,   // print READY
        0xb4, 0x00, 0xcd, 0x16,                               // loop: read a key
        0x3c, 0x0d, 0x74, 0x08,                               // Enter ends it
        0x88, 0xc2, 0xb4, 0x02, 0xcd, 0x21,                   // print the character
        0xeb, 0xf0,                                           // back to the loop
        0xb8, 0x00, 0x4c, 0xcd, 0x21,                         // exit 0
    ], [PROBE_READY + "\r\n$"]);
}

module.exports = { com, canary, CANARY_386, CANARY_8086, keyProbe, PROBE_READY };
