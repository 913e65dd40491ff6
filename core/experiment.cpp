#include "core/experiment.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "core/field_settings.h"
#include "core/leading_number.h"
#include "state/checked.h"

namespace diffraction {

namespace {

constexpr std::string_view kVersion = "v1";
// 60 sources of "180.180," and the settings fit in well under this.
constexpr std::size_t kLongest = 2000;

bool allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == ',' || c == '=' || c == '_' || c == '-';
}

bool digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// -D+(.D+)?(eD+|e-D+)?, with the sign optional: what the frequency field's reader reads whole.
bool numberForm(std::string_view s) {
    if (s.starts_with('-')) s.remove_prefix(1);
    std::string_view exponent;
    if (const auto e = s.find('e'); e != std::string_view::npos) {
        exponent = s.substr(e + 1);
        s = s.substr(0, e);
        if (exponent.starts_with('-')) exponent.remove_prefix(1);
        if (!digits(exponent)) return false;
    }
    const auto point = s.find('.');
    if (point == std::string_view::npos) return digits(s);
    return digits(s.substr(0, point)) && digits(s.substr(point + 1));
}

// The message's start: the text itself, shortened when long.
std::string quoted(std::string_view text) {
    std::string shown(text.substr(0, 60));
    if (text.size() > 60) shown += "…";
    return "опыт «" + shown + "»: ";
}

// Cuts `text` at each `separator`.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

struct Reader {
    std::string_view text;

    [[noreturn]] void fail(const std::string& what) const { throw Error(quoted(text) + what); }

    int whole(std::string_view value, const char* name, int lo, int hi) const {
        int v = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (!digits(value) || value.size() > 4 || error != std::errc() || v < lo || v > hi)
            fail(std::string(name) + " «" + std::string(value) + "» — нужно целое число от " +
                 std::to_string(lo) + " до " + std::to_string(hi));
        return v;
    }

    std::string frequency(std::string_view value) const {
        const std::string v(value);
        bool finiteNumber = value.size() <= 40 && numberForm(value);
        if (finiteNumber) {
            try {
                waveNumber(v);
            } catch (const Error&) {
                finiteNumber = false;
            }
        }
        if (!finiteNumber)
            fail("частота «" + v + "» — нужно конечное число, например 100 или 99.5");
        return v;
    }

    SourceList sources(std::string_view value) const {
        SourceList list;
        if (value.empty()) return list;
        const std::vector<std::string_view> items = split(value, ',');
        for (std::size_t k = 0; k < items.size(); ++k) {
            const std::string_view item = items[k];
            const std::string where =
                "источник " + std::to_string(k + 1) + " «" + std::string(item) + "»";
            const auto point = item.find('.');
            const std::string_view x = item.substr(0, point);
            const std::string_view y =
                point == std::string_view::npos ? std::string_view() : item.substr(point + 1);
            if (!digits(x) || !digits(y) || x.size() > 3 || y.size() > 3)
                fail(where + " — нужно x.y, например 100.100");
            int px = 0, py = 0;
            std::from_chars(x.data(), x.data() + x.size(), px);
            std::from_chars(y.data(), y.data() + y.size(), py);
            const Point p{px, py};
            if (!onGrid(p)) fail(where + " не на сетке: x и y — чётные числа от 20 до 180");
            if (std::find(list.begin(), list.end(), p) != list.end())
                fail(where + " стоит там же, где другой");
            if (static_cast<int>(list.size()) == kMaxSources)
                fail("источников больше " + std::to_string(kMaxSources));
            list.push_back(p);
        }
        return ordered(std::move(list));
    }
};

}  // namespace

Experiment experimentOf(const State& S, const Controls& C) {
    Experiment e;
    const std::string text = C.Text1();
    waveNumber(text);  // raises where the next run would
    if (text.size() <= 40 && numberForm(text)) {
        e.frequency = text;
    } else {
        e.frequency = detail::describe(readLeadingNumber(text));
        std::erase(e.frequency, '+');
    }
    e.height = 300 - C.SliderL();
    e.step = C.Slider1();
    e.brightness = C.SliderY();
    e.white = C.Check1();
    e.sources = sourcesOf(S);
    return e;
}

std::string formatExperiment(const Experiment& e) {
    std::string text = std::string(kVersion) + "_f=" + e.frequency +
                       "_h=" + std::to_string(e.height) + "_st=" + std::to_string(e.step) +
                       "_b=" + std::to_string(e.brightness) + "_w=" + std::to_string(e.white) +
                       "_s=";
    for (std::size_t k = 0; k < e.sources.size(); ++k) {
        if (k) text += ',';
        text.append(std::to_string(e.sources[k].x))
            .append(".")
            .append(std::to_string(e.sources[k].y));
    }
    return text;
}

Experiment parseExperiment(std::string_view text) {
    const Reader r{text};
    if (text.empty()) throw Error("опыт пуст: он начинается с версии, например v1_s=100.100");
    if (text.size() > kLongest) r.fail("длиннее " + std::to_string(kLongest) + " знаков");
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (allowed(text[k])) continue;
        char code[8];
        std::snprintf(code, sizeof code, "%02X", c);
        const std::string shown = c > 32 && c < 127 ? "«" + std::string(1, text[k]) + "»"
                                                    : std::string("с кодом ") + code;
        r.fail("знак " + shown + " на месте " + std::to_string(k + 1) +
               ": допустимы только латинские буквы, цифры и . , = _ -");
    }
    const std::vector<std::string_view> parts = split(text, '_');
    if (parts[0] != kVersion)
        r.fail("начинается не с версии " + std::string(kVersion) + ", а с «" +
               std::string(parts[0]) + "»: эта программа читает опыты версии " +
               std::string(kVersion));
    Experiment e;
    std::vector<std::string_view> seen;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        const std::string_view part = parts[k];
        const auto eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        if (eq == std::string_view::npos)
            r.fail("часть «" + std::string(part) + "» — нужно имя=значение");
        const std::string_view value = part.substr(eq + 1);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            r.fail("«" + std::string(key) + "» указано дважды");
        seen.push_back(key);
        if (key == "f")
            e.frequency = r.frequency(value);
        else if (key == "h")
            e.height = r.whole(value, "высота", 100, 300);
        else if (key == "st")
            e.step = r.whole(value, "шаг рисования", 1, 10);
        else if (key == "b")
            e.brightness = r.whole(value, "яркость", 0, 100);
        else if (key == "w")
            e.white = r.whole(value, "белый цвет", 0, 1);
        else if (key == "s")
            e.sources = r.sources(value);
        else
            r.fail("неизвестная настройка «" + std::string(key) + "»: бывают f, h, st, b, w и s");
    }
    return e;
}

}  // namespace diffraction
