// libFuzzer target: one whole translation in-process per input. The first
// byte chooses the switches (-l, -q, -x, -d, -s, -e, -c, and -p, or -r with
// -l); the rest is the source, whose control lines may switch tracing on. With -d the run finds an existing
// disk image whose allocation table and directory are the source's first
// bytes, so that damaged images are tried too; with -c it writes a .cas
// file. Each input is translated twice,
// by the path the run chooses (the fast one for a source without control
// lines) and by the literal statement-by-statement path, and everything the
// two runs leave must be the same.
#include "fuzz_common.hpp"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t switches = size > 0 ? data[0] : 0;
    const std::uint8_t* source = size > 0 ? data + 1 : data;
    const std::size_t source_size = size > 0 ? size - 1 : 0;

    write_file("src.bas", source, source_size);

    std::vector<const char*> argv = {"volpex", "src.bas"};
    if (switches & 1) argv.push_back("-l");
    if (switches & 2) argv.push_back("-q");
    if (switches & 4) argv.push_back("-x");
    if (switches & 16) argv.push_back("-s");
    if (switches & 32) argv.push_back("-e");
    if (switches & 128) argv.push_back((switches & 1) ? "-r" : "-p"); // -r comes with -l
    argv.push_back("-oout.bas");
    const bool disk = (switches & 8) != 0;
    if (disk) argv.push_back("-dimg.dsk");
    if (switches & 64) argv.push_back("-ctape.cas");
    argv.push_back(nullptr);

    if (disk) write_image(source, source_size);
    const Outcome straight = run(argv, false);
    if (disk) write_image(source, source_size);
    const Outcome literal = run(argv, true);
    same_or_abort(straight, literal);
    return 0;
}
