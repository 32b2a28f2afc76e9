// Records kept in the branch cache as the words in which they differ from a pattern record of
// their kind. A record is 1.5 KB, and most of its words are the same in every record of a kind
// (not-set markers, status bytes, names, the pipe specification): a 3000-branch network keeps
// tens of thousands of records, which as whole records took about half of the program's memory.
// A record is packed as the words of its plain part that differ from its pattern (learned from the
// records of its kind the network keeps), a mask naming them and its texts; it is unpacked into a
// list record in a pass of wide moves, about what a whole-record copy costs.
#pragma once
#include "model/branch.h"

#include <cstddef>
#include <cstdint>

namespace packed {

// The plain part (everything before the texts) in 8-byte words, in groups of eight.
constexpr size_t kWords = offsetof(BRANCH_DATA, owned_text_1) / sizeof(uint64_t);
constexpr size_t kGroups = kWords / 8;
static_assert(kWords % 8 == 0, "the plain part is whole groups of words");
// The mask's bytes, one a group, read sixty-four words at a time.
constexpr size_t kMaskBytes = (kGroups + 7) / 8 * 8;

struct Texts;

// A record as it is about to be kept: its pattern, the mask of the words that differ from it
// (bit b of mask[g] for word 8g+b) and those words in order. The two links are never kept.
struct Words {
    uint16_t pattern = 0;
    uint16_t count = 0;
    uint32_t serial = 0;   // the pattern's: words packed against a pattern gone since are packed again
    uint8_t mask[kMaskBytes] = {};
    // A group's words are written eight at a time: room for the last group's overhang.
    alignas(64) uint64_t words[kWords + 8] = {};
};

// A kept record: shared by every cache entry that holds the same values (users counts them).
struct Record {
    uint32_t users = 1;
    uint8_t count = 0;   // words held
    uint8_t room = 0;    // words the block has room for
    uint8_t pattern = 0;
    // Whether the last word of the room points to the six texts. Few records hold texts: a
    // pointer in every head took a quarter of a megabyte at 3000 branches.
    bool holds_texts = false;
    // Names what the record holds, differently from every other record made or written over in
    // the run: an unpacked copy kept aside is known by it.
    uint64_t serial = 0;
    uint8_t mask[kMaskBytes] = {};
    uint64_t* words() { return reinterpret_cast<uint64_t*>(this + 1); }
    const uint64_t* words() const { return reinterpret_cast<const uint64_t*>(this + 1); }
};
static_assert(sizeof(Record) % sizeof(uint64_t) == 0 && sizeof(Record) <= 40, "the words follow a small head");
static_assert(kWords + 8 <= 255, "a record's words and room are counted in a byte");
// The patterns a record may name.
constexpr size_t kMostPatterns = 256;

// The source's words as they would be kept (its links left out).
void pack(const BRANCH_DATA& source, Words& out);
// Whether the kept record holds what `words` (packed from source) and the source's texts hold.
bool same(const Record& kept, const Words& words, const BRANCH_DATA& source);
// A new kept record of what `words` and the source's texts hold, with one user; it shares the
// texts of `like` (a record it is likely to follow) where they are the same.
Record* made(const Words& words, const BRANCH_DATA& source, const Record* like = nullptr);
// The kept record, held by one user only, written over with what `words` and the source's texts
// hold: in place where its block has room, else in a new block (kept then points to it).
void rewrite(Record*& kept, const Words& words, const BRANCH_DATA& source);
// The record's block and texts freed.
void destroy(Record* kept);
// The kept record's words asked from memory ahead of an unpack (its head is read first).
void prefetch(const Record& kept);
// The kept record's values and texts into target; the target's links are left null.
void unpack(const Record& kept, BRANCH_DATA& target);

// For tests: the patterns held (those records name and those kinds pack against).
size_t patterns_held();

// For tests: packing and unpacking eight words at a time (2), four (1) or word by word (0), as far as
// the processor has such moves; returns the setting before.
int set_moves(int width);

}  // namespace packed
