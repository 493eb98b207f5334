// A whole tokenized program as the CoCo holds it in memory and SAVE and
// CSAVE write it: each line a 2-byte link (the address of the next line,
// high byte first), the 2-byte line number, the crunched text and $00; the
// program ends with a link of $00 $00. Made from an ASCII program, and read
// back, its structure checked, into its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "basic/tokens.hpp"

namespace vpx {

// The two forms a BASIC program is saved in: tokenized (as SAVE and CSAVE
// write it) or as ASCII text (SAVE "X",A and CSAVE "X",A).
enum class ProgramForm : unsigned char { TOKENIZED, ASCII };

// Where Disk BASIC keeps a program: the address of its first line, which
// the links count from as SAVE writes them (LOAD and CLOAD work them out
// again for wherever the program lands).
inline constexpr unsigned PROGRAM_ADDRESS = 0x2601;
inline constexpr long HIGHEST_LINE_NUMBER = 63999;
// The first byte of a program in the disk form, before its 2-byte length.
inline constexpr unsigned char DISK_FORM_MARK = 0xFF;

// Why an ASCII program cannot be tokenized: its line `line` (counted from
// 1 in the text) "has no line number", or "has a number over 63999".
struct TokenizeFault {
    long long line = 0;
    const char* why = "";
};

// A fault said as the reason a file is left unchanged: "line 12 of the
// output has no line number".
std::string tokenize_fault_text(const TokenizeFault& fault);

// The tokenized program of an ASCII program, lines of a number and its
// text ending in CR, LF or CR LF, as the CoCo holds it once it has LOADed
// them: the blanks before and after a number passed over (a number is the
// digits a line begins with: no blank among them), the lines put in
// the order of their numbers (a later line of a number in place of an
// earlier one; a number alone takes its line out), blank lines passed over.
// `program` is emptied first and keeps its room; false (and `program`
// empty) on a line the CoCo would not take as a program line. `basic`: the
// BASIC whose keywords are crunched.
bool tokenize_program(std::string_view text, std::vector<unsigned char>& program, TokenizeFault& fault,
                      CocoBasic basic = CocoBasic::SUPER);

// The program that a whole run puts on a disk image or a tape (`path`), as
// the CoCo holds it: tokenized for the run's target BASIC (-b); a line the
// CoCo would not take is refused as "PATH left unchanged: WHY" (false).
bool program_to_put(std::string_view text, std::vector<unsigned char>& program, const char* path, CocoBasic basic);

// The program in the disk form that SAVE writes: $FF, the program's length
// (2 bytes, high first), the program.
std::vector<unsigned char> disk_form(const std::vector<unsigned char>& program);

// A line of a tokenized program: its number, and where its crunched text
// (without the $00) lies in the program.
struct TokenLine {
    unsigned number;
    std::size_t at;
    std::size_t size;
};

// The lines of a tokenized program held in `bytes`, checked: every line has
// its number and its $00, the numbers rise, the program ends with its $00
// $00 link where the bytes end, and every link points where the next line
// lies (counted from the address the first link gives). Tokens are not
// looked at here. false with the fault said in `fault`.
bool read_program_lines(const unsigned char* bytes, std::size_t size, std::vector<TokenLine>& lines,
                        std::string& fault);

// The program's listing as LIST shows it, a line "NUMBER TEXT" ending in LF
// for each, appended to `text`; false with the fault said in `fault` (a
// fault of read_program_lines, or a byte that is no token).
bool list_program(const unsigned char* bytes, std::size_t size, std::string& text, std::string& fault);

// A count written with a comma every three digits: 1,234.
std::string with_commas(unsigned long long n);

} // namespace vpx
