// libFuzzer target: `volpex --import` of a numbered program, then the
// translation of the source it writes, in-process. The first byte chooses
// the switches: -q (2) and -s (16) of the import; -l (1), -x (4), -d (8, a
// blank disk image made by the run), -e (32), -c (64) and -s (128) of the
// translation. The rest is the numbered program.
//
// The import's source is translated twice, by the path the run chooses and
// by the literal one, and the two runs must leave the same. The lines that
// the import says are too long for the CoCo once translated must be those
// the translation says are, with the same packed lengths. A clean import
// (status 0, no message) of a plain program (see plain) promises a source
// that translates cleanly: the translation must end with status 0 and
// `Errs 0, Warns 0`, but for the warnings of excused_warnings (status 1 with
// -s), and write one line for each line of the source that is not a comment.
#include "fuzz_common.hpp"

#include "import/import.hpp"

using namespace fuzz;

namespace {

// Whether an import's console holds nothing but the title and the count:
// no warning, no error, no refusal.
bool import_console_clean(std::string_view console) {
    for (std::string_view line : lines_of(console)) {
        if (line.starts_with("Volpex ") && line.ends_with(" CoCo Preprocessor.")) continue;
        if (line.starts_with("Import; ")) continue;
        return false;
    }
    return true;
}

// The warnings of a translation's summary (`Errs E, Warns W.`), or -1 when
// it has errors or no summary.
int translation_warnings(std::string_view console) {
    for (std::string_view line : lines_of(console)) {
        if (!line.starts_with("Errs 0, Warns ")) continue;
        line.remove_prefix(14);
        int n = 0;
        for (; !line.empty() && line[0] >= '0' && line[0] <= '9'; line.remove_prefix(1)) n = n * 10 + (line[0] - '0');
        return n;
    }
    return -1;
}

// The texts of a console's messages about source lines, past the line
// number: `N TEXT`, or with -e `src.bas:N: warning: TEXT` (warnings only).
// `source` is the translated source, whose lines -l lists as `N TEXT`: such
// a line is no message, though its text may read as one.
std::vector<std::string_view> message_texts(std::string_view console, std::string_view source) {
    const std::vector<std::string_view> source_lines = lines_of(source);
    const auto listed = [&](std::string_view line) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos || blank == 0) return false;
        std::size_t number = 0;
        for (std::size_t i = 0; i < blank; ++i) {
            if (line[i] < '0' || line[i] > '9') return false;
            number = number * 10 + static_cast<std::size_t>(line[i] - '0');
        }
        return number >= 1 && number <= source_lines.size() && line.substr(blank + 1) == source_lines[number - 1];
    };
    std::vector<std::string_view> texts;
    for (std::string_view line : lines_of(console)) {
        if (listed(line)) continue;
        if (line.starts_with("src.bas:")) {
            const std::size_t kind = line.find(": warning: ");
            if (kind == std::string_view::npos) continue;
            line.remove_prefix(kind + 11);
        } else {
            const std::size_t blank = line.find_first_not_of("0123456789");
            if (blank == 0 || blank == std::string_view::npos || line[blank] != ' ') continue;
            line.remove_prefix(blank + 1);
        }
        texts.push_back(line);
    }
    return texts;
}

// The lengths that the messages beginning with `prefix` give, in their order.
std::vector<std::string_view> lengths_told(const std::vector<std::string_view>& texts, std::string_view prefix) {
    std::vector<std::string_view> lengths;
    for (std::string_view text : texts)
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            lengths.push_back(text.substr(0, text.find(' ')));
        }
    return lengths;
}

// The warnings that a translation of a clean import may give: those about
// the program as the CoCo has it too (a byte it reads otherwise, a string
// without its end quote, a lower-case letter it does not draw or play), and
// about code the CoCo cannot run either (a jump to a name, an & literal of
// no kind, a bad octal digit).
int excused_warnings(const std::vector<std::string_view>& texts) {
    static constexpr std::string_view excused[] = {
        "Byte over 127 in a string - ",
        "Missing end quote - ",
        "Lower-case letter in a DRAW or PLAY string - ",
        "Jump target is not a label - ",
        "'&' not followed by 'H' or 'O' - ",
        "Invalid Octal Number - ",
        // Known today: the import warns of a string whose XNAME$ the program's
        // code never uses, the translation of one met before the name's first
        // use in code (`10 PLAY "XA$;"` / `20 A$="CDE"`).
        "New name in a string - ",
    };
    int n = 0;
    for (std::string_view line : texts)
        for (std::string_view text : excused)
            if (line.starts_with(text)) {
                ++n;
                break;
            }
    return n;
}

