// The program's command line: diffraction [--scale N|fit] [--experiment TEXT] [--version] [--help].
#pragma once

#include <string>
#include <vector>

namespace diffraction::ui {

struct Arguments {
    // The whole window enlarged by this factor, 1 to 4 (1.5 too), for a projector in a classroom;
    // or, with fit, by the largest factor at which the window fits the screen.
    double scale = 1;
    bool fit = false;
    std::string experiment;  // --experiment TEXT: opened once the window shows; empty: none
    bool help = false;       // --help or -h: print the usage and end
    bool version = false;    // --version: print the name and version and end
    std::string error;  // what is wrong with the command line, in Russian; empty when nothing is
};

// Reads the arguments after the program's name.
Arguments parseArguments(const std::vector<std::string>& arguments);

// What --help prints, in Russian.
std::string usage();

// What --version prints: the program's name and version.
std::string version();

}  // namespace diffraction::ui
