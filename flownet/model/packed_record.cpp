// Packing and unpacking of the branch cache's kept records.
#include "model/packed_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace packed {

// Six texts, shared by the kept records that hold the same (the copies of a component).
struct Texts {
    uint32_t users = 1;
    OwnedText text[6];
};

namespace {

// The two links lie in one group; a kept record never holds them.
constexpr size_t kLinkWord = offsetof(BRANCH_DATA, next) / sizeof(uint64_t);
constexpr size_t kLinkGroup = kLinkWord / 8;
constexpr unsigned kLinkBits = 3u << (kLinkWord % 8);
static_assert(offsetof(BRANCH_DATA, next) % sizeof(uint64_t) == 0 &&
                  offsetof(BRANCH_DATA, previous) == offsetof(BRANCH_DATA, next) + sizeof(BRANCH*) &&
                  (kLinkWord % 8) + 1 < 8,
              "the two links are two words of one group");


struct alignas(64) Pattern {
    uint64_t words[kWords];
};

// The patterns: the first record of each kind seen becomes its kind's pattern, and stays as it is
// to the end of the run (kept records name it by number). Kinds beyond the table's size share
// pattern 0, every word zero, so that a pattern is always the same for the same kind and two
// records of the same values pack alike. The table stays reachable to the end.
constexpr size_t kMostPatterns = 64;
struct Patterns {
    std::vector<std::unique_ptr<Pattern>> blocks;
    std::vector<int16_t> kinds;   // the kind of each pattern after the first
    uint16_t last = 0;            // the pattern found last: a store's records are mostly of one kind
    Patterns() { blocks.push_back(std::make_unique<Pattern>()); kinds.push_back(0); }
};

Patterns& patterns() {
    static auto* p = new Patterns;
    return *p;
}

inline const uint64_t* pattern_words(uint16_t n) { return patterns().blocks[n]->words; }

uint16_t made_pattern(const BRANCH_DATA& source) {
    Patterns& p = patterns();
    for (size_t n = 1; n < p.blocks.size(); ++n)
        if (p.kinds[n] == source.kind) return p.last = static_cast<uint16_t>(n);
    if (p.blocks.size() >= kMostPatterns) return 0;
    auto block = std::make_unique<Pattern>();
    std::memcpy(block->words, &source, sizeof block->words);
    block->words[kLinkWord] = block->words[kLinkWord + 1] = 0;
    p.blocks.push_back(std::move(block));
    p.kinds.push_back(source.kind);
    return p.last = static_cast<uint16_t>(p.blocks.size() - 1);
}

inline uint16_t pattern_of(const BRANCH_DATA& source) {
    const Patterns& p = patterns();
    if (p.last != 0 && p.kinds[p.last] == source.kind) return p.last;
    return made_pattern(source);
}

inline uint64_t word_at(const void* base, size_t w) {
    uint64_t v;
    std::memcpy(&v, static_cast<const char*>(base) + w * sizeof v, sizeof v);
    return v;
}

void pack_words(const void* source, const uint64_t* pattern, Words& out) {
    uint64_t* o = out.words;
    for (size_t g = 0; g < kGroups; ++g) {
        unsigned m = 0;
        for (size_t b = 0; b < 8; ++b) {
            const size_t w = 8 * g + b;
            if (g == kLinkGroup && ((kLinkBits >> b) & 1u)) continue;
            const uint64_t v = word_at(source, w);
            if (v != pattern[w]) {
                m |= 1u << b;
                *o++ = v;
            }
        }
        out.mask[g] = static_cast<uint8_t>(m);
    }
    out.count = static_cast<uint16_t>(o - out.words);
}

// The pattern's words, and the kept words over them, found by the mask sixty-four words at a time.
void unpack_words(const uint64_t* in, const uint8_t* mask, const uint64_t* pattern, void* target) {
    auto* t = static_cast<char*>(target);
    std::memcpy(t, pattern, kWords * sizeof(uint64_t));
    for (size_t part = 0; part < kMaskBytes / 8; ++part) {
        uint64_t m;
        std::memcpy(&m, mask + 8 * part, sizeof m);
        for (; m != 0; m &= m - 1) {
            const size_t w = 64 * part + static_cast<size_t>(__builtin_ctzll(m));
            std::memcpy(t + w * sizeof(uint64_t), in++, sizeof(uint64_t));
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight words at a time: the differing words gathered in a register and written out whole (the
// scratch has room for the overhang), and spread back over the pattern's words the same way. The
// kept words are read under a mask, so that no read passes the end of the block.
__attribute__((target("avx512f,popcnt"), noinline)) void pack_words_wide(const void* source, const uint64_t* pattern,
                                                                          Words& out) {
    const auto* s = static_cast<const char*>(source);
    uint64_t* o = out.words;
    for (size_t g = 0; g < kGroups; ++g) {
        const __m512i v = _mm512_loadu_si512(s + 64 * g);
        const __m512i p = _mm512_load_si512(pattern + 8 * g);
        __mmask8 m = _mm512_cmpneq_epi64_mask(v, p);
        if (g == kLinkGroup) m = static_cast<__mmask8>(m & ~kLinkBits);
        out.mask[g] = m;
        _mm512_storeu_si512(o, _mm512_maskz_compress_epi64(m, v));
        o += __builtin_popcount(m);
    }
    out.count = static_cast<uint16_t>(o - out.words);
}

__attribute__((target("avx512f,popcnt"), noinline)) void unpack_words_wide(const uint64_t* in, const uint8_t* mask,
                                                                            const uint64_t* pattern, void* target) {
    auto* t = static_cast<char*>(target);
    for (size_t g = 0; g < kGroups; ++g) {
        const unsigned m = mask[g];
        const int n = __builtin_popcount(m);
        const __m512i held = _mm512_maskz_loadu_epi64(static_cast<__mmask8>((1u << n) - 1), in);
        const __m512i p = _mm512_load_si512(pattern + 8 * g);
        _mm512_storeu_si512(t + 64 * g, _mm512_mask_expand_epi64(p, static_cast<__mmask8>(m), held));
        in += n;
    }
}

// Four words at a time, where the processor has no eight-word moves: a word mask of four bits
// picks the lane order that gathers the differing words to the front from a table of the sixteen
// orders. (Unpacking copies the pattern and puts the kept words over it one by one: fewer steps
// than spreading them four at a time, a record holding about thirty.)
struct LaneOrders {
    alignas(32) int32_t gather[16][8];
};

constexpr LaneOrders make_lane_orders() {
    LaneOrders t{};
    for (int m = 0; m < 16; ++m) {
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            if ((m >> i) & 1) {
                t.gather[m][2 * k] = 2 * i;
                t.gather[m][2 * k + 1] = 2 * i + 1;
                ++k;
            }
        }
        for (int i = k; i < 4; ++i) {
            t.gather[m][2 * i] = 0;
            t.gather[m][2 * i + 1] = 1;
        }
    }
    return t;
}
constexpr LaneOrders kLaneOrders = make_lane_orders();

__attribute__((target("avx2,popcnt"), noinline)) void pack_words_four(const void* source, const uint64_t* pattern,
                                                                       Words& out) {
    const auto* s = static_cast<const char*>(source);
    uint64_t* o = out.words;
    for (size_t g = 0; g < kGroups; ++g) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 64 * g));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 64 * g + 32));
        const __m256i p0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern + 8 * g));
        const __m256i p1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern + 8 * g + 4));
        const unsigned same0 = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(v0, p0))));
        const unsigned same1 = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(v1, p1))));
        unsigned m = ~(same0 | same1 << 4) & 0xFFu;
        if (g == kLinkGroup) m &= ~kLinkBits;
        out.mask[g] = static_cast<uint8_t>(m);
        const unsigned m0 = m & 15u, m1 = m >> 4;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_permutevar8x32_epi32(
                                v0, _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneOrders.gather[m0]))));
        o += __builtin_popcount(m0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_permutevar8x32_epi32(
                                v1, _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneOrders.gather[m1]))));
        o += __builtin_popcount(m1);
    }
    out.count = static_cast<uint16_t>(o - out.words);
}

