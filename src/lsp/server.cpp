// The language server: requests and notifications of the protocol on the
// documents the editor holds, each translated on memory (translate_text)
// after every change.
#include "lsp/server.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "lsp/json_rpc.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace vpx::lsp {

using nlohmann::json;

namespace {

// A request refused: its error response.
struct RequestError {
    int code;
    std::string message;
};

// The deepest nesting of arrays and objects taken: the protocol needs a few
// levels, and a value nested deeper is refused before it is parsed, so that
// nothing recurses that far.
constexpr int MAX_DEPTH = 64;

bool nested_too_deeply(std::string_view body) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A whole number of the protocol (a line, a character, a version): a
// fraction is cut off, and a number past the range of long long stops at
// its edge.
long long integer(const json& j) {
    if (j.is_number_integer()) return j.get<long long>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        constexpr double EDGE = 9.0e18;
        return d >= EDGE ? static_cast<long long>(EDGE) : d <= -EDGE ? -static_cast<long long>(EDGE) : static_cast<long long>(d);
    }
    throw RequestError{INVALID_PARAMS, "Invalid params: a number is expected, not " + std::string(j.type_name())};
}

long long version_of(const json& document) {
    const auto at = document.find("version");
    return at == document.end() || at->is_null() ? 0 : integer(*at);
}

// The length and UTF-16 units of the UTF-8 sequence at `i`; a byte that
// starts no whole sequence counts alone, as one unit.
void step(std::string_view s, std::size_t i, std::size_t& bytes, int& units) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 1;
    for (std::size_t k = 1; k < n; ++k)
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    bytes = n;
    units = n == 4 ? 2 : 1;
}

int units_before(std::string_view line, int byte) {
    int units = 0;
    std::size_t i = 0;
    const std::size_t end = std::min(line.size(), static_cast<std::size_t>(std::max(byte, 0)));
    while (i < end) {
        std::size_t n;
        int u;
        step(line, i, n, u);
        i += n;
        units += u;
    }
    return units;
}

int byte_at_units(std::string_view line, long long units) {
    std::size_t i = 0;
    long long seen = 0;
    while (i < line.size() && seen < units) {
        std::size_t n;
        int u;
        step(line, i, n, u);
        i += n;
        seen += u;
    }
    return static_cast<int>(i);
}

const char* kind_name(NamedKind k) {
    return k == NamedKind::LABEL ? "label" : k == NamedKind::VARIABLE ? "variable" : "constant";
}

bool counts_for(const Word& w, NamedKind kind) {
    switch (w.role) {
    case WordRole::LABEL_DEFINITION: return kind == NamedKind::LABEL;
    case WordRole::CONSTANT_DEFINITION: return kind == NamedKind::CONSTANT;
    case WordRole::DATA: return kind != NamedKind::VARIABLE;
    case WordRole::CODE: return true;
    }
    return false;
}

bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}

// Whether the text before a word being typed asks for a label: right after
// GOTO, GOSUB, GO TO, GO SUB, THEN or ELSE, or in the list after them (ON N GOTO A, B, ...).
bool wants_label(std::string_view before) {
    std::size_t i = before.size();
    const auto blanks = [&] {
        while (i > 0 && (before[i - 1] == ' ' || before[i - 1] == '\t')) --i;
    };
    const auto word = [&]() -> std::string {
        const std::size_t end = i;
        while (i > 0 && name_char(before[i - 1])) --i;
        return upper_case(before.substr(i, end - i));
    };
    blanks();
    while (i > 0 && before[i - 1] == ',') { // a list: its earlier targets, back to the keyword
        --i;
        blanks();
        if (word().empty()) return false;
        blanks();
    }
    const std::string w = word();
    if (w == "GOTO" || w == "GOSUB" || w == "THEN" || w == "ELSE") return true;
    if (w == "TO" || w == "SUB") {
        blanks();
        return word() == "GO";
    }
    return false;
}

} // namespace

