// The language server's view of a source's words, and the keywords'
// descriptions.
#include "lsp/words.hpp"

#include <algorithm>

namespace vpx::lsp {

namespace {

constexpr const char* COLOR = "Color BASIC";
constexpr const char* EXTENDED = "Extended Color BASIC";
constexpr const char* DISK = "Disk Extended Color BASIC";
constexpr const char* SUPER = "Super Extended Color BASIC (CoCo 3)";
constexpr const char* DIALECT = "volpex";

// Sorted by word, for the binary search of keyword_info.
const std::vector<KeywordInfo> KEYWORDS = [] {
    std::vector<KeywordInfo> k = {
        {"A", COLOR, "a one-letter word BASIC keeps: copied as it is, never a name"},
        {"ABS", COLOR, "ABS(X): the absolute value of X"},
        {"AND", COLOR, "logical and bitwise AND of two values"},
        {"AS", DISK, "FIELD #F, N AS A$: names a field of a random-access record"},
        {"ASC", COLOR, "ASC(S$): the code of the first character of S$"},
        {"ATN", EXTENDED, "ATN(X): the arctangent of X, in radians"},
        {"ATTR", SUPER, "ATTR F, B: the colours and attributes of text on the 40 and 80 column screens"},
        {"AUDIO", COLOR, "AUDIO ON / OFF: the cassette's sound through the TV speaker"},
        {"B", COLOR, "a one-letter word BASIC keeps (LINE ..., PSET, B): copied as it is, never a name"},
        {"BACKUP", DISK, "BACKUP S TO D: copies a whole disk"},
        {"BF", EXTENDED, "LINE ..., PSET, BF: a filled box"},
        {"BRK", SUPER, "ON BRK GOTO L: where the BREAK key jumps to"},
        {"BUTTON", SUPER, "BUTTON(N): whether a joystick button is pressed"},
        {"CHR$", COLOR, "CHR$(N): the character of code N"},
        {"CIRCLE", EXTENDED, "CIRCLE (X,Y), R: draws a circle on the graphics screen"},
        {"CLEAR", COLOR, "CLEAR N: sets aside N bytes for strings and clears the variables"},
        {"CLOAD", COLOR, "CLOAD \"NAME\": loads a BASIC program from cassette"},
        {"CLOADM", COLOR, "CLOADM \"NAME\": loads a machine-language program from cassette"},
        {"CLOSE", COLOR, "CLOSE #F: closes a file"},
        {"CLS", COLOR, "CLS C: clears the text screen, in colour C"},
        {"CMP", SUPER, "CMP: the colour set for a composite monitor"},
        {"COLOR", EXTENDED, "COLOR F, B: the foreground and background colours of graphics"},
        {"CONSTANT", DIALECT, "#CONSTANT NAME = value: defines a named constant; dropped elsewhere"},
        {"CONT", COLOR, "CONT: goes on after STOP or BREAK"},
        {"COPY", DISK, "COPY \"A\" TO \"B\": copies a disk file"},
        {"COS", EXTENDED, "COS(X): the cosine of X, in radians"},
        {"CSAVE", COLOR, "CSAVE \"NAME\": saves the program on cassette"},
        {"CSAVEM", EXTENDED, "CSAVEM \"NAME\", S, E, X: saves memory on cassette"},
        {"CVN", DISK, "CVN(S$): the number a 5-byte string from MKN$ holds"},
        {"DATA", COLOR, "DATA items: values for READ, copied as they are written"},
        {"DEF", EXTENDED, "DEF FNNAME(X) = expression: defines a function"},
        {"DEFUSR", EXTENDED, "DEFUSRn = address: where machine-code routine n starts"},
        {"DEL", EXTENDED, "DEL A-B: deletes program lines"},
        {"DIM", COLOR, "DIM A(N): sets the size of an array"},
        {"DIR", DISK, "DIR D: lists the files of a disk"},
        {"DLOAD", EXTENDED, "DLOAD: loads a program over the serial port"},
        {"DOS", DISK, "DOS: boots an operating system from the disk (Disk BASIC 1.1)"},
        {"DRAW", EXTENDED, "DRAW S$: draws the commands of S$ on the graphics screen"},
        {"DRIVE", DISK, "DRIVE N: the disk drive used when none is named"},
        {"DSKI$", DISK, "DSKI$ D, T, S, A$, B$: reads a disk sector"},
        {"DSKINI", DISK, "DSKINI D: formats a disk"},
        {"DSKO$", DISK, "DSKO$ D, T, S, A$, B$: writes a disk sector"},
        {"EDIT", EXTENDED, "EDIT N: edits program line N"},
        {"ELSE", EXTENDED, "IF ... THEN ... ELSE ...: what runs when the condition is false"},
        {"END", COLOR, "END: ends the program"},
        {"EOF", COLOR, "EOF(F): whether file F is at its end"},
        {"ERLIN", SUPER, "ERLIN: the line where the last error happened"},
        {"ERNO", SUPER, "ERNO: the number of the last error"},
        {"ERR", SUPER, "ON ERR GOTO L: where an error jumps to"},
        {"ERROR", DIALECT, "a word volpex keeps as a keyword: never a name"},
        {"EXEC", COLOR, "EXEC address: runs machine code"},
        {"EXP", EXTENDED, "EXP(X): e to the power X"},
        {"FIELD", DISK, "FIELD #F, N AS A$, ...: the fields of a random-access record"},
        {"FILES", DISK, "FILES N, S: the number of disk buffers and their size"},
        {"FIX", EXTENDED, "FIX(X): X without its fraction"},
        {"FN", EXTENDED, "FNNAME(X): calls a function defined by DEF FNNAME"},
        {"FOR", COLOR, "FOR I = A TO B STEP C: the start of a loop"},
        {"FREE", DISK, "FREE(D): the free granules of a disk"},
        {"G", COLOR, "a one-letter word BASIC keeps: copied as it is, never a name"},
        {"GET", EXTENDED, "GET (X1,Y1)-(X2,Y2), A: copies part of the graphics screen into an array; GET #F: reads a record"},
        {"GO", COLOR, "GO TO and GO SUB: GOTO and GOSUB written in two words"},
        {"GOSUB", COLOR, "GOSUB label: calls a subroutine, back at RETURN"},
        {"GOTO", COLOR, "GOTO label: jumps to a line"},
        {"HBUFF", SUPER, "HBUFF B, S: sets aside a buffer for HGET and HPUT"},
        {"HCIRCLE", SUPER, "HCIRCLE (X,Y), R: a circle on the high-resolution screen"},
        {"HCLS", SUPER, "HCLS C: clears the high-resolution screen"},
        {"HCOLOR", SUPER, "HCOLOR F, B: the colours of the high-resolution screen"},
        {"HDRAW", SUPER, "HDRAW S$: DRAW on the high-resolution screen"},
        {"HEX$", EXTENDED, "HEX$(N): N written in hexadecimal"},
        {"HGET", SUPER, "HGET (X1,Y1)-(X2,Y2), B: copies part of the high-resolution screen"},
        {"HLINE", SUPER, "HLINE (X1,Y1)-(X2,Y2), PSET: a line on the high-resolution screen"},
        {"HPAINT", SUPER, "HPAINT (X,Y), C, B: fills an area of the high-resolution screen"},
        {"HPOINT", SUPER, "HPOINT(X,Y): the colour of a high-resolution dot"},
        {"HPRINT", SUPER, "HPRINT (X,Y), S$: text on the high-resolution screen"},
        {"HPUT", SUPER, "HPUT (X1,Y1)-(X2,Y2), B: puts a buffer back on the high-resolution screen"},
        {"HRESET", SUPER, "HRESET (X,Y): clears a high-resolution dot"},
        {"HSCREEN", SUPER, "HSCREEN N: the high-resolution graphics mode"},
        {"HSET", SUPER, "HSET (X,Y), C: sets a high-resolution dot"},
        {"HSTAT", SUPER, "HSTAT S$, A, C, L: what stands at the high-resolution cursor"},
        {"IF", COLOR, "IF condition THEN ...: runs the rest when the condition holds"},
        {"INKEY$", COLOR, "INKEY$: the key pressed, or an empty string"},
        {"INPUT", COLOR, "INPUT \"PROMPT\"; A: reads values from the keyboard or a file"},
        {"INSTR", EXTENDED, "INSTR(P, S$, T$): where T$ stands in S$"},
        {"INT", COLOR, "INT(X): the largest whole number not above X"},
        {"JOYSTK", COLOR, "JOYSTK(N): a joystick's position, 0 to 63"},
        {"KILL", DISK, "KILL \"NAME\": deletes a disk file"},
        {"LEFT$", COLOR, "LEFT$(S$, N): the first N characters of S$"},
        {"LEN", COLOR, "LEN(S$): the length of S$"},
        {"LET", COLOR, "LET A = value: an assignment; volpex drops the word"},
        {"LINE", EXTENDED, "LINE (X1,Y1)-(X2,Y2), PSET: draws a line or box; LINE INPUT reads a whole line"},
        {"LIST", COLOR, "LIST A-B: lists program lines"},
        {"LLIST", COLOR, "LLIST A-B: lists program lines on the printer"},
        {"LOAD", DISK, "LOAD \"NAME\": loads a BASIC program from disk"},
        {"LOADM", DISK, "LOADM \"NAME\": loads a machine-language program from disk"},
        {"LOC", DISK, "LOC(F): the current record of file F"},
        {"LOCATE", SUPER, "LOCATE X, Y: moves the cursor on the 40 and 80 column screens"},
        {"LOF", DISK, "LOF(F): the last record of file F"},
        {"LOG", EXTENDED, "LOG(X): the natural logarithm of X"},
        {"LPEEK", SUPER, "LPEEK(A): a byte of the CoCo 3's whole memory"},
        {"LPOKE", SUPER, "LPOKE A, V: writes a byte anywhere in the CoCo 3's memory"},
        {"LSET", DISK, "LSET A$ = S$: puts a string left-justified into a field"},
        {"MEM", COLOR, "MEM: the free memory for the program"},
        {"MERGE", DISK, "MERGE \"NAME\": merges a program from disk into the one in memory"},
        {"MID$", COLOR, "MID$(S$, P, N): N characters of S$ from P"},
        {"MKN$", DISK, "MKN$(X): X as a 5-byte string for a field"},
        {"MOTOR", COLOR, "MOTOR ON / OFF: the cassette's motor"},
        {"NEW", COLOR, "NEW: erases the program"},
        {"NEXT", COLOR, "NEXT I: the end of a FOR loop"},
        {"NOT", COLOR, "NOT X: the logical and bitwise complement"},
        {"OFF", COLOR, "MOTOR OFF, AUDIO OFF: switches off"},
        {"OLD", DIALECT, "a word volpex keeps as a keyword: never a name"},
        {"ON", COLOR, "ON N GOTO a, b, c: jumps to the Nth label of the list"},
        {"OPEN", COLOR, "OPEN \"I\", #F, \"NAME\": opens a file"},
        {"OR", COLOR, "logical and bitwise OR of two values"},
        {"PAINT", EXTENDED, "PAINT (X,Y), C, B: fills an area of the graphics screen"},
        {"PALETTE", SUPER, "PALETTE S, C: sets a palette slot to a colour"},
        {"PCLEAR", EXTENDED, "PCLEAR N: sets aside N graphics pages"},
        {"PCLS", EXTENDED, "PCLS C: clears the graphics screen"},
        {"PCOPY", EXTENDED, "PCOPY A TO B: copies a graphics page"},
        {"PEEK", COLOR, "PEEK(A): the byte at address A"},
        {"PI", DIALECT, "a pair the CoCo reads as a keyword: never a two-letter name"},
        {"PLAY", EXTENDED, "PLAY S$: plays the notes of S$"},
        {"PMODE", EXTENDED, "PMODE M, P: the graphics mode and its first page"},
        {"POINT", COLOR, "POINT(X,Y): the colour of a dot of the text screen's graphics"},
        {"POKE", COLOR, "POKE A, V: writes the byte V at address A"},
        {"POS", EXTENDED, "POS(D): the cursor's column on the screen or printer"},
        {"PPOINT", EXTENDED, "PPOINT(X,Y): the colour of a graphics dot"},
        {"PRESET", EXTENDED, "PRESET (X,Y): clears a graphics dot"},
        {"PRINT", COLOR, "PRINT items: shows values on the screen, a printer or a file"},
        {"PSET", EXTENDED, "PSET (X,Y), C: sets a graphics dot"},
        {"PUT", EXTENDED, "PUT (X1,Y1)-(X2,Y2), A: puts an array back on the graphics screen; PUT #F: writes a record"},
        {"R", COLOR, "a one-letter word BASIC keeps: copied as it is, never a name"},
        {"READ", COLOR, "READ A, B$: takes the next DATA items"},
        {"REM", COLOR, "REM: a remark; the rest of the line is not written"},
        {"RENAME", DISK, "RENAME \"A\" TO \"B\": renames a disk file"},
        {"RENUM", EXTENDED, "RENUM N, S, I: renumbers the program"},
        {"RESET", COLOR, "RESET(X,Y): clears a dot of the text screen's graphics"},
        {"RESTORE", COLOR, "RESTORE: READ starts again at the first DATA item"},
        {"RESUME", DIALECT, "a word volpex keeps as a keyword: never a name"},
        {"RETURN", COLOR, "RETURN: back after the GOSUB that called"},
        {"RGB", SUPER, "RGB: the colour set for an RGB monitor"},
        {"RIGHT$", COLOR, "RIGHT$(S$, N): the last N characters of S$"},
        {"RND", COLOR, "RND(N): a random number from 1 to N (0: between 0 and 1)"},
        {"RSET", DISK, "RSET A$ = S$: puts a string right-justified into a field"},
        {"RUN", COLOR, "RUN: runs the program, or RUN label from that line"},
        {"SAVE", DISK, "SAVE \"NAME\": saves the program on disk"},
        {"SAVEM", DISK, "SAVEM \"NAME\", S, E, X: saves memory on disk"},
        {"SCREEN", EXTENDED, "SCREEN S, C: shows the text or the graphics screen"},
        {"SET", COLOR, "SET(X,Y,C): sets a dot of the text screen's graphics"},
        {"SGN", COLOR, "SGN(X): -1, 0 or 1 by the sign of X"},
        {"SIN", COLOR, "SIN(X): the sine of X, in radians"},
        {"SKIPF", COLOR, "SKIPF \"NAME\": winds the cassette past a program"},
        {"SOUND", COLOR, "SOUND P, D: a tone of pitch P for D sixtieths of a second"},
        {"SQR", EXTENDED, "SQR(X): the square root of X"},
        {"STEP", COLOR, "FOR ... STEP C: the step of a loop"},
        {"STOP", COLOR, "STOP: stops the program; CONT goes on"},
        {"STR$", COLOR, "STR$(X): the number X as a string"},
        {"STRING$", EXTENDED, "STRING$(N, C): N times the character C"},
        {"SUB", COLOR, "GO SUB: GOSUB written in two words"},
        {"TAB", COLOR, "TAB(N): moves PRINT to column N"},
        {"TAN", EXTENDED, "TAN(X): the tangent of X, in radians"},
        {"THEN", COLOR, "IF ... THEN statements, or THEN label to jump"},
        {"TIMER", EXTENDED, "TIMER: a counter of sixtieths of a second"},
        {"TO", COLOR, "FOR I = A TO B; GO TO"},
        {"TROFF", EXTENDED, "TROFF: stops tracing line numbers"},
        {"TRON", EXTENDED, "TRON: shows each line number as it runs"},
        {"UNLOAD", DISK, "UNLOAD D: closes the files of a drive"},
        {"USING", EXTENDED, "PRINT USING F$; values: formatted output"},
        {"USR", COLOR, "USRn(X): calls machine-code routine n"},
        {"VAL", COLOR, "VAL(S$): the number S$ holds"},
        {"VARPTR", EXTENDED, "VARPTR(V): the address of a variable"},
        {"VERIFY", DISK, "VERIFY ON / OFF: disk writes read back and checked"},
        {"WIDTH", SUPER, "WIDTH 32 / 40 / 80: the text screen's width"},
        {"WRITE", DISK, "WRITE #F, items: writes values to a file, separated by commas"},
    };
    std::sort(k.begin(), k.end(), [](const KeywordInfo& a, const KeywordInfo& b) {
        return std::string_view(a.word) < std::string_view(b.word);
    });
    return k;
}();

bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// The end of a word that starts at `i`: its name characters, then a `$`.
std::size_t word_end(std::string_view line, std::size_t i) {
    while (i < line.size() && name_char(line[i])) ++i;
    if (i < line.size() && line[i] == '$') ++i;
    return i;
}

// A word made only of digits and E, or starting with a digit: a number.
bool number_like(std::string_view upper) {
    if (upper.empty() || digit(upper[0])) return true;
    return std::all_of(upper.begin(), upper.end(), [](char c) { return digit(c) || c == 'E'; });
}

// The names a quoted string holds: an X (in either case) followed by a
// string's name (XNAME$, DRAW's and PLAY's substitution, which the
// translation renames in every string), and =NAME; with a name.
void scan_string(std::vector<Word>& out, int line_number, std::string_view line, std::size_t from, std::size_t to,
                 WordRole role) {
    for (std::size_t j = from; j + 1 < to; ++j) {
        const char c = line[j];
        if ((c != 'X' && c != 'x' && c != '=') || !name_char(line[j + 1])) continue;
        std::size_t k = j + 1;
        while (k < to && name_char(line[k])) ++k;
        const bool substitution = c != '=' && k < to && line[k] == '$';
        const bool value = c == '=' && k < to && line[k] == ';';
        if (!substitution && !value) continue;
        const std::size_t end = substitution ? k + 1 : k;
        std::string upper = upper_case(line.substr(j + 1, end - j - 1));
        if (!number_like(upper))
            out.push_back({line_number, static_cast<int>(j + 1), static_cast<int>(end), std::move(upper), role});
        j = end - 1;
    }
}

void scan_code(std::vector<Word>& out, int line_number, std::string_view line, std::size_t i) {
    bool in_data = false;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            scan_string(out, line_number, line, i + 1, close == std::string_view::npos ? line.size() : close,
                        in_data ? WordRole::DATA : WordRole::CODE);
            if (close == std::string_view::npos) return;
            i = close + 1;
        } else if (c == '\'' && !in_data) {
            return;
        } else if (c == ':') {
            in_data = false;
            ++i;
        } else if (name_char(c)) {
            const std::size_t end = word_end(line, i);
            std::string upper = upper_case(line.substr(i, end - i));
            const bool after_amp = i > 0 && line[i - 1] == '&';
            if (!in_data && upper == "REM") return;
            const bool data_word = upper == "DATA" && !in_data;
            // FNNAME: FN and a function's name, when DEF has made one of it.
            const bool function = upper.size() > 2 && upper.compare(0, 2, "FN") == 0 && !digit(upper[2]);
            std::string tail = function ? upper.substr(2) : std::string();
            const WordRole role = in_data ? WordRole::DATA : WordRole::CODE;
            if (!after_amp && !number_like(upper))
                out.push_back({line_number, static_cast<int>(i), static_cast<int>(end), std::move(upper), role});
            if (!after_amp && function)
                out.push_back({line_number, static_cast<int>(i) + 2, static_cast<int>(end), std::move(tail), role});
            if (data_word) in_data = true;
            i = end;
        } else {
            ++i;
        }
    }
}

