// The table file's descriptor is closed when the memory to read it through cannot be had. A
// program of its own: it replaces the global operator new, to fail the read buffer's allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "core/diffraction.h"
#include "core/rad_table.h"
#include "support/fake_controls.h"

namespace {

// While set, an allocation of exactly the read buffer's size (64 KB) fails.
bool failReadBuffer = false;

}  // namespace

void* operator new(std::size_t size) {
    if (failReadBuffer && size == std::size_t{1} << 16) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace diffraction {
namespace {

int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

TEST(LoadRadWithoutMemory, ClosesTheFile) {
    FakeControls controls;
    Diffraction d(controls);
    const std::filesystem::path table = DIFFRACTION_SOURCE_DIR "/data/RAD635.DAT";
    const int before = openDescriptors();
    for (int attempt = 0; attempt < 3; ++attempt) {
        failReadBuffer = true;
        EXPECT_THROW(readRadFile(table, d.S, table.string()), std::bad_alloc);
        failReadBuffer = false;
    }
    EXPECT_EQ(openDescriptors(), before);
    readRadFile(table, d.S, table.string());  // and with the memory, it reads
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace diffraction
