// Generated cases in shards that CTest runs side by side: how many, from
// which seed and from which case number on come from the environment (the
// defaults otherwise), and the count is split among the shards when one
// process runs them all.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace differential {

inline uint64_t setting(const char* name, uint64_t otherwise)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 0) : otherwise;
}

inline constexpr uint64_t shards = 4;

// Bytes as a mismatch report shows them: printable ASCII as it is, every
// other byte (and the backslash) as \xHH.
inline std::string shown(const std::string& bytes)
{
    std::string s;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            s += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

// The names of the three settings and the defaults of two.
struct GeneratedSettings {
    const char* seed_name;
    uint64_t seed;
    const char* count_name;
    uint64_t count;
    const char* first_name;
};

// One shard's cases: numbers first to end (not included) of the seed.
struct Slice {
    uint64_t seed, first, end;
};

// `shard_count` for a test whose cases take longer, split finer.
inline Slice slice(const GeneratedSettings& s, uint64_t shard, uint64_t shard_count = shards)
{
    const uint64_t seed = setting(s.seed_name, s.seed), count = setting(s.count_name, s.count);
    const uint64_t start = setting(s.first_name, 0), per_shard = (count + shard_count - 1) / shard_count;
    const uint64_t first = start + shard * per_shard;
    return {seed, first, std::max(first, std::min(first + per_shard, start + count))};
}

}  // namespace differential
