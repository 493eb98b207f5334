#include "core/messages.hpp"

#include "core/run.hpp"
#include "io/console.hpp"
#include "io/stop.hpp"

namespace vpx {

namespace {
using enum MessageKind;

constexpr MessageText MESSAGE_TEXT[] = {
    {"%L Line too long - %d characters, at most %d\n", ERROR, "N Line too long - L characters, at most 4096"},
    {"%L %s\n", REPORT, "N TEXT"},
    {"%L %d at %P\n", REPORT, "N CODE at POS"},
    {"%L Missing end quote - %q\n", WARNING, "N Missing end quote - TEXT"},
    {"%L '&' not followed by 'H' or 'O' - %s\n", WARNING, "N '&' not followed by 'H' or 'O' - &X"},
    {"%L Invalid Octal Number - %s\n", WARNING, "N Invalid Octal Number - &O78"},
    {"%L '$' should not be used in labels - %s\n", WARNING, "N '$' should not be used in labels - NAME$"},
    {"%L Line too long for the CoCo - %d characters, at most %d\n", WARNING,
     "N Line too long for the CoCo - L characters, at most 249"},
    {"%L Line number too large for the CoCo - at most %d\n", ERROR,
     "N Line number too large for the CoCo - at most 63999"},
    {"%L Duplicate line label  - %s\n", ERROR, "N Duplicate line label  - NAME"},
    {"%L Byte over 127 in a string - LOAD reads it as CHR$(%d)\n", WARNING,
     "N Byte over 127 in a string - LOAD reads it as CHR$(C)"},

    {"%L Jump target is not a label - %s\n", WARNING, "N Jump target is not a label - NAME"},
    {"%L Number and name run together - %s\n", WARNING, "N Number and name run together - NAME"},
    {"%L Label is a keyword - %s\n", WARNING, "N Label is a keyword - NAME"},
    {"%L Label is a line number - %s\n", WARNING, "N Label is a line number - NAME"},
    {"%L Label is followed by = - %s\n", WARNING, "N Label is followed by = - NAME"},
    {"%L Label used as a value - %s\n", WARNING, "N Label used as a value - NAME"},
    {"%N Jump to a line that is not written - %s\n", WARNING, "N Jump to a line that is not written - NUMBER"},
    {"%L Keyword used as a variable - %s\n", WARNING, "N Keyword used as a variable - KEYWORD"},
    {"%L New name in a string - %s\n", WARNING, "N New name in a string - NAME$"},
    {"%L Lower-case letter in a DRAW or PLAY string - %q\n", WARNING,
     "N Lower-case letter in a DRAW or PLAY string - TEXT"},
    {"%L Printed string holds a name the translation replaces - %q\n", WARNING,
     "N Printed string holds a name the translation replaces - TEXT"},
    {"%L Statement begins with a name - %s\n", WARNING, "N Statement begins with a name - NAME"},
    {"%L Line begins with ? - it is a comment; indent it to PRINT\n", WARNING,
     "N Line begins with ? - it is a comment; indent it to PRINT"},

    {"%L Constant value out of range - %q\n", ERROR, "N Constant value out of range - VALUE"},
    {"%L Constant value is not a number, a string or an expression of them - %q\n", ERROR,
     "N Constant value is not a number, a string or an expression of them - VALUE"},
    {"%L Constant type does not match its name - %s\n", ERROR, "N Constant type does not match its name - NAME"},
    {"%L Constant defined twice - %s\n", ERROR, "N Constant defined twice - NAME"},
    {"%L Constant is used before its definition, on line %d - %s\n", WARNING,
     "N Constant is used before its definition, on line M - NAME"},
    {"%L Constant expression nested too deeply\n", ERROR, "N Constant expression nested too deeply"},
    {"%L Constant name is a keyword - %s\n", ERROR, "N Constant name is a keyword - NAME"},
    {"%L Constant name reads as a number - %s\n", ERROR, "N Constant name reads as a number - NAME"},
    {"%L Constant name is a label - %s\n", ERROR, "N Constant name is a label - NAME"},
    {"%L Constant definition has no =\n", ERROR, "N Constant definition has no ="},
    {"%L Constant value has no end quote\n", ERROR, "N Constant value has no end quote"},
    {"%L Constant divides by zero\n", ERROR, "N Constant divides by zero"},
    {"%L Constant assigned a value - %s\n", ERROR, "N Constant assigned a value - NAME"},
    {"%L Directive word must be in upper case - %s\n", WARNING, "N Directive word must be in upper case - WORD"},

    {"%L Line without a number - %q\n", WARNING, "N Line without a number - TEXT"},
    {"%L Line number over 63999 - %q\n", WARNING, "N Line number over 63999 - TEXT"},
    {"%L Jump to a line the program does not have - %s\n", WARNING,
     "N Jump to a line the program does not have - NUMBER"},
    {"%L Translation would rename text in a string - %s\n", WARNING,
     "N Translation would rename text in a string - XNAME$"},
    {"%L Keyword with $ is no variable on the CoCo - %s\n", WARNING,
     "N Keyword with $ is no variable on the CoCo - KEYWORD$"},
    {"%L Line too long for the CoCo once translated - %d characters packed, at most %d\n", WARNING,
     "N Line too long for the CoCo once translated - L characters packed, at most 249"},

    // A stop's last line gets its line end from report().
    {"%L Too many lines", STOP, "N Too many lines"},
    {"%L Too many variables", STOP, "N Too many variables"},
    {"%L Line too long to translate - more than %d characters\n", STOP,
     "N Line too long to translate - more than 4096 characters"},
    {"next without for", STOP, "next without for"},
    {"return without gosub===", STOP, "return without gosub==="},
    {"return without gosub", STOP, "return without gosub"},
};
static_assert(sizeof MESSAGE_TEXT / sizeof MESSAGE_TEXT[0] == static_cast<std::size_t>(Message::COUNT));

bool is_conversion(const char* at) {
    return at[0] == '%' &&
           (at[1] == 'L' || at[1] == 'N' || at[1] == 'd' || at[1] == 'P' || at[1] == 's' || at[1] == 'q');
}

// A quote of the source: its first QUOTE_LIMIT characters, each byte that
// no terminal shows as it is written \xHH.
template <class Put>
void quote(std::string_view text, Put put) {
    constexpr char HEX[] = "0123456789ABCDEF";
    const std::string_view shown = text.substr(0, QUOTE_LIMIT);
    for (const char c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126) {
            put(std::string_view(&c, 1));
        } else {
            const char escaped[] = {'\\', 'x', HEX[b >> 4], HEX[b & 15]};
            put(std::string_view(escaped, sizeof escaped));
        }
    }
    if (shown.size() < text.size()) put(std::string_view("..."));
}
void print_quote(Writer& out, std::string_view text) {
    quote(text, [&](std::string_view piece) { out.write(piece); });
}

void print_value(Writer& out, const MessageValue& value, bool quote = false) {
    if (value.is_text && quote)
        print_quote(out, value.text);
    else if (value.is_text)
        out.write(value.text);
    else
        out.number(value.number);
}

// The editor form's head of a message about a source line,
// "SOURCE:LINE[:COL]: KIND: ", and the text past its line number.
const char* editor_head(Writer& out, const MessageText& message, const MessageValue*& value,
                        const MessageValue* end) {
    const char* text = message.text;
    long long number = run.LINE_NUMBER;
    if (text[1] == 'N' && value != end) number = (value++)->number;
    text += 3;
    out.write(options.arg_vector != nullptr && options.arg_count > 1 ? options.arg_vector[1] : "");
    out.put(':');
    out.number(number);
    // The position, when the text has one: the value of its "%P".
    const MessageValue* at_value = value;
    for (const char* at = text; *at != '\0'; ++at) {
        if (!is_conversion(at)) continue;
        if (at[1] == 'P') {
            if (at_value != end) {
                out.put(':');
                print_value(out, *at_value);
            }
            break;
        }
        if (at_value != end) ++at_value;
        ++at;
    }
    switch (message.kind) {
    case ERROR:
    case STOP: out.write(": error: "); break;
    case WARNING: out.write(": warning: "); break;
    case REPORT: out.write(": note: "); break;
    }
    return text;
}

void print(const MessageText& message, std::initializer_list<MessageValue> values) {
    Writer& out = console();
    const MessageValue* value = values.begin();
    const char* text = message.text;
    if (options.editor && text[0] == '%' && (text[1] == 'L' || text[1] == 'N') && text[2] == ' ')
        text = editor_head(out, message, value, values.end());
    const char* plain = text; // the start of the text not yet printed
    const char* at = text;
    for (; *at != '\0'; ++at) {
        if (!is_conversion(at)) continue;
        out.write({plain, static_cast<std::size_t>(at - plain)});
        if (at[1] == 'L') {
            out.number(run.LINE_NUMBER);
        } else if (value != values.end()) {
            print_value(out, *value, at[1] == 'q');
            ++value;
        }
        ++at;
        plain = at + 1;
    }
    out.write({plain, static_cast<std::size_t>(at - plain)});
}
} // namespace

