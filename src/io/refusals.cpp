// The texts of the refusals, and the two ways they are said: on the
// console, or on standard error when the console itself failed.
#include "io/refusals.hpp"

#include <cstddef>
#include <cstdio>

#include "io/console.hpp"
#include "platform/platform.hpp"

namespace vpx {

namespace {
constexpr const char* REFUSAL_TEXT[] = {
    "volpex: usage: volpex SOURCE [-l] [-x] [-q] [-s] [-e] [-bLEVEL] [-p] [-r] [-a] -oOUTPUT [-dIMAGE[,NAME]] [-cTAPE[,NAME]]\n",
    "volpex: unknown switch %s\n",
    "volpex: cannot open source file %s: %s\n",
    "volpex: cannot open source file %s: %s (the source comes first: volpex SOURCE [switches])\n",
    "volpex: source file %s is not a text file\n",
    "volpex: no output file: name it with -oPATH\n",
    "volpex: the output path after -o is empty\n",
    "volpex: output name %s begins with =; write -o%s\n",
    "volpex: cannot create output file %s: %s\n",
    "volpex: output file %s is the source file %s\n",
    "volpex: output file %s is the trace file %s\n",
    "volpex: output file %s is standard output\n",
    "volpex: output file %s is standard error\n",
    "volpex: source file %s is the trace file %s\n",
    "volpex: source file %s holds more than %s, the most volpex reads\n",
    "volpex: the disk image path after -d is empty\n",
    "volpex: output name %s does not fit an RS-DOS disk: %s\n",
    "volpex: name %s after the comma does not fit an RS-DOS disk: %s\n",
    "volpex: cannot use disk image %s: %s\n",
    "volpex: disk image %s is in use by another program\n",
    "volpex: disk image %s is not a 35-track RS-DOS disk image of 161280 bytes: %s\n",
    "volpex: disk image %s is damaged: %s\n",
    "volpex: disk image %s is the source file %s\n",
    "volpex: disk image %s is the output file %s\n",
    "volpex: disk image %s is the trace file %s\n",
    "volpex: the cassette file path after -c is empty\n",
    "volpex: cassette file %s must end in .cas or .wav\n",
    "volpex: output name %s does not fit a CoCo cassette: %s\n",
    "volpex: name %s after the comma does not fit a CoCo cassette: %s\n",
    "volpex: cannot use cassette file %s: %s\n",
    "volpex: cassette file %s is in use by another program\n",
    "volpex: cassette file %s is the source file %s\n",
    "volpex: cassette file %s is the output file %s\n",
    "volpex: cassette file %s is the trace file %s\n",
    "volpex: cassette file %s is the disk image %s\n",
    "volpex: out of memory\n",
    "volpex: source file %s holds more than %s, the most read from a pipe or a device\n",
    "volpex: cannot read source file %s: %s\n",
    "volpex: source file %s changed during the run\n",
    "volpex: cannot write output file %s: %s\n",
    "volpex: output file %s changed during the run\n",
    "volpex: cannot write trace file %s: %s\n",
    "volpex: disk image %s has no room for %s\n",
    "volpex: disk image %s has no free directory entry for %s\n",
    "volpex: disk image %s changed during the run\n",
    "volpex: cannot write disk image %s: %s\n",
    "volpex: cassette file %s has no room for %s\n",
    "volpex: cassette file %s changed during the run\n",
    "volpex: cannot write cassette file %s: %s\n",
    "volpex: %s left unchanged: %s\n",
    "volpex: cannot write standard output: %s\n",
    "volpex: usage: volpex --import NUMBERED[,NAME] [-q] [-s] -oSOURCE\n",
    "volpex: %s has no numbered line - volpex --import NUMBERED -oSOURCE\n",
    "volpex: cannot import %s: %s\n",
};
static_assert(sizeof REFUSAL_TEXT / sizeof REFUSAL_TEXT[0] == static_cast<std::size_t>(Refusal::COUNT));

} // namespace

bool refuse(Refusal what, const char* first, const char* second) {
    if (what == Refusal::CANNOT_OPEN_SOURCE && first[0] == '-') what = Refusal::CANNOT_OPEN_SWITCH_AS_SOURCE;
    if (!console().at_line_start()) console().put('\n');
    console().printf(REFUSAL_TEXT[static_cast<int>(what)], first, second);
    return false;
}

void refuse_on_stderr(Refusal what, const char* first, const char* second) {
    char text[256];
    const int n = std::snprintf(text, sizeof text, REFUSAL_TEXT[static_cast<int>(what)], first, second);
    if (n > 0) (void)!sys::write(2, text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

} // namespace vpx
