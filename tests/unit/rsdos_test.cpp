// The RS-DOS format in memory: disk names, the damage check and the put.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk/rsdos.hpp"

namespace vpx {
namespace {

constexpr std::size_t FAT = (17 * 18 + 1) * 256;
constexpr std::size_t DIR = (17 * 18 + 2) * 256;

std::size_t granule_at(int g) { return (static_cast<std::size_t>(g / 2 + (g >= 34 ? 1 : 0)) * 18 + static_cast<std::size_t>(g % 2) * 9) * 256; }

struct Disk {
    std::vector<unsigned char> b = std::vector<unsigned char>(DISK_SIZE);
    Disk() { disk_format(b.data()); }
    unsigned char& fat(int g) { return b[FAT + static_cast<std::size_t>(g)]; }
    unsigned char* entry(int e) { return b.data() + DIR + static_cast<std::size_t>(e) * 32; }
    // A file entry as Disk BASIC writes it, its granules chained as given.
    void file(int e, const char* name11, std::vector<int> chain, int last_sectors, int last_bytes) {
        unsigned char* d = entry(e);
        std::memcpy(d, name11, 11);
        d[11] = 0;
        d[12] = 0xFF;
        d[13] = static_cast<unsigned char>(chain.empty() ? 0 : chain[0]);
        d[14] = static_cast<unsigned char>(last_bytes >> 8);
        d[15] = static_cast<unsigned char>(last_bytes & 0xFF);
        std::memset(d + 16, 0, 16);
        for (std::size_t i = 0; i < chain.size(); ++i)
            fat(chain[i]) = static_cast<unsigned char>(i + 1 < chain.size() ? chain[i + 1] : 0xC0 + last_sectors);
    }
};

TEST(DiskNames, OutputNamesAsTheDiskHoldsThem) {
    struct Case {
        const char* host;
        const char* disk; // nullptr: does not fit
    } cases[] = {
        {"guess.bas", "GUESS   BAS"}, {"GUESS", "GUESS      "}, {"A.B", "A       B  "},
        {"12345678.123", "12345678123"}, {"_-!#%&().@", "_-!#%&()@  "}, {"123456789.BAS", nullptr},
        {"GUESS.BASX", nullptr}, {".BAS", nullptr}, {"GUESS.", nullptr}, {"", nullptr}, {"A.B.C", nullptr},
        {"MY GAME.BAS", nullptr}, {"GAME$.BAS", nullptr}, {"CAF\xc3\x89.BAS", nullptr},
    };
    for (const Case& c : cases) {
        char name[DISK_NAME];
        const bool fits = disk_file_name(c.host, name);
        ASSERT_EQ(fits, c.disk != nullptr) << c.host;
        if (fits) {
            EXPECT_EQ(std::string(name, DISK_NAME), c.disk) << c.host;
        }
    }
    EXPECT_EQ(disk_name_text("GUESS   BAS"), "GUESS.BAS");
    EXPECT_EQ(disk_name_text("GUESS      "), "GUESS");
}

TEST(DiskDamage, AnEmptyDiskAndOrphanGranulesAreSound) {
    Disk d;
    EXPECT_EQ(disk_damage(d.b.data()), "");
    d.file(0, "ONE     BAS", {0, 1}, 3, 100);
    d.file(1, "EMPTY   BAS", {2}, 0, 0);
    d.fat(40) = 0xC1; // allocated to no file: what imgtool leaves behind
    // A deleted entry and anything after a never-used one are not files.
    d.file(3, "AFTER   BAS", {0}, 1, 1);
    d.entry(2)[0] = 0xFF;
    EXPECT_EQ(disk_damage(d.b.data()), "");
}

TEST(DiskDamage, EachFaultIsNamed) {
    struct Case {
        const char* what;
        void (*make)(Disk&);
        const char* message;
    } cases[] = {
        {"first granule out of range", [](Disk& d) { d.file(0, "A       BAS", {}, 1, 1), d.entry(0)[13] = 68; },
         "A.BAS starts at granule 68, past the last granule 67"},
        {"next granule out of range", [](Disk& d) { d.file(0, "A       BAS", {5}, 1, 1), d.fat(5) = 0x50; },
         "granule 5 of A.BAS holds 0x50, which is no granule and no last granule"},
        {"too many sectors", [](Disk& d) { d.file(0, "A       BAS", {5}, 10, 1); },
         "granule 5 of A.BAS holds 0xCA, which is no granule and no last granule"},
        {"a loop", [](Disk& d) { d.file(0, "A       BAS", {5, 6}, 1, 1), d.fat(6) = 5; },
         "the granules of A.BAS run in a loop at granule 5"},
        {"into a free granule", [](Disk& d) { d.file(0, "A       BAS", {5, 6}, 1, 1), d.fat(6) = 0xFF; },
         "the granules of A.BAS run into granule 6, which is free"},
        {"a shared granule",
         [](Disk& d) { d.file(0, "A       BAS", {5, 6}, 1, 1), d.file(1, "B          ", {7, 6}, 1, 1); },
         "B and A.BAS share granule 6"},
        {"bytes past the sector", [](Disk& d) { d.file(0, "A       BAS", {5}, 2, 257); },
         "A.BAS ends in 2 sectors of its last granule and 257 bytes of its last sector, which do not fit"},
        {"bytes without a sector", [](Disk& d) { d.file(0, "A       BAS", {5}, 0, 12); },
         "A.BAS ends in 0 sectors of its last granule and 12 bytes of its last sector, which do not fit"},
    };
    for (const Case& c : cases) {
        Disk d;
        c.make(d);
        EXPECT_EQ(disk_damage(d.b.data()), c.message) << c.what;
    }
}

TEST(DiskPut, AFreshDiskTakesTheLowestGranulesAndTheFirstEntry) {
    Disk d;
    const std::string data(2304 + 300, 'X'); // a granule, then two sectors with 44 bytes in the last
    char name[DISK_NAME];
    ASSERT_TRUE(disk_file_name("GUESS.BAS", name));
    const DiskPut put = disk_put(d.b.data(), name, data, ProgramForm::ASCII);
    ASSERT_TRUE(put.done);
    EXPECT_EQ(put.needed, 2);
    EXPECT_EQ(d.fat(0), 1);
    EXPECT_EQ(d.fat(1), 0xC2);
    EXPECT_EQ(d.fat(2), 0xFF);
    const unsigned char entry[16] = {'G', 'U', 'E', 'S', 'S', ' ', ' ', ' ', 'B', 'A', 'S', 0, 0xFF, 0, 0, 44};
    EXPECT_EQ(std::memcmp(d.entry(0), entry, 16), 0);
    EXPECT_EQ(d.entry(1)[0], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.b.data() + granule_at(0)), 2304), std::string(2304, 'X'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.b.data() + granule_at(1)), 300), std::string(300, 'X'));
    EXPECT_EQ(d.b[granule_at(1) + 300], 0xFF); // the rest of the last sector is left as it was
    EXPECT_EQ(disk_damage(d.b.data()), "");
}

