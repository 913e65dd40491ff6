#include "ui/arguments.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "ui/layout.h"

namespace diffraction::ui {

namespace {

constexpr std::string_view kScale = "--scale", kScaleIs = "--scale=";
constexpr std::string_view kExperiment = "--experiment", kExperimentIs = "--experiment=";

// The factor as it may be written: digits, then perhaps a point (or a comma, as Russian writes
// it) and more digits, 1 to 4: "1.5", "1,5", "2"; nothing else ("+2", "1e0", " 2", "nan", "2.").
std::optional<double> scaleOf(std::string text) {
    bool point = false, digits = false;
    for (char& c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if ((c == '.' || c == ',') && digits && !point) {
            // from_chars reads only a point, whatever the locale, so "1,5" becomes "1.5" in this
            // function's own copy of the text.
            c = '.';
            point = true;
            // The fraction needs a digit of its own: "2." ends with digits false and is refused
            // below, as is an empty text.
            digits = false;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    double factor = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Well-formed numbers can still be out of range: "0.5" and "4.1" end here, while "1" and "4"
    // pass.
    if (factor < layout::kSmallest || factor > layout::kLargest) return std::nullopt;
    return factor;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& arguments) {
    Arguments result;
    bool scaleGiven = false;
    const auto fail = [&result](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (argument == "--help" || argument == "-h") {
            result.help = true;
            continue;
        }
        if (argument == "--version") {
            result.version = true;
            continue;
        }
        if (argument == kExperiment || argument.starts_with(kExperimentIs)) {
            if (!result.experiment.empty()) fail("--experiment указан дважды");
            if (argument == kExperiment && k + 1 == arguments.size()) {
                fail("после --experiment нужен текст опыта, например v1_s=90.100,110.100");
                continue;
            }
            result.experiment =
                argument == kExperiment ? arguments[++k] : argument.substr(kExperimentIs.size());
            if (result.experiment.empty()) fail("текст опыта после --experiment пуст");
            continue;
        }
        std::string value;
        if (argument == kScale) {
            if (k + 1 == arguments.size()) {
                fail("после --scale нужен множитель окна: число от 1 до 4 или fit");
                continue;
            }
            value = arguments[++k];
        } else if (argument.starts_with(kScaleIs)) {
            value = argument.substr(kScaleIs.size());
        } else {
            fail("неизвестный параметр «" + argument + "»");
            continue;
        }
        if (scaleGiven) fail("--scale указан дважды");
        scaleGiven = true;
        result.scale = 1;
        result.fit = value == "fit";
        if (result.fit) continue;
        if (const std::optional<double> factor = scaleOf(value)) {
            result.scale = *factor;
        } else {
            fail("множитель окна после --scale — число от 1 до 4 (например, 1.5) или fit, а не «" +
                 value + "»");
        }
    }
    return result;
}

std::string usage() {
    return "Использование: diffraction [--scale N|fit] [--experiment ТЕКСТ]\n"
           "Окно «дифракция»: интерференция когерентных точечных источников.\n"
           "\n"
           "  --scale N    увеличить всё окно в N раз, N — число от 1 до 4 (например, 1.5):\n"
           "               надписи, кнопки и картины крупнее — для проектора в классе;\n"
           "               каждая точка картины — блок целых точек экрана, без размытия;\n"
           "               окно, которое не помещается на экран, уменьшается до экрана\n"
           "  --scale fit  самое крупное окно, которое помещается на экран целиком\n"
           "  --experiment ТЕКСТ\n"
           "               открыть опыт: источники и настройки, как их даёт «Копировать опыт»\n"
           "               в меню плоскости источников, например\n"
           "               v1_f=100_h=250_st=1_b=50_w=0_s=90.100,110.100\n"
           "  --version    показать название и версию программы и выйти\n"
           "  --help       показать эту справку и выйти\n"
           "\n"
           "Окно можно растянуть или развернуть — всё в нём растёт вместе с ним;\n"
           "F11 — во весь экран и обратно.\n";
}

// DIFFRACTION_VERSION must be a string literal, since it is joined to its neighbours at compile
// time.
std::string version() { return "diffraction " DIFFRACTION_VERSION "\n"; }

}  // namespace diffraction::ui
