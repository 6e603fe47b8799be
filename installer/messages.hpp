// The installer's console texts, "$"-terminated. Empty lines are a lone LF.
#pragma once

namespace installer {

void console_text_without_its_dollar();  // never defined: a compile-time error

// A text as stored: up to its "$", without the zero byte of the literal,
// which DOS's print-string service never reads.
template <unsigned N>
struct DollarText {
    char bytes[N - 1];
    consteval DollarText(const char (&text)[N])
    {
        for (unsigned i = 0; i + 1 < N; ++i) bytes[i] = text[i];
        if (text[N - 2] != '$') console_text_without_its_dollar();
    }
};

inline constexpr DollarText wrong_version_text =
    "Wrong DOS Version.  Keyquill will\r\n"
    "only operate on DOS Version 2.00 or\r\n"
    "higher. $";

inline constexpr DollarText first_prompt =
    "This program creates the system files\r\n"
    "for \"Keyquill; Version 1.00.\"\r\n"
    "\n"
    "Please take a blank, formatted\r\n"
    "diskette and label it:\r\n"
    "    \"Keyquill; Version 1.00\r\n"
    "     MASTER copy\r\n"
    "     Freeware, share it freely\r\n"
    "     Keep it write-protected\"\r\n"
    "\n"
    "Press ENTER to continue . . .$";

inline constexpr DollarText second_prompt =
    "\r\n\n"
    "The system files created* are:\r\n"
    "   MACRO.COM\r\n"
    "   COMPILER.COM\r\n"
    "   KEYQUILL.DOC\r\n"
    "   PRINTDOC.BAT\r\n"
    "\n"
    "* If any of the above files already\r\n"
    "exist, they will be overwritten.\r\n"
    "\n"
    "Now, place the labeled diskette in\r\n"
    "Drive A:. Press Ctrl-C to exit to DOS,\r\n"
    "or press ENTER to begin creating system\r\n"
    "files . . .$";

inline constexpr DollarText progress_text = "\r\n\nCreating system files...please wait.\r\n$";

inline constexpr DollarText finished_text =
    "\r\nFinished creating files. Please keep\r\n"
    "this program file for uploading to BBSs.\r\n$";

inline constexpr DollarText disk_full_text =
    "\r\nDiskette is full. Re-run this program\r\n"
    "with a diskette with about 84,992 or\r\n"
    "more bytes free.\r\n\n$";

// The file's name and name_end_text follow.
inline constexpr DollarText access_denied_text = "\r\nAccess denied to create/write to:\r\n\"$";
inline constexpr DollarText name_end_text = "\"\r\n$";

inline constexpr DollarText too_many_files_text =
    "\r\nToo many files opened under DOS.\r\n"
    "Increase \"FILES=\" option in CONFIG.SYS.\r\n\n$";

inline constexpr DollarText disk_error_text = "\r\nError accessing diskette.\r\n$";

inline constexpr DollarText cancelled_text = "Installation cancelled.\r\n\n$";

}  // namespace installer
