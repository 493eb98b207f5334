// The run state that every layer reads: its one instance of each struct.
#include "core/run.hpp"

namespace vpx {

RunState run;
Options options;
LineState line;
long long max_lines = 2147483647;

} // namespace vpx