// 2: eight words at a time, 1: four, 0: word by word.
int moves_supported() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("popcnt")) return 0;
    if (__builtin_cpu_supports("avx512f")) return 2;
    return __builtin_cpu_supports("avx2") ? 1 : 0;
}
int g_moves = moves_supported();
#else
int moves_supported() { return 0; }
int g_moves = 0;
#endif

const char* text_of(const BRANCH_DATA& r, int n) {
    switch (n) {
    case 0: return r.owned_text_1.get();
    case 1: return r.owned_text_2.get();
    case 2: return r.owned_text_3.get();
    case 3: return r.owned_text_4.get();
    case 4: return r.owned_text_5.get();
    default: return r.owned_text_6.get();
    }
}

OwnedText& text_of(BRANCH_DATA& r, int n) {
    switch (n) {
    case 0: return r.owned_text_1;
    case 1: return r.owned_text_2;
    case 2: return r.owned_text_3;
    case 3: return r.owned_text_4;
    case 4: return r.owned_text_5;
    default: return r.owned_text_6;
    }
}

bool holds_texts(const BRANCH_DATA& r) {
    for (int n = 0; n < 6; ++n)
        if (text_of(r, n)) return true;
    return false;
}

bool same_texts(const Texts* texts, const BRANCH_DATA& source) {
    for (int n = 0; n < 6; ++n) {
        const char* a = texts ? texts->text[n].get() : nullptr;
        const char* b = text_of(source, n);
        if (!a || !b ? a != b : std::strcmp(a, b) != 0) return false;
    }
    return true;
}

