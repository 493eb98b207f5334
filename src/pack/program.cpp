// The joining of a packed program's lines, once all are kept: a line that
// no jump names joins the one before it where that one takes more. The
// lines named are marked in a bit set by line number; each line is built
// in one buffer, which keeps its room from line to line.
#include "pack/program.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace vpx {

namespace {
// A tokenized line's bytes besides its statements: the link to the next
// line, the line number and the $00 that ends it.
constexpr unsigned long long LINE_BYTES = 5;
// The longest line a translation writes (its statements of up to 4096
// characters, after a number), and the joins that may follow a short one.
constexpr std::size_t STRING_ROOM = 4096 + 64;

// The line numbers that the program's lines name, as bits.
struct Named {
    std::vector<std::uint64_t> bits;
    explicit Named(const PackedProgram& program) {
        const unsigned long long highest = program.lines.empty() ? 0 : program.lines.back().number;
        bits.assign(static_cast<std::size_t>(highest / 64 + 1), 0);
        for (const unsigned t : program.targets)
            if (t <= highest) bits[t / 64] |= std::uint64_t{1} << (t % 64);
    }
    bool operator()(unsigned long long n) const {
        return n / 64 < bits.size() && ((bits[static_cast<std::size_t>(n / 64)] >> (n % 64)) & 1) != 0;
    }
};
} // namespace

void reserve_packed_program(PackedProgram& program, std::size_t lines, std::size_t bytes) {
    program.lines.reserve(lines);
    if (bytes > program.texts_room) {
        std::unique_ptr<char[]> room(new char[bytes]);
        if (program.texts_size > 0) std::memcpy(room.get(), program.texts.get(), program.texts_size);
        program.texts = std::move(room);
        program.texts_room = bytes;
    }
}

char* room_for_statements(PackedProgram& program, std::size_t size) {
    if (program.texts_size + size > program.texts_room) {
        const std::size_t room = std::max(2 * program.texts_room, program.texts_size + size + 4096);
        std::unique_ptr<char[]> grown(new char[room]);
        if (program.texts_size > 0) std::memcpy(grown.get(), program.texts.get(), program.texts_size);
        program.texts = std::move(grown);
        program.texts_room = room;
    }
    return program.texts.get() + program.texts_size;
}

void keep_packed_line(PackedProgram& program, unsigned long long number, std::string_view statements,
                      const PackFacts& facts, std::size_t unpacked_crunched) {
    char* at = room_for_statements(program, statements.size());
    if (statements.data() != at && !statements.empty()) std::memcpy(at, statements.data(), statements.size());
    program.lines.push_back({static_cast<std::uint32_t>(number), static_cast<std::uint16_t>(statements.size()),
                             static_cast<std::uint16_t>(facts.crunched_after), facts.takes_more});
    program.texts_size += statements.size();
    program.bytes_unpacked += unpacked_crunched + LINE_BYTES;
}

void write_packed_program(PackedProgram& program, WriteLine write, void* context) {
    const Named named(program);
    // The line being built: "NUMBER " and its statements in `text` (room
    // for the longest line a translation writes), its crunched size, and
    // whether more may follow it.
    bool open = false;
    const std::unique_ptr<char[]> room(new char[STRING_ROOM]);
    char* const text = room.get();
    std::size_t size = 0;
    std::size_t head = 0; // the length of "NUMBER "
    std::size_t crunched = 0;
    bool takes_more = false;
    const auto add = [&](std::string_view part) {
        std::memcpy(text + size, part.data(), part.size());
        size += part.size();
    };
    const auto begin = [&](const PackedProgram::Line& l, std::string_view statements) {
        char number[24];
        char* const end = number + sizeof number;
        char* p = end;
        unsigned long long n = l.number;
        do *--p = static_cast<char>('0' + n % 10);
        while ((n /= 10) != 0);
        size = 0;
        add({p, static_cast<std::size_t>(end - p)});
        text[size++] = ' ';
        head = size;
        add(statements);
        crunched = l.crunched;
        takes_more = l.takes_more;
        open = true;
    };
    const auto finish = [&] {
        if (!open) return;
        if (size == head) {
            text[size++] = ':'; // the shortest statement the CoCo takes
            crunched = 1;
        }
        write({text, size}, context);
        program.bytes_packed += crunched + LINE_BYTES;
        open = false;
    };
    std::size_t at = 0;
    for (const PackedProgram::Line& l : program.lines) {
        const std::string_view statements(program.texts.get() + at, l.size);
        at += l.size;
        const bool target = named(l.number);
        if (!target && open) {
            if (statements.empty()) continue; // an empty line that nothing names
            if (size == head) {
                // A named line left empty takes the statements after it.
                add(statements);
                crunched = l.crunched;
                takes_more = l.takes_more;
                ++program.joined;
                continue;
            }
            if (takes_more && size + 1 + statements.size() <= COCO_LINE_LIMIT) {
                text[size++] = ':';
                add(statements);
                crunched += 1 + l.crunched;
                takes_more = l.takes_more;
                ++program.joined;
                continue;
            }
        }
        if (!target && statements.empty()) continue;
        finish();
        begin(l, statements);
    }
    finish();
}

void join_packed_lines(PackedProgram& program, std::string& out) {
    write_packed_program(
        program,
        [](std::string_view text, void* to) {
            std::string& lines = *static_cast<std::string*>(to);
            lines.append(text.data(), text.size());
            lines += '\n';
        },
        &out);
}

} // namespace vpx
