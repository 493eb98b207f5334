// The cassette format of Color BASIC, as far as volpex needs it: the name of
// a program on tape, the byte stream that CSAVE writes for a BASIC program,
// tokenized or ASCII (what a .cas file holds), that stream as sound (a .wav
// file), and the files of a stream read back.
// Everything here works in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "basic/program.hpp"

namespace vpx {

inline constexpr std::size_t TAPE_NAME = 8;         // blank-padded, no extension
inline constexpr std::size_t TAPE_LEADER = 128;     // bytes of 0x55 before a block
inline constexpr std::size_t TAPE_BLOCK_DATA = 255; // the most data bytes of a block
// The longest program volpex puts on a tape: 1,024 data blocks, far more
// than a CoCo's memory holds, and at most about 50 minutes of sound.
inline constexpr std::size_t TAPE_MOST = 1024 * TAPE_BLOCK_DATA; // 261,120 bytes
inline constexpr int TAPE_RATE = 44100;             // sound: samples a second

// The block types.
inline constexpr unsigned char TAPE_FILENAME = 0x00;
inline constexpr unsigned char TAPE_DATA = 0x01;
inline constexpr unsigned char TAPE_END = 0xFF;

// The tape name of a host file name (its last path component): the part
// before the first dot, upper-cased and blank-padded; false when it is not
// 1-8 characters of A-Z, 0-9 and _ - ! # % & ( ) @.
bool tape_file_name(std::string_view host, char (&name)[TAPE_NAME]);

// A tape name as it is written: "GUESS".
std::string tape_name_text(const char (&name)[TAPE_NAME]);

// The stream of a BASIC program: a leader and the filename block (name,
// file type 0x00, the ASCII flag and the gap flag, four address bytes
// 0x00), then the data blocks of 255 bytes (the last one shorter; empty data
// has none) and the end-of-file block. A tokenized program (CSAVE "X"): the
// flags 0x00, a gap and a leader after the filename block, then the data
// blocks and the end-of-file block back to back, as the motor runs on. An
// ASCII one (CSAVE "X",A): the flags 0xFF, and a gap and a leader before
// every data block and the end-of-file block. A block is 0x55 0x3C, its
// type, its length, its data, the sum of type, length and data modulo 256,
// and 0x55.
struct Tape {
    std::vector<unsigned char> bytes; // the stream: what a .cas file holds
    std::vector<std::size_t> gaps;    // the sound's gaps, each before bytes[gaps[i]]
    int blocks = 0;                   // filename, data and end-of-file blocks
};
Tape tape_stream(const char (&name)[TAPE_NAME], std::string_view data, ProgramForm form);

// A file on a tape, as a stream holds it: its name, the file type, ASCII
// flag and gap flag of its filename block, and the data of its data blocks.
struct TapeFile {
    std::string name;
    unsigned char type = 0;
    unsigned char ascii = 0;
    unsigned char gaps = 0;
    std::vector<unsigned char> data;
};

// The files of a stream (a .cas file's bytes): each a filename block, its
// data blocks and an end-of-file block, found after the leaders (any run of
// 0x55) and read with their sync bytes, lengths and checksums. false with
// what is wrong in `fault` (a block cut short, a checksum that does not add
// up, a data block outside a file, a file with no end).
bool tape_files(const unsigned char* stream, std::size_t size, std::vector<TapeFile>& files, std::string& fault);

// The sound of a stream: mono 8-bit unsigned PCM at TAPE_RATE, each bit one
// cycle of a sine (2,400 Hz for 1, 1,200 Hz for 0; least significant bit
// first), rising from the middle level; half a second of silence at the
// start, at every gap and at the end. tape_samples is its length in
// samples, tape_wav the whole .wav file.
long long tape_samples(const Tape& tape);
std::vector<unsigned char> tape_wav(const Tape& tape);

} // namespace vpx
