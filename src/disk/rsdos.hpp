// The RS-DOS disk format of Disk Extended Color BASIC, as far as volpex
// needs it: the names of its files, the check of an image's allocation
// table and directory, the reading of its files and the putting of a BASIC
// program on it.
// Everything here works on an image in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "basic/program.hpp"

namespace vpx {

// A single-sided 35-track disk: 18 sectors of 256 bytes a track.
inline constexpr std::size_t DISK_SECTOR = 256;
inline constexpr int DISK_TRACKS = 35;
inline constexpr int DISK_SECTORS_PER_TRACK = 18;
inline constexpr std::size_t DISK_SIZE = DISK_TRACKS * DISK_SECTORS_PER_TRACK * DISK_SECTOR; // 161,280
inline constexpr int DISK_GRANULES = 68;       // of 9 sectors each
inline constexpr int DISK_GRANULE_SECTORS = 9;
inline constexpr int DISK_ENTRIES = 72;        // directory entries of 32 bytes
inline constexpr std::size_t DISK_NAME = 11;   // 8 of name and 3 of extension, blank-padded

// An empty disk, as Disk BASIC's DSKINI and imgtool leave it: every byte 0xFF.
void disk_format(unsigned char* image);

// The disk name of a host file name (its last path component), upper-cased
// and blank-padded: false when it does not fit 1-8 characters, optionally a
// dot and 1-3 more, of A-Z, 0-9 and _ - ! # % & ( ) @.
bool disk_file_name(std::string_view host, char (&name)[DISK_NAME]);

// A disk name as it is written: "GUESS.BAS".
std::string disk_name_text(const char* name);

// What is wrong with the allocation table or the directory ("" when nothing;
// the entries after the first never-used one are no files and are not read):
// a granule number out of range, a chain that loops or runs into a free
// granule, two files sharing a granule, a last-granule byte that does not
// fit the directory's byte count. Granules allocated to no file are no fault.
std::string disk_damage(const unsigned char* image);

// A file of an undamaged image: its name as written ("GUESS.BAS"), its
// directory entry's file type (0 BASIC, 1 data, 2 machine language, 3 text)
// and ASCII flag (0 binary, 0xFF text), and its bytes.
struct DiskFile {
    std::string name;
    unsigned char type = 0;
    unsigned char ascii = 0;
    std::vector<unsigned char> data;
};

// The files of an undamaged image (disk_damage says nothing), in the order
// of their entries, their bytes read only with `with_data`.
std::vector<DiskFile> disk_files(const unsigned char* image, bool with_data);

// The outcome of putting a file on an undamaged image.
struct DiskPut {
    bool done = false;
    bool no_entry = false; // no free directory entry
    int needed = 0;        // granules the file needs
    int free = 0;          // granules free for it (its old ones included)
};

// Puts `data` on the image as the BASIC program `name` (file type 0), in
// the form `form` (the ASCII flag 0 for a tokenized one, whose data is the
// disk form of basic/program.hpp, 0xFF for text). A file of that name is replaced in its directory entry;
// a new one takes the first free entry. Its old granules are freed first,
// and the new ones are the lowest free ones. Only the new file's granules,
// its entry and the allocation table change (and, when the entry was the
// first never-used one, the first byte of the entry after it, which becomes
// never-used, so that the entries past it stay no files); nothing changes
// when it fails.
DiskPut disk_put(unsigned char* image, const char (&name)[DISK_NAME], std::string_view data, ProgramForm form);

// The granules a file of `size` bytes takes (an empty one takes one).
int disk_granules_for(std::size_t size);

} // namespace vpx