// A #CONSTANT line: the word after CONSTANT is the name it defines, the
// words of its value are uses.
void scan_directive(std::vector<Word>& out, int line_number, std::string_view line) {
    std::size_t i = 1;
    while (i < line.size()) {
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return;
            i = close + 1;
        } else if (name_char(line[i])) {
            const std::size_t end = word_end(line, i);
            if (line.substr(i, end - i) == "CONSTANT") {
                std::size_t n = end;
                while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
                if (n < line.size() && name_char(line[n]) && !digit(line[n])) {
                    const std::size_t name_end = word_end(line, n);
                    out.push_back({line_number, static_cast<int>(n), static_cast<int>(name_end),
                                   upper_case(line.substr(n, name_end - n)), WordRole::CONSTANT_DEFINITION});
                    scan_code(out, line_number, line, name_end);
                }
                return;
            }
            i = end;
        } else {
            ++i;
        }
    }
}

} // namespace

std::string upper_case(std::string_view word) {
    std::string s(word);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::vector<Word> scan_words(const std::vector<std::string_view>& lines) {
    std::vector<Word> out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (n == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line = line.substr(3);
        const std::size_t shift = lines[n].size() - line.size();
        const std::size_t first = out.size();
        const int number = static_cast<int>(n);
        if (line.empty()) continue;
        const char c = line[0];
        if (c == ' ' || c == '\t') {
            scan_code(out, number, line, 0);
        } else if (c == '#') {
            scan_directive(out, number, line);
        } else if (name_char(c)) {
            const std::size_t end = word_end(line, 0);
            out.push_back({number, 0, static_cast<int>(end), upper_case(line.substr(0, end)), WordRole::LABEL_DEFINITION});
            scan_code(out, number, line, end);
        }
        for (std::size_t w = first; w < out.size(); ++w) {
            out[w].start += static_cast<int>(shift);
            out[w].end += static_cast<int>(shift);
        }
    }
    return out;
}

const KeywordInfo* keyword_info(std::string_view upper) {
    const auto at = std::lower_bound(KEYWORDS.begin(), KEYWORDS.end(), upper,
                                     [](const KeywordInfo& k, std::string_view w) { return std::string_view(k.word) < w; });
    if (at != KEYWORDS.end() && upper == at->word) return &*at;
    if (upper.size() >= 4 && (upper.substr(0, 3) == "USR" || upper.substr(0, 6) == "DEFUSR")) {
        const std::string_view stem = upper.substr(0, upper.size() - 1);
        if (digit(upper.back()) && (stem == "USR" || stem == "DEFUSR")) return keyword_info(stem);
    }
    return nullptr;
}

const std::vector<KeywordInfo>& keyword_list() { return KEYWORDS; }

bool valid_label_name(std::string_view word) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), name_char)) return false;
    const std::string upper = upper_case(word);
    const bool number = std::all_of(upper.begin(), upper.end(), [](char c) { return digit(c) || c == 'E'; });
    return !number && keyword_info(upper) == nullptr;
}

bool valid_variable_name(std::string_view word) {
    if (word.empty()) return false;
    const std::string_view stem = word.back() == '$' ? word.substr(0, word.size() - 1) : word;
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), name_char) || digit(stem[0])) return false;
    const std::string upper = upper_case(word);
    return keyword_info(upper) == nullptr && keyword_info(upper_case(stem)) == nullptr && !number_like(upper_case(stem));
}

} // namespace vpx::lsp
