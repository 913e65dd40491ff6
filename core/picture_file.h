// A plane's picture as a PNG file for a worksheet: the 200 x 200 square of the plane enlarged by
// 4 (nearest neighbour), named from the settings, with the settings in Russian words (iTXt) and
// the experiment text (tEXt) inside.
#pragma once

#include <string>

#include "core/experiment.h"
#include "core/png.h"
#include "render/surface.h"

namespace diffraction {

enum class Plane { Sources, Screen };

inline constexpr int kPictureSide = 200, kPictureZoom = 4;
// The keywords of the two text chunks.
inline constexpr const char* kWordsKeyword = "Description";
inline constexpr const char* kExperimentKeyword = "Experiment";

struct PictureFile {
    std::string name;  // UTF-8, e.g. "дифракция-500ТГц-высота250.png"
    png::Bytes png;
};

// "дифракция-500ТГц-высота250.png", "дифракция-белый-высота250.png", "дифракция-источники-2.png".
std::string pictureName(Plane plane, const Experiment& e);
// The settings as a sentence or two, in Russian.
std::string settingsInWords(Plane plane, const Experiment& e);
// The picture's square from (30, 30), 200 x 200, each pixel a 4 x 4 block: 800 x 800 x 3 bytes.
png::Bytes enlargedSquare(const Surface& picture);

PictureFile pictureFile(Plane plane, const Surface& picture, const Experiment& e);

}  // namespace diffraction
