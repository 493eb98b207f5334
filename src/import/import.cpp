// The import of a numbered program: its lines read and put in the order of
// their numbers (a later line of the same number replaces an earlier one, a
// number alone deletes its line, as the CoCo enters them), each line cut into
// the pieces the CoCo's tokenizer reads, the lines that some statement jumps
// to named L and their number, and the source written: a label in column one
// or a blank, the pieces with a blank wherever a keyword was crunched into
// its neighbours, every jump to a label, every variable by the two
// characters the CoCo reads of it. The program may be an ASCII text, a
// tokenized program (in the disk form, or alone), or one on an RS-DOS disk
// image or a cassette file; a tokenized one's pieces come from its tokens.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "basic/program.hpp"
#include "basic/tokens.hpp"
#include "cassette/tape.hpp"
#include "core/chars.hpp"
#include "core/messages.hpp"
#include "core/run.hpp"
#include "disk/rsdos.hpp"
#include "import/import.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "io/reader.hpp"
#include "io/refusals.hpp"
#include "io/stop.hpp"
#include "pack/pack.hpp"

namespace vpx {

namespace {

inline constexpr long HIGHEST_LINE = 63999;

struct ProgramLine {
    long number;
    long long file_line; // where it stands in the file, for the messages (a tokenized line: its number)
    std::string text;    // what follows the number and its blanks (a tokenized line: as LIST shows it)
    bool tokenized = false;
    std::vector<TokenSpan> tokens; // where its tokens are in `text`
    bool cut = false;              // only its first LINE_LIMIT characters were read, which its error says
};

// A line cut into its pieces, and per piece whether it is a line number that
// a statement jumps to; one for all lines, so that no line keeps its own.
struct CutLine {
    std::vector<Piece> pieces;
    std::vector<bool> jump;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_digit(c); });
}
long number_of(std::string_view digits) {
    long n = 0;
    for (char c : digits) {
        n = n * 10 + (c - '0');
        if (n > HIGHEST_LINE) return HIGHEST_LINE + 1;
    }
    return n;
}

// A line of the file (`length` characters long, of which `all` was read),
// taken into `lines`, the messages said.
void take_line(std::string_view all, long long file_line, long long length, std::vector<ProgramLine>& lines) {
    std::size_t at = all.find_first_not_of(" \t");
    if (at == std::string_view::npos) return; // an empty line
    run.LINE_NUMBER = file_line;
    // Only the first LINE_LIMIT characters are read: an error, which the status says.
    if (length > LINE_LIMIT) report(Message::LINE_TOO_LONG, {length, LINE_LIMIT});
    if (!is_digit(all[at])) {
        report(Message::IMPORT_NO_NUMBER, {all});
        return;
    }
    const std::size_t digits = at;
    while (at < all.size() && is_digit(all[at])) ++at;
    const long number = number_of(all.substr(digits, at - digits));
    if (number > HIGHEST_LINE) {
        report(Message::IMPORT_NUMBER_TOO_LARGE, {all});
        return;
    }
    while (at < all.size() && (all[at] == ' ' || all[at] == '\t')) ++at;
    // The text keeps every blank at its end (a DATA item's, an open
    // string's); a number with only blanks after it deletes its line.
    std::string rest(all.substr(at));
    if (rest.find_first_not_of(" \t") == std::string::npos) rest.clear();
    lines.push_back({number, file_line, std::move(rest), false, {}, length > LINE_LIMIT});
}

// The lines in the order of their numbers, as the CoCo enters them: a later
// line of a number in place of an earlier one, a number alone deleting its line.
std::vector<ProgramLine> in_order(std::vector<ProgramLine> lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ProgramLine& a, const ProgramLine& b) { return a.number < b.number; });
    std::vector<ProgramLine> kept;
    for (auto& l : lines) {
        if (!kept.empty() && kept.back().number == l.number) kept.pop_back();
        if (!l.text.empty()) kept.push_back(std::move(l));
    }
    return kept;
}

// The lines of the source file, read through the reader.
std::vector<ProgramLine> read_program() {
    std::vector<ProgramLine> lines;
    static char text[LINE_LIMIT + 1];
    for (long long file_line = 1;; ++file_line) {
        int length = 0;
        input(text, length);
        if (eof != 0) break;
        take_line(std::string_view(text, static_cast<std::size_t>(length)), file_line, input_length, lines);
    }
    return in_order(std::move(lines));
}

