// The language server in process: the framing of its messages, and whole
// sessions of requests and notifications handed to the server one body at
// a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/json_rpc.hpp"
#include "lsp/server.hpp"
#include "lsp/words.hpp"

namespace {

using nlohmann::json;
using vpx::lsp::FrameReader;

// A reader over a fixed text, handed out `chunk` bytes at a time.
struct Feed {
    std::string text;
    std::size_t chunk;
    std::size_t at = 0;
    std::size_t operator()(char* into, std::size_t size) {
        const std::size_t n = std::min({size, chunk, text.size() - at});
        text.copy(into, n, at);
        at += n;
        return n;
    }
};

std::vector<std::pair<FrameReader::Result, std::string>> frames_of(const std::string& input, std::size_t chunk) {
    FrameReader reader(Feed{input, chunk});
    std::vector<std::pair<FrameReader::Result, std::string>> got;
    std::string body;
    for (;;) {
        const FrameReader::Result r = reader.next(body);
        got.emplace_back(r, body);
        if (r == FrameReader::Result::END || got.size() > 20) return got;
    }
}

TEST(LspFraming, ReadsMessagesWhateverTheChunks) {
    const std::string input = vpx::lsp::frame("{\"a\":1}") + "content-length:  3\r\nContent-Type: x\r\n\r\n[1]" +
                              "\r\n" + vpx::lsp::frame("{}");
    for (const std::size_t chunk : {1u, 2u, 7u, 65536u}) {
        SCOPED_TRACE(chunk);
        const auto got = frames_of(input, chunk);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0], std::make_pair(FrameReader::Result::MESSAGE, std::string("{\"a\":1}")));
        EXPECT_EQ(got[1], std::make_pair(FrameReader::Result::MESSAGE, std::string("[1]")));
        EXPECT_EQ(got[2], std::make_pair(FrameReader::Result::MESSAGE, std::string("{}")));
        EXPECT_EQ(got[3].first, FrameReader::Result::END);
    }
}

TEST(LspFraming, RefusesBadHeadersAndReadsOn) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<FrameReader::Result> results;
    };
    using R = FrameReader::Result;
    const std::string good = vpx::lsp::frame("{}");
    const Case cases[] = {
        {"no Content-Length", "Content-Type: x\r\n\r\n" + good, {R::BAD_HEADER, R::MESSAGE, R::END}},
        {"a length that is no number", "Content-Length: 1x\r\n\r\n" + good, {R::BAD_HEADER, R::MESSAGE, R::END}},
        {"a negative length", "Content-Length: -2\r\n\r\n" + good, {R::BAD_HEADER, R::MESSAGE, R::END}},
        {"a line without a colon", "garbage\r\n\r\n" + good, {R::BAD_HEADER, R::MESSAGE, R::END}},
        {"a body cut short", "Content-Length: 10\r\n\r\n{}", {R::END}},
        {"a header cut short", "Content-Len", {R::END}},
        {"nothing", "", {R::END}},
        {"LF alone ends header lines", "Content-Length: 2\n\n{}", {R::MESSAGE, R::END}},
        {"a length over the largest", "Content-Length: 99999999999999999999\r\n\r\n{}", {R::END}},
        {"an endless header line", std::string(100000, 'x') + "\r\n\r\n" + good, {R::BAD_HEADER, R::MESSAGE, R::END}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = frames_of(c.input, 3);
        std::vector<R> results;
        for (const auto& g : got) results.push_back(g.first);
        EXPECT_EQ(results, c.results);
    }
}

TEST(LspFraming, ReadsPastABodyOverTheLargest) {
    const std::size_t size = vpx::lsp::MAX_BODY + 1;
    const std::string input = "Content-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, ' ') +
                              vpx::lsp::frame("{}");
    const auto got = frames_of(input, 65536);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, FrameReader::Result::TOO_LARGE);
    EXPECT_EQ(got[1], std::make_pair(FrameReader::Result::MESSAGE, std::string("{}")));
}

