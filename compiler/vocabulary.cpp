#include "compiler/vocabulary.hpp"

namespace keyquill::compiler {

namespace {

// `key number table`, as written here; the image holds it packed (below).
constexpr KeyWord key_number_table[key_number_count] = {
    // 0-25 CTRLA to CTRLZ: the letter's key and its place in the alphabet
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x2308, 0x1709, 0x240A,
    0x250B, 0x260C, 0x320D, 0x310E, 0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414,
    0x1615, 0x2F16, 0x1117, 0x2D18, 0x1519, 0x2C1A,
    // 26-30 ESC, ALT127, ALT255, CTRL2, BACKTAB
    0x011B, 0x007F, 0x00FF, 0x0300, 0x0F00,
    // 31-56 ALT and a letter, in keyboard order
    0x1000, 0x1100, 0x1200, 0x1300, 0x1400, 0x1500, 0x1600, 0x1700, 0x1800, 0x1900,
    0x1E00, 0x1F00, 0x2000, 0x2100, 0x2200, 0x2300, 0x2400, 0x2500, 0x2600,
    0x2C00, 0x2D00, 0x2E00, 0x2F00, 0x3000, 0x3100, 0x3200,
    // 57-66 F1 to F10
    0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400,
    // 67-76 HOME, UPARROW, PGUP, CURSORLEFT, CURSORRIGHT, END, DOWNARROW, PGDN, INS, DEL
    0x4700, 0x4800, 0x4900, 0x4B00, 0x4D00, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
    // 77-106 SHIFTF1 to SHIFTF10, CTRLF1 to CTRLF10, ALTF1 to ALTF10
    0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00,
    0x5E00, 0x5F00, 0x6000, 0x6100, 0x6200, 0x6300, 0x6400, 0x6500, 0x6600, 0x6700,
    0x6800, 0x6900, 0x6A00, 0x6B00, 0x6C00, 0x6D00, 0x6E00, 0x6F00, 0x7000, 0x7100,
    // 107-112 CTRLPRINTSCREEN, CTRLCURSORLEFT, CTRLCURSORRIGHT, CTRLEND, CTRLPGDN, CTRLHOME
    0x7200, 0x7300, 0x7400, 0x7500, 0x7600, 0x7700,
    // 113-125 ALT1 to ALT9, ALT0, ALT-, ALT=, CTRLPGUP
    0x7800, 0x7900, 0x7A00, 0x7B00, 0x7C00, 0x7D00, 0x7E00, 0x7F00, 0x8000, 0x8100,
    0x8200, 0x8300, 0x8400,
    // 126 {
    0x1A7B,
    // 127-133 KEY, START, STOP, MACROTOGGLE, BREAK, ON, OFF
    directive_key, directive_start, directive_stop, directive_macrotoggle,
    directive_break, directive_on, directive_off,
    // 134-149 NUMERIC. + - * / = and NUMERIC0 to NUMERIC9
    0x532E, 0x4E2B, 0x4A2D, 0x372A, 0x352F, 0x0D3D,
    0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939,
    // 150-160 BEEP, BACKSPACE, TAB, LINEFEED, CTRLENTER, RETURN, CTRLBACKSPACE,
    // CTRL\, CTRL], CTRL6, CTRL-
    0x0007, 0x0E08, 0x0F09, 0x000A, 0x1C0A, 0x1C0D, 0x0E7F, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,
};

// Packed: every scan byte, and the ASCII bytes that follow no rule. CTRLA
// to CTRLZ have their place in the alphabet; key numbers 29 to 125 have 0.
constexpr uint8_t letter_keys = 26;
constexpr uint8_t first_plain_key = 29;
constexpr uint8_t first_late_key = 126;
constexpr uint8_t early_irregular = first_plain_key - letter_keys;

constexpr std::array<uint8_t, key_number_count> pack_scans()
{
    std::array<uint8_t, key_number_count> scans{};
    for (uint8_t n = 0; n < key_number_count; ++n) scans[n] = scan_of(key_number_table[n]);
    return scans;
}

constexpr std::array<uint8_t, early_irregular + key_number_count - first_late_key> pack_irregular()
{
    std::array<uint8_t, early_irregular + key_number_count - first_late_key> ascii{};
    for (uint8_t n = letter_keys; n < first_plain_key; ++n) ascii[n - letter_keys] = ascii_of(key_number_table[n]);
    for (uint8_t n = first_late_key; n < key_number_count; ++n)
        ascii[n - first_late_key + early_irregular] = ascii_of(key_number_table[n]);
    return ascii;
}

constexpr std::array<uint8_t, key_number_count> key_scans = pack_scans();
constexpr auto irregular_ascii = pack_irregular();

constexpr KeyWord unpack(uint8_t n)
{
    uint8_t ascii = 0;
    if (n < letter_keys) ascii = uint8_t(n + 1);
    else if (n < first_plain_key) ascii = irregular_ascii[n - letter_keys];
    else if (n >= first_late_key) ascii = irregular_ascii[n - first_late_key + early_irregular];
    return make_key_word(key_scans[n], ascii);
}

constexpr bool packing_holds()
{
    for (uint8_t n = 0; n < key_number_count; ++n)
        if (unpack(n) != key_number_table[n]) return false;
    return true;
}
static_assert(packing_holds(), "the key number table no longer follows the packing rules");

// Scan codes of the US keyboard's keys for the characters 20h to 7Eh; the
// ASCII byte of each key word is the character itself.
constexpr uint8_t first_keyboard_character = 0x20;
constexpr uint8_t last_keyboard_character = 0x7E;
const uint8_t keyboard_scan[last_keyboard_character - first_keyboard_character + 1] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

}  // namespace

KeyWord key_number_word(uint8_t key_number)
{
    return unpack(key_number);
}

KeyWord character_key_word(uint8_t character)
{
    // 1Ch to 1Fh and 80h to FEh have no key of their own: scan code 0.
    uint8_t scan = 0;
    if (character >= first_keyboard_character && character <= last_keyboard_character)
        scan = keyboard_scan[character - first_keyboard_character];
    return make_key_word(scan, character);
}

}  // namespace keyquill::compiler
