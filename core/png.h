// A PNG file of an RGB picture, 8 bits a channel, with text chunks. The image data go in
// stored (uncompressed) deflate blocks: no zlib reaches the page's build without a download,
// and one writer serves both front ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace diffraction::png {

using Bytes = std::vector<std::uint8_t>;

struct Text {
    std::string keyword;  // Latin-1 letters, 1..79
    std::string text;
    bool international = false;     // iTXt, UTF-8, with `language`; else tEXt, Latin-1
    std::string language;           // e.g. "ru"
    std::string translatedKeyword;  // UTF-8
};

// `rgb` holds width x height x 3 bytes, rows top to bottom. The text chunks stand before the
// image data.
Bytes encode(int width, int height, const Bytes& rgb, const std::vector<Text>& texts);

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

}  // namespace diffraction::png
