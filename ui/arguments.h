// The program's command line: diffraction [--scale N] [--help].
#pragma once

#include <string>
#include <vector>

namespace diffraction::ui {

struct Arguments {
    // The whole window enlarged by this whole factor, 1 to 4: every pixel a square of
    // scale x scale pixels of the screen, for a projector in a classroom.
    int scale = 1;
    bool help = false;  // --help or -h: print the usage and end
    std::string error;  // what is wrong with the command line, in Russian; empty when nothing is
};

// Reads the arguments after the program's name.
Arguments parseArguments(const std::vector<std::string>& arguments);

// What --help prints, in Russian.
std::string usage();

// Enlarges every window of the application by the factor. Must be called before the
// application object is made: Qt reads its scale factor once, when it starts.
void applyScale(int scale);

}  // namespace diffraction::ui
