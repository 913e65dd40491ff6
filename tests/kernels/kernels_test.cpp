// The table of implementations: which this processor runs, and how one is chosen by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "processor_flags.h"
#include "state/error.h"

namespace diffraction {
namespace {

// The tables say what /proc/cpuinfo says: no implementation lost where the processor has it,
// and none offered where it has not.
TEST(KernelChoice, AgreesWithTheProcessorsFlags) {
    std::vector<std::string> available;
    for (const field::Kernels* k : field::builtKernels())
        if (k->supported()) available.push_back(k->name);
    EXPECT_EQ(available, expectedKernels());
}

TEST(KernelChoice, ByNameOrTheFastest) {
    const std::vector<std::string> expected = expectedKernels();
    EXPECT_EQ(field::chooseKernels(nullptr).name, expected.back());
    EXPECT_EQ(field::chooseKernels("").name, expected.back());
    for (const std::string& name : expected)
        EXPECT_EQ(field::chooseKernels(name.c_str()).name, name);
}

// An unknown name, or one this processor lacks, stops with a message naming those it has.
TEST(KernelChoice, AnUnknownNameNamesTheAvailableOnes) {
    std::string list;
    for (const std::string& name : expectedKernels()) list += (list.empty() ? "" : ", ") + name;
    for (const char* name : {"sse9", "AVX2", "portable "}) {
        SCOPED_TRACE(name);
        try {
            field::chooseKernels(name);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "DIFFRACTION_KERNELS=" + std::string(name) +
                                                 ": такой реализации вычислений нет на этом "
                                                 "процессоре; есть: " +
                                                 list);
        }
    }
}

}  // namespace
}  // namespace diffraction