// A session: each message to the server, what it sent back.
class Session {
public:
    std::vector<json> send(const json& message) { return raw(message.dump()); }
    std::vector<json> raw(const std::string& body) {
        std::vector<json> out;
        server.handle(body, out);
        return out;
    }
    json request(const std::string& method, const json& params) {
        const auto out = send({{"jsonrpc", "2.0"}, {"id", ++id}, {"method", method}, {"params", params}});
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? json() : out[0];
    }
    json at(const std::string& method, int line, int character, json extra = json::object()) {
        extra["textDocument"] = {{"uri", URI}};
        extra["position"] = {{"line", line}, {"character", character}};
        return request(method, extra);
    }
    std::vector<json> open(const std::string& text) {
        return send({{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params", {{"textDocument", {{"uri", URI}, {"languageId", "basic"}, {"version", 1}, {"text", text}}}}}});
    }
    void start() { request("initialize", {{"capabilities", json::object()}}); }

    static constexpr const char* URI = "file:///tmp/game.bas";
    vpx::lsp::Server server;
    int id = 0;
};

TEST(LspSession, AnswersErrorsOfTheProtocol) {
    Session s;
    struct Case {
        const char* body;
        int code; // 0: no answer
    };
    // Before initialize.
    const Case before[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"textDocument/hover\",\"params\":{}}", vpx::lsp::SERVER_NOT_INITIALIZED},
        {"{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\"}", vpx::lsp::SERVER_NOT_INITIALIZED},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{}}", 0},
        {"{not json", vpx::lsp::PARSE_ERROR},
        {"", vpx::lsp::PARSE_ERROR},
        {"[1,2]", vpx::lsp::INVALID_REQUEST},
        {"17", vpx::lsp::INVALID_REQUEST},
        {"{\"jsonrpc\":\"2.0\",\"id\":[1],\"method\":\"initialize\"}", vpx::lsp::INVALID_REQUEST},
        {"{\"jsonrpc\":\"2.0\",\"id\":3}", vpx::lsp::INVALID_REQUEST},
        {"{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":7}", vpx::lsp::INVALID_REQUEST},
        {"{\"jsonrpc\":\"2.0\",\"id\":5,\"result\":null}", 0},
        {"\"\xff\xfe\"", vpx::lsp::PARSE_ERROR},
    };
    for (const Case& c : before) {
        SCOPED_TRACE(c.body);
        const auto out = s.raw(c.body);
        if (c.code == 0) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0]["error"]["code"], c.code);
        }
    }
    s.start();
    const Case after[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{}}", vpx::lsp::INVALID_REQUEST},
        {"{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"no/such\"}", vpx::lsp::METHOD_NOT_FOUND},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"no/such\"}", 0},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":3}}", 0},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{\"uri\":\"u\","
         "\"text\":\"\",\"version\":\"one\"}}}",
         0},
        {"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{\"textDocument\":{\"uri\":\"u\","
         "\"version\":[]},\"contentChanges\":[{\"text\":\"\"}]}}",
         0},
        {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/hover\",\"params\":{}}", vpx::lsp::INVALID_PARAMS},
        {"{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":{\"uri\":\"x\"},"
         "\"position\":{\"line\":0,\"character\":0}}}",
         vpx::lsp::INVALID_PARAMS},
        {"{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"shutdown\"}", -1},
        {"{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"textDocument/hover\",\"params\":{}}", vpx::lsp::INVALID_REQUEST},
    };
    for (const Case& c : after) {
        SCOPED_TRACE(c.body);
        const auto out = s.raw(c.body);
        if (c.code == 0) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            if (c.code == -1) EXPECT_TRUE(out[0].contains("result"));
            else EXPECT_EQ(out[0]["error"]["code"], c.code);
        }
    }
    EXPECT_FALSE(s.server.exited());
    s.raw("{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}");
    EXPECT_TRUE(s.server.exited());
    EXPECT_EQ(s.server.exit_status(), 0);
}