json Server::error_response(const json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

const Document* Server::document(const std::string& uri) const {
    const auto at = documents_.find(uri);
    return at == documents_.end() ? nullptr : &at->second;
}

void Server::handle(std::string_view body, std::vector<json>& out) {
    if (nested_too_deeply(body)) {
        out.push_back(error_response(nullptr, INVALID_REQUEST, "Invalid request: the message is nested too deeply"));
        return;
    }
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        out.push_back(error_response(nullptr, PARSE_ERROR, "Parse error: the message is no JSON"));
        return;
    }
    if (!message.is_object()) {
        out.push_back(error_response(nullptr, INVALID_REQUEST, "Invalid request: a message is a JSON object"));
        return;
    }
    const auto id_at = message.find("id");
    const bool has_id = id_at != message.end();
    if (has_id && !id_at->is_number_integer() && !id_at->is_string()) {
        out.push_back(error_response(nullptr, INVALID_REQUEST, "Invalid request: an id is a number or a string"));
        return;
    }
    const json id = has_id ? *id_at : json(nullptr);
    const auto method_at = message.find("method");
    if (method_at == message.end() || !method_at->is_string()) {
        // A response to a request of ours (we send none) is passed over.
        if (has_id && (message.contains("result") || message.contains("error"))) return;
        out.push_back(error_response(id, INVALID_REQUEST, "Invalid request: no method"));
        return;
    }
    const std::string method = *method_at;
    const auto params_at = message.find("params");
    const json no_params = json::object();
    const json& params = params_at == message.end() ? no_params : *params_at;

    if (!has_id) {
        try {
            notification(method, params, out);
        } catch (...) {
            // a notification with bad parameters has no answer
        }
        return;
    }
    try {
        flush(out); // a request answers on the latest text
        if (!initialized_ && method != "initialize")
            throw RequestError{SERVER_NOT_INITIALIZED, "Server not initialized: initialize comes first"};
        if (shut_down_) throw RequestError{INVALID_REQUEST, "Invalid request: the server is shut down"};
        out.push_back({{"jsonrpc", "2.0"}, {"id", id}, {"result", request(method, params)}});
    } catch (const RequestError& e) {
        out.push_back(error_response(id, e.code, e.message));
    } catch (const json::exception& e) {
        out.push_back(error_response(id, INVALID_PARAMS, std::string("Invalid params: ") + e.what()));
    } catch (const std::bad_alloc&) {
        out.push_back(error_response(id, INTERNAL_ERROR, "Internal error: out of memory"));
    } catch (const std::exception& e) {
        out.push_back(error_response(id, INTERNAL_ERROR, std::string("Internal error: ") + e.what()));
    }
}

json Server::request(const std::string& method, const json& params) {
    if (method == "initialize") return initialize(params);
    if (method == "shutdown") {
        shut_down_ = true;
        return nullptr;
    }
    if (method == "textDocument/hover") return hover(params);
    if (method == "textDocument/definition") return definition(params);
    if (method == "textDocument/references") return references(params);
    if (method == "textDocument/documentSymbol") return document_symbols(params);
    if (method == "textDocument/completion") return completion(params);
    if (method == "textDocument/prepareRename") return prepare_rename(params);
    if (method == "textDocument/rename") return rename(params);
    throw RequestError{METHOD_NOT_FOUND, "Method not found: " + method};
}

json Server::initialize(const json& params) {
    if (initialized_) throw RequestError{INVALID_REQUEST, "Invalid request: initialize came already"};
    initialized_ = true;
    if (params.is_object()) {
        const json encodings = params.value("/capabilities/general/positionEncodings"_json_pointer, json::array());
        if (encodings.is_array())
            utf8_ = std::find(encodings.begin(), encodings.end(), json("utf-8")) != encodings.end();
    }
    json capabilities = {
        {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true},
        {"completionProvider", {{"resolveProvider", false}}},
        {"renameProvider", {{"prepareProvider", true}}},
    };
    if (utf8_) capabilities["positionEncoding"] = "utf-8";
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "volpex"}, {"version", VOLPEX_VERSION}}}};
}

