// The disk image file. It is read and checked whole at start; the program
// goes onto a copy in memory at the end, tokenized as SAVE writes it (or as
// ASCII text with -a), and the copy is written to a new file in the image's
// folder and renamed over the image, so that the image is never left
// half-written and every other file on it keeps its bytes.
#include "disk/image.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "basic/program.hpp"
#include "disk/rsdos.hpp"
#include "core/run.hpp"
#include "io/files.hpp"
#include "io/read_write.hpp"
#include "io/refusals.hpp"
#include "io/replace.hpp"
#include "platform/platform.hpp"
#include "io/console.hpp"
#include "io/stop.hpp"

namespace vpx {

static_assert(static_cast<int>(CocoBasic::COLOR) == static_cast<int>(BasicLevel::COLOR) &&
              static_cast<int>(CocoBasic::EXTENDED) == static_cast<int>(BasicLevel::EXTENDED) &&
              static_cast<int>(CocoBasic::DISK) == static_cast<int>(BasicLevel::DISK) &&
              static_cast<int>(CocoBasic::SUPER) == static_cast<int>(BasicLevel::SUPER));

namespace {

// How long a run waits for another that holds the image, and how often it looks.
constexpr int LOCK_WAIT_MS = 10000;
constexpr int LOCK_POLL_MS = 5;

bool prepared = false;
int image_dir = -1;          // the folder of the image
int image_fd = -1;           // the image, open and locked from its read to its replacement
std::string image_name;      // its name there
bool image_existed = false;
FileStat image_stat {};
std::vector<unsigned char> image; // as read at start, or an empty disk
char disk_name[DISK_NAME];

const char* image_path() { return options.disk_image_name.c_str(); }

// The most of the output kept for the image: twice a disk of ASCII text (a
// line's CR LF is one byte there); a tokenized program takes at least a
// seventh of the text it is made from (RESTORE is one byte), so eight disks
// of text are kept to tell whether it fits.
std::size_t kept_limit() { return (options.ascii ? 2 : 8) * DISK_SIZE; }

bool cannot_use(const char* why) { return refuse(Refusal::CANNOT_USE_IMAGE, image_path(), why); }

void close_fd(int& fd) {
    if (fd >= 0) sys::close(fd);
    fd = -1;
}

// The image's folder closed and its lock let go.
void close_dir() {
    close_fd(image_fd);
    close_fd(image_dir);
}

// The image as it stood at start, read whole through the locked descriptor;
// false after a refusal.
bool read_image(const FileStat& st) {
    if (st.st_size != static_cast<long long>(DISK_SIZE)) {
        const std::string size = "it has " + std::to_string(st.st_size) + " bytes";
        return refuse(Refusal::NOT_AN_IMAGE, image_path(), size.c_str());
    }
    image.assign(DISK_SIZE, 0);
    int failed = 0;
    const std::size_t done = read_all(image_fd, image.data(), DISK_SIZE, failed);
    if (failed != 0) return cannot_use(error_text(failed));
    if (done != DISK_SIZE) return cannot_use("it changed while it was read");
    return true;
}

// Whether the image's name still stands for the file read at start, and
// that file holds the bytes it held then: read again whole, under the lock.
bool image_as_read() {
    if (name_as_checked(image_dir, image_name, image_existed, image_stat, false) != 0) return false;
    if (!image_existed) return true;
    if (sys::lseek(image_fd, 0, SEEK_SET) != 0) return false;
    std::vector<unsigned char> now(DISK_SIZE + 1);
    int failed = 0;
    const std::size_t done = read_all(image_fd, now.data(), now.size(), failed);
    return failed == 0 && done == DISK_SIZE && std::memcmp(now.data(), image.data(), DISK_SIZE) == 0;
}

// replace_image's reason when the image is not as the run read it.
constexpr int IMAGE_CHANGED = -2; // -1: a refusal already said

// Writes the new image beside the old one, syncs it, and puts it in its
// place (the folder synced after); 0, IMAGE_CHANGED or the reason. Where the system has unnamed files, the new file has no name
// until it is whole and synced, so a run killed before that leaves nothing
// behind; a new image only takes a free name.
int replace_image(const std::vector<unsigned char>& bytes) {
    int fd = -1;
    std::string temp; // the new file's own name, when it has one
    int why = make_new_file(image_dir, image_name, image_existed ? (image_stat.st_mode & 07777) : 0666, fd, temp);
    if (why != 0) return why;
    why = write_all(fd, bytes.data(), bytes.size());
    if (why == 0 && image_existed) keep_mode_and_owner(fd, image_stat);
    if (why == 0 && sys::fsync(fd) != 0) why = errno;
    // Last, just before the rename: the image as the run read it.
    if (why == 0 && !image_as_read()) why = IMAGE_CHANGED;
    // Where a file open here cannot be renamed over, the lock goes just
    // before the rename: a run that takes it then finds the image changed.
    if (!sys::RENAME_OVER_OPEN_FILE) close_fd(image_fd);
    if (why == 0) why = put_new_file(image_dir, fd, temp, image_name, image_existed);
    if (why == 0) why = sys::sync_folder(image_dir);
    if (sys::close(fd) != 0 && why == 0) why = errno;
    if (!temp.empty()) sys::unlinkat(image_dir, temp.c_str(), 0);
    return why;
}

// The checks of an image that exists, by its status `st` (not followed).
bool check_existing(const FileStat& st) {
    const char* path = image_path();
    if (!S_ISREG(st.st_mode)) return cannot_use("not a regular file");
    FileStat trace {};
    if (is_source_file(st)) return refuse(Refusal::IMAGE_IS_SOURCE, path, options.arg_vector[1]);
    if (is_old_output(st)) return refuse(Refusal::IMAGE_IS_OUTPUT, path, options.fileoutname.c_str());
    if (sys::stat(TRACE_FILE, &trace) == 0 && same_file(trace, st)) return refuse(Refusal::IMAGE_IS_TRACE, path, TRACE_FILE);
    if (st.st_nlink > 1) return cannot_use("it has more than one hard link, and the others would keep the old disk");
    // No write bit at all is read-only for every user, the owner too.
    if ((st.st_mode & 0222) == 0 || sys::faccessat(image_dir, image_name.c_str(), W_OK, AT_EACCESS) != 0)
        return cannot_use(errno == EROFS ? error_text(EROFS) : "it is read-only");
    return true;
}

enum class Found { IMAGE, NO_IMAGE, REFUSED };

// The image found, checked, opened and locked: another volpex on the same
// image is waited for, at most LOCK_WAIT_MS. A lock taken on a file that its
// name no longer stands for (the other run put its new image in its place)
// is let go, and the name looked up again.
Found find_and_lock_image(FileStat& st) {
    const auto start = std::chrono::steady_clock::now();
    const auto waited_enough = [&] {
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(LOCK_WAIT_MS);
    };
    for (;;) {
        if (waited_enough()) {
            refuse(Refusal::IMAGE_IN_USE, image_path());
            return Found::REFUSED;
        }
        if (sys::fstatat(image_dir, image_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return Found::NO_IMAGE;
            cannot_use(error_text(errno));
            return Found::REFUSED;
        }
        if (!check_existing(st)) return Found::REFUSED;
        image_fd = sys::openat(image_dir, image_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (image_fd < 0) {
            cannot_use(error_text(errno));
            return Found::REFUSED;
        }
        FileStat opened {}, named {};
        int why = EAGAIN;
        for (;;) {
            if (sys::fstat(image_fd, &opened) != 0 || !same_file(opened, st)) break; // changed: looked up again
            why = sys::try_lock(image_fd);
            if (why != EAGAIN) break;
            if (waited_enough()) {
                close_fd(image_fd);
                refuse(Refusal::IMAGE_IN_USE, image_path());
                return Found::REFUSED;
            }
            sys::sleep_ms(LOCK_POLL_MS);
        }
        if (why != 0 && why != EAGAIN) {
            close_fd(image_fd);
            cannot_use(error_text(why));
            return Found::REFUSED;
        }
        if (why == 0 && sys::fstatat(image_dir, image_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(named, opened)) {
            st = opened;
            return Found::IMAGE;
        }
        close_fd(image_fd);
    }
}

} // namespace

bool disk_prepare() {
    const char* path = image_path();
    if (options.disk_image_name.empty()) return refuse(Refusal::EMPTY_IMAGE);
    // The name after the comma of -dIMAGE,NAME, else the output's.
    const bool named = !options.disk_program_name.empty();
    const std::string host =
        named ? options.disk_program_name : options.fileoutname.substr(last_component(options.fileoutname));
    if (!disk_file_name(host, disk_name))
        return refuse(named ? Refusal::DISK_NAME_DOES_NOT_FIT : Refusal::NAME_DOES_NOT_FIT, host.c_str(),
                      "1-8 characters, a dot and 1-3 more, of A-Z 0-9 _ - ! # % & ( ) @");

    if (const int why = resolve_path(options.disk_image_name, image_dir, image_name); why != 0) return cannot_use(error_text(why));
    FileStat st {};
    const Found found = find_and_lock_image(st);
    if (found == Found::REFUSED) return false;
    if (found == Found::IMAGE) {
        image_existed = true;
        if (!read_image(st)) return false;
        if (const std::string damage = disk_damage(image.data()); !damage.empty())
            return refuse(Refusal::IMAGE_DAMAGED, path, damage.c_str());
        image_stat = st;
    } else {
        // A new image must not be made under the name of a new output or
        // of the trace file: decided by the folder and the name.
        FileStat folder {}, here {};
        if (sys::fstat(image_dir, &folder) == 0) {
            if (is_new_output_at(folder, image_name))
                return refuse(Refusal::IMAGE_IS_OUTPUT, path, options.fileoutname.c_str());
            if (same_name(image_name, TRACE_FILE) && sys::stat(".", &here) == 0 && same_file(folder, here))
                return refuse(Refusal::IMAGE_IS_TRACE, path, TRACE_FILE);
        }
        image.assign(DISK_SIZE, 0);
        disk_format(image.data());
    }
    // The new image is made in the image's folder.
    if (sys::faccessat(image_dir, ".", W_OK | X_OK, AT_EACCESS) != 0) return cannot_use(error_text(errno));
    keep_program(kept_limit());
    guard_file(Guarded::IMAGE, image_existed, image_stat, image_dir, image_name);
    prepared = true;
    return true;
}

namespace {
int put_program(int status, bool completed);
} // namespace

int disk_finish(int status, bool completed) {
    try {
        return put_program(status, completed);
    } catch (const std::bad_alloc&) { // the image stays as it was
        refuse(Refusal::OUT_OF_MEMORY);
        close_dir();
        return STATUS_USAGE;
    }
}

namespace {
int put_program(int status, bool completed) {
    const char* path = image_path();
    // On the disk a line ends in CR alone; nothing past the copy's limit.
    std::string data;
    const Kept kept = program_to_put(std::exchange(prepared, false), path, why_left_unchanged(status, completed),
                                     kept_limit(), data);
    if (kept == Kept::NOTHING) {
        close_dir();
        return status;
    }
    const bool whole = kept == Kept::WHOLE;
    const std::string file = disk_name_text(disk_name);
    // The program as the CoCo holds it: what goes on the disk in the disk
    // form, and its size is said with -a too.
    std::size_t in_memory = 0;
    if (whole) {
        std::vector<unsigned char> program;
        // Tokenized, a line packed to load is the line as translated: LOAD's limit is not the CoCo's.
        const std::string text = options.ascii ? data : text_to_tokenize(data);
        if (!program_to_put(text, program, path, static_cast<CocoBasic>(options.target))) {
            close_dir();
            return STATUS_USAGE;
        }
        in_memory = program.size();
        if (!options.ascii) {
            const std::vector<unsigned char> disk_file = disk_form(program);
            data.assign(disk_file.begin(), disk_file.end());
        }
    }

    int why = 0;
    if (!image_as_read()) {
        why = IMAGE_CHANGED;
    } else {
        std::vector<unsigned char> next = image;
        const DiskPut put =
            whole ? disk_put(next.data(), disk_name, data, options.ascii ? ProgramForm::ASCII : ProgramForm::TOKENIZED)
                  : DiskPut{};
        if (!put.done) {
            std::string text = file;
            if (put.no_entry) {
                text += ": all 72 are used";
                refuse(Refusal::IMAGE_DIRECTORY_FULL, path, text.c_str());
            } else {
                text += whole ? ": it needs " + std::to_string(put.needed) + " granules, " +
                                    std::to_string(put.free) + " are free"
                              : ": it needs more than the 68 granules of a disk";
                refuse(Refusal::IMAGE_FULL, path, text.c_str());
            }
            why = -1;
        } else if ((why = replace_image(next)) != 0 && why != IMAGE_CHANGED) {
            refuse(Refusal::CANNOT_WRITE_IMAGE, path, error_text(why));
        } else if (why == 0) {
            remove_stale_files(image_dir, image_name);
            if (options.quiet != 1) {
                if (!console().at_line_start()) console().put('\n');
                console().printf("%s put on %s - %s bytes, %d granules, %d free\n", file.c_str(), path,
                                 with_commas(in_memory).c_str(), put.needed, put.free - put.needed);
            }
        }
    }
    if (why == IMAGE_CHANGED) refuse(Refusal::IMAGE_CHANGED, path);
    close_dir();
    return why == 0 ? status : STATUS_USAGE;
}
} // namespace

void disk_abandon() {
    prepared = false;
    close_dir();
}

void reset_disk() {
    prepared = false;
    close_dir();
    image_name.clear();
    image_existed = false;
    image_stat = {};
    image.clear();
}

} // namespace vpx
