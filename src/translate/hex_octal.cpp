// Hexadecimal (&H) and octal (&O) literals.
#include "core/messages.hpp"
#include "core/run.hpp"
#include "core/points.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"

namespace vpx {


Point HEX_OR_OCTAL() {
    ST(462);
    let_or_stop(462, translation.HO_STRING_S, scan.IN_LINE_CH_S);
    translation.HO_LAST_CH = scan.LAST_CH;
    ST(463);
    ST(464);
    call_GET_IN_LINE_CHAR(32);
    if (scan.IN_LINE_CH == 'h' || scan.IN_LINE_CH == 'o') {
        // HO_UPPER_LETTER: the CoCo reads &H and &O only in upper case.
        ST(459);
        scan.IN_LINE_CH -= ASC_CASE_OFFSET;
        ST(460);
        let_or_stop(460, scan.IN_LINE_CH_S, chr_S(scan.IN_LINE_CH));
        ST(461);
    }
    ST(465);
    join_or_stop(465, translation.HO_STRING_S, translation.HO_STRING_S, scan.IN_LINE_CH_S);
    ST(466);
    ST(467);
    translation.HEX = FALSE;
    ST(468);
    translation.OCTAL = FALSE;
    ST(469);
    if (scan.IN_LINE_CH == 'H' || scan.IN_LINE_CH == 'h') translation.HEX = TRUE;
    ST(470);
    if (scan.IN_LINE_CH == 'O' || scan.IN_LINE_CH == 'o') translation.OCTAL = TRUE;
    ST(471);
    if (translation.HEX == FALSE && translation.OCTAL == FALSE) return Point::BAD_HEX_OR_OCTAL;
    ST(472);
    return Point::MORE_HEX_OR_OCTAL;
}

Point MORE_HEX_OR_OCTAL() {
    ST(473);
    call_GET_IN_LINE_CHAR(33);
    ST(474);
    ST(475);
    if (scan.IN_LINE_CH >= 'A' && scan.IN_LINE_CH <= 'F') return Point::HOSTRING_ADD_UPPER_HEX;
    ST(476);
    if (scan.IN_LINE_CH >= 'a' && scan.IN_LINE_CH <= 'f') return Point::HOSTRING_ADD_LOWER_HEX;
    ST(477);
    if (scan.IN_LINE_CH >= '0' && scan.IN_LINE_CH <= '7') return Point::HOSTRING_ADD_OCTAL;
    ST(478);
    if (scan.IN_LINE_CH == '8' || scan.IN_LINE_CH == '9') return Point::HOSTRING_ADD_UPPER_HEX;
    ST(479);
    ST(481);
    join_or_stop(481, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, translation.HO_STRING_S);
    // On a definition line the literal, with its sign, is the constant's value.
    if (line.DEF_CONSTANT == TRUE && tables.CONSTANT_INDEX != 0 && translation.EQUALS_FOUND == TRUE) {
        translation.HO_PREFIX_S.clear();
        if (translation.HO_LAST_CH == ASC_MINUS) let_or_stop(481, translation.HO_PREFIX_S, literal("-"));
        if (translation.HO_LAST_CH == ASC_PLUS) let_or_stop(481, translation.HO_PREFIX_S, literal("+"));
        join_or_stop(481, tables.VARIABLE_NAMES_S[tables.CONSTANT_INDEX].cell(tables.VARIABLE_NAMES_2CH), translation.HO_PREFIX_S, translation.HO_STRING_S);
    }
    ST(482);
    return Point::PARSE_CONTINUE;
}

Point HOSTRING_ADD_LOWER_HEX() {
    ST(484);
    scan.IN_LINE_CH -= ASC_CASE_OFFSET;
    ST(485);
    let_or_stop(485, scan.IN_LINE_CH_S, chr_S(scan.IN_LINE_CH));
    ST(486);
    return Point::HOSTRING_ADD_UPPER_HEX;
}

Point HOSTRING_ADD_UPPER_HEX() {
    ST(487);
    join_or_stop(487, translation.HO_STRING_S, translation.HO_STRING_S, scan.IN_LINE_CH_S);
    ST(488);
    if (translation.HEX == TRUE) return Point::MORE_HEX_OR_OCTAL;
    ST(489);
    ST(490);
    report(Message::INVALID_OCTAL, {translation.HO_STRING_S}); // counted at statement 492
    ST(491);
    ST(492);
    ST(493);
    return Point::OUTPUT_LINE;
}

Point HOSTRING_ADD_OCTAL() {
    ST(495);
    join_or_stop(495, translation.HO_STRING_S, translation.HO_STRING_S, scan.IN_LINE_CH_S);
    ST(496);
    return Point::MORE_HEX_OR_OCTAL;
}

Point BAD_HEX_OR_OCTAL() {
    ST(498);
    report(Message::BAD_AMPERSAND, {translation.HO_STRING_S}); // counted at statement 500
    ST(499);
    ST(500);
    ST(502);
    return Point::OUTPUT_LINE;
}

} // namespace vpx
