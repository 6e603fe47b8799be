// Host programs start here and run the same program_main as on DOS.
#include "services.hpp"
#include "host/arguments.hpp"

int main(int argc, char** argv)
{
    sys::set_command_tail(argc, argv);
    program_main();
}
