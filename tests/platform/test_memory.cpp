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

TEST(SparseBlocks, ASparseBlockIsZeroedWritableOnItsOwnAndZeroedAgainInStretches) {
    constexpr size_t kBytes = 1'200'000;
    auto* a = static_cast<unsigned char*>(plat::sparse_zeroed_block(kBytes));
    auto* b = static_cast<unsigned char*>(plat::sparse_zeroed_block(kBytes));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (size_t k = 0; k < kBytes; k += 97) ASSERT_EQ(a[k], 0) << k;
    std::memset(a, 0xAB, kBytes);
    for (size_t k = 0; k < kBytes; k += 97) ASSERT_EQ(b[k], 0) << k;
    EXPECT_EQ(a[kBytes - 1], 0xAB);
    EXPECT_TRUE(a + kBytes <= b || b + kBytes <= a);
    // A stretch zeroed again, its ends inside pages: only the stretch reads zero, both sides keep
    // what was written, and its whole pages are memory no more.
    constexpr size_t kFrom = 1000, kLength = 900'000;
    const long before = resident_pages();
    plat::zero_sparse_stretch(a + kFrom, kLength);
    const long after = resident_pages();
    if (before > 0) EXPECT_LT(after, before - 100);
    for (size_t k = kFrom; k < kFrom + kLength; k += 97) ASSERT_EQ(a[k], 0) << k;
    EXPECT_EQ(a[kFrom + kLength - 1], 0);
    EXPECT_EQ(a[kFrom - 1], 0xAB);
    EXPECT_EQ(a[kFrom + kLength], 0xAB);
}

// The heap's mappings as the system lists them: how much of them lies in large pages, and whether
// any is marked for them.
struct HeapPages { long huge_kib = 0; bool marked = false; };
HeapPages heap_pages() {
    HeapPages h;
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return h;
    char line[512];
    bool in_heap = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strchr(line, '-') && std::strstr(line, " rw")) in_heap = std::strstr(line, "[heap]") != nullptr;
        long kib = 0;
        if (in_heap && std::sscanf(line, "AnonHugePages: %ld kB", &kib) == 1) h.huge_kib += kib;
        if (in_heap && std::strncmp(line, "VmFlags:", 8) == 0 && std::strstr(line, " hg")) h.marked = true;
    }
    std::fclose(f);
    return h;
}

// Run in a child: the first blocks made after asking lie wholly in large pages. Asking writes the
// heap's free end once before the stretch is marked; a large page's stretch written before it is
// marked stays in small pages for good, and every first touch there traps.
int first_blocks_after_asking_lie_in_large_pages() {
    plat::prefer_large_pages();
    if (!heap_pages().marked) return 77;   // no large pages on this system, or a sanitizer's heap
    // Four large pages' worth, less a little, so that the block spans exactly four of them.
    constexpr size_t kBytes = (size_t{8} << 20) - (size_t{64} << 10);
    auto* block = static_cast<unsigned char*>(std::malloc(kBytes));
    if (!block) return 2;
    std::memset(block, 1, kBytes);
    asm volatile("" : : "r"(block) : "memory");
    // The block starts where the stretch does: the four large pages it spans are all there is.
    const long huge_kib = heap_pages().huge_kib;
    std::free(block);
    return huge_kib >= 8 * 1024 ? 0 : 3;
}

TEST(LargePages, TheFirstBlocksMadeAfterAskingLieInLargePages) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::_Exit(first_blocks_after_asking_lie_in_large_pages()),
                [](int status) { return testing::ExitedWithCode(0)(status) || testing::ExitedWithCode(77)(status); },
                "");
}

// Run in a child: sparse blocks made after the heap was asked for in large pages, where freed
// heap blocks leave their bytes behind; each must still start zeroed and be its own.
int sparse_blocks_after_asking_for_large_pages() {
    plat::prefer_large_pages();
    constexpr size_t kBytes = 1'200'000;
    // Heap room written and freed first, so a block handed out again without clearing shows it.
    for (const size_t size : {kBytes, size_t{64} << 10, size_t{4096}}) {
        auto* dirty = static_cast<unsigned char*>(std::malloc(size));
        if (!dirty) return 2;
        std::memset(dirty, 0xCD, size);
        asm volatile("" : : "r"(dirty) : "memory");
        std::free(dirty);
    }
    auto* a = static_cast<unsigned char*>(plat::sparse_zeroed_block(kBytes));
    auto* b = static_cast<unsigned char*>(plat::sparse_zeroed_block(kBytes));
    if (!a || !b) return 3;
    for (size_t k = 0; k < kBytes; ++k)
        if (a[k] != 0 || b[k] != 0) return 4;
    std::memset(a, 0xAB, kBytes);
    for (size_t k = 0; k < kBytes; ++k)
        if (b[k] != 0) return 5;
    if (!(a + kBytes <= b || b + kBytes <= a)) return 6;
    // Asked again (a program's start and a test may both ask): the blocks made stay sound.
    plat::prefer_large_pages();
    for (size_t k = 0; k < kBytes; k += 97)
        if (a[k] != 0xAB || b[k] != 0) return 7;
    return 0;
}

TEST(SparseBlocks, ASparseBlockBesideTheLargePageHeapIsZeroedAndOnItsOwn) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::_Exit(sparse_blocks_after_asking_for_large_pages()), testing::ExitedWithCode(0), "");
}

}  // namespace