// The lines of an ASCII program held in memory (one off a disk image or a
// tape, its lines ending in CR; LF and CR LF end them too).
std::vector<ProgramLine> read_program_text(std::string_view text) {
    std::vector<ProgramLine> lines;
    long long file_line = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const std::size_t length = end - at;
        take_line(text.substr(at, std::min<std::size_t>(length, LINE_LIMIT)), ++file_line,
                  static_cast<long long>(length), lines);
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return in_order(std::move(lines));
}

// The lines of a tokenized program as LIST shows them, with the places of
// their tokens; false with what is wrong in `why`.
bool read_tokenized(const std::vector<unsigned char>& program, std::vector<ProgramLine>& lines, std::string& why) {
    std::vector<TokenLine> found;
    if (!read_program_lines(program.data(), program.size(), found, why)) return false;
    for (const TokenLine& t : found) {
        ProgramLine l{static_cast<long>(t.number), static_cast<long long>(t.number), {}, true, {}};
        std::size_t bad = 0;
        if (!list_line(program.data() + t.at, t.size, l.text, bad, &l.tokens)) {
            std::string listing, fault;
            list_program(program.data(), program.size(), listing, fault); // says the byte as a whole program's fault
            why = fault;
            return false;
        }
        lines.push_back(std::move(l));
    }
    return true;
}

bool is_keyword(const Piece& p, std::string_view word) { return p.kind == PieceKind::KEYWORD && p.text == word; }
bool is_other(const Piece& p, char c) { return p.kind == PieceKind::OTHER && p.text.size() == 1 && p.text[0] == c; }

// The line numbers of a line's statements: after GOTO and GOSUB (GO TO, GO
// SUB; also a list of ON), THEN, ELSE, RUN, RESTORE and EDIT; both of LIST,
// LLIST and DEL (100-200); the old start of RENUM (its second number).
void find_jumps(CutLine& l) {
    const auto& p = l.pieces;
    l.jump.assign(p.size(), false);
    auto next = [&](std::size_t i) {
        for (++i; i < p.size() && p[i].kind == PieceKind::BLANK; ++i) {}
        return i;
    };
    auto mark = [&](std::size_t i) {
        if (i < p.size() && p[i].kind == PieceKind::NUMBER && all_digits(p[i].text)) {
            l.jump[i] = true;
            return true;
        }
        return false;
    };
    std::size_t previous = p.size(); // the last piece that was no blank
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i].kind == PieceKind::BLANK) continue;
        const Piece& k = p[i];
        const bool after_go = previous < p.size() && is_keyword(p[previous], "GO");
        previous = i;
        if (k.kind != PieceKind::KEYWORD) continue;
        if (is_keyword(k, "GOTO") || is_keyword(k, "GOSUB") ||
            (after_go && (is_keyword(k, "TO") || is_keyword(k, "SUB")))) {
            // Every item of the list, an empty one too (line 0 to the CoCo).
            for (std::size_t j = next(i);; j = next(j)) {
                if (mark(j)) j = next(j);
                if (j >= p.size() || !is_other(p[j], ',')) break;
            }
        } else if (is_keyword(k, "THEN") || is_keyword(k, "ELSE") || is_keyword(k, "RUN") ||
                   is_keyword(k, "RESTORE") || is_keyword(k, "EDIT")) {
            mark(next(i));
        } else if (is_keyword(k, "LIST") || is_keyword(k, "LLIST") || is_keyword(k, "DEL")) {
            std::size_t j = next(i);
            if (mark(j)) j = next(j);
            if (j < p.size() && is_other(p[j], '-')) mark(next(j));
        } else if (is_keyword(k, "RENUM")) {
            std::size_t j = next(i);
            if (j < p.size() && p[j].kind == PieceKind::NUMBER) j = next(j);
            if (j < p.size() && is_other(p[j], ',')) mark(next(j));
        }
    }
}

