#include "recorder/shell_name.hpp"

namespace keyquill::recorder {

bool comspec(const uint8_t* environment, char* name, uint8_t room)
{
    for (uint16_t at = 0; at < environment_limit && environment[at];) {
        uint8_t k = 0;
        while (comspec_entry[k] && at + k < environment_limit && environment[at + k] == uint8_t(comspec_entry[k])) ++k;
        if (!comspec_entry[k]) {
            uint8_t n = 0;
            for (at = uint16_t(at + k); n + 1 < room && at < environment_limit && environment[at]; ++at)
                name[n++] = char(environment[at]);
            name[n] = 0;
            return n != 0;
        }
        while (at < environment_limit && environment[at]) ++at;
        ++at;
    }
    return false;
}

}  // namespace keyquill::recorder
