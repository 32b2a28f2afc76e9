// Packing and unpacking of the branch cache's kept records.
#include "model/packed_record.h"

#include "model/record_copy.h"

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


inline uint64_t word_at(const void* base, size_t w) {
    uint64_t v;
    std::memcpy(&v, static_cast<const char*>(base) + w * sizeof v, sizeof v);
    return v;
}

struct alignas(64) Pattern {
    uint64_t words[kWords];
};

// The patterns, kept records naming theirs by number. The first record of a kind seen becomes its
// kind's pattern; the records of one network then mostly share values the first one did not hold
// (its fluid's properties once worked out, its bores, its results where the flows agree), and the
// kind's records made and written over are looked at, now and then, for the value each word most
// often holds: a pattern of those values, where it would leave fewer words to keep, becomes the
// kind's pattern for the records packed from then on. A pattern lives while records name it or it
// is its kind's, so that networks opened in turn leave no patterns behind. Kinds beyond the
// table's size share pattern 0, every word zero. The table stays reachable to the end.
constexpr size_t kMostKinds = 64;

// The records of a kind looked at while a pattern is learned: one in kLookEvery, in rounds that
// grow from kFirstRound to kLastRound records, so that a network's first records teach its kinds
// soon and a long solution spends little on looking.
constexpr uint32_t kLookEvery = 8;
constexpr uint32_t kFirstRound = 8;
constexpr uint32_t kLastRound = 2048;
// A learned pattern is taken where it leaves at least this many words fewer per record looked at:
// each new pattern makes the records kept against the old one compare by a repacking.
constexpr uint32_t kLeastGain = 1;

// A kind's learning: a round of votes, in which each word's most frequent value is likely to be
// the one left standing (a value held by most records always is), then a round of judging, in
// which the values voted for and those of the kind's pattern are counted, word by word.
struct Learning {
    uint32_t looked = 0;   // records looked at in this round
    uint32_t round = kFirstRound;
    bool judging = false;
    alignas(64) uint64_t voted[kWords] = {};
    // The votes; while judging, the records that hold the voted value.
    alignas(64) uint64_t tally[kWords] = {};
    alignas(64) uint64_t held[kWords] = {};   // while judging, the records that hold the pattern's value
};

struct KindPatterns {
    int16_t kind = 0;
    uint16_t pattern = 0;    // the one records of the kind are packed against
    uint32_t until_look = 1;
    std::unique_ptr<Learning> learning;
};

struct PatternSlot {
    Pattern* block = nullptr;   // null: free
    uint32_t users = 0;         // kept records that name it
    uint32_t serial = 0;        // differs from every other pattern made in the run
    uint16_t kind_at = 0;       // its kind's place in `kinds`
    bool current = false;       // its kind's pattern
};

struct Patterns {
    const uint64_t* words[kMostPatterns] = {};   // each pattern's words, read on every pack and unpack
    PatternSlot slots[kMostPatterns];
    size_t used = 1;               // the slots ever taken
    std::vector<uint16_t> free;    // slots given back, below `used`
    std::vector<KindPatterns> kinds;
    // The kind found last, its place plus one: a store's records are mostly of one kind.
    uint16_t last = 0;
    uint32_t serials = 1;          // the last pattern's serial
    Patterns() {
        static Pattern zero{};
        words[0] = zero.words;
        slots[0].block = &zero;
        slots[0].serial = 1;
    }
};

Patterns& patterns() {
    static auto* p = new Patterns;
    return *p;
}

inline const uint64_t* pattern_words(uint16_t n) { return patterns().words[n]; }

// A slot for a new pattern of the given words; 0 when the table is full.
uint16_t take_slot(Patterns& p, const void* words, uint16_t kind_at) {
    uint16_t n;
    if (!p.free.empty()) {
        n = p.free.back();
        p.free.pop_back();
    } else if (p.used < kMostPatterns) {
        n = static_cast<uint16_t>(p.used++);
    } else {
        return 0;
    }
    auto* block = new Pattern;
    std::memcpy(block->words, words, sizeof block->words);
    block->words[kLinkWord] = block->words[kLinkWord + 1] = 0;
    PatternSlot& slot = p.slots[n];
    slot.block = block;
    slot.users = 0;
    slot.serial = ++p.serials;
    slot.kind_at = kind_at;
    slot.current = true;
    p.words[n] = block->words;
    return n;
}

// A pattern no record names and no kind packs against any longer goes.
void give_back_if_unused(Patterns& p, uint16_t n) {
    PatternSlot& slot = p.slots[n];
    if (n == 0 || slot.users != 0 || slot.current) return;
    delete slot.block;
    slot = PatternSlot{};
    p.words[n] = p.slots[0].block->words;
    p.free.push_back(n);
}