const MessageText& message_text(Message m) { return MESSAGE_TEXT[static_cast<int>(m)]; }

std::vector<SourceMessage>* message_record = nullptr;

namespace {
// The message kept for a translation on memory: printed once more, without
// the editor's form, into a text of its own.
[[gnu::cold, gnu::noinline]] void keep(const MessageText& message, std::initializer_list<MessageValue> values) {
    SourceMessage kept;
    kept.kind = message.kind;
    const char* text = message.text;
    const MessageValue* value = values.begin();
    if (text[0] == '%' && (text[1] == 'L' || text[1] == 'N') && text[2] == ' ') {
        kept.line = run.LINE_NUMBER;
        if (text[1] == 'N' && value != values.end()) kept.line = (value++)->number;
        text += 3;
    }
    for (const char* at = text; *at != '\0'; ++at) {
        if (!is_conversion(at)) {
            if (*at != '\n') kept.text += *at;
            continue;
        }
        ++at;
        if (*at == 'L') {
            kept.text += std::to_string(run.LINE_NUMBER);
        } else if (value != values.end()) {
            if (value->is_text) {
                kept.names.assign(value->text);
                if (*at == 'q') quote(value->text, [&](std::string_view piece) { kept.text.append(piece); });
                else kept.text.append(value->text);
            } else {
                kept.text += std::to_string(value->number);
            }
            ++value;
        }
    }
    message_record->push_back(std::move(kept));
}
} // namespace

void report(Message m, std::initializer_list<MessageValue> values) {
    const MessageText& message = message_text(m);
    print(message, values);
    if (message_record != nullptr) [[unlikely]] keep(message, values);
    switch (message.kind) {
    case ERROR: ++run.ERRORS; break;
    case WARNING: ++run.WARNINGS; break;
    case REPORT: break;
    case STOP:
        if (!console().at_line_start()) console().put('\n');
        fatal_stop();
    }
}

void report_stop(Message m, std::initializer_list<MessageValue> values) {
    report(m, values);
    fatal_stop();
}

} // namespace vpx
