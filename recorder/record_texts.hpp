// RECORD's console texts, "$"-terminated.
#pragma once

namespace keyquill::recorder {

inline constexpr char text_usage[] =
    "RECORD learns macros from the keys a program reads and adds them to a source file.\r\n"
    "Usage: RECORD source [/E] [/L:key] [program [arguments]]\r\n"
    "  source   the source file (.SRC added to a name without a \".\")\r\n"
    "  /E       also record programs that read with functions 10h and 11h\r\n"
    "  /L:key   the learn key, a macro key name such as CTRLF10 (ALT= if not given)\r\n"
    "Without a program the command shell runs: type EXIT to finish recording.\r\n"
    "Press the learn key, then the macro's key, then the keys; the learn key ends it.\r\n$";
inline constexpr char text_bad_switch[] = "Unknown switch: only /E and /L:key are known.\r\n$";
inline constexpr char text_bad_learn_key[] = "/L: needs the name of a macro key, such as /L:CTRLF10.\r\n$";
inline constexpr char text_repeated_learn_key[] = "Only one /L:key may be given.\r\n$";
inline constexpr char text_invalid_dos_version[] = "Invalid DOS Version.\r\n\r\n$";  // as MACRO.COM says it
inline constexpr char text_no_source[] = "No source file named.\r\n$";
inline constexpr char text_no_memory[] = "Not enough memory.\r\n$";
inline constexpr char text_no_comspec[] = "No COMSPEC in the environment: name a program.\r\n$";
inline constexpr char text_learn_key[] = "Recording. Learn key: $";
inline constexpr char text_learn_rest[] = ", then the macro's key; the learn key again ends the macro.\r\n$";
inline constexpr char text_cannot_run[] = "Cannot run \"$";
inline constexpr char text_quote_end[] = "\".\r\n$";
inline constexpr char text_nothing[] = "No macro recorded.\r\n$";
inline constexpr char text_cannot_create_copy[] = "Cannot create the temporary copy \"$";
inline constexpr char text_copy_for[] = "\" for \"$";
inline constexpr char text_no_copy_name[] = "Cannot create the temporary copy for \"$";
inline constexpr char text_copy_names_taken[] = "\": these names are taken: \"$";
inline constexpr char text_to[] = "\" to \"$";
inline constexpr char text_cannot_read[] = "Cannot read \"$";
inline constexpr char text_cannot_write[] = "Cannot write \"$";
inline constexpr char text_disk_full[] = "\": the disk is full.\r\n$";
inline constexpr char text_critical[] = "\": the disk answered with an error.\r\n$";
inline constexpr char text_cannot_replace[] = "Cannot replace \"$";
inline constexpr char text_left_in[] = "The new source is in \"$";
inline constexpr char text_ask_name[] = "The recording is kept. Another file name, or Enter to give up: $";
inline constexpr char text_ask_give_up[] = "Give up and lose the recording (Y/N)? $";
inline constexpr char text_line_end[] = "\r\n$";
inline constexpr char text_line_feed[] = "\n$";  // line input has echoed the CR
inline constexpr char text_macro_recorded[] = " macro recorded into \"$";
inline constexpr char text_macros_recorded[] = " macros recorded into \"$";
inline constexpr char text_replaced[] = ": the later of two recordings is kept.\r\n$";
inline constexpr char text_defined_before[] = ": the source defines it already, so the compiler will report a redefinition.\r\n$";
inline constexpr char text_other_layout[] = " typed as characters the compiled macro gives the US keyboard's scan codes.\r\n$";
inline constexpr char text_left_out[] = " without a name or a character left out.\r\n$";
inline constexpr char text_key_one[] = ": 1 key$";
inline constexpr char text_keys[] = " keys$";
inline constexpr char text_dropped[] = ": not written, none of its keys can stand in a source.\r\n$";
inline constexpr char text_unnamed_macro[] = "A macro on a key without a name was not written.\r\n$";
inline constexpr char text_detached[] = "A program installed itself above RECORD: RECORD stays in memory.\r\n$";
inline constexpr char text_room_filled[] = "The recording filled its room of $";
inline constexpr char text_room_filled_rest[] = " key words: the keys after that were not recorded.\r\n$";

}  // namespace keyquill::recorder
