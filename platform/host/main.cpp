// Host programs start here and run the same program_main as on DOS.
#include "services.hpp"

namespace sys {
void set_command_tail(int argc, char** argv);
}

int main(int argc, char** argv)
{
    sys::set_command_tail(argc, argv);
    program_main();
}
