// The warnings for translations that cannot be what the programmer meant:
// a jump to a word that is no label, a number and a name written together
// (pass 2), a label that is a keyword or a line number (pass 1). None of
// them changes the translation.
#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"

namespace vpx {


namespace {

// A name that begins with a digit (1TO10), or a keyword of two or more
// letters followed by digits only (GOTO100, THEN100, TO10): BASIC code
// written without its blanks. A1 is an ordinary name: A is a one-letter keyword.
bool runs_together(std::string_view name) {
    if (is_digit(name[0])) return true;
    std::size_t letters = 0;
    while (letters < name.size() && is_upper(name[letters])) ++letters;
    if (letters < 2 || letters == name.size()) return false;
    for (std::size_t i = letters; i < name.size(); ++i)
        if (!is_digit(name[i])) return false;
    return is_multi_letter_keyword(name.substr(0, letters));
}
} // namespace

void jump_keyword(const StrVal& keyword) { keyword_met(keyword_kind_of(keyword.view())); }

void variable_warnings(int row) {
    const std::string_view name = tables.VARIABLE_NAMES_S[row].cell[tables.VARIABLE_NAMES_NAME].view();
    if (translation.jump_list_open) report(Message::JUMP_TARGET_NOT_LABEL, {name});
    if (runs_together(name)) report(Message::NUMBER_AND_NAME_TOGETHER, {name});
}

void label_warnings(const StrVal& word, const StrVal& text) {
    const std::string_view name = word.view();
    if (!is_control_line(text.view()) && is_multi_letter_keyword(name))
        report(Message::LABEL_IS_KEYWORD, {name});
    if (!translation.line_number_label_said && !name.empty() &&
        name.find_first_not_of("0123456789") == std::string_view::npos) {
        translation.line_number_label_said = true;
        report(Message::LABEL_IS_LINE_NUMBER, {name});
    }
}


} // namespace vpx