// A tokenized program: its entry's ASCII flag 0, its bytes (the disk form)
// as they stand.
TEST(DiskPut, ATokenizedProgram) {
    Disk d;
    const std::string data("\xFF\x00\x02\x00\x00", 5);
    char name[DISK_NAME];
    ASSERT_TRUE(disk_file_name("GUESS.BAS", name));
    ASSERT_TRUE(disk_put(d.b.data(), name, data, ProgramForm::TOKENIZED).done);
    const unsigned char entry[16] = {'G', 'U', 'E', 'S', 'S', ' ', ' ', ' ', 'B', 'A', 'S', 0, 0x00, 0, 0, 5};
    EXPECT_EQ(std::memcmp(d.entry(0), entry, 16), 0);
    EXPECT_EQ(d.fat(0), 0xC1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.b.data() + granule_at(0)), 5), data);
    EXPECT_EQ(disk_damage(d.b.data()), "");
}

TEST(DiskPut, EntriesPastTheFirstNeverUsedOneStayNoFiles) {
    Disk d;
    // Entry 0 never used; entries 1 and 2 hold old files, one of them damaged
    // (its chain runs into a free granule), that Disk BASIC never reads.
    d.file(1, "OLD     BAS", {5}, 1, 10);
    d.file(2, "BROKEN  BAS", {7}, 1, 10);
    d.fat(7) = 0xFF;
    d.entry(0)[0] = 0xFF;
    EXPECT_EQ(disk_damage(d.b.data()), "");
    char name[DISK_NAME];
    ASSERT_TRUE(disk_file_name("NEW.BAS", name));
    ASSERT_TRUE(disk_put(d.b.data(), name, "10 END\r", ProgramForm::ASCII).done);
    EXPECT_EQ(std::memcmp(d.entry(0), "NEW     BAS", 11), 0);
    EXPECT_EQ(d.entry(1)[0], 0xFF); // the first never-used entry now
    EXPECT_EQ(d.entry(2)[0], 'B');  // left as it was, and still no file
    EXPECT_EQ(disk_damage(d.b.data()), "");
    // A second program takes entry 1 and marks entry 2.
    ASSERT_TRUE(disk_file_name("TWO.BAS", name));
    ASSERT_TRUE(disk_put(d.b.data(), name, "10 END\r", ProgramForm::ASCII).done);
    EXPECT_EQ(std::memcmp(d.entry(1), "TWO     BAS", 11), 0);
    EXPECT_EQ(d.entry(2)[0], 0xFF);
    EXPECT_EQ(disk_damage(d.b.data()), "");
}

