// The program in a file given to --import, found by the file's bytes: an
// RS-DOS disk image (161,280 bytes, not text), a cassette file's stream (a
// leader of $55 and a block's $3C), a tokenized program in the disk form
// ($FF and its length) or alone (a file that holds a $00, which no text
// does), else a text read as it is. On an image or a tape the program is
// the one named after the comma (on a tape, the first BASIC program when
// none is named), tokenized or ASCII by its directory entry or filename
// block.
#include <algorithm>
#include <cstring>
#include <string>

#include "basic/program.hpp"
#include "cassette/tape.hpp"
#include "disk/rsdos.hpp"
#include "import/import.hpp"

namespace vpx {

namespace {

enum class Kind { TEXT, IMAGE, TAPE, DISK_FORM, BARE };

bool is_tape(std::string_view bytes) {
    const std::size_t after = bytes.find_first_not_of('\x55');
    return after > 0 && after != std::string_view::npos && bytes[after] == '\x3C';
}

Kind kind_of(std::string_view bytes) {
    const bool nul = std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
    const bool mark = !bytes.empty() && static_cast<unsigned char>(bytes[0]) == DISK_FORM_MARK;
    if (bytes.size() == DISK_SIZE && (nul || mark)) return Kind::IMAGE;
    if (is_tape(bytes)) return Kind::TAPE;
    if (mark) return Kind::DISK_FORM;
    if (nul) return Kind::BARE;
    return Kind::TEXT;
}

std::string names_of_programs(const std::vector<std::string>& names) {
    if (names.empty()) return "it holds no BASIC program";
    std::string text = "its BASIC programs: ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text;
}

const char* file_type(unsigned char type) {
    switch (type) {
    case 1: return "data";
    case 2: return "machine language";
    case 3: return "text";
    default: return "unknown";
    }
}

// Whether a file of the disk or the tape (`found_as`) is a BASIC program, by
// its file type; why not when it is none.
bool basic_file(unsigned char type, const std::string& found_as, std::string& why) {
    if (type == 0) return true;
    why = found_as + " is no BASIC program (file type " + std::to_string(type) + ", " + file_type(type) + ")";
    return false;
}

// The program of a disk-form file: $FF, its length, the program. The length
// is taken modulo 65,536 (a program past 64 KB has it so), and as the file's
// whole size too (some writers count the 3 bytes before the program in it).
bool unwrap_disk_form(std::string_view bytes, std::vector<unsigned char>& program, std::string& why) {
    if (bytes.size() < 3) {
        why = "it ends within the $FF and the length that begin a program in the disk form";
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[1])) << 8 |
                               static_cast<unsigned char>(bytes[2]);
    const std::size_t held = bytes.size() - 3;
    if (length != (held & 0xFFFF) && length != bytes.size()) {
        why = "its length says " + std::to_string(length) + " bytes, and " + std::to_string(held) + " follow it";
        return false;
    }
    program.assign(bytes.begin() + 3, bytes.end());
    return true;
}

bool program_off_image(std::string_view image, const std::string& name, ImportedForm& form, std::string& ascii,
                       std::vector<unsigned char>& program, std::string& found_as, std::string& why) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    if (const std::string damage = disk_damage(bytes); !damage.empty()) {
        why = "the disk image is damaged: " + damage;
        return false;
    }
    const std::vector<DiskFile> files = disk_files(bytes, false);
    std::vector<std::string> programs;
    for (const DiskFile& f : files)
        if (f.type == 0) programs.push_back(f.name);
    if (name.empty()) {
        why = "name the program on the disk image after a comma (IMAGE,NAME.BAS); " + names_of_programs(programs);
        return false;
    }
    char wanted[DISK_NAME];
    if (!disk_file_name(name, wanted)) {
        why = "the name " + name + " does not fit an RS-DOS disk";
        return false;
    }
    const std::string wanted_text = disk_name_text(wanted);
    for (DiskFile& f : disk_files(bytes, true)) {
        if (f.name != wanted_text) continue;
        found_as = f.name + " on the disk image";
        if (!basic_file(f.type, found_as, why)) return false;
        if (f.ascii != 0) {
            form = ImportedForm::ASCII;
            ascii.assign(f.data.begin(), f.data.end());
            return true;
        }
        form = ImportedForm::TOKENIZED;
        const std::string_view data(reinterpret_cast<const char*>(f.data.data()), f.data.size());
        if (data.empty() || static_cast<unsigned char>(data[0]) != DISK_FORM_MARK) {
            why = found_as + " is no BASIC program the CoCo can load: it does not begin with the $FF of a tokenized "
                             "program";
            return false;
        }
        if (!unwrap_disk_form(data, program, why)) {
            why = found_as + " is no BASIC program the CoCo can load: " + why;
            return false;
        }
        return true;
    }
    why = wanted_text + " is not on the disk image; " + names_of_programs(programs);
    return false;
}

bool program_off_tape(std::string_view stream, const std::string& name, ImportedForm& form, std::string& ascii,
                      std::vector<unsigned char>& program, std::string& found_as, std::string& why) {
    std::vector<TapeFile> files;
    if (!tape_files(reinterpret_cast<const unsigned char*>(stream.data()), stream.size(), files, why)) {
        why = "the tape is damaged: " + why;
        return false;
    }
    std::vector<std::string> programs;
    for (const TapeFile& f : files)
        if (f.type == 0) programs.push_back(f.name);
    std::string wanted_text;
    if (!name.empty()) {
        char wanted[TAPE_NAME];
        if (!tape_file_name(name, wanted)) {
            why = "the name " + name + " does not fit a CoCo cassette";
            return false;
        }
        wanted_text = tape_name_text(wanted);
    }
    for (TapeFile& f : files) {
        if (!name.empty() && f.name != wanted_text) continue;
        if (name.empty() && f.type != 0) continue; // the first BASIC program
        found_as = f.name + " on the tape";
        if (!basic_file(f.type, found_as, why)) return false;
        if (f.ascii != 0) {
            form = ImportedForm::ASCII;
            ascii.assign(f.data.begin(), f.data.end());
        } else {
            form = ImportedForm::TOKENIZED;
            program = std::move(f.data);
        }
        return true;
    }
    why = name.empty() ? "the tape holds no BASIC program"
                       : wanted_text + " is not on the tape; " + names_of_programs(programs);
    return false;
}

} // namespace

bool is_coco_file(std::string_view bytes) { return kind_of(bytes) != Kind::TEXT; }

bool program_in_file(std::string_view file, const std::string& name, ImportedForm& form, std::string& ascii,
                     std::vector<unsigned char>& program, std::string& found_as, std::string& why) {
    found_as.clear();
    const Kind kind = kind_of(file);
    form = ImportedForm::TEXT;
    switch (kind) {
    case Kind::IMAGE: return program_off_image(file, name, form, ascii, program, found_as, why);
    case Kind::TAPE: return program_off_tape(file, name, form, ascii, program, found_as, why);
    case Kind::TEXT:
    case Kind::DISK_FORM:
    case Kind::BARE: break;
    }
    if (!name.empty()) {
        why = "a name after the comma picks a program on a disk image or a cassette file, and this is neither";
        return false;
    }
    if (kind == Kind::TEXT) return true;
    form = ImportedForm::TOKENIZED;
    if (kind == Kind::DISK_FORM) {
        if (!unwrap_disk_form(file, program, why)) {
            why = "no BASIC program the CoCo can load: " + why;
            return false;
        }
    } else {
        program.assign(file.begin(), file.end());
    }
    return true;
}

} // namespace vpx