uint16_t made_pattern(const BRANCH_DATA& source) {
    Patterns& p = patterns();
    for (size_t k = 0; k < p.kinds.size(); ++k)
        if (p.kinds[k].kind == source.kind) {
            p.last = static_cast<uint16_t>(k + 1);
            return p.kinds[k].pattern;
        }
    if (p.kinds.size() >= kMostKinds) return 0;
    const auto kind_at = static_cast<uint16_t>(p.kinds.size());
    const uint16_t n = take_slot(p, &source, kind_at);
    if (n == 0) return 0;
    KindPatterns& k = p.kinds.emplace_back();
    k.kind = source.kind;
    k.pattern = n;
    p.last = static_cast<uint16_t>(kind_at + 1);
    return n;
}

inline uint16_t pattern_of(const BRANCH_DATA& source) {
    const Patterns& p = patterns();
    if (p.last != 0 && p.kinds[p.last - 1].kind == source.kind) return p.kinds[p.last - 1].pattern;
    return made_pattern(source);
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

void vote(Learning& l, const void* source) {
    for (size_t w = 0; w < kWords; ++w) {
        const uint64_t v = word_at(source, w);
        if (v == l.voted[w]) {
            ++l.tally[w];
        } else if (l.tally[w] != 0) {
            --l.tally[w];
        } else {
            l.voted[w] = v;
            l.tally[w] = 1;
        }
    }
}

void judge(Learning& l, const void* source, const uint64_t* pattern) {
    for (size_t w = 0; w < kWords; ++w) {
        const uint64_t v = word_at(source, w);
        l.tally[w] += v == l.voted[w];
        l.held[w] += v == pattern[w];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight words at a time.
__attribute__((target("avx512f"), noinline)) void vote_wide(Learning& l, const void* source) {
    const auto* s = static_cast<const char*>(source);
    const __m512i one = _mm512_set1_epi64(1);
    for (size_t g = 0; g < kGroups; ++g) {
        const __m512i v = _mm512_loadu_si512(s + 64 * g);
        const __m512i voted = _mm512_load_si512(l.voted + 8 * g);
        const __m512i tally = _mm512_load_si512(l.tally + 8 * g);
        const __mmask8 same = _mm512_cmpeq_epi64_mask(v, voted);
        const __mmask8 none = _mm512_cmpeq_epi64_mask(tally, _mm512_setzero_si512());
        const __mmask8 taken = static_cast<__mmask8>(~same & none);
        __m512i next = _mm512_mask_sub_epi64(tally, static_cast<__mmask8>(~same & ~none), tally, one);
        next = _mm512_mask_add_epi64(next, same, tally, one);
        next = _mm512_mask_mov_epi64(next, taken, one);
        _mm512_store_si512(l.tally + 8 * g, next);
        _mm512_store_si512(l.voted + 8 * g, _mm512_mask_mov_epi64(voted, taken, v));
    }
}

__attribute__((target("avx512f"), noinline)) void judge_wide(Learning& l, const void* source,
                                                            const uint64_t* pattern) {
    const auto* s = static_cast<const char*>(source);
    const __m512i one = _mm512_set1_epi64(1);
    for (size_t g = 0; g < kGroups; ++g) {
        const __m512i v = _mm512_loadu_si512(s + 64 * g);
        const __mmask8 voted = _mm512_cmpeq_epi64_mask(v, _mm512_load_si512(l.voted + 8 * g));
        const __mmask8 held = _mm512_cmpeq_epi64_mask(v, _mm512_load_si512(pattern + 8 * g));
        const __m512i tally = _mm512_load_si512(l.tally + 8 * g);
        const __m512i kept = _mm512_load_si512(l.held + 8 * g);
        _mm512_store_si512(l.tally + 8 * g, _mm512_mask_add_epi64(tally, voted, tally, one));
        _mm512_store_si512(l.held + 8 * g, _mm512_mask_add_epi64(kept, held, kept, one));
    }
}

// Four words at a time, where the processor has no eight-word moves.
__attribute__((target("avx2"), noinline)) void vote_four(Learning& l, const void* source) {
    const auto* s = static_cast<const char*>(source);
    const __m256i one = _mm256_set1_epi64x(1);
    for (size_t w = 0; w < kWords; w += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8 * w));
        auto* voted_at = reinterpret_cast<__m256i*>(l.voted + w);
        auto* tally_at = reinterpret_cast<__m256i*>(l.tally + w);
        const __m256i voted = _mm256_load_si256(voted_at);
        const __m256i tally = _mm256_load_si256(tally_at);
        const __m256i same = _mm256_cmpeq_epi64(v, voted);
        const __m256i taken = _mm256_andnot_si256(same, _mm256_cmpeq_epi64(tally, _mm256_setzero_si256()));
        __m256i next = _mm256_blendv_epi8(_mm256_sub_epi64(tally, one), _mm256_add_epi64(tally, one), same);
        _mm256_store_si256(tally_at, _mm256_blendv_epi8(next, one, taken));
        _mm256_store_si256(voted_at, _mm256_blendv_epi8(voted, v, taken));
    }
}

__attribute__((target("avx2"), noinline)) void judge_four(Learning& l, const void* source, const uint64_t* pattern) {
    const auto* s = static_cast<const char*>(source);
    for (size_t w = 0; w < kWords; w += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8 * w));
        const __m256i voted = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.voted + w));
        const __m256i in_pattern = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern + w));
        auto* tally_at = reinterpret_cast<__m256i*>(l.tally + w);
        auto* held_at = reinterpret_cast<__m256i*>(l.held + w);
        // A lane found equal is all ones: subtracting it counts one.
        _mm256_store_si256(tally_at, _mm256_sub_epi64(_mm256_load_si256(tally_at), _mm256_cmpeq_epi64(v, voted)));
        _mm256_store_si256(held_at, _mm256_sub_epi64(_mm256_load_si256(held_at), _mm256_cmpeq_epi64(v, in_pattern)));
    }
}
#endif

