#include "tables/lookup.hpp"

#include <iterator>

#include "tables/tables.hpp"

namespace vpx {

constinit NameIndex name_index;
// The index keeps a keyword's row in one byte.
static_assert(std::size(tables.KEYWORD_TABLE_S) <= 256);

} // namespace vpx
