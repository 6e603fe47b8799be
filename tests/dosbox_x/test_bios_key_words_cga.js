// The keys of tests/support/stored_keys.hpp pressed in DOSBox-X with
// machine=cga: what its BIOS stores and functions 10h and 0 give.
"use strict";
require("./bios_key_words").scenario("cga");