// The record (packed against its kind's pattern) looked at for the kind's learning.
__attribute__((noinline)) void learn_from(Patterns& p, KindPatterns& k, const void* source) {
    if (!k.learning) k.learning = std::make_unique<Learning>();
    Learning& l = *k.learning;
    const uint64_t* pattern = p.words[k.pattern];
    if (!l.judging) {
#if defined(__x86_64__) && defined(__GNUC__)
        if (g_moves == 2) vote_wide(l, source);
        else if (g_moves == 1) vote_four(l, source);
        else
#endif
            vote(l, source);
        if (++l.looked < l.round) return;
        l.looked = 0;
        l.judging = true;
        std::fill(std::begin(l.tally), std::end(l.tally), 0u);
        std::fill(std::begin(l.held), std::end(l.held), 0u);
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_moves == 2) judge_wide(l, source, pattern);
    else if (g_moves == 1) judge_four(l, source, pattern);
    else
#endif
        judge(l, source, pattern);
    if (++l.looked < l.round) return;
    uint64_t gain = 0;
    for (size_t w = 0; w < kWords; ++w)
        if (w != kLinkWord && w != kLinkWord + 1 && l.tally[w] > l.held[w]) gain += l.tally[w] - l.held[w];
    if (gain >= uint64_t{kLeastGain} * l.round) {
        for (size_t w = 0; w < kWords; ++w)
            if (l.tally[w] <= l.held[w]) l.voted[w] = pattern[w];
        const uint16_t old = k.pattern;
        const uint16_t n = take_slot(p, l.voted, p.slots[old].kind_at);
        if (n != 0) {
            k.pattern = n;
            p.slots[old].current = false;
            give_back_if_unused(p, old);
        }
    }
    const uint32_t next = std::min(2 * l.round, kLastRound);
    *k.learning = Learning{};
    k.learning->round = next;
}

// A record kept against pattern n: counted, and now and then looked at for its kind's learning.
inline void note_kept(uint16_t n, const BRANCH_DATA& source) {
    Patterns& p = patterns();
    PatternSlot& slot = p.slots[n];
    ++slot.users;
    if (n == 0 || !slot.current) return;
    KindPatterns& k = p.kinds[slot.kind_at];
    if (--k.until_look != 0) return;
    k.until_look = kLookEvery;
    learn_from(p, k, &source);
}

inline void note_dropped(uint16_t n) {
    Patterns& p = patterns();
    if (--p.slots[n].users == 0) give_back_if_unused(p, n);
}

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

// The kept record's texts, or null: the last word of its room points to them.
inline Texts* texts_of(const Record& kept) {
    if (!kept.holds_texts) return nullptr;
    Texts* texts;
    std::memcpy(&texts, kept.words() + kept.room - 1, sizeof texts);
    return texts;
}

// The texts into the record, whose words leave the last word of the room free where they are
// not null.
inline void set_texts(Record& kept, Texts* texts) {
    kept.holds_texts = texts != nullptr;
    if (texts) std::memcpy(kept.words() + kept.room - 1, &texts, sizeof texts);
}

// The source's texts as a kept record holds them: none, those of `like` where they are the same
// (shared), else copies of their own.
Texts* texts_for(const BRANCH_DATA& source, const Record* like) {
    if (!holds_texts(source)) return nullptr;
    if (Texts* shared = like ? texts_of(*like) : nullptr; shared && same_texts(shared, source)) {
        ++shared->users;
        return shared;
    }
    auto* texts = new Texts;
    for (int n = 0; n < 6; ++n) texts->text[n] = text_of(source, n);
    return texts;
}

