// tokenize_tool IN OUT [--bare] [--packed] [--level=color|extended|disk|super]
//
// For the tests of --import: the numbered ASCII program IN tokenized by
// volpex's tokenizer (basic/program.hpp) as the CoCo holds it, written to
// OUT in the disk form ($FF, length, program), or with --bare the program
// alone. --packed takes every blank out of the code of its lines (not out
// of strings, comments or DATA items), as the CoCo's packing utilities do
// to a program in memory: `ON S GOTO 35` becomes ONSGOTO35, which LIST
// shows but the CoCo cannot read back as text. Exit status 1 when IN is no
// numbered program the tokenizer takes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "basic/program.hpp"
#include "basic/tokens.hpp"

namespace {

// A crunched line without the blanks of its code.
std::vector<unsigned char> packed(const unsigned char* line, std::size_t size) {
    std::vector<unsigned char> out;
    bool string = false, rest = false, data = false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = line[i];
        if (rest) {
            out.push_back(c);
            continue;
        }
        if (c == '"') string = !string;
        if (c == ':' && !string) data = false;
        if (c == ' ' && !string && !data) continue;
        out.push_back(c);
        if (string) continue;
        if (c == vpx::TOKEN_FUNCTION && i + 1 < size) out.push_back(line[++i]);
        else if (c == vpx::TOKEN_REM || c == vpx::TOKEN_APOSTROPHE) rest = true;
        else if (c == vpx::TOKEN_DATA) data = true;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tokenize_tool IN OUT [--bare] [--packed] [--level=LEVEL]\n");
        return 2;
    }
    bool bare = false, pack = false;
    vpx::CocoBasic basic = vpx::CocoBasic::SUPER;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0) bare = true;
        else if (std::strcmp(argv[i], "--packed") == 0) pack = true;
        else if (std::strcmp(argv[i], "--level=color") == 0) basic = vpx::CocoBasic::COLOR;
        else if (std::strcmp(argv[i], "--level=extended") == 0) basic = vpx::CocoBasic::EXTENDED;
        else if (std::strcmp(argv[i], "--level=disk") == 0) basic = vpx::CocoBasic::DISK;
        else if (std::strcmp(argv[i], "--level=super") != 0) {
            std::fprintf(stderr, "tokenize_tool: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<unsigned char> program;
    vpx::TokenizeFault fault;
    if (!vpx::tokenize_program(text.str(), program, fault, basic)) {
        std::fprintf(stderr, "tokenize_tool: %s\n", vpx::tokenize_fault_text(fault).c_str());
        return 1;
    }
    if (pack) { // the lines again, their links worked out anew
        std::vector<vpx::TokenLine> lines;
        std::string why;
        if (!vpx::read_program_lines(program.data(), program.size(), lines, why)) {
            std::fprintf(stderr, "tokenize_tool: %s\n", why.c_str());
            return 1;
        }
        std::vector<unsigned char> again;
        for (const vpx::TokenLine& l : lines) {
            const std::vector<unsigned char> body = packed(program.data() + l.at, l.size);
            const std::size_t next = again.size() + 4 + body.size() + 1;
            const unsigned link = (vpx::PROGRAM_ADDRESS + static_cast<unsigned>(next)) & 0xFFFF;
            again.insert(again.end(), {static_cast<unsigned char>(link >> 8), static_cast<unsigned char>(link & 0xFF),
                                       static_cast<unsigned char>(l.number >> 8),
                                       static_cast<unsigned char>(l.number & 0xFF)});
            again.insert(again.end(), body.begin(), body.end());
            again.push_back(0);
        }
        again.push_back(0);
        again.push_back(0);
        program.swap(again);
    }
    const std::vector<unsigned char> out = bare ? program : vpx::disk_form(program);
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return file ? 0 : 1;
}
