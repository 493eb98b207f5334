// Hexadecimal (&H) and octal (&O) literals.
#include "core/run.hpp"
#include "core/points.hpp"
#include "io/console.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"

namespace vpx {

StrVal HO_STRING_S;
int HEX = 0;
int OCTAL = 0;
int HO_LAST_CH = 0;
StrVal HO_PREFIX_S;

namespace {
void warn_and_drop(std::string_view message) {
    console().printf("%lld ", LINE_NUMBER);
    console().write(message);
    console().write(HO_STRING_S.view());
    console().put('\n');
}
} // namespace

Point HEX_OR_OCTAL() {
    ST(462);
    let_or_stop(462, HO_STRING_S, IN_LINE_CH_S);
    HO_LAST_CH = LAST_CH;
    ST(463);
    ST(464);
    call_GET_IN_LINE_CHAR(32);
    ST(465);
    join_or_stop(465, HO_STRING_S, HO_STRING_S, IN_LINE_CH_S);
    ST(466);
    ST(467);
    HEX = FALSE;
    ST(468);
    OCTAL = FALSE;
    ST(469);
    if (IN_LINE_CH == 'H' || IN_LINE_CH == 'h') HEX = TRUE;
    ST(470);
    if (IN_LINE_CH == 'O' || IN_LINE_CH == 'o') OCTAL = TRUE;
    ST(471);
    if (HEX == FALSE && OCTAL == FALSE) return Point::BAD_HEX_OR_OCTAL;
    ST(472);
    return Point::MORE_HEX_OR_OCTAL;
}

Point MORE_HEX_OR_OCTAL() {
    ST(473);
    call_GET_IN_LINE_CHAR(33);
    ST(474);
    ST(475);
    if (IN_LINE_CH >= 'A' && IN_LINE_CH <= 'F') return Point::HOSTRING_ADD_UPPER_HEX;
    ST(476);
    if (IN_LINE_CH >= 'a' && IN_LINE_CH <= 'f') return Point::HOSTRING_ADD_LOWER_HEX;
    ST(477);
    if (IN_LINE_CH >= '0' && IN_LINE_CH <= '7') return Point::HOSTRING_ADD_OCTAL;
    ST(478);
    if (IN_LINE_CH == '8' || IN_LINE_CH == '9') return Point::HOSTRING_ADD_UPPER_HEX;
    ST(479);
    ST(481);
    join_or_stop(481, OUTPUT_STRING_S, OUTPUT_STRING_S, HO_STRING_S);
    // On a definition line the literal, with its sign, is the constant's value.
    if (DEF_CONSTANT == TRUE && CONSTANT_INDEX != 0 && EQUALS_FOUND == TRUE) {
        HO_PREFIX_S.clear();
        if (HO_LAST_CH == ASC_MINUS) let_or_stop(481, HO_PREFIX_S, literal("-"));
        if (HO_LAST_CH == ASC_PLUS) let_or_stop(481, HO_PREFIX_S, literal("+"));
        join_or_stop(481, VARIABLE_NAMES_S[CONSTANT_INDEX].cell[VARIABLE_NAMES_2CH], HO_PREFIX_S, HO_STRING_S);
    }
    ST(482);
    return Point::PARSE_CONTINUE;
}

Point HOSTRING_ADD_LOWER_HEX() {
    ST(484);
    IN_LINE_CH -= ASC_CASE_OFFSET;
    ST(485);
    let_or_stop(485, IN_LINE_CH_S, chr_S(IN_LINE_CH));
    ST(486);
    return Point::HOSTRING_ADD_UPPER_HEX;
}

Point HOSTRING_ADD_UPPER_HEX() {
    ST(487);
    join_or_stop(487, HO_STRING_S, HO_STRING_S, IN_LINE_CH_S);
    ST(488);
    if (HEX == TRUE) return Point::MORE_HEX_OR_OCTAL;
    ST(489);
    ST(490);
    warn_and_drop("Invalid Octal Number - ");
    ST(491);
    ST(492);
    ++WARNINGS;
    ST(493);
    return Point::OUTPUT_LINE;
}

Point HOSTRING_ADD_OCTAL() {
    ST(495);
    join_or_stop(495, HO_STRING_S, HO_STRING_S, IN_LINE_CH_S);
    ST(496);
    return Point::MORE_HEX_OR_OCTAL;
}

Point BAD_HEX_OR_OCTAL() {
    ST(498);
    warn_and_drop("'&' not followed by 'H' or 'O' - ");
    ST(499);
    ST(500);
    ++WARNINGS;
    ST(502);
    return Point::OUTPUT_LINE;
}

} // namespace vpx