// Whether a numbered program is plain, so that a clean import of it must
// translate cleanly. Not plain are:
// - a line longer than the 249 characters the CoCo LOADs (the import's
//   blanks can take a line of 4,085 past the 4,096 the translation takes);
// - what the CoCo answers with ?SN ERROR, where the translation has readings
//   of its own (`GOTO#10` jumps to 10, `~` is a letter of a name, `NEXT=` is
//   a keyword used as a variable): a control character but the line ends; a
//   byte over 126, a lower-case letter, a ~, a ! or a $ after no name
//   outside strings, comments and DATA items; GO without TO or SUB after it;
//   a GOTO or GOSUB not followed by line numbers of digits alone (commas
//   between them) up to the end of the statement, and a THEN or ELSE
//   followed by a number but not so; a keyword but TIMER followed by =; a
//   statement that begins with = or with a name that no = follows (after
//   its subscripts); USR or DEFUSR with a number of two digits; an &H or &O literal
//   with letters or digits glued to it that are none of its digits
//   (`&H3EFOR30`);
// - the differences of import and translation known today: `LIST -20` and
//   `LLIST -20` (the translation
//   takes the label for a value), RENUM (the same with its old start), an
//   assignment to BF or PI (written as they stand; the translation warns of
//   keywords used as variables).
bool plain(std::string_view program) {
    using vpx::PieceKind;
    std::vector<vpx::Piece> pieces;
    for (char c : program)
        if (static_cast<unsigned char>(c) < ' ' && c != '\r' && c != '\n') return false;
    for (std::string_view line : lines_of(program)) {
        if (line.size() > 249) return false;
        // The line number, with the blanks before it (which the import takes).
        std::size_t at = line.find_first_not_of(' ');
        if (at == std::string_view::npos) continue;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        vpx::crunch(line.substr(at), pieces);
        // The piece after piece i, blanks passed over (nullptr at the end).
        auto next = [&](std::size_t i) -> const vpx::Piece* {
            while (++i < pieces.size())
                if (pieces[i].kind != PieceKind::BLANK) return &pieces[i];
            return nullptr;
        };
        // Whether line numbers of digits alone, and commas between them (ON's
        // list, an item may be missing), run from piece i to the end of the
        // statement.
        auto jumps_end_statement = [&](std::size_t i) {
            bool number = false;
            for (const vpx::Piece* p = next(i); p; p = next(i)) {
                i = static_cast<std::size_t>(p - pieces.data());
                if (p->kind == PieceKind::NUMBER && !number &&
                    p->text.find_first_not_of("0123456789") == std::string_view::npos)
                    number = true;
                else if (p->text == ",")
                    number = false;
                else
                    return p->text == ":" || p->text == "ELSE" || p->text == "'" || p->text == "REM";
            }
            return true;
        };
        bool statement_start = true;
        std::string_view before; // the keyword before the last piece, blanks passed over
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const vpx::Piece& piece = pieces[i];
            if (piece.kind == PieceKind::BLANK) continue;
            const bool start = statement_start;
            // LET leaves the statement's start at the name after it.
            statement_start = piece.text == ":" || piece.text == "THEN" || piece.text == "ELSE" ||
                              (start && piece.kind == PieceKind::KEYWORD && piece.text == "LET");
            const std::string_view prior = before;
            before = piece.kind == PieceKind::KEYWORD ? piece.text : std::string_view();
            if (piece.kind == PieceKind::STRING || piece.kind == PieceKind::COMMENT || piece.kind == PieceKind::DATA)
                continue;
            for (char c : piece.text)
                if (c < ' ' || c > '~' || (c >= 'a' && c <= 'z') || c == '~' ||
                    (piece.kind == PieceKind::OTHER &&
                     std::string_view("+-*/^=<>(),;:.@#&?'").find(c) == std::string_view::npos))
                    return false;
            const vpx::Piece* after = next(i);
            switch (piece.kind) {
            case PieceKind::KEYWORD:
                if (piece.text == "RENUM") return false;
                if (piece.text == "GO" && !(after && (after->text == "TO" || after->text == "SUB"))) return false;
                if (after && after->text == "=" && piece.text != "TIMER") return false;
                if ((piece.text == "LIST" || piece.text == "LLIST") && after && after->text == "-") return false;
                if ((piece.text == "USR" || piece.text == "DEFUSR") && after && after->kind == PieceKind::NUMBER &&
                    after->text.size() > 1)
                    return false;
                if (piece.text == "GOTO" || piece.text == "GOSUB" ||
                    ((piece.text == "TO" || piece.text == "SUB") && prior == "GO")) {
                    if (!after || after->kind != PieceKind::NUMBER || !jumps_end_statement(i)) return false;
                }
                if ((piece.text == "THEN" || piece.text == "ELSE") && after && after->kind == PieceKind::NUMBER &&
                    !jumps_end_statement(i))
                    return false;
                break;
            case PieceKind::NAME:
                if ((piece.text.starts_with("BF") || piece.text.starts_with("PI")) && after && after->text == "=")
                    return false;
                if (start) {
                    // An assignment: the name, its subscripts, =.
                    const vpx::Piece* p = after;
                    if (p && p->text == "(") {
                        int depth = 0;
                        for (; p; p = next(static_cast<std::size_t>(p - pieces.data()))) {
                            if (p->text == "(") ++depth;
                            if (p->text == ")" && --depth == 0) break;
                        }
                        if (p) p = next(static_cast<std::size_t>(p - pieces.data()));
                    }
                    if (!p || p->text != "=") return false;
                }
                break;
            case PieceKind::OTHER:
                if (start && piece.text == "=") return false;
                break;
            case PieceKind::LITERAL: {
                const std::string_view digits = piece.text.starts_with("&H")   ? "0123456789ABCDEF"
                                                : piece.text.starts_with("&O") ? "01234567"
                                                                               : "";
                if (piece.text.size() > 2 && piece.text.find_first_not_of(digits, 2) != std::string_view::npos)
                    return false;
                break;
            }
            default:
                break;
            }
        }
    }
    return true;
}

