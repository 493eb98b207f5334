// The import of tokenized programs: a listed line cut into pieces where its
// tokens are (a keyword exactly where a token is, the CoCo's own packed
// lines), and the program found in a file by its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/program.hpp"
#include "basic/tokens.hpp"
#include "cassette/tape.hpp"
#include "disk/rsdos.hpp"
#include "import/import.hpp"

namespace vpx {
namespace {

// The pieces of a crunched line as "KIND:text" joined by blanks.
std::string pieces_of(const std::vector<unsigned char>& line) {
    std::string text;
    std::size_t bad = 0;
    std::vector<TokenSpan> spans;
    EXPECT_TRUE(list_line(line.data(), line.size(), text, bad, &spans));
    std::vector<Piece> pieces;
    crunch(text, &spans, pieces);
    std::string out;
    for (const Piece& p : pieces) {
        if (!out.empty()) out += ' ';
        constexpr const char* KINDS[] = {"_", "K", "N", "#", "&", "S", "R", "D", "C"};
        out += KINDS[static_cast<int>(p.kind)];
        out += ':';
        out += std::string(p.text);
    }
    return out;
}

std::vector<unsigned char> bytes(std::initializer_list<int> b) {
    std::vector<unsigned char> out;
    for (int x : b) out.push_back(static_cast<unsigned char>(x));
    return out;
}
std::vector<unsigned char> with(std::vector<unsigned char> a, std::string_view text) {
    a.insert(a.end(), text.begin(), text.end());
    return a;
}

TEST(ImportTokens, KeywordsExactlyWhereTheTokensAre) {
    // ON S GOTO 35 packed: ONSGOTO35, which a text would read as ON and the name SGOTO35.
    EXPECT_EQ(pieces_of(with(bytes({0x88}), "S")), "K:ON N:S");
    std::vector<unsigned char> line = with(bytes({0x88}), "S");
    line.insert(line.end(), {0x81, 0xA5});
    line = with(line, "35,45");
    EXPECT_EQ(pieces_of(line), "K:ON N:S K:GOTO #:35 C:, #:45");
    // GO TO with its blank stays two keywords.
    EXPECT_EQ(pieces_of(with(bytes({0x81, 0x20, 0xA5}), "10")), "K:GO _:  K:TO #:10");
    // IFJ THENK=J: the name J ends where THEN begins.
    line = with(bytes({0x85}), "J");
    line.insert(line.end(), {0xA7});
    line = with(line, "K");
    EXPECT_EQ(pieces_of(line), "K:IF N:J K:THEN N:K");
    // LOAD and the letter M are LOADM, DEF and USR are DEFUSR, as a text's words are.
    EXPECT_EQ(pieces_of(with(bytes({0xD3}), "M\"X\"")), "K:LOADM S:\"X\"");
    EXPECT_EQ(pieces_of(with(bytes({0xB9, 0xFF, 0x83}), "0=1")), "K:DEFUSR #:0 C:= #:1");
    // A number's exponent, its sign a token.
    line = with(bytes({}), "A");
    line.push_back(0xB3);
    line = with(line, "1E");
    line.push_back(0xAC);
    line = with(line, "3");
    EXPECT_EQ(pieces_of(line), "N:A C:= #:1E-3");
    // DATA items end at the colon LIST leaves out before ELSE.
    line = with(bytes({0x86}), " 1,2");
    line.insert(line.end(), {0x3A, 0x84});
    line = with(line, " 5");
    EXPECT_EQ(pieces_of(line), "K:DATA _:  D:1,2 K:ELSE _:  #:5");
    // ' and its comment, the stored colon left out.
    line = with(bytes({}), "A");
    line.insert(line.end(), {0xB3, '1', 0x3A, 0x83});
    line = with(line, "GOTO 10");
    EXPECT_EQ(pieces_of(line), "N:A C:= #:1 K:' R:GOTO 10");
}

TEST(ImportTokens, TheProgramInAFileFoundByItsBytes) {
    std::vector<unsigned char> program;
    TokenizeFault tf;
    ASSERT_TRUE(tokenize_program("10 PRINT 1\n20 GOTO 10\n", program, tf));
    const std::vector<unsigned char> file = disk_form(program);
    const auto view = [](const std::vector<unsigned char>& b) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    };
    ImportedForm form;
    std::string ascii, found_as, why;
    std::vector<unsigned char> got;

