// A translation on memory: the source an editor holds, translated by the
// passes with no file opened, its output, console, messages and names
// handed back. The language server and the tests run it.
#include <algorithm>
#include <new>

#include "driver/driver.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "io/reader.hpp"
#include "io/refusals.hpp"
#include "io/stop.hpp"
#include "tables/tables.hpp"
#include "trace/trace.hpp"

namespace vpx {

namespace {
// Where the text a message names stands on its source line: the first
// place it does, letters compared without regard to case.
int column_of(std::string_view line_text, std::string_view named) {
    if (named.empty() || named.size() > line_text.size()) return 0;
    const auto same = [](char a, char b) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return up(a) == up(b);
    };
    const auto at = std::search(line_text.begin(), line_text.end(), named.begin(), named.end(), same);
    return at == line_text.end() ? 0 : static_cast<int>(at - line_text.begin()) + 1;
}

void collect_names(MemoryTranslation& result) {
    for (int row = 1; row <= tables.LINE_LABEL_COUNT; ++row)
        result.names.push_back({NamedKind::LABEL, std::string(tables.LINE_LABELS_S.text(row, tables.LINE_LABELS_NAME)),
                                std::string(tables.LINE_LABELS_S.text(row, tables.LINE_LABELS_NUMBER))});
    for (int row = 1; row <= tables.VARIABLE_NAMES_COUNT; ++row)
        result.names.push_back({tables.constant_row[row] ? NamedKind::CONSTANT : NamedKind::VARIABLE,
                                std::string(tables.VARIABLE_NAMES_S.text(row, tables.VARIABLE_NAMES_NAME)),
                                std::string(replacement(row).view())});
}
} // namespace

std::vector<std::string_view> source_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

MemoryTranslation translate_text(std::string_view source, const std::vector<std::string>& switches) {
    MemoryTranslation result;
    reset_all();
    console().attach_memory(&result.console);
    std::vector<const char*> argv{"volpex", "source"};
    for (const std::string& s : switches) argv.push_back(s.c_str());
    options.arg_count = static_cast<int>(argv.size());
    options.arg_vector = argv.data();
    message_record = &result.messages;
    try {
        trace.literal_path = false; // no control line asks for a trace here
        parse(options.arg_count, options.arg_vector);
        switches_from_command_line();
        tables_begin_pass1();
        if (!attach_source_text(source, "source")) {
            result.status = STATUS_USAGE;
        } else {
            file_o().attach_memory(&result.output);
            if (options.quiet != 1) console().write("Volpex 1.060202 RC0 CoCo Preprocessor.\n");
            run_passes();
            result.status = run.status;
        }
    } catch (const RunStop& stop) {
        result.status = stop.status;
        packed_lines_at_a_stop();
    } catch (const std::bad_alloc&) {
        refuse(Refusal::OUT_OF_MEMORY);
        result.status = STATUS_USAGE;
    }
    message_record = nullptr;
    collect_names(result);
    file_o().flush();
    file_o().attach(-1);
    close_source();
    console().flush();
    console().attach(-1);
    const std::vector<std::string_view> lines = source_lines(source);
    for (SourceMessage& m : result.messages)
        if (m.line >= 1 && static_cast<std::size_t>(m.line) <= lines.size())
            m.column = column_of(lines[static_cast<std::size_t>(m.line - 1)], m.names);
    reset_all();
    return result;
}

} // namespace vpx
