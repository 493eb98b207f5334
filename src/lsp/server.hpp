// The language server of `volpex --lsp`: the protocol's sessions on the
// documents an editor holds, each translated on memory after every change.
#pragma once

#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/driver.hpp"
#include "lsp/words.hpp"

namespace vpx::lsp {

// The error codes of JSON-RPC and of the protocol.
enum ErrorCode : int {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    INTERNAL_ERROR = -32603,
    SERVER_NOT_INITIALIZED = -32002,
    REQUEST_FAILED = -32803,
};

struct Document {
    std::string text;
    long long version = 0;
    std::vector<std::string_view> lines; // into `text`
    std::vector<Word> words;
    MemoryTranslation translation;
    std::unordered_map<std::string, std::size_t> named; // a name in upper case: its entry in translation.names
};

class Server {
public:
    // One message's body: what goes back out (responses and notifications),
    // appended to `out`.
    void handle(std::string_view body, std::vector<nlohmann::json>& out);
    // A message that could not be read: its error response.
    static nlohmann::json error_response(const nlohmann::json& id, int code, const std::string& message);

    bool exited() const { return exited_; }
    // 0 after shutdown then exit, 1 for an exit (or an end of input) without shutdown.
    int exit_status() const { return shut_down_ ? 0 : 1; }

    const Document* document(const std::string& uri) const;

    // With deferral on, a change is kept and translated at the next flush:
    // before the next request, or when the input is idle (serve_stdio), so
    // that changes that come faster than their translations are translated
    // once, at the last. Off (the default), every change is translated at once.
    void defer_translations(bool on) { deferred_ = on; }
    // Every kept change translated, its diagnostics appended to `out`.
    void flush(std::vector<nlohmann::json>& out);

private:
    nlohmann::json request(const std::string& method, const nlohmann::json& params);
    void notification(const std::string& method, const nlohmann::json& params, std::vector<nlohmann::json>& out);
    nlohmann::json initialize(const nlohmann::json& params);
    void update(const std::string& uri, std::string text, long long version, std::vector<nlohmann::json>& out);
    void translate(const std::string& uri, std::vector<nlohmann::json>& out);

    Document& doc_of(const nlohmann::json& params);
    // The position's line and byte on it, from the protocol's (UTF-16 unless UTF-8 was agreed).
    void position_of(const Document& d, const nlohmann::json& position, int& line, int& byte) const;
    nlohmann::json position(const Document& d, int line, int byte) const;
    nlohmann::json range(const Document& d, int line, int start, int end) const;
    const Word* word_at(const Document& d, const nlohmann::json& params) const;
    const NamedThing* named(const Document& d, const std::string& upper) const;
    const Word* definition_of(const Document& d, const Word& w, const NamedThing& n) const;
    std::vector<const Word*> uses_of(const Document& d, const std::string& upper, NamedKind kind) const;
    nlohmann::json location(const std::string& uri, const Document& d, const Word& w) const;

    nlohmann::json hover(const nlohmann::json& params);
    nlohmann::json definition(const nlohmann::json& params);
    nlohmann::json references(const nlohmann::json& params);
    nlohmann::json document_symbols(const nlohmann::json& params);
    nlohmann::json completion(const nlohmann::json& params);
    nlohmann::json prepare_rename(const nlohmann::json& params);
    nlohmann::json rename(const nlohmann::json& params);

    bool initialized_ = false;
    bool shut_down_ = false;
    bool exited_ = false;
    bool utf8_ = false; // positions count bytes, not UTF-16 units
    bool deferred_ = false;
    std::vector<std::string> pending_; // the documents changed since their translation, under deferral
    std::map<std::string, Document> documents_;
};

// A whole session on the process's standard input and output; returns the
// exit status.
int serve_stdio();

} // namespace vpx::lsp
