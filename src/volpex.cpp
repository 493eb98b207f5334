// volpex: turns a CoCo BASIC program written with labels, long names and
// named constants into a line-numbered program the CoCo loads.
#include <cstring>
#include <new>

#include "driver/driver.hpp"
#include "io/refusals.hpp"
#include "io/stop.hpp"
#include "io/files.hpp"
#include "lsp/server.hpp"

int main(int argc, char** argv) {
    vpx::prepare_process();
    try {
        // `volpex --lsp`: the language server, on standard input and output.
        if (argc == 2 && std::strcmp(argv[1], "--lsp") == 0) return vpx::lsp::serve_stdio();
        return vpx::run_volpex(argc, argv);
    } catch (const std::bad_alloc&) { // past the run's own files: said straight to standard error
        vpx::refuse_on_stderr(vpx::Refusal::OUT_OF_MEMORY);
        return vpx::STATUS_USAGE;
    }
}
