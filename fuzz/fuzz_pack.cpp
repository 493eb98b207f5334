// libFuzzer target: the packing of a line, in-process. The first byte
// chooses the BASIC whose keywords crunch the line (its low two bits: Color,
// Extended, Disk, Super Extended) and, with 4, THEN GOTO said shorter; the
// rest is lines, one a line feed.
//
// For each line: the facts give the sizes crunch_line gives the line and the
// packed line; the packed line is no longer; and, without 4, it crunches as
// the line does, the blanks of code aside on both sides, and no blank of
// code left in it could go too (tried one by one, on lines of up to 290
// characters, which the packing tries whole), while a bound on the checks'
// crunching lasts; lines with bytes over 127, whose crunch is slow, are
// packed up to 1024 bytes of them. A blank is of code when a ? in its place
// would be the PRINT token, and it stands in the crunch where the crunch of
// the text before it ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "basic/tokens.hpp"
#include "pack/pack.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes crunched(std::string_view text, vpx::CocoBasic basic) {
    Bytes out;
    vpx::crunch_line(text, out, basic);
    return out;
}

Bytes without_code_blanks(std::string_view text, vpx::CocoBasic basic) {
    const Bytes all = crunched(text, basic);
    std::vector<bool> blank(all.size(), false);
    std::string probe;
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (text[p] != ' ') continue;
        probe.assign(text.substr(0, p)).push_back('?');
        const Bytes c = crunched(probe, basic);
        if (c.back() == vpx::TOKEN_PRINT) blank[c.size() - 1] = true;
    }
    Bytes out;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!blank[i]) out.push_back(all[i]);
    return out;
}

void check(bool holds) {
    if (!holds) std::abort();
}

// The bytes the checks may still crunch for this input: a line with bytes
// over 127 is crunched by the ROM's slow comparison, and the checks crunch
// it once for each blank (and more for the blanks left in a short line).
std::size_t check_budget;

void check_line(std::string_view text, const vpx::PackSwitches& switches) {
    std::string packed(text.size(), '\0');
    vpx::PackFacts facts;
    std::vector<unsigned> targets;
    const std::size_t size = vpx::pack_statements(text, packed.data(), switches, facts, &targets);
    check(size <= text.size());
    packed.resize(size);
    check(facts.crunched_before == crunched(text, switches.basic).size());
    check(facts.crunched_after == crunched(packed, switches.basic).size());
    if (switches.shorten_jumps) return;
    // What the checks crunch: the line and the packed line once for each of
    // their blanks, and for the maximality the packed line once for each
    // blank for each of its blanks; a byte crunched by the ROM's comparison
    // counts for 50.
    const auto blanks = [](std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), ' ')); };
    const std::size_t weight = vpx::has_high_byte(text) ? 50 : 1;
    const std::size_t cost = weight * ((blanks(text) + 1) * text.size() + (blanks(packed) + 1) * packed.size());
    if (cost > check_budget) return;
    check_budget -= cost;
    const Bytes want = without_code_blanks(text, switches.basic);
    check(without_code_blanks(packed, switches.basic) == want);
    const std::size_t most = weight * blanks(packed) * (blanks(packed) + 1) * packed.size();
    if (packed.size() > 290 || most > check_budget) return;
    check_budget -= most;
    for (std::size_t b = 0; b < packed.size(); ++b) {
        if (packed[b] != ' ') continue;
        check(without_code_blanks(packed.substr(0, b) + packed.substr(b + 1), switches.basic) != want);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const vpx::PackSwitches switches{static_cast<vpx::CocoBasic>(data[0] & 3), (data[0] & 4) != 0};
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    check_budget = std::size_t{1} << 24;
    std::size_t slow = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (vpx::has_high_byte(line) && (slow += line.size()) > 1024) break;
        check_line(line, switches);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
