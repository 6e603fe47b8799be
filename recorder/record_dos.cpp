// RECORD.COM as one translation unit, compiled whole like COMPILER.COM.
#include "compiler/driver_command_tail.cpp"
#include "recorder/key_text.cpp"
#include "recorder/source_writer.cpp"
#include "recorder/defined_keys.cpp"
#include "recorder/record_tail.cpp"
#include "recorder/dos_name.cpp"
#include "recorder/shell_name.cpp"
#include "recorder/record_main.cpp"