TEST(DiskPut, SizesAtTheEdgesOfSectorsAndGranules) {
    struct Case {
        std::size_t size;
        int granules;
        unsigned char last;
        int tail;
    } cases[] = {{0, 1, 0xC0, 0}, {1, 1, 0xC1, 1}, {256, 1, 0xC1, 256}, {257, 1, 0xC2, 1},
                 {2304, 1, 0xC9, 256}, {2305, 2, 0xC1, 1}};
    for (const Case& c : cases) {
        Disk d;
        char name[DISK_NAME];
        ASSERT_TRUE(disk_file_name("P", name));
        const DiskPut put = disk_put(d.b.data(), name, std::string(c.size, 'A'), ProgramForm::ASCII);
        ASSERT_TRUE(put.done) << c.size;
        EXPECT_EQ(put.needed, c.granules) << c.size;
        EXPECT_EQ(d.fat(c.granules - 1), c.last) << c.size;
        EXPECT_EQ(d.entry(0)[14] * 256 + d.entry(0)[15], c.tail) << c.size;
    }
}

TEST(DiskPut, AReplacedFileFreesItsGranulesAndKeepsItsEntry) {
    Disk d;
    d.file(0, "OTHER   BAS", {0}, 1, 10);
    d.entry(1)[0] = 0; // a deleted entry before the file
    d.file(2, "GUESS   BAS", {1, 2, 3}, 4, 20);
    d.fat(4) = 0xC1; // an orphan stays allocated
    const std::vector<unsigned char> before = d.b;
    char name[DISK_NAME];
    ASSERT_TRUE(disk_file_name("guess.bas", name));
    const DiskPut put = disk_put(d.b.data(), name, std::string(10, 'N'), ProgramForm::ASCII);
    ASSERT_TRUE(put.done);
    EXPECT_EQ(d.entry(2)[13], 1);  // the lowest free granule, one of its own
    EXPECT_EQ(d.fat(1), 0xC1);
    EXPECT_EQ(d.fat(2), 0xFF);
    EXPECT_EQ(d.fat(3), 0xFF);
    EXPECT_EQ(d.fat(4), 0xC1);
    EXPECT_EQ(d.entry(1)[0], 0);
    EXPECT_EQ(std::memcmp(d.b.data() + granule_at(0), before.data() + granule_at(0), 2304), 0);
    EXPECT_EQ(std::memcmp(d.entry(0), before.data() + DIR, 32), 0);
}

TEST(DiskPut, NoRoomChangesNothing) {
    Disk d;
    for (int g = 0; g < 67; ++g) d.fat(g) = 0xC1; // one granule free
    d.file(0, "OLD     BAS", {67}, 1, 1);
    std::vector<unsigned char> before = d.b;
    char name[DISK_NAME];
    ASSERT_TRUE(disk_file_name("NEW.BAS", name));
    DiskPut put = disk_put(d.b.data(), name, std::string(2305, 'A'), ProgramForm::ASCII);
    EXPECT_FALSE(put.done);
    EXPECT_EQ(put.needed, 2);
    EXPECT_EQ(put.free, 0);
    EXPECT_EQ(d.b, before);
    // The old file's own granule counts as free for it.
    ASSERT_TRUE(disk_file_name("OLD.BAS", name));
    put = disk_put(d.b.data(), name, std::string(2305, 'A'), ProgramForm::ASCII);
    EXPECT_FALSE(put.done);
    EXPECT_EQ(put.free, 1);
    EXPECT_EQ(d.b, before);

    Disk full;
    for (int e = 0; e < DISK_ENTRIES; ++e) full.file(e, "F          ", {}, 0, 0), full.entry(e)[13] = 0xFF;
    full.fat(0) = 0xFF;
    before = full.b;
    ASSERT_TRUE(disk_file_name("NEW.BAS", name));
    put = disk_put(full.b.data(), name, "X", ProgramForm::ASCII);
    EXPECT_FALSE(put.done);
    EXPECT_TRUE(put.no_entry);
    EXPECT_EQ(full.b, before);
}

} // namespace
} // namespace vpx
