// The packing of a line: for now its text as it stands (the packer's rules
// come next).
#include "pack/pack.hpp"

#include <cstring>

namespace vpx {

std::size_t pack_statements(std::string_view text, char* out, const PackSwitches& switches, PackFacts& facts,
                            std::vector<unsigned>* targets) {
    (void)switches;
    (void)targets;
    std::memcpy(out, text.data(), text.size());
    facts.crunched_before = facts.crunched_after = text.size();
    return text.size();
}

} // namespace vpx