// A variable as the CoCo reads it: its first two characters and its $.
std::string significant(std::string_view name) {
    const bool dollar = name.back() == '$';
    std::string out(name.substr(0, std::min<std::size_t>(dollar ? name.size() - 1 : name.size(), 2)));
    if (dollar) out += '$';
    return out;
}

// A variable's two characters and $ as one number: 26 first letters, no
// second character or one of 36, with or without $; -1 for anything else.
int name_key(std::string_view v) {
    const bool dollar = !v.empty() && v.back() == '$';
    if (dollar) v.remove_suffix(1);
    if (v.empty() || v.size() > 2 || !is_upper(v[0])) return -1;
    int second = 0;
    if (v.size() == 2) {
        if (is_upper(v[1])) second = 1 + (v[1] - 'A');
        else if (is_digit(v[1])) second = 27 + (v[1] - '0');
        else return -1;
    }
    return ((v[0] - 'A') * 37 + second) * 2 + (dollar ? 1 : 0);
}
inline constexpr int NAME_KEYS = 26 * 37 * 2;

struct Names {
    std::vector<bool> variable = std::vector<bool>(NAME_KEYS, false); // by name_key: used in code
    std::vector<bool> target;                                          // by line number: a label's line
    bool has(std::string_view v) const {
        const int key = name_key(v);
        return key >= 0 && variable[static_cast<std::size_t>(key)];
    }
    bool is_label(std::string_view w) const {
        if (w.size() < 2 || w[0] != 'L' || !all_digits(w.substr(1)) || w.size() > 6) return false;
        if (w.size() > 2 && w[1] == '0') return false;
        const long n = number_of(w.substr(1));
        return n <= HIGHEST_LINE && target[static_cast<std::size_t>(n)];
    }
};

// A variable as it is written: a name that would read as a label gets a _.
std::string written_name(std::string_view name, const Names& names) {
    std::string out = significant(name);
    if (names.is_label(out)) out += '_';
    return out;
}

bool is_word_start(char c) { return is_upper(c) || is_lower(c) || c == '_'; }
bool is_word_char(char c) { return is_word_start(c) || is_digit(c) || c == '~'; }

// A quoted string as the translation will read it: X and a name ending in $
// names a string variable there, and = with a name and ; a variable of DRAW
// and PLAY: such a name is written as the CoCo reads it. A name after X that
// the program's code does not use is text the translation would still
// rename: a warning. So is a name of the code in a string that PRINT, ? or
// INPUT prints (`printed`): the translation replaces it there too.
std::string written_string(std::string_view s, const Names& names, bool printed) {
    std::string out;
    bool skip = false;
    bool replaced = false; // a name of the code in the string
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        out += c;
        ++i;
        if (i == 1) continue; // the opening quote
        if (c == ' ') skip = false;
        if ((c == 'X' || c == 'x') && !skip && i < s.size() && is_word_start(s[i])) {
            std::size_t j = i;
            while (j < s.size() && is_word_char(s[j])) ++j;
            if (j < s.size() && s[j] == '$') {
                const std::string name = significant(s.substr(i, j + 1 - i));
                if (names.has(name)) {
                    replaced = true;
                } else {
                    report(Message::IMPORT_NAME_IN_STRING, {std::string_view(s.data() + i - 1, j + 2 - i)});
                }
                out += name;
                i = j + 1;
            } else {
                skip = true;
            }
        } else if (c == '=' && i < s.size() && is_upper(s[i])) {
            std::size_t j = i;
            while (j < s.size() && (is_upper(s[j]) || is_digit(s[j]))) ++j;
            if (j < s.size() && s[j] == ';') {
                const std::string name = significant(s.substr(i, j - i));
                if (names.has(name)) {
                    out += name;
                    i = j;
                    replaced = true;
                }
            }
        }
    }
    if (printed && replaced) report(Message::PRINTED_STRING_CHANGED, {s});
    return out;
}

bool ends_alpha(std::string_view t) { return !t.empty() && (is_upper(t.back()) || t.back() == '$'); }
bool starts_alpha(std::string_view t) { return !t.empty() && is_upper(t.front()); }

