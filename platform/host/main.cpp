// Host programs start here and run the same program_main as on DOS.
#include "services.hpp"
#include "host/arguments.hpp"
#include "host/standard_handles.hpp"

int main(int argc, char** argv)
{
    sys::host::settle_standard_handles();
    sys::set_command_tail(argc, argv);
    program_main();
}
