// Reading and writing the framed messages of the protocol.
#include "lsp/json_rpc.hpp"

#include <algorithm>
#include <cstring>

namespace vpx::lsp {

namespace {
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A Content-Length value: decimal digits only, false otherwise. A value
// past MAX_BODY stops growing there (at most ten times it).
bool length_value(std::string_view text, std::size_t& value) {
    text = trimmed(text);
    if (text.empty()) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        if (value <= MAX_BODY) value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}
} // namespace

bool FrameReader::fill() {
    if (at_ < size_) return true;
    if (ended_) return false;
    at_ = 0;
    size_ = source_(buffer_, sizeof buffer_);
    if (size_ == 0) ended_ = true;
    return size_ > 0;
}

bool FrameReader::header_line(std::string& line) {
    line.clear();
    for (;;) {
        if (!fill()) return false;
        const char* start = buffer_ + at_;
        const char* end = buffer_ + size_;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        const char* stop = nl != nullptr ? nl : end;
        const std::size_t room = MAX_HEADER_LINE - std::min(MAX_HEADER_LINE, line.size());
        line.append(start, std::min(room, static_cast<std::size_t>(stop - start)));
        at_ = static_cast<std::size_t>(stop - buffer_);
        if (nl != nullptr) {
            ++at_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
    }
}

FrameReader::Result FrameReader::next(std::string& body) {
    body.clear();
    std::string line;
    bool any_line = false;
    bool have_length = false;
    bool bad = false;
    std::size_t length = 0;
    for (;;) {
        if (!header_line(line)) return Result::END;
        if (line.empty()) {
            if (!any_line) continue; // blank lines between messages
            break;
        }
        any_line = true;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            bad = true;
            continue;
        }
        if (same_name(trimmed(std::string_view(line).substr(0, colon)), "Content-Length")) {
            std::size_t value = 0;
            if (length_value(std::string_view(line).substr(colon + 1), value)) {
                have_length = true;
                length = value;
            } else {
                bad = true;
            }
        }
    }
    if (!have_length || bad) return Result::BAD_HEADER;
    const bool too_large = length > MAX_BODY;
    std::size_t left = length;
    while (left > 0) {
        if (!fill()) return Result::END;
        const std::size_t take = std::min(left, size_ - at_);
        if (!too_large) body.append(buffer_ + at_, take);
        at_ += take;
        left -= take;
    }
    if (too_large) body.clear();
    return too_large ? Result::TOO_LARGE : Result::MESSAGE;
}

std::string frame(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

} // namespace vpx::lsp
