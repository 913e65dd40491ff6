#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/diffraction.h"
#include "core/rad_table.h"
#include "tests/fake_controls.h"

namespace diffraction {
namespace {

std::string records(int count, const std::string& line = "1 2 3") {
    std::string s;
    for (int k = 0; k < count; ++k) s += line + "\n";
    return s;
}

// The message of the error that reading `text` raises, or "" when it reads.
std::string readError(const std::string& text) {
    auto S = std::make_unique<State>();
    std::istringstream in(text);
    try {
        readRadTable(in, *S, "RAD635.DAT");
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(RadTable, ReadsExactly635Records) {
    auto S = std::make_unique<State>();
    std::string text = "7,-8 32767\n" + records(633) + "-32768 0 +5\n" + records(65, "9 9 9");
    std::istringstream in(text);
    readRadTable(in, *S, "RAD635.DAT");
    EXPECT_EQ(S->RAD(1, 1), 7);
    EXPECT_EQ(S->RAD(1, 2), -8);
    EXPECT_EQ(S->RAD(1, 3), 32767);
    EXPECT_EQ(S->RAD(635, 1), -32768);
    EXPECT_EQ(S->RAD(635, 3), 5);
    EXPECT_EQ(S->RAD(636, 1), 0);  // the 700-record file's rows beyond 635 are never read
    EXPECT_EQ(S->RAD(0, 2), 0);
    EXPECT_EQ(S->N, 636);
}

TEST(RadTable, SeparatorsMixFreely) {
    const std::string layouts[] = {"1, 2 3\n", "1,2,3\n", "1\n2\n3\n", "  1\t2 ,3\r\n", "1 ,2, 3,\n",
                                   // leading zeros, however many, do not make a field too long
                                   std::string(30, '0') + "1 +" + std::string(30, '0') + "2 0003\n"};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout);
        auto S = std::make_unique<State>();
        std::istringstream in(records(634) + layout);
        readRadTable(in, *S, "RAD635.DAT");
        EXPECT_EQ(S->RAD(635, 1), 1);
        EXPECT_EQ(S->RAD(635, 2), 2);
        EXPECT_EQ(S->RAD(635, 3), 3);
    }
}

TEST(RadTable, BrokenTextsNameTheProblem) {
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty file", "", "RAD635.DAT ends at record 1 of 635 (field 1 is missing)"},
        {"634 records", records(634), "RAD635.DAT ends at record 635 of 635 (field 1 is missing)"},
        {"short last record", records(634) + "1 2", "ends at record 635 of 635 (field 3 is missing)"},
        {"word in the middle", records(300) + "1 x2 3\n" + records(334),
         "RAD635.DAT: record 301 of 635, field 2 \"x2\" is not a whole number"},
        {"above the range", "32768 0 0\n" + records(634), "record 1 of 635, field 1 \"32768\" is outside -32768..32767"},
        {"below the range", "0 0 -32769\n" + records(634), "field 3 \"-32769\" is outside -32768..32767"},
        {"fraction", "1.5 0 0\n" + records(634), "field 1 \"1.5\" is not a whole number"},
        {"quoted", "\"1\" 0 0\n" + records(634), "field 1 \"\\x221\\x22\" is not a whole number"},
        {"two commas", "1,,2 3\n" + records(634), "record 1 of 635, field 2 is empty"},
        {"plus before minus", records(5) + "+-21220 0 0\n" + records(629),
         "record 6 of 635, field 1 \"+-21220\" is not a whole number"},
        {"zeros then a letter, quoted as written", std::string(30, '0') + "x 0 0\n" + records(634),
         "field 1 \"000000000000...\" is not a whole number"},
        {"binary", std::string("\x00\xff\x01 ", 4) + records(635), "field 1 \"\\x00\\xFF\\x01\" is not a whole number"},
        {"huge number", std::string(100000, '9'), "field 1 \"999999999999...\" is outside -32768..32767"},
        {"huge word", std::string(100000, 'a'), "field 1 \"aaaaaaaaaaaa...\" is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = readError(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

struct LoadRad : ::testing::Test {
    std::filesystem::path old = std::filesystem::current_path();
    // The process id keeps two suites that run at once on one machine out of each other's way.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("load_rad_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeControls controls;
    std::unique_ptr<Diffraction> d = std::make_unique<Diffraction>(controls);

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "here");
        std::filesystem::create_directories(dir / "data");
        std::filesystem::current_path(dir / "here");
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string error() {
        try {
            d->LOAD_RAD();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(LoadRad, CurrentDirectoryComesFirst) {
    write(dir / "here" / "RAD635.DAT", records(635, "1 1 1"));
    write(dir / "data" / "RAD635.DAT", records(635, "2 2 2"));
    d->dataFolders = {dir / "data"};
    EXPECT_EQ(error(), "");
    EXPECT_EQ(d->S.RAD(635, 3), 1);
}

TEST_F(LoadRad, FallsBackToTheDataFolders) {
    write(dir / "data" / "RAD635.DAT", records(635, "2 2 2"));
    d->dataFolders = {dir / "nowhere", dir / "data"};
    EXPECT_EQ(error(), "");
    EXPECT_EQ(d->S.RAD(1, 1), 2);
}

TEST_F(LoadRad, MissingFileNamesEveryFolderLookedIn) {
    d->dataFolders = {dir / "data"};
    const std::string message = error();
    EXPECT_NE(message.find("RAD635.DAT was not found"), std::string::npos) << message;
    EXPECT_NE(message.find((dir / "here").string()), std::string::npos) << message;
    EXPECT_NE(message.find((dir / "data").string()), std::string::npos) << message;
}

TEST_F(LoadRad, AFolderLookedInTwiceIsNamedOnce) {
    d->dataFolders = {dir / "here", dir / "data" / ".." / "here"};
    const std::string message = error();
    const std::string here = (dir / "here").string();
    EXPECT_EQ(message.find(here), message.rfind(here)) << message;
}

TEST_F(LoadRad, AFolderOfThatNameIsNoFile) {
    std::filesystem::create_directories(dir / "here" / "RAD635.DAT");
    EXPECT_NE(error().find("is a folder"), std::string::npos);
}

TEST_F(LoadRad, BrokenFileIsReportedNotSkipped) {
    write(dir / "here" / "RAD635.DAT", records(634));
    write(dir / "data" / "RAD635.DAT", records(635));
    d->dataFolders = {dir / "data"};
    const std::string message = error();
    EXPECT_NE(message.find("RAD635.DAT in " + (dir / "here").string() + " ends at record 635"),
              std::string::npos)
        << message;
}

}  // namespace
}  // namespace diffraction
