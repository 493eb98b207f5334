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
//   `^`, `-`, `*` and `/`, in a DRAW string's `=NAME;`; a string alone, in
//   LEN( and in a PLAY string's `XNAME$;`.
//
// Each source is translated twice, by the path the run chooses and by the
// literal one, and the two runs must leave the same. The word "Pending"
// (which no definition may write) is never in the output of a source without
// a lower-case d, which a string would need to spell it.
#include "fuzz_common.hpp"

using namespace fuzz;

namespace {

// The source of a list of expressions (the form with 128).
std::string expressions_source(std::string_view list) {
    std::string source, uses;
    std::size_t i = 0;
    for (std::string_view line : lines_of(list)) {
        if (!line.empty() && (line[0] == ' ' || line[0] == '#')) {
            source.append(line).append("\n");
            continue;
        }
        const std::string n = std::to_string(i++);
        if (!line.empty() && line[0] == '$') {
            const std::string name = "S" + n + "$";
            source.append("#CONSTANT ").append(name).append(" = ").append(line.substr(1)).append("\n");
            uses.append(" PRINT ").append(name).append(";LEN(").append(name).append("):PLAY \"X").append(name);
            uses.append(";\":A$=").append(name).append("\n");
        } else {
            const std::string name = "N" + n;
            source.append("#CONSTANT ").append(name).append(" = ").append(line).append("\n");
            uses.append(" PRINT ").append(name).append(";-").append(name).append(";2^").append(name);
            uses.append(":A=A*").append(name).append("/").append(name).append("-").append(name);
            uses.append(":DRAW \"U=").append(name).append(";\"\n");
        }
    }
    return source + uses;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t switches = size > 0 ? data[0] : 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    const std::string source = (switches & 128) ? expressions_source(rest) : std::string(rest);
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
    return 0;
}
