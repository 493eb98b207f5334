// The cassette stream and its sound. Times in the sound are counted in
// eighths of a sample: at 44,100 samples a second a cycle of 2,400 Hz is
// 147 eighths and one of 1,200 Hz 294, so every bit starts at an exact
// place and the sound is the same on every machine.
#include "cassette/tape.hpp"

#include <algorithm>
#include <cstring>

namespace vpx {

namespace {

constexpr unsigned char LEADER_BYTE = 0x55;
constexpr unsigned char SYNC_BYTE = 0x3C;

constexpr long long ONE = 147;                    // a 1 bit, in eighths of a sample
constexpr long long ZERO = 294;                   // a 0 bit
constexpr long long SILENCE = 8LL * TAPE_RATE / 2; // half a second
constexpr int MIDDLE = 128;                       // the level of silence
constexpr int PEAK = 127;

bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("_-!#%&()@", c) != nullptr;
}

// One cycle of the sine in 294 steps, as levels: worked out by the
// compiler, so that no library's sine can change a sample.
struct Cycle {
    unsigned char level[ZERO];
};

constexpr double sine(double x) { // x in [-pi, pi]
    double term = x, sum = x;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

constexpr Cycle make_cycle() {
    constexpr double PI = 3.14159265358979323846;
    Cycle c {};
    for (int i = 0; i < ZERO; ++i) {
        double x = 2.0 * PI * i / ZERO;
        if (x > PI) x -= 2.0 * PI;
        const double v = PEAK * sine(x);
        const int step = static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
        c.level[i] = static_cast<unsigned char>(MIDDLE + step);
    }
    return c;
}

constexpr Cycle CYCLE = make_cycle();

void put_leader(Tape& t) { t.bytes.insert(t.bytes.end(), TAPE_LEADER, LEADER_BYTE); }

void put_block(Tape& t, unsigned char type, const unsigned char* data, std::size_t size) {
    unsigned sum = type + static_cast<unsigned>(size);
    t.bytes.push_back(LEADER_BYTE);
    t.bytes.push_back(SYNC_BYTE);
    t.bytes.push_back(type);
    t.bytes.push_back(static_cast<unsigned char>(size));
    for (std::size_t i = 0; i < size; ++i) {
        t.bytes.push_back(data[i]);
        sum += data[i];
    }
    t.bytes.push_back(static_cast<unsigned char>(sum & 0xFF));
    t.bytes.push_back(LEADER_BYTE);
    ++t.blocks;
}

// A gap, then a leader: the CoCo stops the motor between the blocks of a
// file with gaps.
void put_gap(Tape& t) {
    t.gaps.push_back(t.bytes.size());
    put_leader(t);
}

// Walks the sound: silence(eighths) for each stretch of silence, bit(start,
// length) for each bit, in order.
template <typename Silence, typename Bit>
void walk(const Tape& t, Silence silence, Bit bit) {
    long long at = 0;
    silence(at, SILENCE);
    at += SILENCE;
    std::size_t gap = 0;
    for (std::size_t i = 0; i < t.bytes.size(); ++i) {
        if (gap < t.gaps.size() && t.gaps[gap] == i) {
            silence(at, SILENCE);
            at += SILENCE;
            ++gap;
        }
        for (int b = 0; b < 8; ++b) {
            const long long length = (t.bytes[i] >> b) & 1 ? ONE : ZERO;
            bit(at, length);
            at += length;
        }
    }
    silence(at, SILENCE);
}

void put32(std::vector<unsigned char>& v, std::size_t at, unsigned long long n) {
    for (int i = 0; i < 4; ++i) v[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(n >> (8 * i));
}

} // namespace

bool tape_file_name(std::string_view host, char (&name)[TAPE_NAME]) {
    const std::string_view base = host.substr(0, host.find('.'));
    if (base.empty() || base.size() > TAPE_NAME) return false;
    std::memset(name, ' ', TAPE_NAME);
    for (std::size_t i = 0; i < base.size(); ++i) {
        char c = base[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!name_char(c)) return false;
        name[i] = c;
    }
    return true;
}

std::string tape_name_text(const char (&name)[TAPE_NAME]) {
    std::size_t n = TAPE_NAME;
    while (n > 0 && name[n - 1] == ' ') --n;
    return std::string(name, n);
}

Tape tape_stream(const char (&name)[TAPE_NAME], std::string_view data, ProgramForm form) {
    Tape t;
    const bool ascii = form == ProgramForm::ASCII;
    const std::size_t blocks = (data.size() + TAPE_BLOCK_DATA - 1) / TAPE_BLOCK_DATA;
    t.bytes.reserve((blocks + 3) * (TAPE_LEADER + TAPE_BLOCK_DATA + 6));
    unsigned char file[15] = {};
    std::memcpy(file, name, TAPE_NAME);
    file[8] = 0x00;                    // a BASIC program
    file[9] = ascii ? 0xFF : 0x00;     // in ASCII, or tokenized
    file[10] = ascii ? 0xFF : 0x00;    // with gaps between the blocks, or none
    put_leader(t);
    put_block(t, TAPE_FILENAME, file, sizeof file);
    if (!ascii) put_gap(t);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t from = 0; from < data.size(); from += TAPE_BLOCK_DATA) {
        if (ascii) put_gap(t);
        put_block(t, TAPE_DATA, bytes + from, std::min(TAPE_BLOCK_DATA, data.size() - from));
    }
    if (ascii) put_gap(t);
    put_block(t, TAPE_END, nullptr, 0);
    return t;
}

bool tape_files(const unsigned char* stream, std::size_t size, std::vector<TapeFile>& files, std::string& fault) {
    files.clear();
    bool open = false; // a filename block read, its end-of-file block not yet
    for (std::size_t at = 0;;) {
        // A leader, and the 0x55 that starts a block.
        while (at < size && stream[at] == LEADER_BYTE) ++at;
        if (at == size) break;
        if (at == 0 || stream[at] != SYNC_BYTE) {
            fault = "no block at byte " + std::to_string(at);
            return false;
        }
        if (at + 3 > size || at + 3 + stream[at + 2] + 1 > size) {
            fault = "a block cut short at byte " + std::to_string(at - 1);
            return false;
        }
        const unsigned char type = stream[at + 1];
        const std::size_t length = stream[at + 2];
        const unsigned char* data = stream + at + 3;
        unsigned sum = type + static_cast<unsigned>(length);
        for (std::size_t i = 0; i < length; ++i) sum += data[i];
        if ((sum & 0xFF) != data[length]) {
            fault = "the checksum of the block at byte " + std::to_string(at - 1) + " does not add up";
            return false;
        }
        if (type == TAPE_FILENAME) {
            if (open) {
                fault = "the file " + files.back().name + " has no end-of-file block";
                return false;
            }
            TapeFile f;
            std::size_t n = std::min<std::size_t>(length, TAPE_NAME);
            while (n > 0 && data[n - 1] == ' ') --n;
            f.name.assign(reinterpret_cast<const char*>(data), n);
            if (length > TAPE_NAME) f.type = data[8];
            if (length > TAPE_NAME + 1) f.ascii = data[9];
            if (length > TAPE_NAME + 2) f.gaps = data[10];
            files.push_back(std::move(f));
            open = true;
        } else if (!open) {
            fault = "a block outside a file at byte " + std::to_string(at - 1);
            return false;
        } else if (type == TAPE_DATA) {
            files.back().data.insert(files.back().data.end(), data, data + length);
        } else if (type == TAPE_END) {
            open = false;
        } else {
            fault = "a block of type " + std::to_string(type) + " at byte " + std::to_string(at - 1);
            return false;
        }
        at += 3 + length + 1;
    }
    if (open) {
        fault = "the file " + files.back().name + " has no end-of-file block";
        return false;
    }
    return true;
}

long long tape_samples(const Tape& tape) {
    long long end = 0;
    walk(tape, [&](long long at, long long length) { end = at + length; }, [](long long, long long) {});
    return (end + 7) / 8; // the samples at 0, 8, 16, ... eighths before the end
}

std::vector<unsigned char> tape_wav(const Tape& tape) {
    const auto samples = static_cast<std::size_t>(tape_samples(tape));
    constexpr std::size_t HEADER = 44;
    std::vector<unsigned char> wav(HEADER + samples + (samples & 1), MIDDLE);
    std::memcpy(wav.data(), "RIFF", 4);
    put32(wav, 4, wav.size() - 8);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(wav, 16, 16);                  // the size of the format chunk
    put32(wav, 20, 1 | (1u << 16));      // PCM, one channel
    put32(wav, 24, TAPE_RATE);           // samples a second
    put32(wav, 28, TAPE_RATE);           // bytes a second
    put32(wav, 32, 1 | (8u << 16));      // a byte a sample, 8 bits
    std::memcpy(wav.data() + 36, "data", 4);
    put32(wav, 40, samples);
    if (samples & 1) wav.back() = 0;     // the pad byte of an odd chunk
    unsigned char* out = wav.data() + HEADER;
    walk(tape, [](long long, long long) {},
         [&](long long at, long long length) {
             const int step = length == ONE ? 2 : 1; // a 1 bit runs through the cycle twice as fast
             for (long long n = (at + 7) / 8; 8 * n < at + length; ++n)
                 out[n] = CYCLE.level[(8 * n - at) * step];
         });
    return wav;
}

} // namespace vpx