TEST(LspSession, RefusesDeepNestingAndOddNumbers) {
    Session s;
    s.start();
    // Nested deeper than any message of the protocol: refused before it is parsed.
    for (const std::size_t depth : {65u, 100000u}) {
        SCOPED_TRACE(depth);
        const auto out = s.raw("{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"x\",\"params\":" + std::string(depth, '[') +
                               std::string(depth, ']') + "}");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]["error"]["code"], vpx::lsp::INVALID_REQUEST);
    }
    // Brackets inside strings are no nesting.
    EXPECT_EQ(s.raw("{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"" + std::string(100, '[') + "\\\"\"}")[0]["error"]["code"],
              vpx::lsp::METHOD_NOT_FOUND);
    s.open(" GOTO X\n");
    struct Case {
        json line, character;
        bool answered; // a hover, not null
        int code;      // an error instead
    };
    const Case cases[] = {
        {0, 2.7, true, 0},     {1e300, 0, false, 0}, {0, -1e300, false, 0},
        {-3, 1, false, 0},     {0, "1", false, vpx::lsp::INVALID_PARAMS},
        {0, 18446744073709551615u, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.dump() + " " + c.character.dump());
        const json answer = s.request("textDocument/hover", {{"textDocument", {{"uri", Session::URI}}},
                                                             {"position", {{"line", c.line}, {"character", c.character}}}});
        if (c.code != 0) EXPECT_EQ(answer["error"]["code"], c.code);
        else EXPECT_EQ(!answer["result"].is_null(), c.answered) << answer.dump();
    }
}

TEST(LspSession, ExitWithoutShutdownIsStatusOne) {
    Session s;
    s.start();
    s.raw("{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}");
    EXPECT_TRUE(s.server.exited());
    EXPECT_EQ(s.server.exit_status(), 1);
}

const std::string SOURCE = "#CONSTANT LIVES = 3\n"
                           "START score = LIVES: PRINT \"SCORE\"\n"
                           " GOSUB SHOW\n"
                           " ON SCORE GOTO START, SHOW\n"
                           " GOTO NOWHERE\n"
                           "SHOW PRINT score; LIVES ' SCORE\n"
                           " RETURN\n";

TEST(LspSession, DiagnosticsOnOpenAndChange) {
    Session s;
    s.start();
    auto out = s.open(SOURCE);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["method"], "textDocument/publishDiagnostics");
    const json& diagnostics = out[0]["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["message"], "Jump target is not a label - NOWHERE");
    EXPECT_EQ(diagnostics[0]["severity"], 2);
    EXPECT_EQ(diagnostics[0]["range"], json::parse(R"({"start":{"line":4,"character":6},"end":{"line":4,"character":13}})"));
    out = s.send({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument", {{"uri", Session::URI}, {"version", 2}}},
                    {"contentChanges", json::array({{{"text", "START GOTO START\n"}}})}}}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["params"]["version"], 2);
    EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    out = s.send({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didClose"},
                  {"params", {{"textDocument", {{"uri", Session::URI}}}}}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]["params"]["diagnostics"].empty());
    EXPECT_EQ(s.server.document(Session::URI), nullptr);
}

