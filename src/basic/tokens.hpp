// The CoCo's own form of a BASIC line: its text crunched into tokens as the
// Color BASIC ROM crunches a line typed or LOADed (with the keywords of
// Extended, Disk and Super Extended Color BASIC), and a crunched line listed
// back into text as LIST shows it. Everything here works on bytes in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vpx {

// The tokens the crunch treats apart.
inline constexpr unsigned char TOKEN_REM = 0x82;
inline constexpr unsigned char TOKEN_APOSTROPHE = 0x83; // stored after a colon
inline constexpr unsigned char TOKEN_ELSE = 0x84;       // stored after a colon
inline constexpr unsigned char TOKEN_DATA = 0x86;
inline constexpr unsigned char TOKEN_PRINT = 0x87;      // also what ? is stored as
inline constexpr unsigned char TOKEN_FUNCTION = 0xFF;   // before the token of a function

// The keyword of a statement token ($80 FOR to $F8 ATTR), and of a function
// token (the byte after $FF: $80 SGN to $AD ERLIN), of any of the four
// BASICs; empty for a byte that no keyword has. The CoCo 3's ROM numbers its five functions from $A9
// (LPEEK) to $AD (ERLIN), one past the gap it leaves after Disk BASIC's $A7
// AS; LIST shows $A8 as LPEEK too, and so does this.
std::string_view statement_keyword(unsigned char token);
std::string_view function_keyword(unsigned char token);

// The BASIC of the CoCo that crunches a line: Color BASIC alone, with
// Extended BASIC, with Disk BASIC too, or the CoCo 3's Super Extended BASIC
// (with Disk BASIC): the keyword tables its ROMs hold.
// (Its values are those of the run's -bLEVEL, core/run.hpp's BasicLevel.)
enum class CocoBasic : unsigned char { COLOR, EXTENDED, DISK, SUPER };

// Appends to `out` the crunch of a line's text, as the ROM crunches what
// follows the line number and the blanks after it (the $00 that ends a
// stored line is not appended). Blanks are kept; a quoted string is copied
// as it stands (an open one to the line's end), and so is the rest of the
// line after REM and ', and the items after DATA up to a : outside quotes;
// ' is stored as $3A $83 and ELSE as $3A $84, whatever stands before them;
// ? is the PRINT token; an upper-case letter that begins no keyword starts
// a name, whose upper-case letters and digits are copied with no keyword
// looked for. Keywords are looked for in the ROM's order, the statement
// tables (Color, Extended, Disk, Super Extended) and then the function
// tables, the first that matches winning, and only in upper case. A byte
// over 127 outside a string, a comment and DATA is compared as the ROM
// compares it, the dictionary's bytes subtracted from it, except that no
// comparison runs past a table's last keyword. `basic` gives the tables.
void crunch_line(std::string_view text, std::vector<unsigned char>& out, CocoBasic basic = CocoBasic::SUPER);
// The same written at `out`, which has room for text.size() + 1 bytes, or
// 2 * text.size() for a text with a byte over 127 (no character crunches
// to more than two bytes: ' to its colon and token, and a byte over 127
// that the ROM's comparison takes for a whole function or ELSE to $FF or a
// colon and the token; a line without such bytes grows only by the colon
// of '); returns the end of what it wrote. `seven_bit`: the caller knows
// the text has no byte over 127.
unsigned char* crunch_into(std::string_view text, unsigned char* out, CocoBasic basic = CocoBasic::SUPER,
                           bool seven_bit = false);
// Whether a text has a byte over 127.
bool has_high_byte(std::string_view text);
// The keyword the crunch finds at text[at] (at < text.size(), outside
// strings, comments and DATA): its length, 0 when none, its token and
// whether it is a function's. `exact`: compared as the ROM compares (what
// crunch_into does on a line with a byte over 127; required for such a
// text); else the first keyword in the ROM's order that the text there
// begins with.
std::size_t keyword_at(std::string_view text, std::size_t at, CocoBasic basic, bool exact, unsigned char& token,
                       bool& function);

// A token's place in a listed line: its keyword's offset in the text and
// its length.
struct TokenSpan {
    std::size_t at;
    std::size_t size;
};

// Appends to `out` a crunched line (without its $00) as LIST shows it: each
// token as its keyword, the colon stored before ' and ELSE left out. Bytes
// the crunch copied (a quoted string, the text after REM and ', DATA items)
// are copied as they stand, also those over 127, which LIST would show as
// keywords. With `spans`, the place of every token listed is appended there.
// false at a byte that is no token ($F9-$FE, or $FF before a byte no
// function has), whose offset is `bad`; `out` then holds what went before.
bool list_line(const unsigned char* bytes, std::size_t size, std::string& out, std::size_t& bad,
               std::vector<TokenSpan>* spans = nullptr);

} // namespace vpx
