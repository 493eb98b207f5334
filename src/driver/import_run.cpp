// The run of an import: the import writes its source; once the output is
// in place, the source is translated on memory, and the import checks the
// lines of that translation against what the CoCo takes. The translation on
// memory sets every layer afresh, so the import's files are finished first
// and what the rest of its run needs is set aside and put back.
#include "driver/driver.hpp"
#include "import/import.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "io/stop.hpp"
#include "trace/trace.hpp"

namespace vpx {

int run_import(int console_fd) {
    int status = import_program();
    if (!import_wrote_source()) return close_all_files(status, status == STATUS_OK);
    status = finish_output(status);
    std::string translated;
    if (status != STATUS_USAGE) {
        console().flush();
        const int lost = console().error();
        const RunState kept_run = run;
        const Options kept_options = options;
        const bool literal = trace.literal_path;
        translated = translate_text(imported_source(), {"-q"}).output;
        run = kept_run;
        options = kept_options;
        trace.literal_path = literal;
        console().reattach(console_fd, lost);
    }
    status = import_finish(translated, status);
    return close_all_files(status, status == STATUS_OK);
}

} // namespace vpx