// Whether a blank must stand between two pieces that touch: a keyword is
// split off from the words, numbers and strings it was crunched into, and a
// number from a name glued to it (2B), REM from its text (REMX=1 and REM$=
// would be a word to the translation). A digit after USR stays (USR0).
bool blank_between(const Piece& a, const Piece& b) {
    const auto wordish = [](const Piece& p) {
        return p.kind == PieceKind::NAME || p.kind == PieceKind::NUMBER || p.kind == PieceKind::LITERAL ||
               p.kind == PieceKind::STRING || p.kind == PieceKind::DATA ||
               (p.kind == PieceKind::COMMENT && (is_upper(p.text[0]) || is_lower(p.text[0]) || is_digit(p.text[0]) ||
                                                  p.text[0] == '$' || p.text[0] == '_'));
    };
    if (a.kind == PieceKind::KEYWORD && ends_alpha(a.text)) {
        if (b.kind == PieceKind::NUMBER && a.text.ends_with("USR")) return false;
        if (wordish(b) || (b.kind == PieceKind::KEYWORD && starts_alpha(b.text))) return true;
    }
    if (b.kind == PieceKind::KEYWORD && starts_alpha(b.text) && wordish(a)) return true;
    return a.kind == PieceKind::NUMBER && b.kind == PieceKind::NAME;
}

std::string label_of(long number) { return "L" + std::to_string(number); }

// One line of the source.
void written_line(const ProgramLine& line, const CutLine& l, const Names& names, std::string& out) {
    const bool target = names.target[static_cast<std::size_t>(line.number)];
    out.clear();
    if (target) out += label_of(line.number);
    const auto& p = l.pieces;
    // A line that is a comment alone and no jump's target: a comment line.
    if (!target && !p.empty() && (is_keyword(p[0], "REM") || is_keyword(p[0], "'"))) {
        out = "'";
        if (p.size() > 1) out += p[1].text;
        return;
    }
    out += ' ';
    run.LINE_NUMBER = line.file_line;
    // The statement's first piece and the one after it (blanks passed over):
    // PRINT, ?, INPUT or LINE INPUT print its strings.
    std::size_t first = p.size(), second = p.size();
    bool begins = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i > 0 && blank_between(p[i - 1], p[i])) out += ' ';
        if (p[i].kind != PieceKind::BLANK) {
            if (begins) first = i, second = p.size();
            else if (second == p.size()) second = i;
            begins = is_other(p[i], ':') || is_keyword(p[i], "THEN") || is_keyword(p[i], "ELSE");
        }
        // A keyword with a $ glued to it (LEN(TAN$)) is a ?SN ERROR on the
        // CoCo, and a name to the translation.
        if (p[i].kind == PieceKind::KEYWORD && i + 1 < p.size() && is_other(p[i + 1], '$') && is_upper(p[i].text.back()))
            report(Message::IMPORT_KEYWORD_WITH_DOLLAR, {std::string_view(p[i].text.data(), p[i].text.size() + 1)});
        switch (p[i].kind) {
        case PieceKind::NAME: out += written_name(p[i].text, names); break;
        case PieceKind::STRING: {
            const bool printed = first < p.size() &&
                                 (is_keyword(p[first], "PRINT") || is_keyword(p[first], "?") ||
                                  is_keyword(p[first], "INPUT") ||
                                  (is_keyword(p[first], "LINE") && second < p.size() && is_keyword(p[second], "INPUT")));
            out += written_string(p[i].text, names, printed);
            break;
        }
        case PieceKind::NUMBER:
            if (l.jump[i]) {
                const long n = number_of(p[i].text);
                if (n <= HIGHEST_LINE && names.target[static_cast<std::size_t>(n)]) {
                    out += label_of(n);
                    break;
                }
                report(Message::IMPORT_MISSING_LINE, {p[i].text});
            }
            out += p[i].text;
            break;
        default: out += p[i].text; break;
        }
    }
}

// The file of the import's argument, and the name after its comma.
std::string import_path, import_name;

