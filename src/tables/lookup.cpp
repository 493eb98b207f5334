#include "tables/lookup.hpp"

#include <iterator>

#include "tables/tables.hpp"

namespace vpx {

constinit NameIndex name_index;
// The index keeps a row in one byte.
static_assert(std::size(tables.KEYWORD_TABLE_S) <= 256 && std::size(tables.LINE_LABELS_S) <= 256 && std::size(tables.VARIABLE_NAMES_S) <= 256);

} // namespace vpx
