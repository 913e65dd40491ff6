// Which kernels must run here, decided apart from the program's own processor checks (from the
// kernel's list of processor flags), so that a check that wrongly says no, or a build that leaves
// an implementation out, turns the tests red instead of skipping them.
#pragma once

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The implementations of the kernels this processor must run, by the flags it lists: portable
// everywhere; on x86-64 (the only processor the others are built for) avx2 with avx2 and fma,
// and avx512 with avx512f, avx512dq and avx512vl besides.
inline std::vector<std::string> expectedKernels() {
    std::vector<std::string> names = {"portable"};
#if defined(__x86_64__)
    const std::set<std::string> flags = cpuinfoFlags();
    auto has = [&](const char* f) { return flags.count(f) > 0; };
    if (has("avx2") && has("fma")) {
        names.push_back("avx2");
        if (has("avx512f") && has("avx512dq") && has("avx512vl")) names.push_back("avx512");
    }
#endif
    return names;
}

}  // namespace diffraction
