// reference_pictures SCENARIOS OUTDIR: plays every scenario of the file SCENARIOS on a fresh
// program without a window (the core over fake controls, handled as the desktop window handles
// its events) and writes what it leaves into the folder OUTDIR, for the page's tests to compare.
//
// The scenario file, a line at a time ('\n' ends a line; nothing else is trimmed):
//   # a comment; an empty line        ignored
//   [name]                            starts a scenario; every scenario starts a fresh program
//   Command1, Command6, Command4      a click on «Установка», «Старт», «Стоп»
//   Slider1 7, SliderY 0, SliderL 200 the slider moved to that value, one change
//   Check1 1, Check1 0                the box ticked or cleared
//   Text1 <text>                      the frequency field set to everything after the first
//                                     blank, to the end of the line, blanks included ("Text1"
//                                     alone: empty)
//   Pic1 <x> <y>                      a click at the pixel (x, y) of Pic1's picture, 0..263
//   Preset <n>                        the n-th entry of the source plane's menu (from 0)
//   Experiment <text>                 the experiment text opened (as the page's address or
//                                     --experiment gives it)
//   +<action>                         comes while the action before the "+" run is still
//                                     running: it waits for that action's first event point
// As on the desktop, a slider moved to the value it has changes nothing and a click on the
// disabled «Установка» is not taken; actions that wait for an event point are handled in order
// by whichever run processes events first, nested runs included, and those still waiting when
// the action ends are handled after it. An error ends the handler it comes from and is recorded,
// as the window's error box shows it; what comes next goes on. support/scenario.h reads the
// file, and tests/ui/reference_test.cpp plays it on the real window against what this writes.
//
// For each scenario, named by its name with every run of characters other than Latin and Russian
// letters and digits replaced by "_" (as JavaScript's name.replace(/[^0-9A-Za-zА-Яа-яЁё]+/g, "_")
// does), OUTDIR gets:
//   NAME.Pic1.rgb, NAME.Pic2.rgb   the picture's 264 x 264 pixels, rows top to bottom, each pixel
//                                  three bytes red, green, blue (209,088 bytes)
//   NAME.messages.json             the error messages in the order they came, a JSON array of
//                                  strings (UTF-8)
// RAD635.DAT is read from the current folder or the tool's own. Exit status 0 when every
// scenario was written; 1 when the file has a line it cannot play, the table cannot be read or
// a file cannot be written (the message on stderr says which and where); 2 on a wrong call.
// The build runs it on tests/web/scenarios.txt into web-reference/ of the build folder.
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/control_events.h"
#include "core/diffraction.h"
#include "support/fake_controls.h"
#include "support/scenario.h"

namespace {

using diffraction::Control;
using diffraction::Diffraction;
using diffraction::FakeControls;
using diffraction::scenario::Action;
using diffraction::scenario::Failure;

int FakeControls::*slider(const std::string& name) {
    return name == "Slider1"   ? &FakeControls::slider1
           : name == "SliderY" ? &FakeControls::sliderY
                               : &FakeControls::sliderL;
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as it is.
std::string json(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// One program, played as the window plays its events.
class Player {
public:
    explicit Player(const std::filesystem::path& toolFolder) {
        d_.dataFolders = {toolFolder};
        events_.report = [this](const std::string& message) { messages_.push_back(message); };
        // A failure here ends the tool, as it ends the program before its window shows.
        if (events_.handle(Control::Form) != diffraction::Outcome::Completed)
            throw Failure{messages_.empty() ? "таблица не прочитана" : messages_.front()};
        controls_.onDoEvents = [this] { processEvents(); };
    }

    void play(const std::vector<Action>& actions) {
        for (std::size_t i = 0; i < actions.size();) {
            std::size_t j = i + 1;
            for (; j < actions.size() && actions[j].together; ++j) waiting_.push_back(actions[j]);
            handle(actions[i]);
            processEvents();  // what its event points left, after it
            i = j;
        }
    }

    const Diffraction& program() const { return d_; }
    const std::vector<std::string>& messages() const { return messages_; }

private:
    void processEvents() {
        while (!waiting_.empty()) {
            const Action a = waiting_.front();
            waiting_.pop_front();
            handle(a);
        }
    }

    // As the window's widgets report the action.
    void handle(const Action& a) {
        if (a.control == "Command1") {
            if (controls_.command1Enabled) events_.handle(Control::Command1);
        } else if (a.control == "Command6") {
            events_.handle(Control::Command6);
        } else if (a.control == "Command4") {
            events_.handle(Control::Command4);
        } else if (a.control == "Check1") {
            const int value = std::stoi(a.value);
            if (controls_.check1 == value) return;
            controls_.check1 = value;
            events_.handle(Control::Check1);
        } else if (a.control == "Text1") {
            controls_.text1 = a.value;
            events_.handle(Control::Text1);
        } else if (a.control == "Pic1") {
            const auto [x, y] = diffraction::scenario::pic1Point(a.value);
            events_.handle(Control::Pic1Click, diffraction::pointValue(x, y));
        } else if (a.control == "Preset") {
            events_.handle(Control::Preset, std::stoi(a.value));
        } else if (a.control == "Experiment") {
            events_.handle(Control::Experiment, a.value);
        } else {
            int& held = controls_.*slider(a.control);
            const int value = std::stoi(a.value);
            if (held == value) return;
            held = value;
            events_.handle(a.control == "Slider1"   ? Control::Slider1
                           : a.control == "SliderY" ? Control::SliderY
                                                    : Control::SliderL,
                           value);
        }
    }

    FakeControls controls_;
    Diffraction d_{controls_};
    diffraction::ControlEvents events_{d_, controls_};
    std::deque<Action> waiting_;  // actions that wait for an event point
    std::vector<std::string> messages_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) throw Failure{"не записывается файл " + path.string()};
}

std::string rgb(const diffraction::Surface& picture) {
    std::string bytes;
    bytes.reserve(picture.pixels().size() * 3);
    for (diffraction::Colour c : picture.pixels()) {
        bytes += static_cast<char>(diffraction::redOf(c));
        bytes += static_cast<char>(diffraction::greenOf(c));
        bytes += static_cast<char>(diffraction::blueOf(c));
    }
    return bytes;
}

void write(const Player& player, const std::filesystem::path& base) {
    writeFile(base.string() + ".Pic1.rgb", rgb(player.program().Pic1));
    writeFile(base.string() + ".Pic2.rgb", rgb(player.program().Pic2));
    std::string list = "[";
    for (const std::string& m : player.messages()) list += (list.size() > 1 ? ", " : "") + json(m);
    writeFile(base.string() + ".messages.json", list + "]\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "использование: reference_pictures СЦЕНАРИИ ПАПКА\n";
        return 2;
    }
    try {
        const auto scenarios = diffraction::scenario::read(argv[1]);
        const std::filesystem::path out = argv[2];
        std::filesystem::create_directories(out);
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) self = std::filesystem::absolute(argv[0]);
        std::set<std::string> names;
        for (const auto& s : scenarios) {
            const std::string name = diffraction::scenario::fileName(s.name);
            if (!names.insert(name).second)
                throw Failure{std::string(argv[1]) + ": у двух сценариев одно имя файлов «" + name +
                              "»"};
            Player player(self.parent_path());
            player.play(s.actions);
            write(player, out / name);
        }
    } catch (const Failure& f) {
        std::cerr << "reference_pictures: " << f.message << "\n";
        return 1;
    } catch (const std::exception& e) {  // the table, or the output folder
        std::cerr << "reference_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