// Whether a source is one that the translation refuses as not a text file
// though it holds no NUL: most of its first 64 KB bytes over 127, or no line
// end in its first 4,098 bytes and a byte there that no text line holds.
bool looks_binary(std::string_view source) {
    const std::string_view first = source.substr(0, 65536);
    std::size_t high = 0;
    for (char c : first)
        if (static_cast<unsigned char>(c) > 127) ++high;
    if (high * 2 > first.size()) return true;
    const std::string_view start = source.substr(0, 4098);
    if (start.find_first_of("\r\n") != std::string_view::npos) return false;
    for (char c : start)
        if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || static_cast<unsigned char>(c) > 126) return true;
    return false;
}

// The lines of an imported source that the translation writes: all but
// comment lines (') and blank ones.
std::size_t code_lines(std::string_view source) {
    std::size_t n = 0;
    for (std::string_view line : lines_of(source)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '\'') continue;
        ++n;
    }
    return n;
}

[[noreturn]] void fail(const char* what, const std::string& import_console, const std::string& source,
                       const Outcome& translation) {
    std::fprintf(stderr,
                 "%s\n--- import console ---\n%s--- imported source ---\n%s\n--- translation (status %d) ---\n%s"
                 "--- output ---\n%s\n",
                 what, import_console.c_str(), source.c_str(), translation.status, translation.console.c_str(),
                 translation.output.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t switches = size > 0 ? data[0] : 0;
    const std::uint8_t* program = size > 0 ? data + 1 : data;
    const std::size_t program_size = size > 0 ? size - 1 : 0;

    write_file("prog.bas", program, program_size);
    ::unlink("src.bas");

    std::vector<const char*> import_argv = {"volpex", "--import", "prog.bas"};
    if (switches & 2) import_argv.push_back("-q");
    if (switches & 16) import_argv.push_back("-s");
    import_argv.push_back("-osrc.bas");
    import_argv.push_back(nullptr);
    const Outcome imported = run(import_argv, false);
    if (imported.status < 0 || imported.status > 2) std::abort();

    const std::string source = read_file("src.bas");
    if (::access("src.bas", F_OK) != 0) return 0;

    std::vector<const char*> argv = {"volpex", "src.bas"};
    if (switches & 1) argv.push_back("-l");
    if (switches & 4) argv.push_back("-x");
    if (switches & 32) argv.push_back("-e");
    if (switches & 128) argv.push_back("-s");
    argv.push_back("-oout.bas");
    if (switches & 8) argv.push_back("-dimg.dsk");
    if (switches & 64) argv.push_back("-ctape.cas");
    argv.push_back(nullptr);

    const Outcome straight = run(argv, false);
    const Outcome literal = run(argv, true);
    same_or_abort(straight, literal);

    // Known today: the import takes a program that the translation would
    // refuse as not a text file, and its source, without the line numbers
    // and the lines replaced, can be one (most of its bytes over 127).
    if (looks_binary(source) && straight.console.find(" is not a text file") != std::string::npos) return 0;
    const std::vector<std::string_view> told = message_texts(straight.console, source);
    // A line the import cut at 4,096 characters has its error, and no warning of its length once translated.
    if (imported.status != 2 && imported.console.find(" Line too long - ") == std::string::npos &&
        lengths_told(message_texts(imported.console, ""), "Line too long for the CoCo once translated - ") !=
            lengths_told(told, "Line too long for the CoCo - "))
        fail("the import's lines too long once translated are not the translation's", imported.console, source,
             straight);
    if (imported.status != 0 || !import_console_clean(imported.console) ||
        !plain({reinterpret_cast<const char*>(program), program_size}))
        return 0;
    const int warnings = translation_warnings(straight.console);
    const bool strict = (switches & 128) != 0;
    if (warnings < 0 || warnings != excused_warnings(told) ||
        straight.status != (strict && warnings > 0 ? 1 : 0))
        fail("a clean import does not translate cleanly", imported.console, source, straight);
    const std::size_t written = straight.output == "<none>" ? 0 : lines_of(straight.output).size();
    if (written != code_lines(source))
        fail("the translation does not write every line of the clean import", imported.console, source, straight);
    return 0;
}
