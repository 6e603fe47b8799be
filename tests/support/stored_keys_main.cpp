// keyquill-stored-keys: prints the table of stored_keys.hpp for the
// DOSBox-X scenario that presses its keys, one key a line: modifier, key,
// then the words stored, from 10h and from 0 ("-" where function 0 passes
// the key by), tab-separated, in hex.
#include <cstdio>
#include "tests/support/stored_keys.hpp"

int main()
{
    for (const test_support::StoredKey& k : test_support::stored_keys) {
        std::printf("%s\t%s\t%04X\t%04X\t", k.modifier, k.key, k.stored, k.from_10h);
        if (k.from_0 == test_support::skipped_by_0) std::printf("-\n");
        else std::printf("%04X\n", k.from_0);
    }
    return std::ferror(stdout) ? 1 : 0;
}