bool parse_import_arguments() {
    const char* unknown = nullptr; // the first argument that is no switch of an import
    for (int i = 3; i < options.arg_count; ++i) {
        const char* a = options.arg_vector[i];
        if (std::strcmp(a, "-q") == 0) {
            options.quiet = 1;
        } else if (std::strcmp(a, "-s") == 0) {
            options.strict = true;
        } else if (a[0] == '-' && a[1] == 'o') {
            options.fileoutname = a + 2;
            options.output_named = true;
        } else if (unknown == nullptr) {
            unknown = a;
        }
    }
    if (options.arg_count < 3) return refuse(Refusal::IMPORT_USAGE);
    // PROGRAM,NAME: the file before the last comma, the name of a program on
    // it after (empty when there is none).
    const std::string_view argument = options.arg_vector[2];
    const std::size_t comma = argument.rfind(',');
    import_path = argument.substr(0, comma);
    import_name = comma == std::string_view::npos ? std::string() : std::string(argument.substr(comma + 1));
    accept_binary_source(is_coco_file);
    if (!open_source(import_path.c_str(), Refusal::IMPORT_USAGE)) return false;
    if (!options.output_named) return refuse(Refusal::NO_OUTPUT);
    if (options.fileoutname.empty()) return refuse(Refusal::EMPTY_OUTPUT);
    if (unknown != nullptr) {
        refuse(Refusal::UNKNOWN_SWITCH, unknown);
        return refuse(Refusal::IMPORT_USAGE);
    }
    if (!prepare_output(options.fileoutname)) {
        abandon_output();
        return false;
    }
    reader_on_failure(source_read_failed);
    return start_reading_and_writing();
}

// Whether some line of the text begins with a digit (after blanks and TABs):
// a file with lines and none of them numbered is no numbered program, most
// often a source named where the program belongs.
bool holds_numbered_line(std::string_view text) {
    bool at_start = true;
    for (const char c : text) {
        if (at_start && is_digit(c)) return true;
        if (c == '\n' || c == '\r') at_start = true;
        else if (c != ' ' && c != '\t') at_start = false;
    }
    return false;
}

bool holds_text(std::string_view text) { return text.find_first_not_of(" \t\r\n") != std::string_view::npos; }

// What the CoCo takes of a line of an ASCII program: its input buffer holds
// 249 characters.
inline constexpr std::size_t COCO_LINE_LIMIT = 249;

// The source an import wrote, kept until import_finish: its text as the
// file holds it, and per line of it (as a reader counts lines: LF, CR LF
// and CR each end one) the line of the numbered program it came from, or
// -1 for one that its error already says is too long.
struct WrittenSource {
    bool written = false;
    std::string text;
    std::vector<long long> file_lines;
    std::size_t program_lines = 0;
    long labels = 0;
};
WrittenSource kept_source;

// A line of the source, kept with its line end. A line of a tokenized
// program may hold a CR or LF byte, which the translation's reader takes
// for the end of a line: each line it makes is counted.
void keep_line(std::string_view written, long long file_line) {
    kept_source.text.append(written);
    kept_source.text.append("\r\n");
    std::size_t ends = 1;
    if (written.find_first_of("\r\n") != std::string_view::npos) [[unlikely]] {
        ends = 0;
        const std::string_view text(kept_source.text.data() + kept_source.text.size() - written.size() - 2,
                                    written.size() + 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++ends;
        }
    }
    kept_source.file_lines.insert(kept_source.file_lines.end(), ends, file_line);
}

} // namespace