// The words a record of `count` words takes with the source's texts.
inline size_t words_with_texts(size_t count, const BRANCH_DATA& source) {
    return count + (holds_texts(source) ? 1 : 0);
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
    kept.pattern = static_cast<uint8_t>(words.pattern);
    std::memcpy(kept.mask, words.mask, sizeof kept.mask);
    std::memcpy(kept.words(), words.words, words.count * sizeof(uint64_t));
}

void pack_against(const BRANCH_DATA& source, uint16_t n, Words& out) {
    out.pattern = n;
    out.serial = patterns().slots[n].serial;
    const uint64_t* pattern = pattern_words(n);
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_moves == 2) return pack_words_wide(&source, pattern, out);
    if (g_moves == 1) return pack_words_four(&source, pattern, out);
#endif
    pack_words(&source, pattern, out);
}

// Room for a record packed again, its storage kept.
Words& scratch_words() {
    static auto* words = new Words;
    return *words;
}

// A record kept before its kind's pattern changed is compared with the source packed against the
// kept record's own pattern.
__attribute__((noinline)) bool same_repacked(const Record& kept, const BRANCH_DATA& source) {
    Words& again = scratch_words();
    pack_against(source, kept.pattern, again);
    if (kept.count != again.count || std::memcmp(kept.mask, again.mask, sizeof kept.mask) != 0 ||
        std::memcmp(kept.words(), again.words, again.count * sizeof(uint64_t)) != 0)
        return false;
    return same_texts(texts_of(kept), source);
}

// The words to keep: those given, or, where the pattern they were packed against has gone since,
// the source packed again.
inline const Words& live_words(const Words& words, const BRANCH_DATA& source) {
    if (words.serial == patterns().slots[words.pattern].serial) [[likely]]
        return words;
    Words& again = scratch_words();
    pack(source, again);
    return again;
}

}  // namespace

void pack(const BRANCH_DATA& source, Words& out) { pack_against(source, pattern_of(source), out); }

bool same(const Record& kept, const Words& words, const BRANCH_DATA& source) {
    if (kept.pattern != words.pattern || words.serial != patterns().slots[words.pattern].serial)
        return same_repacked(kept, source);
    if (kept.count != words.count || std::memcmp(kept.mask, words.mask, sizeof kept.mask) != 0 ||
        std::memcmp(kept.words(), words.words, words.count * sizeof(uint64_t)) != 0)
        return false;
    return same_texts(texts_of(kept), source);
}

Record* made(const Words& given, const BRANCH_DATA& source, const Record* like) {
    const Words& words = live_words(given, source);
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
    set_texts(*kept, texts_for(source, like));
    note_kept(kept->pattern, source);
    return kept;
}

void rewrite(Record*& kept, const Words& given, const BRANCH_DATA& source) {
    const Words& words = live_words(given, source);
    if (kept->room < words_with_texts(words.count, source)) {
        Record* larger = made(words, source, kept);
        larger->users = kept->users;
        destroy(kept);
        kept = larger;
        return;
    }
    // Read before the words are written: they may take the room's last word.
    Texts* texts = texts_of(*kept);
    const uint16_t before = kept->pattern;
    write_words(*kept, words);
    note_kept(kept->pattern, source);
    note_dropped(before);
    if (!same_texts(texts, source)) {
        release_texts(texts);
        texts = texts_for(source, nullptr);
    }
    set_texts(*kept, texts);
}

void destroy(Record* kept) {
    Texts* texts = texts_of(*kept);
    release_texts(texts);
    note_dropped(kept->pattern);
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

size_t patterns_held() {
    const Patterns& p = patterns();
    size_t n = 0;
    for (size_t i = 1; i < p.used; ++i)
        if (p.slots[i].block) ++n;
    return n;
}

int set_moves(int width) {
    const int before = g_moves;
    g_moves = std::min(width, moves_supported());
    return before;
}

void unpack(const Record& kept, BRANCH_DATA& target) {
    note_record_copy();
    const uint64_t* pattern = pattern_words(kept.pattern);
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_moves == 2) unpack_words_wide(kept.words(), kept.mask, pattern, &target);
    else
#endif
        unpack_words(kept.words(), kept.mask, pattern, &target);
    const Texts* texts = texts_of(kept);
    if (!texts && !holds_texts(target)) return;
    for (int n = 0; n < 6; ++n) {
        OwnedText& text = text_of(target, n);
        const char* held = texts ? texts->text[n].get() : nullptr;
        if (held && text.get() && std::strcmp(held, text.get()) == 0) continue;
        if (held || text.get()) text = held;
    }
}

}  // namespace packed
