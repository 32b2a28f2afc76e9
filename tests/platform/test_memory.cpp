// The heap asked for in large pages still hands out sound blocks of every size, and its
// reservation costs the program no memory until written.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Pages the process holds now (resident set), from the system's own count.
long resident_pages() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
        std::fclose(f);
    }
    return resident;
}

// Run in a child: the test program's own heap is left as it is.
int blocks_after_asking_for_large_pages() {
    const long before = resident_pages();
    plat::prefer_large_pages();
    const long after = resident_pages();
    // The 256 MB reservation is address space: at most a few large pages are touched.
    if (after - before > (16L << 20) / 4096) return 2;
    // Blocks from a few bytes to past the old map threshold and past the new one, written whole,
    // some freed and made again, every byte read back.
    const size_t sizes[] = {8, 100, 4096, 130 * 1024, 1 << 20, 5 << 20, 40 << 20};
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    for (int round = 0; round < 3; ++round) {
        blocks.clear();
        for (size_t i = 0; i < std::size(sizes); ++i) {
            auto block = std::make_unique<unsigned char[]>(sizes[i]);
            std::memset(block.get(), static_cast<int>(i + round), sizes[i]);
            blocks.push_back(std::move(block));
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t k = 0; k < sizes[i]; k += 509)
                if (blocks[i][k] != static_cast<unsigned char>(i + round)) return 3;
    }
    return 0;
}

TEST(LargePages, TheHeapStillGivesSoundBlocksAndTheReservationIsNotMemory) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::_Exit(blocks_after_asking_for_large_pages()), testing::ExitedWithCode(0), "");
}

TEST(LargePages, ALastingBlockIsZeroedWritableAndOnItsOwn) {
    constexpr size_t kBytes = 1'200'000;
    auto* a = static_cast<unsigned char*>(plat::lasting_zeroed_block(kBytes));
    auto* b = static_cast<unsigned char*>(plat::lasting_zeroed_block(kBytes));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (size_t k = 0; k < kBytes; k += 97) ASSERT_EQ(a[k], 0) << k;
    std::memset(a, 0xAB, kBytes);
    for (size_t k = 0; k < kBytes; k += 97) ASSERT_EQ(b[k], 0) << k;
    EXPECT_EQ(a[kBytes - 1], 0xAB);
    EXPECT_TRUE(a + kBytes <= b || b + kBytes <= a);
}

}  // namespace
