// The RS-DOS format: track 17 is the directory track; sector 2 holds the
// allocation table (a byte a granule: 0xFF free, 0-67 the next granule of the
// file, 0xC0 + n its last granule with n sectors used), sectors 3-11 the 72
// directory entries.
#include "disk/rsdos.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vpx {

namespace {

constexpr int DIRECTORY_TRACK = 17;
constexpr unsigned char FREE = 0xFF;
constexpr unsigned char LAST = 0xC0;
constexpr unsigned char NEVER_USED = 0xFF; // an entry's first byte: this and all after it are unused
constexpr unsigned char DELETED = 0x00;
constexpr std::size_t ENTRY = 32;

std::size_t sector_offset(int track, int sector) {
    return (static_cast<std::size_t>(track) * DISK_SECTORS_PER_TRACK + static_cast<std::size_t>(sector) - 1) *
           DISK_SECTOR;
}

unsigned char* table(unsigned char* image) { return image + sector_offset(DIRECTORY_TRACK, 2); }
const unsigned char* table(const unsigned char* image) { return image + sector_offset(DIRECTORY_TRACK, 2); }
unsigned char* entry(unsigned char* image, int e) {
    return image + sector_offset(DIRECTORY_TRACK, 3) + static_cast<std::size_t>(e) * ENTRY;
}
const unsigned char* entry(const unsigned char* image, int e) {
    return image + sector_offset(DIRECTORY_TRACK, 3) + static_cast<std::size_t>(e) * ENTRY;
}

// The first byte of granule g: tracks 0-16 and 18-34, two granules a track.
std::size_t granule_offset(int g) {
    const int track = g / 2 + (g >= 2 * DIRECTORY_TRACK ? 1 : 0);
    return sector_offset(track, (g % 2) * DISK_GRANULE_SECTORS + 1);
}

// The used entries: those before the first never-used one, not deleted.
template <typename F>
void for_each_file(const unsigned char* image, F f) {
    for (int e = 0; e < DISK_ENTRIES; ++e) {
        const unsigned char* d = entry(image, e);
        if (d[0] == NEVER_USED) return;
        if (d[0] != DELETED) f(e, d);
    }
}

bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("_-!#%&()@", c) != nullptr;
}

std::string hex(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

} // namespace

void disk_format(unsigned char* image) { std::memset(image, 0xFF, DISK_SIZE); }

bool disk_file_name(std::string_view host, char (&name)[DISK_NAME]) {
    const std::size_t dot = host.find('.');
    const std::string_view base = host.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    std::memset(name, ' ', DISK_NAME);
    for (std::size_t i = 0; i < host.size(); ++i) {
        if (i == dot) continue;
        char c = host[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!name_char(c)) return false;
        name[i < dot ? i : 8 + (i - dot - 1)] = c;
    }
    return true;
}

std::string disk_name_text(const char* name) {
    std::string text;
    auto add = [&](const char* part, std::size_t size) {
        std::size_t n = size;
        while (n > 0 && part[n - 1] == ' ') --n;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(part[i]);
            text += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
        }
    };
    add(name, 8);
    const std::size_t base = text.size();
    add(name + 8, 3);
    if (text.size() > base) text.insert(base, ".");
    return text;
}

int disk_granules_for(std::size_t size) {
    const std::size_t sectors = (size + DISK_SECTOR - 1) / DISK_SECTOR;
    const std::size_t granules = (sectors + DISK_GRANULE_SECTORS - 1) / DISK_GRANULE_SECTORS;
    return granules == 0 ? 1 : static_cast<int>(std::min<std::size_t>(granules, 1u << 30));
}

std::string disk_damage(const unsigned char* image) {
    const unsigned char* fat = table(image);
    int owner[DISK_GRANULES];
    std::fill(owner, owner + DISK_GRANULES, -1);
    std::string damage;
    for_each_file(image, [&](int e, const unsigned char* d) {
        if (!damage.empty()) return;
        const std::string file = disk_name_text(reinterpret_cast<const char*>(d));
        int g = d[13];
        if (g >= DISK_GRANULES) {
            damage = file + " starts at granule " + std::to_string(g) + ", past the last granule 67";
            return;
        }
        for (;;) {
            if (owner[g] == e) {
                damage = "the granules of " + file + " run in a loop at granule " + std::to_string(g);
                return;
            }
            if (owner[g] >= 0) {
                damage = file + " and " + disk_name_text(reinterpret_cast<const char*>(entry(image, owner[g]))) +
                         " share granule " + std::to_string(g);
                return;
            }
            owner[g] = e;
            const unsigned char next = fat[g];
            if (next < DISK_GRANULES) {
                g = next;
                continue;
            }
            if (next == FREE) {
                damage = "the granules of " + file + " run into granule " + std::to_string(g) + ", which is free";
                return;
            }
            if (next < LAST || next > LAST + DISK_GRANULE_SECTORS) {
                damage = "granule " + std::to_string(g) + " of " + file + " holds " + hex(next) +
                         ", which is no granule and no last granule";
                return;
            }
            // The last granule: n sectors used, and the last of them holds
            // the directory's byte count (an empty file: no sector, 0 bytes).
            const int sectors = next - LAST;
            const int bytes = d[14] * 256 + d[15];
            const bool fits = sectors == 0 ? bytes == 0 : bytes <= static_cast<int>(DISK_SECTOR);
            if (!fits)
                damage = file + " ends in " + std::to_string(sectors) + " sectors of its last granule and " +
                         std::to_string(bytes) + " bytes of its last sector, which do not fit";
            return;
        }
    });
    return damage;
}

