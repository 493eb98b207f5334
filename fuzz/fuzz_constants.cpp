// libFuzzer target: constants, in-process. The first byte chooses the
// switches as in fuzz_volpex (-l 1, -q 2, -x 4, -d 8 with a blank disk image
// made by the run, -s 16, -e 32, -c 64) and, with 128, the form of the rest:
//
// - without 128 the rest is the source, as it stands;
// - with 128 the rest is a list of constant expressions, one a line: line I
//   becomes `#CONSTANT NI = EXPRESSION`, or `#CONSTANT SI$ = EXPRESSION` when
//   it begins with `$` (the `$` dropped); a line that begins with a blank or
//   `#` is copied as it stands (a code or directive line among the
//   definitions). After them every constant is used: a number alone, after
//   `-`, `^`, `*`, `/` and `+`, in a DRAW string's `=NAME;`; a string alone,
//   in LEN( and in a PLAY string's `XNAME$;`.
//
// Each source is translated twice, by the path the run chooses and by the
// literal one, and the two runs must leave the same. A number's constant,
// when no line is copied, is written alike after each operator (in
// parentheses after all of them or after none). The word "Pending"
// (which no definition may write) is never in the output of a source without
// a lower-case d, which a string would need to spell it.
#include "fuzz_common.hpp"

using namespace fuzz;

namespace {

// The source of a list of expressions (the form with 128), and the source
// lines that use a number's constant, when no line was copied (a copied line
// could define a constant named PRINT).
struct Expressions {
    std::string source;
    std::vector<std::size_t> number_uses;
};

Expressions expressions_source(std::string_view list) {
    Expressions e;
    std::string uses;
    std::size_t i = 0, lines = 0;
    std::vector<std::size_t> number_uses; // the use's place among the uses
    bool copied = false;
    for (std::string_view line : lines_of(list)) {
        ++lines;
        if (!line.empty() && (line[0] == ' ' || line[0] == '#')) {
            e.source.append(line).append("\n");
            copied = true;
            continue;
        }
        const std::string n = std::to_string(i++);
        if (!line.empty() && line[0] == '$') {
            const std::string name = "S" + n + "$";
            e.source.append("#CONSTANT ").append(name).append(" = ").append(line.substr(1)).append("\n");
            uses.append(" PRINT ").append(name).append(";LEN(").append(name).append("):PLAY \"X").append(name);
            uses.append(";\":A$=").append(name).append("\n");
        } else {
            const std::string name = "N" + n;
            e.source.append("#CONSTANT ").append(name).append(" = ").append(line).append("\n");
            uses.append(" PRINT ").append(name);
            for (const char* before : {"-", "2^", "3*", "4/", "5-", "6+"}) uses.append(";").append(before).append(name);
            uses.append(":DRAW \"U=").append(name).append(";\"\n");
            number_uses.push_back(i - 1);
        }
    }
    e.source += uses;
    if (!copied)
        for (std::size_t use : number_uses) e.number_uses.push_back(lines + use + 1);
    return e;
}

// Whether the written line of a number's uses (`N PRINT V;-W;2^W;3*W;4/W;5-W;6+W:...`)
// writes the constant alike after each operator: W is V, or (V) for a value
// below zero. Lines not written (a run stopped early) pass.
bool uses_agree(std::string_view output, std::size_t line_number) {
    const std::string prefix = std::to_string(line_number) + " PRINT ";
    for (std::string_view line : lines_of(output)) {
        if (!line.starts_with(prefix)) continue;
        line.remove_prefix(prefix.size());
        line = line.substr(0, line.find(':'));
        std::vector<std::string_view> parts;
        for (std::size_t at = 0;;) {
            const std::size_t semicolon = line.find(';', at);
            parts.push_back(line.substr(at, semicolon - at));
            if (semicolon == std::string_view::npos) break;
            at = semicolon + 1;
        }
        if (parts.size() != 7 || !parts[1].starts_with("-")) return false;
        const std::string_view v = parts[0], w = parts[1].substr(1);
        if (w != v && !(v.starts_with("-") && w == "(" + std::string(v) + ")")) return false;
        const char* const before[] = {"2^", "3*", "4/", "5-", "6+"};
        for (std::size_t k = 0; k < 5; ++k)
            if (parts[k + 2] != before[k] + std::string(w)) return false;
        return true;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t switches = size > 0 ? data[0] : 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    const Expressions expressions = (switches & 128) ? expressions_source(rest) : Expressions{std::string(rest), {}};
    const std::string& source = expressions.source;
    write_file("src.bas", source);

    std::vector<const char*> argv = {"volpex", "src.bas"};
    if (switches & 1) argv.push_back("-l");
    if (switches & 2) argv.push_back("-q");
    if (switches & 4) argv.push_back("-x");
    if (switches & 16) argv.push_back("-s");
    if (switches & 32) argv.push_back("-e");
    argv.push_back("-oout.bas");
    if (switches & 8) argv.push_back("-dimg.dsk");
    if (switches & 64) argv.push_back("-ctape.cas");
    argv.push_back(nullptr);

    const Outcome straight = run(argv, false);
    const Outcome literal = run(argv, true);
    same_or_abort(straight, literal);
    if (source.find('d') == std::string::npos && straight.output.find("Pending") != std::string::npos) {
        std::fprintf(stderr, "the output holds Pending\n--- source ---\n%s--- output ---\n%s\n", source.c_str(),
                     straight.output.c_str());
        std::abort();
    }
    for (std::size_t line : expressions.number_uses)
        if (!uses_agree(straight.output, line)) {
            std::fprintf(stderr, "line %zu writes a constant unlike itself\n--- source ---\n%s--- output ---\n%s\n", line,
                         source.c_str(), straight.output.c_str());
            std::abort();
        }
    return 0;
}