void release_texts(Texts*& texts) {
    if (texts && --texts->users == 0) delete texts;
    texts = nullptr;
}

// The source's texts as a kept record holds them: none, those of `like` where they are the same
// (shared), else copies of their own.
Texts* texts_for(const BRANCH_DATA& source, const Record* like) {
    if (!holds_texts(source)) return nullptr;
    if (like && like->texts && same_texts(like->texts, source)) {
        ++like->texts->users;
        return like->texts;
    }
    auto* texts = new Texts;
    for (int n = 0; n < 6; ++n) texts->text[n] = text_of(source, n);
    return texts;
}

// Blocks of records dropped, by their room (a multiple of four words), kept for the next record
// of that room: the solver makes and drops records by the hundred thousand, of every size. Never
// destroyed: records dropped at exit still return their blocks.
constexpr size_t kSpareBlocks = 64;
std::vector<void*>& spare_blocks(uint8_t room) {
    static auto* lists = new std::vector<void*>[kWords / 4 + 3];
    return lists[room / 4];
}

uint64_t g_serial = 0;

void write_words(Record& kept, const Words& words) {
    kept.serial = ++g_serial;
    kept.count = static_cast<uint8_t>(words.count);
    kept.pattern = words.pattern;
    std::memcpy(kept.mask, words.mask, sizeof kept.mask);
    std::memcpy(kept.words(), words.words, words.count * sizeof(uint64_t));
}
}  // namespace

void pack(const BRANCH_DATA& source, Words& out) {
    out.pattern = pattern_of(source);
    const uint64_t* pattern = pattern_words(out.pattern);
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_moves == 2) return pack_words_wide(&source, pattern, out);
    if (g_moves == 1) return pack_words_four(&source, pattern, out);
#endif
    pack_words(&source, pattern, out);
}

bool same(const Record& kept, const Words& words, const BRANCH_DATA& source) {
    if (kept.pattern != words.pattern || kept.count != words.count ||
        std::memcmp(kept.mask, words.mask, sizeof kept.mask) != 0 ||
        std::memcmp(kept.words(), words.words, words.count * sizeof(uint64_t)) != 0)
        return false;
    return same_texts(kept.texts, source);
}

Record* made(const Words& words, const BRANCH_DATA& source, const Record* like) {
    // Room for a few more words, so that a record rewritten with a value or two more set stays
    // in its block.
    const auto room = static_cast<uint8_t>((words.count + 4u) & ~3u);
    std::vector<void*>& spare = spare_blocks(room);
    void* block;
    if (spare.empty()) {
        block = std::malloc(sizeof(Record) + room * sizeof(uint64_t));
        if (!block) throw std::bad_alloc();
    } else {
        block = spare.back();
        spare.pop_back();
    }
    auto* kept = new (block) Record;
    kept->room = room;
    write_words(*kept, words);
    kept->texts = texts_for(source, like);
    return kept;
}

void rewrite(Record*& kept, const Words& words, const BRANCH_DATA& source) {
    if (kept->room < words.count) {
        Record* larger = made(words, source, kept);
        larger->users = kept->users;
        destroy(kept);
        kept = larger;
        return;
    }
    write_words(*kept, words);
    if (same_texts(kept->texts, source)) return;
    release_texts(kept->texts);
    kept->texts = texts_for(source, nullptr);
}

void destroy(Record* kept) {
    release_texts(kept->texts);
    const uint8_t room = kept->room;
    kept->~Record();
    std::vector<void*>& spare = spare_blocks(room);
    if (spare.size() < kSpareBlocks) spare.push_back(kept);
    else std::free(kept);
}

void prefetch(const Record& kept) {
    const auto* at = reinterpret_cast<const char*>(&kept);
    const size_t bytes = sizeof(Record) + kept.count * sizeof(uint64_t);
    for (size_t line = 64; line < bytes + 63; line += 64) __builtin_prefetch(at + line);
}

int set_moves(int width) {
    const int before = g_moves;
    g_moves = std::min(width, moves_supported());
    return before;
}

void unpack(const Record& kept, BRANCH_DATA& target) {
    const uint64_t* pattern = pattern_words(kept.pattern);
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_moves == 2) unpack_words_wide(kept.words(), kept.mask, pattern, &target);
    else
#endif
        unpack_words(kept.words(), kept.mask, pattern, &target);
    if (!kept.texts && !holds_texts(target)) return;
    for (int n = 0; n < 6; ++n) {
        OwnedText& text = text_of(target, n);
        const char* held = kept.texts ? kept.texts->text[n].get() : nullptr;
        if (held && text.get() && std::strcmp(held, text.get()) == 0) continue;
        if (held || text.get()) text = held;
    }
}

}  // namespace packed
