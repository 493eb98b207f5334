// libFuzzer target: the language server of --lsp, in-process. The first
// byte chooses the form of the rest:
//
// - even: the rest is what stands on the server's standard input after an
//   initialize, framed messages or not, read by the framing and handed to
//   the server message by message;
// - odd: the rest is a document, opened, changed (its halves swapped), and
//   asked hover, definition, references, prepareRename and rename at
//   positions spread over it (completion at the start of lines), then its
//   symbols.
//
// No input may crash the server or make it throw, and every answer must be
// JSON that dumps (bytes that are no UTF-8 replaced).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_common.hpp"
#include "lsp/json_rpc.hpp"
#include "lsp/server.hpp"

namespace {

using nlohmann::json;

void dump_all(std::vector<json>& out) {
    for (const json& m : out) {
        const std::string text = m.dump(-1, ' ', false, json::error_handler_t::replace);
        if (text.empty() || text.front() != '{') std::abort();
    }
    out.clear();
}

json message(const std::string& method, json params, int id = 0) {
    json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    if (id != 0) m["id"] = id;
    return m;
}

void send(vpx::lsp::Server& server, const json& m, std::vector<json>& out) {
    server.handle(m.dump(-1, ' ', false, json::error_handler_t::replace), out);
    dump_all(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    vpx::lsp::Server server;
    std::vector<json> out;
    send(server, message("initialize", json::object(), 1), out);

    if ((data[0] & 1) == 0) {
        std::size_t at = 0;
        vpx::lsp::FrameReader reader([&](char* into, std::size_t room) {
            const std::size_t n = std::min(room, rest.size() - at);
            rest.copy(into, n, at);
            at += n;
            return n;
        });
        std::string body;
        for (int i = 0; i < 200 && !server.exited(); ++i) {
            const vpx::lsp::FrameReader::Result r = reader.next(body);
            if (r == vpx::lsp::FrameReader::Result::END) break;
            if (r == vpx::lsp::FrameReader::Result::MESSAGE) server.handle(body, out);
            dump_all(out);
        }
        return 0;
    }

    const std::string uri = "file:///fuzz.bas";
    const std::string text(rest);
    send(server, message("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}), out);
    const vpx::lsp::Document* d = server.document(uri);
    if (d == nullptr) return 0; // text that is no UTF-8: the open is refused by the JSON it came in
    const long long lines = static_cast<long long>(d->lines.size());
    int id = 2;
    for (long long k = 0; k < 4; ++k) {
        const long long line = lines * k / 4;
        const std::size_t length = d->lines[static_cast<std::size_t>(line)].size();
        for (const long long character : {0LL, static_cast<long long>(length) / 2, 9999LL}) {
            const json at = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
            for (const char* method : {"textDocument/hover", "textDocument/definition", "textDocument/prepareRename"})
                send(server, message(method, at, id++), out);
            if (character == 0) send(server, message("textDocument/completion", at, id++), out);
            json refs = at;
            refs["context"] = {{"includeDeclaration", k % 2 == 0}};
            send(server, message("textDocument/references", refs, id++), out);
            json rename = at;
            rename["newName"] = k % 2 == 0 ? "NEW_NAME" : "X$";
            send(server, message("textDocument/rename", rename, id++), out);
        }
    }
    send(server, message("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}, id++), out);
    const std::string swapped = text.substr(text.size() / 2) + text.substr(0, text.size() / 2);
    send(server, message("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                                    {"contentChanges", json::array({{{"text", swapped}}})}}),
         out);
    send(server, message("textDocument/didClose", {{"textDocument", {{"uri", uri}}}}), out);
    send(server, message("shutdown", json::object(), id++), out);
    send(server, message("exit", json::object()), out);
    if (!server.exited() || server.exit_status() != 0) std::abort();
    return 0;
}
