/*
 * Holds the driver's console texts. Several are fragments that the driver prints around a number
 * or a name, so their leading blanks and missing line ends matter.
 */
#include "compiler/driver_texts.hpp"

namespace keyquill::compiler {

const char text_banner[] =
    "Keyquill; Version 1.00\r\n"
    "Data File Compiler\r\n"
    "By the Keyquill team\r\n"
    "\n"
    "(C) Keyquill\r\n"
    "\n\n$";
const char text_source_prompt[] = "Enter source file [.SRC]: $";
// The default name is printed between this and the next text: for KEYS.SRC the prompt reads "Enter
// data file [KEYS.KEY]: ".
const char text_data_prompt_start[] = "Enter data file [$";
const char text_data_prompt_end[] = ".KEY]: $";
const char text_overwrite_warning[] =
    "WARNING: A file with the same filename\r\n"
    "as your data file already exists! File\r\n"
    "will be overwritten. Press {ENTER} to\r\n"
    "continue, or {CTRL C} to cancel compile.\r\n"
    "\n$";
const char text_compiling[] = "Compiling... please wait.\r\n\n$";
// Starts with a blank because the line count is printed directly before it.
const char text_lines_read[] = " source line(s) read.\r\n$";
const char text_macros_defined[] =
    " macro(s) defined.\r\n"
    "\r\n"
    "Compile complete. Exiting to DOS.\r\n$";
const char text_errors_occurred[] =
    " error(s) occurred.\r\n"
    "\r\n"
    "Compile unsuccessful. Fix error(s) and\r\n"
    "   try again.\r\n"
    "\n$";
const char text_prompt_echo[] = "\n$";
const char text_data_prompt_echo[] = "\r\n\r\n$";

}  // namespace keyquill::compiler
