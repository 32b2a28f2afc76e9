#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {
namespace {
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kLargePageStretch = std::uintptr_t{16} << 20;
bool g_asked = false;
}  // namespace

void prefer_large_pages() {
    if (g_asked) return;
    g_asked = true;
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
    constexpr std::size_t kProbe = std::size_t{4} << 20;
    char* const probe = static_cast<char*>(std::malloc(kProbe));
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
    // Making the probe wrote the heading of the free end behind it, a small page before the marking
    // below: a large page's stretch that holds one never becomes a large page, so the marked
    // stretch starts past it.
    const std::uintptr_t from = (top + kProbe + 64 + kLargePage - 1) & ~(kLargePage - 1);
    // Only the heap's first 16 MB are marked: they hold the whole heap of a network of a thousand
    // branches, whose run the traps of small pages would lengthen. Past them a page is taken as
    // it is written: in large pages the heap of a network of 3,000 branches came to 2.2 MB more.
    const std::uintptr_t to =
        std::min(reinterpret_cast<std::uintptr_t>(end) & ~(kLargePage - 1), from + kLargePageStretch);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(probe);
    // The stretch from the free end to the first large page's boundary can only be small pages:
    // one block that is never written takes it, so that what the program allocates from now on
    // lies in large pages.
    if (to > from) {
        void* filler = std::malloc(from - top - 2 * sizeof(std::size_t));
        asm volatile("" : : "r"(filler) : "memory");
    }
}

void* sparse_zeroed_block(std::size_t bytes) {
    const std::size_t size = bytes ? bytes : 1;
    void* const mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    // A large page would take 2 MB for the few entries a small network writes.
    madvise(mapped, size, MADV_NOHUGEPAGE);
    return mapped;
}

void zero_sparse_stretch(void* at, std::size_t bytes) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(at), to = from + bytes;
    const std::uintptr_t inner_from = (from + page - 1) & ~(page - 1), inner_to = to & ~(page - 1);
    if (inner_to <= inner_from || madvise(reinterpret_cast<void*>(inner_from), inner_to - inner_from, MADV_DONTNEED) != 0) {
        std::fill(static_cast<char*>(at), static_cast<char*>(at) + bytes, char{0});
        return;
    }
    std::fill(reinterpret_cast<char*>(from), reinterpret_cast<char*>(inner_from), char{0});
    std::fill(reinterpret_cast<char*>(inner_to), reinterpret_cast<char*>(to), char{0});
}

}  // namespace plat
