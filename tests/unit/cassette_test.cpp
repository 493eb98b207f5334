// The cassette format in memory: tape names, the stream at the edges of a
// block, and the sound's header, length, silences and first cycles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cassette/tape.hpp"

namespace vpx {
namespace {

TEST(TapeNames, OutputNamesAsTheTapeHoldsThem) {
    struct Case {
        const char* host;
        const char* name; // nullptr: refused
    };
    const Case cases[] = {
        {"GUESS.BAS", "GUESS"},   {"guess.bas", "GUESS"},     {"GUESS", "GUESS"},
        {"ABCDEFGH.BAS", "ABCDEFGH"}, {"A.B.C", "A"},          {"X_1-(@)#.TXT", "X_1-(@)#"},
        {"ABCDEFGHI.BAS", nullptr}, {".BAS", nullptr},        {"", nullptr},
        {"MY GAME.BAS", nullptr}, {"CAF\xC9.BAS", nullptr},   {"A*B", nullptr},
    };
    for (const Case& c : cases) {
        char name[TAPE_NAME];
        const bool fits = tape_file_name(c.host, name);
        EXPECT_EQ(fits, c.name != nullptr) << c.host;
        if (fits && c.name != nullptr) {
            EXPECT_EQ(tape_name_text(name), c.name) << c.host;
            EXPECT_EQ(std::string(name, TAPE_NAME), (std::string(c.name) + "        ").substr(0, TAPE_NAME));
        }
    }
}

char guess[TAPE_NAME] = {'G', 'U', 'E', 'S', 'S', ' ', ' ', ' '};

// The stream's blocks as (type, length), checked on the way: the leaders,
// the sync bytes, the checksums, the trailers and the gaps before each leader
// but the first.
std::vector<std::pair<int, std::size_t>> blocks_of(const Tape& t) {
    std::vector<std::pair<int, std::size_t>> found;
    std::size_t at = 0;
    while (at < t.bytes.size()) {
        if (at > 0) {
            EXPECT_EQ(t.gaps.at(found.size() - 1), at) << "the gap before block " << found.size();
        }
        for (std::size_t i = 0; i < TAPE_LEADER; ++i) EXPECT_EQ(t.bytes.at(at + i), 0x55);
        at += TAPE_LEADER;
        EXPECT_EQ(t.bytes.at(at), 0x55);
        EXPECT_EQ(t.bytes.at(at + 1), 0x3C);
        const int type = t.bytes.at(at + 2);
        const std::size_t length = t.bytes.at(at + 3);
        unsigned sum = static_cast<unsigned>(type) + static_cast<unsigned>(length);
        for (std::size_t i = 0; i < length; ++i) sum += t.bytes.at(at + 4 + i);
        EXPECT_EQ(t.bytes.at(at + 4 + length), sum & 0xFF);
        EXPECT_EQ(t.bytes.at(at + 5 + length), 0x55);
        found.emplace_back(type, length);
        at += 6 + length;
    }
    EXPECT_EQ(t.gaps.size(), found.size() - 1);
    EXPECT_EQ(t.blocks, static_cast<int>(found.size()));
    return found;
}

TEST(TapeStream, BlocksAtTheEdgesOfABlock) {
    using Blocks = std::vector<std::pair<int, std::size_t>>;
    EXPECT_EQ(blocks_of(tape_stream(guess, "", ProgramForm::ASCII)), (Blocks{{0, 15}, {0xFF, 0}}));
    EXPECT_EQ(blocks_of(tape_stream(guess, "1 END\r", ProgramForm::ASCII)), (Blocks{{0, 15}, {1, 6}, {0xFF, 0}}));
    EXPECT_EQ(blocks_of(tape_stream(guess, std::string(255, 'A'), ProgramForm::ASCII)), (Blocks{{0, 15}, {1, 255}, {0xFF, 0}}));
    EXPECT_EQ(blocks_of(tape_stream(guess, std::string(256, 'A'), ProgramForm::ASCII)), (Blocks{{0, 15}, {1, 255}, {1, 1}, {0xFF, 0}}));
    EXPECT_EQ(blocks_of(tape_stream(guess, std::string(510, 'A'), ProgramForm::ASCII)), (Blocks{{0, 15}, {1, 255}, {1, 255}, {0xFF, 0}}));
}

// A tokenized program as CSAVE writes it: the flags 0 (tokenized, no gaps),
// one gap after the filename block, then a leader and the data blocks and
// the end-of-file block back to back.
TEST(TapeStream, ATokenizedProgramRunsOnWithNoGaps) {
    std::string data;
    for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 5);
    const Tape t = tape_stream(guess, data, ProgramForm::TOKENIZED);
    const unsigned char file[15] = {'G', 'U', 'E', 'S', 'S', ' ', ' ', ' ', 0x00, 0x00, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(t.bytes.data() + TAPE_LEADER + 4, file, 15), 0);
    const std::size_t after_name = TAPE_LEADER + 6 + 15;
    ASSERT_EQ(t.gaps, std::vector<std::size_t>{after_name});
    EXPECT_EQ(t.blocks, 4);
    std::size_t at = after_name;
    for (std::size_t i = 0; i < TAPE_LEADER; ++i) ASSERT_EQ(t.bytes.at(at + i), 0x55);
    at += TAPE_LEADER;
    std::string joined;
    std::vector<int> types;
    while (at < t.bytes.size()) {
        ASSERT_EQ(t.bytes.at(at), 0x55);
        ASSERT_EQ(t.bytes.at(at + 1), 0x3C);
        types.push_back(t.bytes.at(at + 2));
        const std::size_t length = t.bytes.at(at + 3);
        joined.append(reinterpret_cast<const char*>(t.bytes.data()) + at + 4, length);
        at += 6 + length;
    }
    EXPECT_EQ(at, t.bytes.size());
    EXPECT_EQ(types, (std::vector<int>{TAPE_DATA, TAPE_DATA, TAPE_END}));
    EXPECT_EQ(joined, data);
}

TEST(TapeStream, TheFilenameBlockAndTheDataInOrder) {
    std::string data;
    for (int i = 0; i < 600; ++i) data += static_cast<char>(i * 7);
    const Tape t = tape_stream(guess, data, ProgramForm::ASCII);
    const unsigned char file[15] = {'G', 'U', 'E', 'S', 'S', ' ', ' ', ' ', 0x00, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(t.bytes.data() + TAPE_LEADER + 4, file, 15), 0);
    std::string joined;
    std::size_t at = TAPE_LEADER + 6 + 15;
    while (at < t.bytes.size()) {
        at += TAPE_LEADER;
        const std::size_t length = t.bytes[at + 3];
        if (t.bytes[at + 2] == TAPE_DATA) joined.append(reinterpret_cast<const char*>(t.bytes.data()) + at + 4, length);
        at += 6 + length;
    }
    EXPECT_EQ(joined, data);
}

unsigned u32(const std::vector<unsigned char>& v, std::size_t at) {
    unsigned n = 0;
    for (std::size_t i = 0; i < 4; ++i) n |= static_cast<unsigned>(v[at + i]) << (8 * i);
    return n;
}

TEST(TapeSound, HeaderLengthSilencesAndTheFirstCycle) {
    const Tape t = tape_stream(guess, "1 END\r", ProgramForm::ASCII);
    const std::vector<unsigned char> wav = tape_wav(t);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u32(wav, 20), 1u | 1u << 16);      // PCM, mono
    EXPECT_EQ(u32(wav, 24), 44100u);
    EXPECT_EQ(u32(wav, 28), 44100u);
    EXPECT_EQ(u32(wav, 32), 1u | 8u << 16);      // 8 bits
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    const long long samples = tape_samples(t);
    EXPECT_EQ(u32(wav, 40), static_cast<unsigned>(samples));
    EXPECT_EQ(wav.size(), 44 + static_cast<std::size_t>(samples + (samples & 1)));

    // Every bit in eighths of a sample: 147 for a 1, 294 for a 0; each
    // silence is 22,050 samples.
    long long eighths = 4 * 8 * 22050;
    for (unsigned char b : t.bytes)
        for (int i = 0; i < 8; ++i) eighths += (b >> i) & 1 ? 147 : 294;
    EXPECT_EQ(samples, (eighths + 7) / 8);

    const unsigned char* s = wav.data() + 44;
    for (int i = 0; i < 22050; ++i) ASSERT_EQ(s[i], 128) << i;
    // The first byte 0x55 starts with a 1: a cycle of 18.375 samples rising
    // from the middle, then a 0 of 36.75.
    EXPECT_EQ(s[22050], 128);
    EXPECT_GT(s[22050 + 4], 240);  // near the peak a quarter cycle in
    EXPECT_LT(s[22050 + 14], 16);  // near the trough three quarters in
    EXPECT_GT(s[22050 + 19 + 9], 240); // the 0 bit's peak, a quarter of 36.75 samples after 18.375
    for (long long i = samples - 22050; i < samples; ++i) ASSERT_EQ(s[i], 128) << i;
}

} // namespace
} // namespace vpx