TEST(LspSession, DeferredChangesAreTranslatedOnceAtTheLast) {
    Session s;
    s.server.defer_translations(true);
    s.start();
    EXPECT_TRUE(s.open(" GOTO A\n").empty());
    for (int version = 2; version <= 4; ++version)
        EXPECT_TRUE(s.send({{"jsonrpc", "2.0"},
                            {"method", "textDocument/didChange"},
                            {"params",
                             {{"textDocument", {{"uri", Session::URI}, {"version", version}}},
                              {"contentChanges", json::array({{{"text", " GOTO B" + std::to_string(version) + "\n"}}})}}}})
                        .empty());
    // A request translates the kept change first: its diagnostics, then the answer.
    const auto out = s.send({{"jsonrpc", "2.0"}, {"id", 50}, {"method", "textDocument/documentSymbol"},
                             {"params", {{"textDocument", {{"uri", Session::URI}}}}}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["params"]["version"], 4);
    EXPECT_EQ(out[0]["params"]["diagnostics"][0]["message"], "Jump target is not a label - B4");
    EXPECT_EQ(out[1]["id"], 50);
    std::vector<json> more;
    s.server.flush(more);
    EXPECT_TRUE(more.empty());
}

json range(int line, int start, int end) {
    return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

TEST(LspSession, AnswersAtChosenPositions) {
    Session s;
    s.start();
    s.open(SOURCE);
    struct Case {
        const char* method;
        int line, character;
        json expected; // the result
    };
    const Case cases[] = {
        {"textDocument/hover", 1, 8, {{"contents", {{"kind", "plaintext"}, {"value", "variable SCORE: AA in the output"}}}, {"range", range(1, 6, 11)}}},
        {"textDocument/hover", 2, 8, {{"contents", {{"kind", "plaintext"}, {"value", "label SHOW: line 6 of the output"}}}, {"range", range(2, 7, 11)}}},
        {"textDocument/hover", 5, 20, {{"contents", {{"kind", "plaintext"}, {"value", "constant LIVES = 3"}}}, {"range", range(5, 18, 23)}}},
        {"textDocument/hover", 2, 2, {{"contents", {{"kind", "plaintext"}, {"value", "GOSUB (Color BASIC): GOSUB label: calls a subroutine, back at RETURN"}}}, {"range", range(2, 1, 6)}}},
        {"textDocument/hover", 1, 29, nullptr},  // in a string
        {"textDocument/hover", 5, 27, nullptr},  // after an apostrophe
        {"textDocument/hover", 40, 0, nullptr},  // past the end
        {"textDocument/definition", 3, 17, {{"uri", Session::URI}, {"range", range(1, 0, 5)}}},
        {"textDocument/definition", 5, 20, {{"uri", Session::URI}, {"range", range(0, 10, 15)}}},
        {"textDocument/definition", 5, 12, {{"uri", Session::URI}, {"range", range(1, 6, 11)}}},
        {"textDocument/definition", 2, 2, nullptr},
        {"textDocument/references", 2, 8, json::array({{{"uri", Session::URI}, {"range", range(2, 7, 11)}},
                                                       {{"uri", Session::URI}, {"range", range(3, 22, 26)}},
                                                       {{"uri", Session::URI}, {"range", range(5, 0, 4)}}})},
        {"textDocument/references", 0, 12, json::array({{{"uri", Session::URI}, {"range", range(0, 10, 15)}},
                                                        {{"uri", Session::URI}, {"range", range(1, 14, 19)}},
                                                        {{"uri", Session::URI}, {"range", range(5, 18, 23)}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.line) + ":" + std::to_string(c.character));
        const json answer = s.at(c.method, c.line, c.character);
        EXPECT_EQ(answer["result"], c.expected) << answer.dump();
    }
}

TEST(LspSession, SymbolsAndCompletion) {
    Session s;
    s.start();
    s.open(SOURCE + " GOTO S\n X = L\n");
    const json symbols = s.request("textDocument/documentSymbol", {{"textDocument", {{"uri", Session::URI}}}})["result"];
    std::vector<std::string> names;
    for (const json& x : symbols) names.push_back(x["name"].get<std::string>() + " " + x["detail"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"LIVES = 3", "START line 2", "SHOW line 6"}));
    const auto labels = [&](int line, int character) {
        std::vector<std::string> got;
        const json answer = s.at("textDocument/completion", line, character);
        for (const json& item : answer["result"]["items"])
            got.push_back(item["label"]);
        return got;
    };
    EXPECT_EQ(labels(7, 7), (std::vector<std::string>{"START", "SHOW"})); // after GOTO
    EXPECT_EQ(labels(3, 22), (std::vector<std::string>{"START", "SHOW"})); // in an ON list
    const std::vector<std::string> any = labels(8, 6);
    EXPECT_NE(std::find(any.begin(), any.end(), "LIVES"), any.end());
    EXPECT_NE(std::find(any.begin(), any.end(), "SCORE"), any.end());
    EXPECT_NE(std::find(any.begin(), any.end(), "PRINT"), any.end());
    EXPECT_EQ(std::find(any.begin(), any.end(), "SHOW"), any.end());
}

TEST(LspSession, RenamesOrRefuses) {
    Session s;
    s.start();
    s.open(SOURCE);
    const json edit = s.at("textDocument/rename", 2, 8, {{"newName", "DISPLAY"}})["result"];
    ASSERT_EQ(edit["changes"][Session::URI].size(), 3u);
    EXPECT_EQ(edit["changes"][Session::URI][2], json({{"range", range(5, 0, 4)}, {"newText", "DISPLAY"}}));
    EXPECT_EQ(s.at("textDocument/prepareRename", 1, 7)["result"], json({{"range", range(1, 6, 11)}, {"placeholder", "SCORE"}}));
    struct Case {
        int line, character;
        const char* name;
        const char* message;
    };
    const Case refusals[] = {
        {2, 2, "X", "GOSUB is a keyword: it cannot be renamed"},
        {2, 8, "PRINT", "PRINT is a keyword: no label can take it"},
        {1, 7, "2X", "2X is no name a variable of the dialect can take"},
        {1, 7, "A B", "A B is no name a variable of the dialect can take"},
        {1, 7, "POINTS$", "POINTS$: only a string's name ends in $"},
        {1, 7, "LIVES", "LIVES is taken: a constant of the program"},
        {0, 12, "start", "start is taken: a label of the program"},
        {1, 29, "X", "Nothing to rename here: no name of the program"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        const json answer = s.at("textDocument/rename", c.line, c.character, {{"newName", c.name}});
        EXPECT_EQ(answer["error"]["code"], vpx::lsp::REQUEST_FAILED);
        EXPECT_EQ(answer["error"]["message"], c.message);
    }
}

TEST(LspSession, NamesInStringsAndFunctions) {
    Session s;
    s.start();
    s.open(" SHIP$ = \"U4\": SPEED = 2\n DRAW \"XSHIP$;=speed;\": PRINT \"xship$\"\n DEF FNSQUARE(N) = N * N\n"
           " PRINT FNSQUARE(SPEED)\n");
    const json edit = s.at("textDocument/rename", 0, 2, {{"newName", "ROCKET$"}})["result"];
    std::vector<json> ranges;
    for (const json& e : edit["changes"][Session::URI]) ranges.push_back(e["range"]);
    EXPECT_EQ(ranges, (std::vector<json>{range(0, 1, 6), range(1, 8, 13), range(1, 32, 37)}));
    const json speed = s.at("textDocument/references", 0, 18)["result"];
    ASSERT_EQ(speed.size(), 3u);
    EXPECT_EQ(speed[1]["range"], range(1, 15, 20));
    EXPECT_EQ(s.at("textDocument/hover", 3, 9)["result"]["contents"]["value"], "variable SQUARE: AC in the output");
    EXPECT_EQ(s.at("textDocument/definition", 3, 9)["result"]["range"], range(2, 7, 13));
    const json square = s.at("textDocument/rename", 3, 9, {{"newName", "CUBE"}})["result"]["changes"][Session::URI];
    ASSERT_EQ(square.size(), 2u);
    EXPECT_EQ(square[1], json({{"range", range(3, 9, 15)}, {"newText", "CUBE"}}));
}

TEST(LspSession, PositionsCountUtf16Units) {
    Session s;
    s.start();
    // U+1F600 takes four bytes and two UTF-16 units; é two bytes and one unit.
    const auto out = s.open(" PRINT \"\xF0\x9F\x98\x80\xC3\xA9\": GOTO NOWHERE\n");
    ASSERT_EQ(out[0]["params"]["diagnostics"].size(), 2u); // the bytes over 127 in the string, the jump
    EXPECT_EQ(out[0]["params"]["diagnostics"][1]["range"], range(0, 19, 26));
    EXPECT_EQ(s.at("textDocument/hover", 0, 15)["result"]["range"], range(0, 14, 18));
}

TEST(LspWords, NamesTheDialectTakes) {
    EXPECT_TRUE(vpx::lsp::valid_variable_name("SCORE$"));
    EXPECT_TRUE(vpx::lsp::valid_variable_name("_x~1"));
    EXPECT_FALSE(vpx::lsp::valid_variable_name("E12"));
    EXPECT_FALSE(vpx::lsp::valid_variable_name("$"));
    EXPECT_FALSE(vpx::lsp::valid_variable_name("goto"));
    EXPECT_TRUE(vpx::lsp::valid_label_name("10TH_ROUND"));
    EXPECT_FALSE(vpx::lsp::valid_label_name("100"));
    EXPECT_FALSE(vpx::lsp::valid_label_name("A$"));
}

} // namespace
