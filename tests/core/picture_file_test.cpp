// The saved picture read back with zlib, apart from the writer: its size, pixels and chunks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <string>

#include "core/control_events.h"
#include "core/picture_file.h"
#include "support/scene_fixture.h"

namespace diffraction {
namespace {

struct Chunks {
    std::map<std::string, std::string> text;  // keyword -> the rest of the chunk
    std::string header, data;
    bool crcsRight = true;
};

Chunks read(const png::Bytes& file) {
    Chunks c;
    EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) |
                                     (file[at + 2] << 8) | file[at + 3];
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        const std::string body(file.begin() + at + 8, file.begin() + at + 8 + length);
        const std::uint32_t stored = (std::uint32_t{file[at + 8 + length]} << 24) |
                                     (file[at + 9 + length] << 16) | (file[at + 10 + length] << 8) |
                                     file[at + 11 + length];
        c.crcsRight &= stored == ::crc32(0, file.data() + at + 4, length + 4);
        if (type == "IHDR") c.header = body;
        if (type == "IDAT") c.data += body;
        if (type == "tEXt" || type == "iTXt") {
            const auto zero = body.find('\0');
            c.text[type + ":" + body.substr(0, zero)] = body.substr(zero + 1);
        }
        at += 12 + length;
    }
    return c;
}

TEST(PictureFile, NamesFromTheSettings) {
    Experiment e;
    EXPECT_EQ(pictureName(Plane::Screen, e), "дифракция-500ТГц-высота250.png");
    e.frequency = "99.5";
    e.height = 100;
    EXPECT_EQ(pictureName(Plane::Screen, e), "дифракция-497.5ТГц-высота100.png");
    e.white = 1;
    EXPECT_EQ(pictureName(Plane::Screen, e), "дифракция-белый-высота100.png");
    e.sources = {{90, 100}, {110, 100}};
    EXPECT_EQ(pictureName(Plane::Sources, e), "дифракция-источники-2.png");
}

struct Saved : ::testing::Test, SceneFixture {
    ControlEvents events{*d, controls};
    void SetUp() override {
        d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
        ASSERT_EQ(events.handle(Control::Form), Outcome::Completed);
        ASSERT_EQ(events.handle(Control::Experiment, "v1_st=2_s=90.100,110.100"),
                  Outcome::Completed);
    }
};

TEST_F(Saved, ThePlaneEnlargedByFourWithItsSettingsInside) {
    for (const Plane plane : {Plane::Screen, Plane::Sources}) {
        SCOPED_TRACE(plane == Plane::Screen ? "screen" : "sources");
        const Surface& shown = plane == Plane::Screen ? d->Pic2 : d->Pic1;
        const std::optional<PictureFile> file = events.picture(plane);
        ASSERT_TRUE(file);
        const Chunks c = read(file->png);
        EXPECT_TRUE(c.crcsRight);
        ASSERT_EQ(c.header.size(), 13u);
        EXPECT_EQ(c.header.substr(0, 8), std::string("\0\0\x03\x20\0\0\x03\x20", 8)) << "800 x 800";
        EXPECT_EQ(c.header.substr(8), std::string("\x08\x02\0\0\0", 5)) << "8-bit RGB";
        EXPECT_EQ(c.text.at("tEXt:Experiment"), "v1_f=100_h=250_st=2_b=50_w=0_s=90.100,110.100");
        const std::string words = c.text.at("iTXt:Description");
        EXPECT_EQ(words.substr(0, 3), std::string("\0\0ru\0", 3)) << "uncompressed, in Russian";
        EXPECT_NE(words.find("Источников 2: (90, 100), (110, 100)"), std::string::npos) << words;
        EXPECT_NE(words.find("частота 500 ТГц"), std::string::npos) << words;

        std::string raw(800 * 2401, '\xFF');
        uLongf size = raw.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                             reinterpret_cast<const Bytef*>(c.data.data()), c.data.size()),
                  Z_OK);
        ASSERT_EQ(size, raw.size());
        int wrong = 0;
        for (int y = 0; y < 800; ++y) {
            wrong += raw[y * 2401] != 0;  // filter: none
            for (int x = 0; x < 800; ++x) {
                const Colour want = shown.Point(30 + x / 4, 30 + y / 4);
                const auto* p = reinterpret_cast<const unsigned char*>(&raw[y * 2401 + 1 + 3 * x]);
                wrong += p[0] != redOf(want) || p[1] != greenOf(want) || p[2] != blueOf(want);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The screen plane's file is named from the picture it holds, not from a frequency typed or a box
// changed since; with no computed picture on the screen there is nothing to save, and the
// status line says so until the next run.
TEST_F(Saved, TheScreenPlanesFileTellsItsPicture) {
    const struct {
        const char* change;
        const char* name;
        const char* experiment;
    } rows[] = {
        {"", "дифракция-500ТГц-высота250.png", "v1_f=100_h=250_st=2_b=50_w=0_s=90.100,110.100"},
        {"Text1 90", "дифракция-500ТГц-высота250.png",
         "v1_f=100_h=250_st=2_b=50_w=0_s=90.100,110.100"},
        {"Check1 1", "дифракция-500ТГц-высота250.png",
         "v1_f=100_h=250_st=2_b=50_w=0_s=90.100,110.100"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        ASSERT_EQ(events.handle(Control::Experiment, "v1_st=2_s=90.100,110.100"),
                  Outcome::Completed);
        if (std::string_view(row.change) == "Text1 90") {
            controls.text1 = "90";
            ASSERT_EQ(events.handle(Control::Text1), Outcome::Completed);
        } else if (std::string_view(row.change) == "Check1 1") {
            controls.check1 = 1;
            ASSERT_EQ(events.handle(Control::Check1), Outcome::Completed);
        }
        const std::optional<PictureFile> file = events.picture(Plane::Screen);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->name, row.name);
        EXPECT_EQ(read(file->png).text.at("tEXt:Experiment"), row.experiment);
        controls.text1 = "100";
        controls.check1 = 0;
    }

    SceneFixture fresh;
    ControlEvents before{*fresh.d, fresh.controls};
    fresh.d->dataFolders = {DIFFRACTION_SOURCE_DIR "/data"};
    ASSERT_EQ(before.handle(Control::Form), Outcome::Completed);
    EXPECT_FALSE(before.picture(Plane::Screen));
    EXPECT_EQ(fresh.controls.status, noPictureMessage());
    EXPECT_TRUE(before.picture(Plane::Sources)) << "the source plane saves as it stands";
    ASSERT_EQ(before.handle(Control::Command1), Outcome::Completed);
    ASSERT_EQ(before.handle(Control::Command6), Outcome::Completed);
    EXPECT_EQ(fresh.controls.status, "");
    EXPECT_TRUE(before.picture(Plane::Screen));
}

}  // namespace
}  // namespace diffraction
