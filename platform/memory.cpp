#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {
namespace {
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
}  // namespace

void prefer_large_pages() {
    // The stretch reserved is address space only: a page counts towards the program's memory when
    // it is first written.
    constexpr std::size_t kReserve = std::size_t{256} << 20;
    char* const before = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1)) return;
    // Blocks up to 32 MB from the heap (a route row or a factorisation made each pass would
    // otherwise be a map of its own, its pages touched anew every time), and nothing given back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    // Larger than what the heap holds free at start, so that it grows now, by the reservation; it
    // is placed where the heap's free end starts.
    char* const probe = static_cast<char*>(std::malloc(4 << 20));
    // Kept from the compiler, which would drop a block that is made and freed unused.
    asm volatile("" : : "r"(probe) : "memory");
    mallopt(M_TOP_PAD, 1 << 20);
    char* const end = static_cast<char*>(sbrk(0));
    // Under an allocator of its own (a sanitizer's) the heap does not grow: nothing more to do.
    if (!probe || end == reinterpret_cast<char*>(-1) || end - before < static_cast<std::ptrdiff_t>(kReserve) ||
        probe > end) {
        std::free(probe);
        return;
    }
    const auto top = reinterpret_cast<std::uintptr_t>(probe);
    const std::uintptr_t from = (top + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(kLargePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(probe);
    // The stretch from the free end to the first large page's boundary can only be small pages:
    // one block that is never written takes it, so that what the program allocates from now on
    // lies in large pages.
    if (to > from && from - top > 4096) {
        void* filler = std::malloc(from - top - 2 * sizeof(std::size_t));
        asm volatile("" : : "r"(filler) : "memory");
    }
}

void* lasting_zeroed_block(std::size_t bytes) {
    const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    // Mapped one large page over, so that the block can start on a large page's boundary.
    void* const mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(mapped) + kLargePage - 1) & ~(kLargePage - 1);
    madvise(reinterpret_cast<void*>(at), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(at);
}

}  // namespace plat
