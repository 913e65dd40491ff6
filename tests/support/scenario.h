// The scenarios that the reference-picture tool, the window's test of it and the page's tests
// play (tests/web/scenarios.txt): reading the file, and the name of a scenario's files. The format
// stands in tools/reference_pictures.cpp.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace diffraction::scenario {

struct Action {
    std::string control, value;
    bool together = false;  // waits for the event point of the action before the "+" run
    int line = 0;
};

struct Scenario {
    std::string name;
    std::vector<Action> actions;
};

// A line of the file that cannot be played, or a file that cannot be read or written.
struct Failure {
    std::string message;
};

struct Range {
    int minimum, maximum;
};
inline const std::map<std::string, Range> kSliders = {
    {"Slider1", {1, 10}}, {"SliderY", {0, 100}}, {"SliderL", {0, 200}}};
inline bool isClick(const std::string& control) {
    return control == "Command1" || control == "Command6" || control == "Command4";
}

// The entries of the source plane's menu that Preset names by number.
inline constexpr int kPresets = 12;

// A click at the picture pixel "x y" of Pic1.
inline std::pair<int, int> pic1Point(const std::string& value) {
    const std::size_t blank = value.find(' ');
    return {std::stoi(value.substr(0, blank)), std::stoi(value.substr(blank + 1))};
}

namespace detail {

inline std::string where(const std::string& file, int line) {
    return file + ", строка " + std::to_string(line) + ": ";
}

// The whole number that `text` is, and nothing else, or false.
inline bool wholeNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    value = std::stoi(text);
    return true;
}

inline void check(const Action& a, const std::string& file) {
    const std::string at = where(file, a.line);
    if (isClick(a.control)) {
        if (!a.value.empty()) throw Failure{at + "у щелчка по " + a.control + " нет значения"};
    } else if (const auto s = kSliders.find(a.control); s != kSliders.end()) {
        int v = 0;
        if (!wholeNumber(a.value, v) || v < s->second.minimum || v > s->second.maximum)
            throw Failure{at + a.control + " принимает целое от " +
                          std::to_string(s->second.minimum) + " до " +
                          std::to_string(s->second.maximum) + ", а не «" + a.value + "»"};
    } else if (a.control == "Check1") {
        if (a.value != "0" && a.value != "1")
            throw Failure{at + "Check1 принимает 0 или 1, а не «" + a.value + "»"};
    } else if (a.control == "Pic1") {
        const std::size_t blank = a.value.find(' ');
        int x = 0, y = 0;
        if (blank == std::string::npos || !wholeNumber(a.value.substr(0, blank), x) ||
            !wholeNumber(a.value.substr(blank + 1), y) || x > 263 || y > 263)
            throw Failure{at + "Pic1 принимает точку картинки x y от 0 до 263, а не «" + a.value +
                          "»"};
    } else if (a.control == "Preset") {
        int v = 0;
        if (!wholeNumber(a.value, v) || v >= kPresets)
            throw Failure{at + "Preset принимает номер заготовки от 0 до " +
                          std::to_string(kPresets - 1) + ", а не «" + a.value + "»"};
    } else if (a.control != "Text1" && a.control != "Experiment") {
        throw Failure{at + "неизвестный элемент «" + a.control + "»"};
    }
}

}  // namespace detail

inline std::vector<Scenario> read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure{"не открывается файл сценариев " + file};
    std::vector<Scenario> scenarios;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            scenarios.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        if (scenarios.empty())
            throw Failure{detail::where(file, number) + "действие до первого [названия] сценария"};
        Action a;
        a.line = number;
        a.together = line[0] == '+';
        const std::string body = a.together ? line.substr(1) : line;
        const std::size_t blank = body.find(' ');
        a.control = body.substr(0, blank);
        if (blank != std::string::npos) a.value = body.substr(blank + 1);
        if (a.together && scenarios.back().actions.empty())
            throw Failure{detail::where(file, number) +
                          "«+» у первого действия сценария: ждать нечего"};
        detail::check(a, file);
        scenarios.back().actions.push_back(std::move(a));
    }
    return scenarios;
}

// The name of a scenario's files: every run of characters other than Latin and Russian letters
// and digits replaced by "_", as the page's tests make it from the same name (JavaScript's
// name.replace(/[^0-9A-Za-zА-Яа-яЁё]+/g, "_")).
inline std::string fileName(const std::string& name) {
    std::string out;
    bool replacing = false;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        length = std::min(length, name.size() - i);
        const char32_t code =
            length == 2 ? (c & 0x1F) << 6 | (static_cast<unsigned char>(name[i + 1]) & 0x3F) : c;
        const bool kept =
            (length == 1 && std::isalnum(c)) ||
            (length == 2 && ((code >= U'А' && code <= U'я') || code == U'Ё' || code == U'ё'));
        if (kept) {
            out.append(name, i, length);
            replacing = false;
        } else if (!replacing) {
            out += '_';
            replacing = true;
        }
        i += length;
    }
    return out;
}

}  // namespace diffraction::scenario
