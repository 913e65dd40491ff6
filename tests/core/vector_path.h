// Whether the vector path must run here, decided apart from the program's own processor check
// (from the kernel's list of processor flags), so that a check that wrongly says no, or a build
// that leaves the vector code out, turns the tests red instead of skipping them.
#pragma once

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace diffraction {

// The words of the first "flags" line of /proc/cpuinfo; empty where there is none (no such
// file, or a processor that lists "Features" instead).
inline std::set<std::string> cpuinfoFlags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream words(line.substr(colon + 1));
        std::set<std::string> flags;
        for (std::string w; words >> w;) flags.insert(w);
        return flags;
    }
    return {};
}

// True on x86-64 (the only processor the AVX2 code is built for) where the processor lists
// both avx2 and fma.
inline bool vectorPathExpected() {
#if defined(__x86_64__)
    static const bool expected = [] {
        const std::set<std::string> flags = cpuinfoFlags();
        return flags.count("avx2") > 0 && flags.count("fma") > 0;
    }();
    return expected;
#else
    return false;
#endif
}

}  // namespace diffraction