int import_program() {
    kept_source = {};
    if (!parse_import_arguments()) return STATUS_USAGE;
    const std::string_view source = source_in_memory();
    // The program: the source as a text, or one found in it.
    ImportedForm form = ImportedForm::TEXT;
    std::string ascii, why;
    std::vector<unsigned char> program;
    std::vector<ProgramLine> lines;
    std::string found_as; // "GUESS.BAS on the disk image", or empty for the file itself
    bool taken = program_in_file(source, import_name, form, ascii, program, found_as, why);
    if (taken && form == ImportedForm::TOKENIZED && !read_tokenized(program, lines, why)) {
        why = (found_as.empty() ? "" : found_as + " is ") + "no BASIC program the CoCo can load: " + why;
        taken = false;
    }
    if (!taken) {
        refuse(Refusal::IMPORT_REFUSED, import_path.c_str(), why.c_str());
        discard_output();
        return STATUS_USAGE;
    }
    const std::string_view text = form == ImportedForm::ASCII ? std::string_view(ascii) : source;
    if (form != ImportedForm::TOKENIZED && holds_text(text) && !holds_numbered_line(text)) {
        refuse(Refusal::IMPORT_NO_NUMBERED_LINE, options.arg_vector[2]);
        discard_output();
        return STATUS_FAILED;
    }
    if (options.quiet != 1) console().write("Volpex 1.060202 RC0 CoCo Preprocessor.\n");
    if (form == ImportedForm::TEXT) lines = read_program();
    else if (form == ImportedForm::ASCII) lines = read_program_text(ascii);

    Names names;
    names.target.assign(HIGHEST_LINE + 1, false);
    std::vector<bool> exists(HIGHEST_LINE + 1, false);
    for (const auto& l : lines) exists[static_cast<std::size_t>(l.number)] = true;
    // The labels and the variables of the whole program, before a line is written.
    CutLine cut;
    long labels = 0;
    for (const auto& l : lines) {
        crunch(l.text, l.tokenized ? &l.tokens : nullptr, cut.pieces);
        find_jumps(cut);
        for (std::size_t i = 0; i < cut.pieces.size(); ++i) {
            const Piece& p = cut.pieces[i];
            if (p.kind == PieceKind::NAME) {
                const int key = name_key(significant(p.text));
                if (key >= 0) names.variable[static_cast<std::size_t>(key)] = true;
            }
            if (!cut.jump[i]) continue;
            const auto n = static_cast<std::size_t>(number_of(p.text));
            if (n > HIGHEST_LINE || !exists[n]) continue;
            if (!names.target[n]) ++labels;
            names.target[n] = true;
        }
    }
    std::string written;
    for (const auto& l : lines) {
        crunch(l.text, l.tokenized ? &l.tokens : nullptr, cut.pieces);
        find_jumps(cut);
        written_line(l, cut, names, written);
        file_o().write_line(written);
        keep_line(written, l.cut ? -1 : l.file_line);
    }
    check_source_at_end();
    kept_source.written = true;
    kept_source.program_lines = lines.size();
    kept_source.labels = labels;
    return run.ERRORS > 0 || (options.strict && run.WARNINGS > 0) ? STATUS_FAILED : STATUS_OK;
}

bool import_wrote_source() { return kept_source.written; }

std::string_view imported_source() { return kept_source.text; }

int import_finish(std::string_view translated, int status) {
    const PackSwitches switches{static_cast<CocoBasic>(options.target), false};
    std::string packed; // room for a long line's statements
    for (std::size_t at = 0; at < translated.size();) {
        std::size_t end = translated.find('\n', at);
        if (end == std::string_view::npos) end = translated.size();
        std::string_view written = translated.substr(at, end - at);
        at = end + 1;
        if (!written.empty() && written.back() == '\r') written.remove_suffix(1);
        if (written.size() <= COCO_LINE_LIMIT) continue;
        // NUMBER TEXT: the number is the line's place in the source.
        std::size_t digits = 0;
        std::size_t number = 0;
        for (; digits < written.size() && digits < 9 && is_digit(written[digits]); ++digits)
            number = number * 10 + static_cast<std::size_t>(written[digits] - '0');
        if (number == 0 || number > kept_source.file_lines.size() || kept_source.file_lines[number - 1] < 0) continue;
        // Its number, one blank for the blanks after it, and its statements packed.
        std::string_view statements = written.substr(digits);
        const std::size_t blanks = std::min(statements.find_first_not_of(' '), statements.size());
        statements.remove_prefix(blanks);
        packed.resize(statements.size());
        PackFacts facts;
        const std::size_t length =
            digits + (blanks > 0 ? 1 : 0) + pack_statements(statements, packed.data(), switches, facts);
        if (length <= COCO_LINE_LIMIT) continue;
        run.LINE_NUMBER = kept_source.file_lines[number - 1];
        report(Message::IMPORT_LINE_TOO_LONG_FOR_COCO, {length, COCO_LINE_LIMIT});
    }
    if (options.quiet != 1)
        console().printf("Import; %zu lines, %ld labels\n", kept_source.program_lines, kept_source.labels);
    kept_source = {};
    if (status == STATUS_USAGE) return status;
    return run.ERRORS > 0 || (options.strict && run.WARNINGS > 0) ? STATUS_FAILED : STATUS_OK;
}

} // namespace vpx
