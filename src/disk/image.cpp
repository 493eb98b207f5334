// The disk image file. It is read and checked whole at start; the program
// goes onto a copy in memory at the end, and the copy is written to a new
// file in the image's folder and renamed over the image, so that the image
// is never left half-written and every other file on it keeps its bytes.
#include "disk/image.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

namespace {

bool prepared = false;
int image_dir = -1;          // the folder of the image
std::string image_name;      // its name there
bool image_existed = false;
FileStat image_stat {};
std::vector<unsigned char> image; // as read at start, or an empty disk
char disk_name[DISK_NAME];

const char* image_path() { return options.disk_image_name.c_str(); }

bool cannot_use(const char* why) { return refuse(Refusal::CANNOT_USE_IMAGE, image_path(), why); }

void close_dir() {
    if (image_dir >= 0) sys::close(image_dir);
    image_dir = -1;
}

// The image as it stood at start, read whole; false after a refusal.
bool read_image(const FileStat& st) {
    if (st.st_size != static_cast<long long>(DISK_SIZE)) {
        const std::string size = "it has " + std::to_string(st.st_size) + " bytes";
        return refuse(Refusal::NOT_AN_IMAGE, image_path(), size.c_str());
    }
    const int fd = sys::openat(image_dir, image_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot_use(error_text(errno));
    image.assign(DISK_SIZE, 0);
    int failed = 0;
    const std::size_t done = read_all(fd, image.data(), DISK_SIZE, failed);
    FileStat opened {};
    const bool same = sys::fstat(fd, &opened) == 0 && same_file(opened, st);
    sys::close(fd);
    if (failed != 0) return cannot_use(error_text(failed));
    if (done != DISK_SIZE || !same) return cannot_use("it changed while it was read");
    return true;
}

// Whether the image's name still stands for what was checked at start.
bool image_as_checked() { return name_as_checked(image_dir, image_name, image_existed, image_stat, true) == 0; }

} // namespace

bool disk_prepare() {
    const char* path = image_path();
    if (options.disk_image_name.empty()) return refuse(Refusal::EMPTY_IMAGE);
    const std::string host = options.fileoutname.substr(last_component(options.fileoutname));
    if (!disk_file_name(host, disk_name))
        return refuse(Refusal::NAME_DOES_NOT_FIT, host.c_str(),
                      "1-8 characters, a dot and 1-3 more, of A-Z 0-9 _ - ! # % & ( ) @");

    if (const int why = resolve_path(options.disk_image_name, image_dir, image_name); why != 0) return cannot_use(error_text(why));
    FileStat st {};
    if (sys::fstatat(image_dir, image_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        image_existed = true;
        if (!S_ISREG(st.st_mode)) return cannot_use("not a regular file");
        FileStat trace {};
        if (is_source_file(st)) return refuse(Refusal::IMAGE_IS_SOURCE, path, options.arg_vector[1]);
        if (is_old_output(st)) return refuse(Refusal::IMAGE_IS_OUTPUT, path, options.fileoutname.c_str());
        if (sys::stat(TRACE_FILE, &trace) == 0 && same_file(trace, st))
            return refuse(Refusal::IMAGE_IS_TRACE, path, TRACE_FILE);
        if (st.st_nlink > 1) return cannot_use("it has more than one hard link, and the others would keep the old disk");
        // No write bit at all is read-only for every user, the owner too.
        if ((st.st_mode & 0222) == 0 || sys::faccessat(image_dir, image_name.c_str(), W_OK, AT_EACCESS) != 0)
            return cannot_use(errno == EROFS ? error_text(EROFS) : "it is read-only");
        if (!read_image(st)) return false;
        if (const std::string damage = disk_damage(image.data()); !damage.empty())
            return refuse(Refusal::IMAGE_DAMAGED, path, damage.c_str());
        image_stat = st;
    } else if (errno != ENOENT) {
        return cannot_use(error_text(errno));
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
    keep_program(2 * DISK_SIZE);
    guard_file(Guarded::IMAGE, image_existed, image_stat, image_dir, image_name);
    prepared = true;
    return true;
}

int disk_finish(int status, bool completed) {
    if (!prepared) {
        close_dir();
        return status;
    }
    prepared = false;
    const char* path = image_path();
    const char* unchanged = !completed                 ? "the run was cut short"
                            : status == STATUS_FAILED ? "the translation has errors"
                            : status != STATUS_OK     ? "the output file was not written"
                                                      : nullptr;
    if (unchanged != nullptr) {
        refuse(Refusal::LEFT_UNCHANGED, path, unchanged);
        close_dir();
        return status;
    }

    // On the disk a line ends in CR alone.
    std::string data;
    const bool whole = kept_program(2 * DISK_SIZE, data); // nothing past the copy's limit
    const std::string file = disk_name_text(disk_name);

    int why = 0;
    if (!image_as_checked()) {
        refuse(Refusal::IMAGE_CHANGED, path);
        why = -1;
    } else {
        std::vector<unsigned char> next = image;
        const DiskPut put = whole ? disk_put(next.data(), disk_name, data) : DiskPut{};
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
        } else if ((why = replace_whole_file(image_dir, image_name, image_existed, image_stat, next.data(),
                                             next.size())) != 0) {
            refuse(Refusal::CANNOT_WRITE_IMAGE, path, error_text(why));
        }
    }
    close_dir();
    return why == 0 ? status : STATUS_USAGE;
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
