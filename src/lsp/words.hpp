// The words of a source as the language server sees them: every name of
// the dialect on its line and column, outside strings and comments, and
// the one-line description of each keyword with the BASIC that has it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vpx::lsp {

// Where a word stands: the label in column one of a label line, the name a
// #CONSTANT line defines, or any other word of code (a keyword, a name, a
// word of a DATA statement).
enum class WordRole : unsigned char { LABEL_DEFINITION, CONSTANT_DEFINITION, CODE, DATA };

struct Word {
    int line;          // from 0
    int start;         // byte offset on the line, from 0
    int end;           // one past its last byte
    std::string upper; // the word in upper case, its `$` included
    WordRole role;
};

// Every word of the source, line by line and left to right.
std::vector<Word> scan_words(const std::vector<std::string_view>& lines);

// The upper-case form of a word.
std::string upper_case(std::string_view word);

// A keyword's description, by its upper-case spelling; nullptr for any
// other word.
struct KeywordInfo {
    const char* word;
    const char* basic; // the BASIC that has it: Color BASIC, Extended, Disk, Super Extended
    const char* text;
};
const KeywordInfo* keyword_info(std::string_view upper);
// Every keyword described, in alphabetical order.
const std::vector<KeywordInfo>& keyword_list();

// Whether a word (in any case) is a name the dialect can give a label, or a
// variable or constant (with `$` for a string), and no keyword or number.
bool valid_label_name(std::string_view word);
bool valid_variable_name(std::string_view word);

} // namespace vpx::lsp