void Server::notification(const std::string& method, const json& params, std::vector<json>& out) {
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_ || shut_down_) return; // before initialize and after shutdown only exit counts
    if (method == "textDocument/didOpen") {
        const json& doc = params.at("textDocument");
        update(doc.at("uri").get<std::string>(), doc.at("text").get<std::string>(), version_of(doc), out);
    } else if (method == "textDocument/didChange") {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        const long long version = version_of(params.at("textDocument"));
        const auto at = documents_.find(uri);
        if (at == documents_.end()) return;
        std::string text = at->second.text;
        for (const json& change : params.at("contentChanges")) {
            if (!change.contains("range")) {
                text = change.at("text").get<std::string>();
                continue;
            }
            // A change of a range, though the server asks for whole texts.
            const std::vector<std::string_view> lines = source_lines(text);
            const auto offset = [&](const json& p) {
                const long long l = integer(p.at("line"));
                if (l < 0) return std::size_t{0};
                if (static_cast<std::size_t>(l) >= lines.size()) return text.size();
                const std::string_view line = lines[static_cast<std::size_t>(l)];
                const long long c = integer(p.at("character"));
                const int byte = utf8_ ? static_cast<int>(std::clamp<long long>(c, 0, static_cast<long long>(line.size())))
                                       : byte_at_units(line, c);
                return static_cast<std::size_t>(line.data() - text.data()) + static_cast<std::size_t>(byte);
            };
            const std::size_t from = offset(change.at("range").at("start"));
            const std::size_t to = std::max(from, offset(change.at("range").at("end")));
            text.replace(from, to - from, change.at("text").get<std::string>());
        }
        update(uri, std::move(text), version, out);
    } else if (method == "textDocument/didClose") {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        pending_.erase(std::remove(pending_.begin(), pending_.end(), uri), pending_.end());
        if (documents_.erase(uri) > 0)
            out.push_back({{"jsonrpc", "2.0"},
                           {"method", "textDocument/publishDiagnostics"},
                           {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    }
    // Every other notification ($/cancelRequest, initialized, didSave, ...) needs nothing.
}

void Server::update(const std::string& uri, std::string text, long long version, std::vector<json>& out) {
    Document& d = documents_[uri];
    d.text = std::move(text);
    d.version = version;
    if (!deferred_) {
        translate(uri, out);
    } else if (std::find(pending_.begin(), pending_.end(), uri) == pending_.end()) {
        pending_.push_back(uri);
    }
}

void Server::flush(std::vector<json>& out) {
    std::vector<std::string> uris;
    uris.swap(pending_);
    for (const std::string& uri : uris)
        if (documents_.count(uri) > 0) translate(uri, out);
}

void Server::translate(const std::string& uri, std::vector<json>& out) {
    Document& d = documents_[uri];
    const long long version = d.version;
    d.lines = source_lines(d.text);
    d.words = scan_words(d.lines);
    d.translation = translate_text(d.text, {"-q"});
    d.named.clear();
    for (std::size_t i = 0; i < d.translation.names.size(); ++i)
        d.named.emplace(upper_case(d.translation.names[i].name), i);
    json diagnostics = json::array();
    for (const SourceMessage& m : d.translation.messages) {
        int line = 0, start = 0, end = 0;
        if (m.line >= 1) {
            line = static_cast<int>(std::min<long long>(m.line, static_cast<long long>(d.lines.size())) - 1);
            const std::string_view text_of_line = d.lines[static_cast<std::size_t>(line)];
            if (m.column >= 1 && m.line <= static_cast<long long>(d.lines.size())) {
                start = m.column - 1;
                end = std::min(static_cast<int>(text_of_line.size()), start + static_cast<int>(m.names.size()));
            } else {
                end = static_cast<int>(text_of_line.size());
            }
        }
        const int severity = m.kind == MessageKind::WARNING ? 2 : m.kind == MessageKind::REPORT ? 3 : 1;
        diagnostics.push_back(
            {{"range", range(d, line, start, end)}, {"severity", severity}, {"source", "volpex"}, {"message", m.text}});
    }
    out.push_back({{"jsonrpc", "2.0"},
                   {"method", "textDocument/publishDiagnostics"},
                   {"params", {{"uri", uri}, {"version", version}, {"diagnostics", diagnostics}}}});
}

Document& Server::doc_of(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto at = documents_.find(uri);
    if (at == documents_.end()) throw RequestError{INVALID_PARAMS, "Invalid params: the document is not open: " + uri};
    return at->second;
}

void Server::position_of(const Document& d, const json& p, int& line, int& byte) const {
    const long long l = integer(p.at("line"));
    const long long c = integer(p.at("character"));
    line = -1;
    byte = 0;
    if (l < 0 || static_cast<std::size_t>(l) >= d.lines.size() || c < 0) return;
    line = static_cast<int>(l);
    const std::string_view text = d.lines[static_cast<std::size_t>(l)];
    byte = utf8_ ? static_cast<int>(std::min<long long>(c, static_cast<long long>(text.size()))) : byte_at_units(text, c);
}

json Server::position(const Document& d, int line, int byte) const {
    const std::string_view text = line >= 0 && static_cast<std::size_t>(line) < d.lines.size()
                                      ? d.lines[static_cast<std::size_t>(line)] : std::string_view();
    return {{"line", line}, {"character", utf8_ ? byte : units_before(text, byte)}};
}

json Server::range(const Document& d, int line, int start, int end) const {
    return {{"start", position(d, line, start)}, {"end", position(d, line, end)}};
}

const Word* Server::word_at(const Document& d, const json& params) const {
    int line, byte;
    position_of(d, params.at("position"), line, byte);
    if (line < 0) return nullptr;
    auto at = std::lower_bound(d.words.begin(), d.words.end(), line, [](const Word& w, int l) { return w.line < l; });
    const Word* found = nullptr;
    for (; at != d.words.end() && at->line == line; ++at) {
        if (at->start > byte || byte > at->end) continue;
        // Of two words over the place (FNNAME and NAME), the name of the program.
        const NamedThing* n = named(d, at->upper);
        if (n != nullptr && counts_for(*at, n->kind)) return &*at;
        if (found == nullptr) found = &*at;
    }
    return found;
}

const NamedThing* Server::named(const Document& d, const std::string& upper) const {
    const auto at = d.named.find(upper);
    return at == d.named.end() ? nullptr : &d.translation.names[at->second];
}

const Word* Server::definition_of(const Document& d, const Word& w, const NamedThing& n) const {
    const WordRole role = n.kind == NamedKind::LABEL ? WordRole::LABEL_DEFINITION
                          : n.kind == NamedKind::CONSTANT ? WordRole::CONSTANT_DEFINITION : WordRole::CODE;
    for (const Word& x : d.words)
        if (x.role == role && x.upper == w.upper) return &x;
    return nullptr;
}

std::vector<const Word*> Server::uses_of(const Document& d, const std::string& upper, NamedKind kind) const {
    std::vector<const Word*> uses;
    for (const Word& x : d.words)
        if (x.upper == upper && counts_for(x, kind)) uses.push_back(&x);
    return uses;
}

json Server::location(const std::string& uri, const Document& d, const Word& w) const {
    return {{"uri", uri}, {"range", range(d, w.line, w.start, w.end)}};
}

json Server::hover(const json& params) {
    const Document& d = doc_of(params);
    const Word* w = word_at(d, params);
    if (w == nullptr) return nullptr;
    std::string text;
    if (const NamedThing* n = named(d, w->upper); n != nullptr && counts_for(*w, n->kind)) {
        if (n->kind == NamedKind::LABEL) text = "label " + n->name + ": line " + n->became + " of the output";
        else if (n->kind == NamedKind::VARIABLE) text = "variable " + n->name + ": " + n->became + " in the output";
        else text = "constant " + n->name + " = " + n->became;
    } else if (const KeywordInfo* k = keyword_info(w->upper); k != nullptr && w->role == WordRole::CODE) {
        text = std::string(k->word) + " (" + k->basic + "): " + k->text;
    } else {
        return nullptr;
    }
    return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", range(d, w->line, w->start, w->end)}};
}

json Server::definition(const json& params) {
    const Document& d = doc_of(params);
    const Word* w = word_at(d, params);
    if (w == nullptr) return nullptr;
    const NamedThing* n = named(d, w->upper);
    if (n == nullptr || !counts_for(*w, n->kind)) return nullptr;
    const Word* def = definition_of(d, *w, *n);
    if (def == nullptr) return nullptr;
    return location(params.at("textDocument").at("uri").get<std::string>(), d, *def);
}

json Server::references(const json& params) {
    const Document& d = doc_of(params);
    const Word* w = word_at(d, params);
    json result = json::array();
    if (w == nullptr) return result;
    const NamedThing* n = named(d, w->upper);
    if (n == nullptr || !counts_for(*w, n->kind)) return result;
    const bool declaration = params.value("/context/includeDeclaration"_json_pointer, true);
    const Word* def = definition_of(d, *w, *n);
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    for (const Word* x : uses_of(d, w->upper, n->kind))
        if (declaration || x != def) result.push_back(location(uri, d, *x));
    return result;
}

json Server::document_symbols(const json& params) {
    const Document& d = doc_of(params);
    json result = json::array();
    std::vector<bool> listed(d.translation.names.size());
    for (const Word& x : d.words) {
        if (x.role != WordRole::LABEL_DEFINITION && x.role != WordRole::CONSTANT_DEFINITION) continue;
        const NamedThing* n = named(d, x.upper);
        const bool label = x.role == WordRole::LABEL_DEFINITION;
        if (n == nullptr || n->kind != (label ? NamedKind::LABEL : NamedKind::CONSTANT)) continue;
        // Its first definition only: a second one is an error of the source.
        const auto index = static_cast<std::size_t>(n - d.translation.names.data());
        if (listed[index]) continue;
        listed[index] = true;
        const int line_end = static_cast<int>(d.lines[static_cast<std::size_t>(x.line)].size());
        result.push_back({{"name", n->name},
                          {"detail", label ? "line " + n->became : "= " + n->became},
                          {"kind", label ? 12 : 14}, // Function, Constant
                          {"range", range(d, x.line, 0, line_end)},
                          {"selectionRange", range(d, x.line, x.start, x.end)}});
    }
    return result;
}

json Server::completion(const json& params) {
    const Document& d = doc_of(params);
    int line, byte;
    position_of(d, params.at("position"), line, byte);
    json items = json::array();
    if (line < 0) return items;
    std::string_view before = d.lines[static_cast<std::size_t>(line)].substr(0, static_cast<std::size_t>(byte));
    while (!before.empty() && (name_char(before.back()) || before.back() == '$')) before.remove_suffix(1);
    const bool labels_only = wants_label(before);
    for (const NamedThing& n : d.translation.names) {
        if ((n.kind == NamedKind::LABEL) != labels_only) continue;
        const int kind = n.kind == NamedKind::LABEL ? 3 : n.kind == NamedKind::CONSTANT ? 21 : 6; // Function, Constant, Variable
        const std::string detail = n.kind == NamedKind::LABEL ? "label: line " + n.became
                                   : n.kind == NamedKind::CONSTANT ? "constant = " + n.became : "variable: " + n.became;
        items.push_back({{"label", n.name}, {"kind", kind}, {"detail", detail}});
    }
    if (!labels_only)
        for (const KeywordInfo& k : keyword_list())
            items.push_back({{"label", k.word}, {"kind", 14}, {"detail", std::string(k.basic) + ": " + k.text}});
    return {{"isIncomplete", false}, {"items", items}};
}

namespace {
// What can be renamed at a word: a label, constant or variable, or a refusal.
const NamedThing& renamable(const NamedThing* n, const Word* w) {
    if (w == nullptr) throw RequestError{REQUEST_FAILED, "Nothing to rename here: no name of the program"};
    if (n == nullptr || !counts_for(*w, n->kind)) {
        if (keyword_info(w->upper) != nullptr) throw RequestError{REQUEST_FAILED, w->upper + " is a keyword: it cannot be renamed"};
        throw RequestError{REQUEST_FAILED, "Nothing to rename here: " + w->upper + " is no label, constant or variable"};
    }
    return *n;
}
} // namespace

json Server::prepare_rename(const json& params) {
    const Document& d = doc_of(params);
    const Word* w = word_at(d, params);
    const NamedThing& n = renamable(w == nullptr ? nullptr : named(d, w->upper), w);
    return {{"range", range(d, w->line, w->start, w->end)}, {"placeholder", n.name}};
}

json Server::rename(const json& params) {
    const Document& d = doc_of(params);
    const Word* w = word_at(d, params);
    const NamedThing& n = renamable(w == nullptr ? nullptr : named(d, w->upper), w);
    const std::string wanted = params.at("newName").get<std::string>();
    const std::string upper = upper_case(wanted);
    if (keyword_info(upper) != nullptr) throw RequestError{REQUEST_FAILED, wanted + " is a keyword: no " + kind_name(n.kind) + " can take it"};
    const bool string_name = !n.name.empty() && n.name.back() == '$';
    if (n.kind == NamedKind::LABEL ? !valid_label_name(wanted) : !valid_variable_name(wanted))
        throw RequestError{REQUEST_FAILED, wanted + " is no name a " + std::string(kind_name(n.kind)) + " of the dialect can take"};
    if (n.kind != NamedKind::LABEL && (upper.back() == '$') != string_name)
        throw RequestError{REQUEST_FAILED, string_name ? wanted + ": a string's name ends in $" : wanted + ": only a string's name ends in $"};
    if (const NamedThing* other = named(d, upper); other != nullptr && other != &n)
        throw RequestError{REQUEST_FAILED, wanted + " is taken: a " + std::string(kind_name(other->kind)) + " of the program"};
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    json edits = json::array();
    for (const Word* x : uses_of(d, w->upper, n.kind))
        edits.push_back({{"range", range(d, x->line, x->start, x->end)}, {"newText", wanted}});
    return {{"changes", {{uri, edits}}}};
}

namespace {
std::size_t read_input(char* into, std::size_t size) {
    for (;;) {
#ifdef _WIN32
        const int n = ::_read(0, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
#else
        const ssize_t n = ::read(0, into, size);
#endif
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0 || errno != EINTR) return 0;
    }
}

bool write_output(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
#ifdef _WIN32
        const int n = ::_write(1, text.data() + done, static_cast<unsigned>(std::min<std::size_t>(text.size() - done, 1u << 30)));
#else
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether more input waits to be read, without waiting for it.
bool input_waiting() {
#ifdef _WIN32
    return false; // every change translated as it comes
#else
    pollfd in{0, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0;
#endif
}

bool write_all(const std::vector<json>& out) {
    for (const json& m : out)
        if (!write_output(frame(m.dump(-1, ' ', false, json::error_handler_t::replace)))) return false;
    return true;
}
} // namespace

int serve_stdio() {
#ifdef _WIN32
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
#endif
    Server server;
    server.defer_translations(true);
    FrameReader reader(read_input);
    std::string body;
    std::vector<json> out;
    while (!server.exited()) {
        out.clear();
        if (!reader.buffered() && !input_waiting()) { // idle: the kept changes translated
            server.flush(out);
            if (!write_all(out)) return 1;
            out.clear();
        }
        const FrameReader::Result r = reader.next(body);
        if (r == FrameReader::Result::END) break;
        if (r == FrameReader::Result::BAD_HEADER)
            out.push_back(Server::error_response(nullptr, PARSE_ERROR, "Parse error: a header without a Content-Length"));
        else if (r == FrameReader::Result::TOO_LARGE)
            out.push_back(Server::error_response(nullptr, INVALID_REQUEST, "Invalid request: the message is too large"));
        else
            server.handle(body, out);
        if (!write_all(out)) return 1;
    }
    return server.exit_status();
}

} // namespace vpx::lsp
