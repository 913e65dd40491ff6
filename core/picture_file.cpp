#include "core/picture_file.h"

#include "core/leading_number.h"
#include "core/source_plane.h"
#include "state/checked.h"

namespace diffraction {

namespace {

std::string terahertz(const Experiment& e) {
    return detail::describe(readLeadingNumber(e.frequency) * 5);
}

std::string sourcesInWords(const SourceList& sources) {
    if (sources.empty()) return "Источников нет.";
    std::string words = "Источников " + std::to_string(sources.size()) + ":";
    for (std::size_t k = 0; k < sources.size(); ++k)
        words += (k ? ", (" : " (") + std::to_string(sources[k].x) + ", " +
                 std::to_string(sources[k].y) + ")";
    return words + ".";
}

}  // namespace

std::string pictureName(Plane plane, const Experiment& e) {
    if (plane == Plane::Sources)
        return "дифракция-источники-" + std::to_string(e.sources.size()) + ".png";
    return "дифракция-" + (e.white ? std::string("белый") : terahertz(e) + "ТГц") + "-высота" +
           std::to_string(e.height) + ".png";
}

std::string settingsInWords(Plane plane, const Experiment& e) {
    std::string light =
        e.white ? "белый свет (59 частот от 450 до 740 ТГц)"
                : "частота " + terahertz(e) + " ТГц (в поле частоты " + e.frequency + ")";
    return std::string("дифракция: ") +
           (plane == Plane::Sources ? "плоскость источников. " : "плоскость экрана. ") +
           sourcesInWords(e.sources) + " Свет: " + light + ", высота " + std::to_string(e.height) +
           ", шаг рисования " + std::to_string(e.step) + ", яркость " +
           std::to_string(e.brightness) + ".";
}

png::Bytes enlargedSquare(const Surface& picture) {
    constexpr int side = kPictureSide * kPictureZoom;
    png::Bytes rgb;
    rgb.reserve(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const Colour c =
                picture.Point(kPlaneLeft + x / kPictureZoom, kPlaneTop + y / kPictureZoom);
            rgb.insert(rgb.end(),
                       {static_cast<std::uint8_t>(redOf(c)), static_cast<std::uint8_t>(greenOf(c)),
                        static_cast<std::uint8_t>(blueOf(c))});
        }
    return rgb;
}

PictureFile pictureFile(Plane plane, const Surface& picture, const Experiment& e) {
    constexpr int side = kPictureSide * kPictureZoom;
    const std::vector<png::Text> texts = {
        {kWordsKeyword, settingsInWords(plane, e), true, "ru", "Описание"},
        {kExperimentKeyword, formatExperiment(e), false, "", ""},
    };
    return {pictureName(plane, e), png::encode(side, side, enlargedSquare(picture), texts)};
}

}  // namespace diffraction
