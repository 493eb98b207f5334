// Reading the files of a case folder: shared by the test programs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace case_files {

// A whole file, bytes unchanged; nothing when it cannot be read.
inline std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return data;
}

// Lines of a text (an `args` file holds one argument a line): split on '\n';
// a final '\n' does not start an extra line; an empty text has no lines. CR
// and every other byte are kept.
inline std::vector<std::string> split_lines(std::string text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    if (text.back() == '\n') text.pop_back();
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

} // namespace case_files