    EXPECT_TRUE(program_in_file(view(file), "", form, ascii, got, found_as, why)) << why;
    EXPECT_EQ(form, ImportedForm::TOKENIZED);
    EXPECT_EQ(got, program);
    EXPECT_TRUE(program_in_file(view(program), "", form, ascii, got, found_as, why)) << why;
    EXPECT_EQ(form, ImportedForm::TOKENIZED);
    EXPECT_EQ(got, program);
    EXPECT_TRUE(program_in_file("10 PRINT 1\n", "", form, ascii, got, found_as, why));
    EXPECT_EQ(form, ImportedForm::TEXT);
    EXPECT_FALSE(is_coco_file("10 PRINT 1\n"));
    EXPECT_TRUE(is_coco_file(view(file)));
    EXPECT_TRUE(is_coco_file(view(program)));

    // The length counted with the 3 bytes before the program, as some writers do, is taken too.
    std::vector<unsigned char> counted = file;
    counted[2] = static_cast<unsigned char>(counted[2] + 3);
    EXPECT_TRUE(program_in_file(view(counted), "", form, ascii, got, found_as, why)) << why;
    std::vector<unsigned char> wrong = file;
    wrong[2] = static_cast<unsigned char>(wrong[2] + 1);
    EXPECT_FALSE(program_in_file(view(wrong), "", form, ascii, got, found_as, why));
    EXPECT_EQ(why, "no BASIC program the CoCo can load: its length says 21 bytes, and 20 follow it");
    EXPECT_FALSE(program_in_file(view(file), "GUESS", form, ascii, got, found_as, why));

    // A disk image with a tokenized and an ASCII program.
    std::vector<unsigned char> image(DISK_SIZE);
    disk_format(image.data());
    char name[DISK_NAME];
    ASSERT_TRUE(disk_file_name("GUESS.BAS", name));
    ASSERT_TRUE(disk_put(image.data(), name, view(file), ProgramForm::TOKENIZED).done);
    ASSERT_TRUE(disk_file_name("TEXT.BAS", name));
    ASSERT_TRUE(disk_put(image.data(), name, "10 END\r", ProgramForm::ASCII).done);
    EXPECT_TRUE(program_in_file(view(image), "guess.bas", form, ascii, got, found_as, why)) << why;
    EXPECT_EQ(form, ImportedForm::TOKENIZED);
    EXPECT_EQ(got, program);
    EXPECT_EQ(found_as, "GUESS.BAS on the disk image");
    EXPECT_TRUE(program_in_file(view(image), "TEXT.BAS", form, ascii, got, found_as, why)) << why;
    EXPECT_EQ(form, ImportedForm::ASCII);
    EXPECT_EQ(ascii, "10 END\r");
    EXPECT_FALSE(program_in_file(view(image), "", form, ascii, got, found_as, why));
    EXPECT_EQ(why, "name the program on the disk image after a comma (IMAGE,NAME.BAS); its BASIC programs: GUESS.BAS, "
                   "TEXT.BAS");
    EXPECT_FALSE(program_in_file(view(image), "NOPE.BAS", form, ascii, got, found_as, why));
    EXPECT_EQ(why, "NOPE.BAS is not on the disk image; its BASIC programs: GUESS.BAS, TEXT.BAS");

    // A tape with an ASCII program and a tokenized one: the first BASIC program, or the one named.
    char tape_name[TAPE_NAME];
    ASSERT_TRUE(tape_file_name("FIRST", tape_name));
    Tape first = tape_stream(tape_name, "10 END\r", ProgramForm::ASCII);
    ASSERT_TRUE(tape_file_name("SECOND", tape_name));
    const Tape second = tape_stream(tape_name, view(program), ProgramForm::TOKENIZED);
    first.bytes.insert(first.bytes.end(), second.bytes.begin(), second.bytes.end());
    EXPECT_TRUE(program_in_file(view(first.bytes), "", form, ascii, got, found_as, why)) << why;
    EXPECT_EQ(form, ImportedForm::ASCII);
    EXPECT_EQ(found_as, "FIRST on the tape");
    EXPECT_TRUE(program_in_file(view(first.bytes), "SECOND", form, ascii, got, found_as, why)) << why;
    EXPECT_EQ(form, ImportedForm::TOKENIZED);
    EXPECT_EQ(got, program);
    EXPECT_FALSE(program_in_file(view(first.bytes), "THIRD", form, ascii, got, found_as, why));
    EXPECT_EQ(why, "THIRD is not on the tape; its BASIC programs: FIRST, SECOND");
    first.bytes[TAPE_LEADER + 10] ^= 1;
    EXPECT_FALSE(program_in_file(view(first.bytes), "", form, ascii, got, found_as, why));
    EXPECT_EQ(why, "the tape is damaged: the checksum of the block at byte 128 does not add up");
}

} // namespace
} // namespace vpx
