// The cassette file. Nothing of it is read: it is checked and locked at
// start, as the disk image is, so that a second run on the same tape waits
// for the first; at the end the whole new file is made in memory (the
// program tokenized as CSAVE writes it, or as ASCII text with -a), written
// to a new file in its folder and renamed over it, so that it is never left
// half-written.
#include "cassette/cassette.hpp"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basic/program.hpp"
#include "cassette/tape.hpp"
#include "core/run.hpp"
#include "io/console.hpp"
#include "io/files.hpp"
#include "io/refusals.hpp"
#include "io/replace.hpp"
#include "io/stop.hpp"
#include "platform/platform.hpp"

namespace vpx {

namespace {

// How long a run waits for another that holds the cassette file.
constexpr int LOCK_WAIT_MS = 10000;

bool prepared = false;
bool sound = false;         // a .wav file, else a .cas file
int tape_dir = -1;          // the folder of the cassette file
int tape_fd = -1;           // the cassette file, open and locked from its check to its replacement
std::string tape_name;      // its name there
bool tape_existed = false;
FileStat tape_stat {};
char program_name[TAPE_NAME];

const char* tape_path() { return options.tape_file_name.c_str(); }

// The most of the output kept for the tape: twice a tape's most of ASCII
// text (a line's CR LF is one byte there), or eight times it to tell whether
// a tokenized program fits (one takes at least a seventh of its text).
std::size_t kept_limit() { return (options.ascii ? 2 : 8) * TAPE_MOST; }

bool cannot_use(const char* why) { return refuse(Refusal::CANNOT_USE_TAPE, tape_path(), why); }

void close_fd(int& fd) {
    if (fd >= 0) sys::close(fd);
    fd = -1;
}

// The cassette file's folder closed and its lock let go.
void close_dir() {
    close_fd(tape_fd);
    close_fd(tape_dir);
}

bool ends_in(std::string_view path, std::string_view ending) {
    if (path.size() < ending.size()) return false;
    const std::string_view end = path.substr(path.size() - ending.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = end[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// The checks of a cassette file that exists, by its status `st` (not followed).
bool check_existing(const FileStat& st) {
    const char* path = tape_path();
    if (!S_ISREG(st.st_mode)) return cannot_use("not a regular file");
    FileStat trace {};
    if (is_source_file(st)) return refuse(Refusal::TAPE_IS_SOURCE, path, options.arg_vector[1]);
    if (is_old_output(st)) return refuse(Refusal::TAPE_IS_OUTPUT, path, options.fileoutname.c_str());
    if (sys::stat(TRACE_FILE, &trace) == 0 && same_file(trace, st))
        return refuse(Refusal::TAPE_IS_TRACE, path, TRACE_FILE);
    if (is_guarded_file(Guarded::IMAGE, st))
        return refuse(Refusal::TAPE_IS_IMAGE, path, options.disk_image_name.c_str());
    if (st.st_nlink > 1) return cannot_use("it has more than one hard link, and the others would keep the old tape");
    // No write bit at all is read-only for every user, the owner too.
    if ((st.st_mode & 0222) == 0 || sys::faccessat(tape_dir, tape_name.c_str(), W_OK, AT_EACCESS) != 0)
        return cannot_use(errno == EROFS ? error_text(EROFS) : "it is read-only");
    return true;
}

// The checks of cassette_prepare, the lock taken; false after a refusal.
bool prepare_tape() {
    const std::string& path_text = options.tape_file_name;
    const char* path = tape_path();
    if (path_text.empty()) return refuse(Refusal::EMPTY_TAPE);
    if (ends_in(path_text, ".wav")) sound = true;
    else if (!ends_in(path_text, ".cas")) return refuse(Refusal::TAPE_ENDING, path);
    // The name after the comma of -cTAPE,NAME, else the output's.
    const bool named = !options.tape_program_name.empty();
    const std::string host =
        named ? options.tape_program_name : options.fileoutname.substr(last_component(options.fileoutname));
    if (!tape_file_name(host, program_name))
        return refuse(named ? Refusal::TAPE_NAME_DOES_NOT_FIT : Refusal::NAME_DOES_NOT_FIT_TAPE, host.c_str(),
                      "1-8 characters before the dot, of A-Z 0-9 _ - ! # % & ( ) @");

    // A name the system takes for a device (on Windows NUL.CAS, AUX.WAV) is
    // no file, and it is not opened.
    if (names_device(path_text)) return cannot_use("not a regular file");
    if (const int why = resolve_path(path_text, tape_dir, tape_name); why != 0) return cannot_use(error_text(why));
    FileStat st {};
    int why = 0;
    const Locked found =
        lock_named_file(tape_dir, tape_name, O_NONBLOCK, LOCK_WAIT_MS, check_existing, st, tape_fd, why);
    if (found == Locked::REFUSED) return false;
    if (found == Locked::IN_USE) return refuse(Refusal::TAPE_IN_USE, path);
    if (found == Locked::FAILED) return cannot_use(error_text(why));
    if (found == Locked::FILE) {
        tape_existed = true;
        tape_stat = st;
    } else {
        // A new cassette file must not be made under the name of a new
        // output, of the trace file or of a new disk image: decided by the
        // folder and the name.
        FileStat folder {}, here {};
        if (sys::fstat(tape_dir, &folder) == 0) {
            if (is_new_output_at(folder, tape_name))
                return refuse(Refusal::TAPE_IS_OUTPUT, path, options.fileoutname.c_str());
            if (same_name(tape_name, TRACE_FILE) && sys::stat(".", &here) == 0 && same_file(folder, here))
                return refuse(Refusal::TAPE_IS_TRACE, path, TRACE_FILE);
            if (is_new_guarded_at(Guarded::IMAGE, folder, tape_name))
                return refuse(Refusal::TAPE_IS_IMAGE, path, options.disk_image_name.c_str());
        }
    }
    // The new file is made in the cassette file's folder.
    if (sys::faccessat(tape_dir, ".", W_OK | X_OK, AT_EACCESS) != 0) return cannot_use(error_text(errno));
    keep_program(kept_limit());
    guard_file(Guarded::TAPE, tape_existed, tape_stat, tape_dir, tape_name);
    prepared = true;
    return true;
}

} // namespace

bool cassette_prepare() {
    if (prepare_tape()) return true;
    close_dir(); // a refused run lets the lock go at once
    return false;
}

namespace {
int put_program(int status, bool completed);
} // namespace

int cassette_finish(int status, bool completed) {
    try {
        return put_program(status, completed);
    } catch (const std::bad_alloc&) { // the cassette file stays as it was
        refuse(Refusal::OUT_OF_MEMORY);
        prepared = false;
        close_dir();
        return STATUS_USAGE;
    }
}

void cassette_abandon() {
    prepared = false;
    close_dir();
}

namespace {
int put_program(int status, bool completed) {
    const char* path = tape_path();
    std::string data;
    const Kept kept = program_to_put(std::exchange(prepared, false), path, why_left_unchanged(status, completed),
                                     kept_limit(), data);
    if (kept == Kept::NOTHING) {
        close_dir();
        return status;
    }

    const std::string file = tape_name_text(program_name);
    const bool whole = kept == Kept::WHOLE;
    // The program as the CoCo holds it: what goes on the tape, and its size
    // is said with -a too.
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
        if (!options.ascii) data.assign(program.begin(), program.end());
    }
    int why = 0;
    if (!whole || data.size() > TAPE_MOST) {
        const std::string most = std::to_string(TAPE_MOST);
        const std::string text = file + ": it has " + (whole ? std::to_string(data.size()) : "more than " + most) +
                                 " bytes, at most " + most + " go on a tape";
        refuse(Refusal::TAPE_TOO_LONG, path, text.c_str());
        why = -1;
    } else if (name_as_checked(tape_dir, tape_name, tape_existed, tape_stat, true) != 0) {
        refuse(Refusal::TAPE_CHANGED, path);
        why = -1;
    } else {
        const Tape tape = tape_stream(program_name, data, options.ascii ? ProgramForm::ASCII : ProgramForm::TOKENIZED);
        const std::vector<unsigned char> bytes = sound ? tape_wav(tape) : tape.bytes;
        why = replace_whole_file(tape_dir, tape_name, tape_existed, tape_stat, bytes.data(), bytes.size(), tape_fd);
        if (why == NAME_CHANGED) {
            refuse(Refusal::TAPE_CHANGED, path);
        } else if (why != 0) {
            refuse(Refusal::CANNOT_WRITE_TAPE, path, error_text(why));
        } else if (options.quiet != 1) {
            // Its length in tenths of a second, rounded.
            const long long tenths = (tape_samples(tape) * 10 + TAPE_RATE / 2) / TAPE_RATE;
            if (!console().at_line_start()) console().put('\n');
            console().printf("%s put on %s - %s bytes, %d blocks, %lld.%lld seconds\n", file.c_str(), path,
                             with_commas(in_memory).c_str(), tape.blocks, tenths / 10, tenths % 10);
        }
    }
    if (why == 0) remove_stale_files(tape_dir, tape_name);
    close_dir();
    return why == 0 ? status : STATUS_USAGE;
}
} // namespace

void reset_cassette() {
    prepared = false;
    sound = false;
    close_dir();
    tape_name.clear();
    tape_existed = false;
    tape_stat = {};
}

} // namespace vpx