std::vector<DiskFile> disk_files(const unsigned char* image, bool with_data) {
    std::vector<DiskFile> files;
    const unsigned char* fat = table(image);
    for_each_file(image, [&](int, const unsigned char* d) {
        DiskFile f;
        f.name = disk_name_text(reinterpret_cast<const char*>(d));
        f.type = d[11];
        f.ascii = d[12];
        if (with_data) {
            // The chain of granules, the last one's sectors, and the last
            // sector's byte count (checked by disk_damage).
            for (int g = d[13], steps = 0; g < DISK_GRANULES && steps < DISK_GRANULES; ++steps) {
                const unsigned char next = fat[g];
                const std::size_t sectors = next >= LAST ? static_cast<std::size_t>(next - LAST) : DISK_GRANULE_SECTORS;
                const unsigned char* from = image + granule_offset(g);
                std::size_t size = sectors * DISK_SECTOR;
                if (next >= LAST && sectors > 0) size -= DISK_SECTOR - static_cast<std::size_t>(d[14] * 256 + d[15]);
                f.data.insert(f.data.end(), from, from + size);
                if (next >= LAST) break;
                g = next;
            }
        }
        files.push_back(std::move(f));
    });
    return files;
}

DiskPut disk_put(unsigned char* image, const char (&name)[DISK_NAME], std::string_view data, ProgramForm form) {
    DiskPut put;
    unsigned char* fat = table(image);
    int slot = -1, free_slot = -1;
    bool never_used_slot = false; // the free slot is the first never-used entry
    for (int e = 0; e < DISK_ENTRIES; ++e) {
        const unsigned char* d = entry(image, e);
        if (d[0] == NEVER_USED) {
            if (free_slot < 0) {
                free_slot = e;
                never_used_slot = true;
            }
            break;
        }
        if (d[0] == DELETED) {
            if (free_slot < 0) free_slot = e;
        } else if (slot < 0 && std::memcmp(d, name, DISK_NAME) == 0) {
            slot = e;
        }
    }
    // The old file's granules count as free: they are freed first.
    bool freed[DISK_GRANULES] = {};
    if (slot >= 0) {
        for (int g = entry(image, slot)[13], steps = 0; g < DISK_GRANULES && steps < DISK_GRANULES; ++steps) {
            freed[g] = true;
            g = fat[g];
        }
    }
    int free_granules[DISK_GRANULES];
    for (int g = 0; g < DISK_GRANULES; ++g)
        if (fat[g] == FREE || freed[g]) free_granules[put.free++] = g;
    put.needed = disk_granules_for(data.size());
    if (slot < 0 && free_slot < 0) {
        put.no_entry = true;
        return put;
    }
    if (put.needed > put.free) return put;

    for (int g = 0; g < DISK_GRANULES; ++g)
        if (freed[g]) fat[g] = FREE;
    const std::size_t sectors = (data.size() + DISK_SECTOR - 1) / DISK_SECTOR;
    for (int i = 0; i < put.needed; ++i) {
        const int g = free_granules[i];
        const std::size_t from = static_cast<std::size_t>(i) * DISK_GRANULE_SECTORS * DISK_SECTOR;
        const std::size_t n = std::min(data.size() - std::min(from, data.size()), DISK_GRANULE_SECTORS * DISK_SECTOR);
        if (n > 0) std::memcpy(image + granule_offset(g), data.data() + from, n);
        const bool last = i + 1 == put.needed;
        const std::size_t used = sectors - static_cast<std::size_t>(i) * DISK_GRANULE_SECTORS;
        fat[g] = last ? static_cast<unsigned char>(LAST + (sectors == 0 ? 0 : used))
                      : static_cast<unsigned char>(free_granules[i + 1]);
    }
    const int e = slot >= 0 ? slot : free_slot;
    // The entries after the first never-used one are no files, whatever they
    // hold: the next one becomes the first never-used one.
    if (slot < 0 && never_used_slot && e + 1 < DISK_ENTRIES) entry(image, e + 1)[0] = NEVER_USED;
    unsigned char* d = entry(image, e);
    std::memcpy(d, name, DISK_NAME);
    d[11] = 0x00; // a BASIC program
    d[12] = form == ProgramForm::ASCII ? 0xFF : 0x00;
    d[13] = static_cast<unsigned char>(free_granules[0]);
    const std::size_t tail = data.empty() ? 0 : data.size() - (sectors - 1) * DISK_SECTOR;
    d[14] = static_cast<unsigned char>(tail >> 8);
    d[15] = static_cast<unsigned char>(tail & 0xFF);
    std::memset(d + 16, 0, ENTRY - 16);
    put.done = true;
    return put;
}

} // namespace vpx
