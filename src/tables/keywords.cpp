// The keyword table and the reserved two-letter names, loaded from `datav`
// once, between the passes.
#include <algorithm>
#include <array>

#include "core/points.hpp"
#include "core/chars.hpp"
#include "trace/trace.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"

namespace vpx {

// The keywords in the order of their lookup, duplicates and the empty entry
// 138 included; a backslash ends each list.
const char* const datav[DATAV_SIZE] = {
    "REM", "ATTR", "AUDIO", "BACKUP", "CIRCLE", "CLEAR", "CLOAD", "CLOADM", "CLOSE", "CLS",
    "COLOR", "CONSTANT", "CONT", "COPY", "CSAVE", "CSAVEM", "DATA", "DEF", "DEFUSR", "DEL",
    "DIM", "DIR", "DLOAD", "DRAW", "DRIVE", "DSKI$", "DSKINI", "DSKO$", "EDIT", "END",
    "EXEC", "FIELD", "FILES", "FN", "FOR", "GET", "GOSUB", "GOTO", "HBUFF", "HCIRCLE",
    "HCLS", "HCOLOR", "HDRAW", "HGET", "HLINE", "HPAINT", "HPRINT", "HPUT", "HRESET", "HSCREEN",
    "HSET", "HSTAT", "IF", "INPUT", "KILL", "LET", "LINE", "LIST", "LLIST", "LOCATE",
    "LPOKE", "LOAD", "LOADM", "LSET", "MERGE", "MOTOR", "NEW", "NEXT", "OLD", "ON",
    "OPEN", "PAINT", "PALETTE", "PCLEAR", "PCLS", "PCOPY", "PLAY", "PMODE", "POKE", "PRESET",
    "PRINT", "PSET", "PUT", "READ", "RENAME", "RENUM", "RESET", "RSET", "RESTORE", "RESUME",
    "RETURN", "RUN", "SAVE", "SAVEM", "SCREEN", "SET", "SKIPF", "SOUND", "STOP", "TO",
    "TROFF", "TRON", "WIDTH", "WRITE", "UNLOAD", "VERIFY", "MEM", "TIMER", "AND", "NOT",
    "OR", "ELSE", "STEP", "FREE", "AS", "BRK", "ERR", "CMP", "RGB", "USING",
    "ERROR", "FREE", "OFF", "TAB", "USING", "THEN", "TO", "G", "BF", "B",
    "R", "A", "?", "AS", "BF", "OR", "PI", "", "ABS", "ASC",
    "ATN", "BUTTON", "CHR$", "COS", "CVN", "EOF", "ERLIN", "ERNO", "EXP", "FIX",
    "HEX$", "HPOINT", "INKEY$", "INSTR", "INT", "JOYSTK", "LEFT$", "LEN", "LOC", "LOF",
    "LOG", "LPEEK", "MID$", "MKN$", "PEEK", "POINT", "POS", "PPOINT", "RIGHT$", "RND",
    "SGN", "SIN", "STRING$", "STR$", "SQR", "TAN", "USR", "VAL", "VARPTR", "DOS",
    "GO", "SUB",
    "\\",
    "AS", "BF", "FN", "IF", "ON", "OR", "PI", "TO", "GO",
    "\\",
};


namespace {
// The keywords that Color BASIC lacks, by the level that brought them.
constexpr std::string_view EXTENDED_WORDS[] = {
    "CIRCLE", "COLOR", "DEF", "DEFUSR", "DEL", "DLOAD", "DRAW", "EDIT", "FN", "GET", "LET", "LINE", "PAINT",
    "PCLEAR", "PCLS", "PCOPY", "PLAY", "PMODE", "PRESET", "PSET", "PUT", "RENUM", "SCREEN", "TROFF", "TRON",
    "USING", "TIMER", "ATN", "COS", "EXP", "FIX", "HEX$", "INSTR", "LOG", "POS", "PPOINT", "SQR", "STRING$",
    "TAN", "VARPTR",
};
constexpr std::string_view DISK_WORDS[] = {
    "BACKUP", "COPY", "DIR", "DRIVE", "DSKI$", "DSKINI", "DSKO$", "FIELD", "FILES", "KILL", "LOAD", "LOADM",
    "LSET", "MERGE", "RENAME", "RSET", "SAVE", "SAVEM", "UNLOAD", "VERIFY", "WRITE", "DOS", "CVN", "FREE",
    "LOC", "LOF", "MKN$", "AS",
};
constexpr std::string_view SUPER_WORDS[] = {
    "ATTR", "BRK", "BUTTON", "CMP", "ERLIN", "ERNO", "ERR", "HBUFF", "HCIRCLE", "HCLS", "HCOLOR", "HDRAW",
    "HGET", "HLINE", "HPAINT", "HPOINT", "HPRINT", "HPUT", "HRESET", "HSCREEN", "HSET", "HSTAT", "LOCATE",
    "LPEEK", "LPOKE", "PALETTE", "RGB", "WIDTH",
};
template <std::size_t N>
bool among_words(const std::string_view (&words)[N], std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// READ: the entry at datac, then datac moves on.
void read_datav(int stmt, StrVal& into) {
    let_or_stop(stmt, into, literal(datav[tables.datac]));
    ++tables.datac;
}
const FixedText TERMINATOR = literal("\\");
} // namespace

Point LOAD_KEYWORDS() {
    load_keyword_tables();
    return Point::END_OF_ILLEGAL_2CH_VARIABLES;
}

void load_keyword_tables() {
    ST(522);
    ST(523);
    tables.KEYWORD_TABLE_MAX_COUNT = KEYWORD_CAPACITY;
    ST(524);
    tables.KEYWORD_TABLE_START = 1;
    ST(525);
    tables.KEYWORD_TABLE_COUNT = 0;
    ST(526);
    for (;;) {
        // LOOP_KEYWORDS
        ST(527);
        read_datav(527, tables.KEYWORD_S);
        ST(528);
        if (tables.KEYWORD_S == TERMINATOR) break;
        if (!in_target(tables.KEYWORD_S.view())) continue; // a name for the target BASIC
        ST(529);
        ++tables.KEYWORD_TABLE_COUNT;
        ST(530);
        let_or_stop(530, tables.KEYWORD_TABLE_S[tables.KEYWORD_TABLE_COUNT], tables.KEYWORD_S);
        name_index.add(Table::KEYWORDS, tables.KEYWORD_TABLE_S[tables.KEYWORD_TABLE_COUNT], tables.KEYWORD_TABLE_COUNT);
        tables.keyword_kind[tables.KEYWORD_TABLE_COUNT] = keyword_kind_of(tables.KEYWORD_S.view());
        tables.line_number_keyword[tables.KEYWORD_TABLE_COUNT] = takes_line_number(tables.KEYWORD_S.view());
        tables.draw_play_keyword[tables.KEYWORD_TABLE_COUNT] = tables.KEYWORD_S == "DRAW" || tables.KEYWORD_S == "PLAY";
        ST(531);
    }
    // END_OF_KEYWORDS
    ST(533);
    ST(534);
    tables.ILLEGAL_2CH_VARIABLE_TABLE_MAX_COUNT = RESERVED_PAIR_CAPACITY;
    ST(535);
    tables.ILLEGAL_2CH_VARIABLE_TABLE_START = 1;
    ST(536);
    tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT = 0;
    ST(537);
    for (;;) {
        // LOOP_ILLEGAL_2CH_VARIABLES
        ST(538);
        read_datav(538, tables.ILLEGAL_2CH_VARIABLE_S);
        ST(539);
        if (tables.ILLEGAL_2CH_VARIABLE_S == TERMINATOR) break;
        ST(540);
        ++tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT;
        ST(541);
        let_or_stop(541, tables.ILLEGAL_2CH_VARIABLE_TABLE_S[tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT], tables.ILLEGAL_2CH_VARIABLE_S);
        ST(542);
    }
}

BasicLevel keyword_level(std::string_view word) {
    if (among_words(EXTENDED_WORDS, word)) return BasicLevel::EXTENDED;
    if (among_words(DISK_WORDS, word)) return BasicLevel::DISK;
    if (among_words(SUPER_WORDS, word)) return BasicLevel::SUPER;
    return BasicLevel::COLOR;
}

bool is_usr_with_digit(std::string_view word) {
    if (options.target < BasicLevel::EXTENDED) return false;
    const auto with_digit = [&](std::string_view keyword) {
        return word.size() == keyword.size() + 1 && word.starts_with(keyword) && is_digit(word.back());
    };
    return with_digit("USR") || with_digit("DEFUSR");
}

KeywordKind keyword_kind_of(std::string_view word) {
    if (word == "REM") return KeywordKind::REM;
    if (word == "LET") return KeywordKind::LET;
    if (word == "DATA") return KeywordKind::DATA;
    if (word == "CONSTANT") return KeywordKind::CONSTANT;
    if (word == "GOTO" || word == "GOSUB") return KeywordKind::JUMP;
    if (word == "GO") return KeywordKind::GO;
    if (word == "TO" || word == "SUB") return KeywordKind::AFTER_GO;
    if (word == "DEF") return KeywordKind::DEF;
    if (word == "FOR") return KeywordKind::FOR;
    if (word == "THEN" || word == "ELSE" || word == "RUN" || word == "RESTORE") return KeywordKind::LINE_JUMP;
    return KeywordKind::OTHER;
}

bool takes_line_number(std::string_view word) {
    return word == "GOTO" || word == "GOSUB" || word == "THEN" || word == "ELSE" || word == "RUN" ||
           word == "RESTORE" || word == "LIST" || word == "LLIST" || word == "DEL" || word == "EDIT";
}

bool is_multi_letter_keyword(std::string_view word) {
    // The keywords of two or more letters (GOTO, TO, MID$), sorted once.
    struct Sorted {
        std::array<std::string_view, DATAV_SIZE> word{};
        std::size_t count = 0;
        Sorted() {
            for (const char* const* k = datav; std::string_view(*k) != "\\"; ++k) {
                const std::string_view w(*k);
                const auto letters = std::count_if(w.begin(), w.end(), [](char c) { return is_upper(c); });
                if (letters >= 2) word[count++] = w;
            }
            std::sort(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(count));
        }
    };
    static const Sorted keywords;
    // No keyword is longer than eight characters, and each begins with a
    // letter: most labels and names are told at once.
    if (word.size() < 2 || word.size() > 8 || !is_upper(word[0])) return false;
    return std::binary_search(keywords.word.begin(), keywords.word.begin() + static_cast<std::ptrdiff_t>(keywords.count),
                              word) &&
           in_target(word);
}

bool runs_together(std::string_view name) {
    if (name.empty()) return false;
    if (is_digit(name[0])) return true;
    std::size_t letters = 0;
    while (letters < name.size() && is_upper(name[letters])) ++letters;
    if (letters < 2 || letters == name.size()) return false;
    for (std::size_t i = letters; i < name.size(); ++i)
        if (!is_digit(name[i])) return false;
    return is_multi_letter_keyword(name.substr(0, letters));
}

} // namespace vpx
