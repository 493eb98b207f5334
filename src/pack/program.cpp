// The joining of a packed program's lines, once all are kept: a line that
// no jump names joins the one before it where that one takes more.
#include "pack/program.hpp"

#include <algorithm>
#include <string>

namespace vpx {

namespace {
// A tokenized line's bytes besides its statements: the link to the next
// line, the line number and the $00 that ends it.
constexpr unsigned long long LINE_BYTES = 5;

std::size_t digits(unsigned long long n) { return std::to_string(n).size(); }
} // namespace

void keep_packed_line(PackedProgram& program, unsigned long long number, std::string_view statements,
                      const PackFacts& facts, std::size_t unpacked_crunched) {
    program.lines.push_back({number, program.texts.size(), statements.size(), facts.crunched_after, facts.takes_more});
    program.texts += statements;
    program.bytes_unpacked += unpacked_crunched + LINE_BYTES;
}

void join_packed_lines(PackedProgram& program, std::string& out) {
    std::vector<unsigned>& targets = program.targets;
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    const auto named = [&](unsigned long long number) {
        return number <= 0xFFFFFFFFu && std::binary_search(targets.begin(), targets.end(), static_cast<unsigned>(number));
    };

    // The line being built: its number, statements, crunched size, and
    // whether more may follow it.
    bool open = false;
    unsigned long long number = 0;
    std::string statements;
    std::size_t crunched = 0;
    bool takes_more = false;
    const auto finish = [&] {
        if (!open) return;
        out += std::to_string(number);
        out += ' ';
        if (statements.empty()) {
            out += ':'; // the shortest statement the CoCo takes
            crunched = 1;
        } else {
            out += statements;
        }
        out += '\n';
        program.bytes_packed += crunched + LINE_BYTES;
        open = false;
    };
    for (const PackedProgram::Line& l : program.lines) {
        const std::string_view text = std::string_view(program.texts).substr(l.at, l.size);
        const bool target = named(l.number);
        if (!target && open) {
            if (statements.empty()) {
                // A named line left empty takes the statements after it.
                statements = text;
                crunched = l.crunched;
                takes_more = l.takes_more;
                ++program.joined;
                continue;
            }
            if (text.empty()) continue; // an empty line that nothing names
            if (takes_more && digits(number) + 1 + statements.size() + 1 + text.size() <= COCO_LINE_LIMIT) {
                statements += ':';
                statements += text;
                crunched += 1 + l.crunched;
                takes_more = l.takes_more;
                ++program.joined;
                continue;
            }
        }
        if (!target && text.empty()) continue;
        finish();
        open = true;
        number = l.number;
        statements = text;
        crunched = l.crunched;
        takes_more = l.takes_more;
    }
    finish();
}

} // namespace vpx
