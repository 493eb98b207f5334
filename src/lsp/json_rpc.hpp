// The framing of the Language Server Protocol: each message a header of
// "Name: value" lines (Content-Length the one that counts), a blank line,
// then that many bytes of JSON.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vpx::lsp {

// The largest message body taken: a bigger one is read past and refused.
inline constexpr std::size_t MAX_BODY = 64u * 1024u * 1024u;
// The longest header line kept; the rest of a longer one is passed over.
inline constexpr std::size_t MAX_HEADER_LINE = 1024;

class FrameReader {
public:
    // Reads up to `size` bytes into `into`; 0 at the end of the input.
    using Source = std::function<std::size_t(char* into, std::size_t size)>;
    explicit FrameReader(Source source) : source_(std::move(source)) {}

    enum class Result {
        MESSAGE,    // `body` holds a message
        BAD_HEADER, // a header without a usable Content-Length, read past
        TOO_LARGE,  // a body over MAX_BODY, read past
        END,        // the input ended (a message cut short is dropped)
    };
    Result next(std::string& body);
    // Whether bytes read from the source wait in the buffer.
    bool buffered() const { return at_ < size_; }

private:
    bool fill();
    // One header line without its line end; false at the end of the input.
    bool header_line(std::string& line);

    Source source_;
    char buffer_[65536];
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
};

// A message's body with its header, as it goes out.
std::string frame(std::string_view body);

} // namespace vpx::lsp
