// The branch cache's kept records: packed as the words that differ from their kind's pattern, and
// unpacked into list records that hold exactly what was packed.
#include "model_fixture.h"

#include "model/packed_record.h"
#include "model/params.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A record cleared as the program clears one, of the given kind, linked to a neighbour.
std::unique_ptr<BRANCH> cleared_record(int16_t kind) {
    auto rec = std::make_unique<BRANCH>();
    clear_branch_record(rec.get());
    rec->kind = kind;
    static BRANCH neighbour;
    rec->next = rec->previous = &neighbour;
    return rec;
}

// A record with a value set in every group of words, texts, odd padding bytes and links.
std::unique_ptr<BRANCH> busy_record(int16_t kind, double value) {
    auto rec = cleared_record(kind);
    for (int id = 0; id <= 153; ++id) set_param(rec.get(), id, value + id);
    std::memset(rec->status, kStatusGiven, sizeof rec->status);
    set_fixed_text(rec->component_name, kComponentNameWidth, "GATE VALVE");
    set_fixed_text(rec->fluid_file, kFluidFileWidth, "WATER");
    set_fixed_text(rec->library_file, kLibraryFileWidth, "VALVES.LIB");
    rec->control_block[kControlBlockSize - 1] = value;
    rec->opening = value;
    rec->owned_text_1 = duplicate_owned_text("parameter description");
    rec->owned_text_6 = duplicate_owned_text("six");
    return rec;
}

// Every byte of the plain part the same but the links, and the texts the same by their contents.
bool same_values(const BRANCH& a, const BRANCH& b) {
    const auto* p = reinterpret_cast<const char*>(static_cast<const BRANCH_DATA*>(&a));
    const auto* q = reinterpret_cast<const char*>(static_cast<const BRANCH_DATA*>(&b));
    const size_t links = offsetof(BRANCH_DATA, next), after = offsetof(BRANCH_DATA, previous) + sizeof(BRANCH*);
    if (std::memcmp(p, q, links) != 0 || std::memcmp(p + after, q + after, offsetof(BRANCH_DATA, owned_text_1) - after))
        return false;
    for (int n = 1; n <= 6; ++n) {
        const char* ta = owned_text(const_cast<BRANCH&>(a), n);
        const char* tb = owned_text(const_cast<BRANCH&>(b), n);
        if ((ta == nullptr) != (tb == nullptr) || (ta && std::strcmp(ta, tb) != 0)) return false;
    }
    return true;
}

struct Kept {
    packed::Record* record = nullptr;
    ~Kept() {
        if (record) packed::destroy(record);
    }
};

// The record kept and unpacked again into a record that held other values and texts.
std::unique_ptr<BRANCH> round_trip(const BRANCH& source, packed::Words& words, Kept& kept) {
    packed::pack(source, words);
    kept.record = packed::made(words, source);
    auto back = busy_record(static_cast<int16_t>(source.kind + 1), -3.0);
    back->owned_text_2 = duplicate_owned_text("left over");
    packed::unpack(*kept.record, *back);
    return back;
}

class PackedRecordTest : public ModelTest {};

TEST_F(PackedRecordTest, KeptRecordsUnpackToWhatWasPackedAndHoldOnlyTheWordsThatDiffer) {
    // Kinds of their own, so that the first record of each becomes its pattern here.
    for (int width : {2, 1, 0}) {
        SCOPED_TRACE("moves of width " + std::to_string(width));
        const int before = packed::set_moves(width);
        const int16_t kind = static_cast<int16_t>(30000 + width);
        auto first = cleared_record(kind);
        auto one_value = cleared_record(kind);
        one_value->inlet_pressure = 88.0;
        one_value->status[7] = kStatusComputed;   // in the same word as six other status bytes
        auto busy = busy_record(kind, 1.5);
        // Bytes no field names (the padding after a short field) travel too.
        constexpr size_t kPadding = offsetof(BRANCH_DATA, schedule) + kScheduleWidth;
        static_assert(kPadding < offsetof(BRANCH_DATA, outside_diameter));
        reinterpret_cast<char*>(static_cast<BRANCH_DATA*>(busy.get()))[kPadding] = 'x';
        const struct {
            const char* name;
            const BRANCH* record;
            int words;   // -1: not counted
        } kCases[] = {
            {"the pattern itself", first.get(), 0},
            {"one value and one status byte", one_value.get(), 2},
            {"every group set, texts and padding", busy.get(), -1},
        };
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.name);
            packed::Words words;
            Kept kept;
            auto back = round_trip(*c.record, words, kept);
            EXPECT_TRUE(same_values(*back, *c.record));
            EXPECT_EQ(back->next, nullptr);
            EXPECT_EQ(back->previous, nullptr);
            if (c.words >= 0) EXPECT_EQ(kept.record->count, c.words);
            EXPECT_TRUE(packed::same(*kept.record, words, *c.record));
        }
        packed::set_moves(before);
    }
}

TEST_F(PackedRecordTest, EveryWidthOfMovesKeepsTheSameWords) {
    auto busy = busy_record(30003, 2.5);
    busy->next = busy->previous = busy.get();
    packed::Words first;
    const int before = packed::set_moves(0);
    packed::pack(*busy, first);
    for (int width : {1, 2}) {
        SCOPED_TRACE("moves of width " + std::to_string(width));
        packed::set_moves(width);
        packed::Words words;
        packed::pack(*busy, words);
        ASSERT_EQ(words.count, first.count);
        EXPECT_EQ(std::memcmp(words.mask, first.mask, sizeof words.mask), 0);
        EXPECT_EQ(std::memcmp(words.words, first.words, words.count * sizeof(uint64_t)), 0);
    }
    packed::set_moves(before);
}

TEST_F(PackedRecordTest, RecordsCompareByValueForEveryKindAndAfterARewrite) {
    const long balance = owned_text_balance();
    // More kinds than have patterns of their own: the later ones share one.
    for (int16_t kind = 31000; kind < 31100; kind += 1) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        auto a = busy_record(kind, 4.0);
        auto b = busy_record(kind, 4.0);
        auto c = busy_record(kind, 4.0);
        c->outlet_velocity = 9.0;
        packed::Words wa, wb, wc;
        Kept kept;
        auto back = round_trip(*a, wa, kept);
        EXPECT_TRUE(same_values(*back, *a));
        packed::pack(*b, wb);
        packed::pack(*c, wc);
        EXPECT_TRUE(packed::same(*kept.record, wb, *b));
        EXPECT_FALSE(packed::same(*kept.record, wc, *c));
        b->owned_text_6 = "other";
        EXPECT_FALSE(packed::same(*kept.record, wb, *b));
    }
    // A record written over with more words than its block holds moves to a larger one and keeps
    // its users; with fewer it stays where it is.
    auto small = cleared_record(31200);
    auto large = busy_record(31200, 6.0);
    packed::Words ws, wl;
    Kept kept;
    packed::pack(*small, ws);
    kept.record = packed::made(ws, *small);
    kept.record->users = 3;
    packed::pack(*large, wl);
    packed::rewrite(kept.record, wl, *large);
    EXPECT_EQ(kept.record->users, 3u);
    EXPECT_TRUE(packed::same(*kept.record, wl, *large));
    const packed::Record* where = kept.record;
    packed::rewrite(kept.record, ws, *small);
    EXPECT_EQ(kept.record, where);
    auto back = busy_record(1, 0.0);
    packed::unpack(*kept.record, *back);
    EXPECT_TRUE(same_values(*back, *small));
    packed::destroy(kept.record);
    kept.record = nullptr;
    small.reset();
    large.reset();
    back.reset();
    EXPECT_EQ(owned_text_balance(), balance);
}

// A record of the kind whose first `count` words (the kind's and the links' aside) differ from
// its cleared record, each by a value of its own.
std::unique_ptr<BRANCH> record_differing_in(int16_t kind, size_t count, double base) {
    auto rec = cleared_record(kind);
    auto* words = reinterpret_cast<char*>(static_cast<BRANCH_DATA*>(rec.get()));
    const size_t kind_word = offsetof(BRANCH_DATA, kind) / sizeof(uint64_t);
    const size_t link_word = offsetof(BRANCH_DATA, next) / sizeof(uint64_t);
    size_t set = 0;
    for (size_t w = 0; w < packed::kWords && set < count; ++w) {
        if (w == kind_word || w == link_word || w == link_word + 1) continue;
        const double value = base + static_cast<double>(w);
        std::memcpy(words + w * sizeof(uint64_t), &value, sizeof value);
        ++set;
    }
    return rec;
}

// Kept records of every size, written over with a word more, with several more and with fewer,
// dropped and their blocks taken by new records: each unpacks to what it was last given, keeps
// its users, and stays in its block while the block has room for the words.
TEST_F(PackedRecordTest, RecordsOfEverySizeSurviveRewritesAndReusedBlocks) {
    const long balance = owned_text_balance();
    const int16_t kind = 31300;
    // The kind's pattern is its cleared record, or every word zero where the patterns run out: the
    // words set below differ from it either way, and a record of more of them holds no fewer.
    auto pattern = cleared_record(kind);
    packed::Words first;
    packed::pack(*pattern, first);
    const struct {
        const char* what;
        int more;          // words set on the rewrite beyond the record's own
        bool stays;        // whether the record stays in its block
    } kCases[] = {
        {"one word more", 1, true},
        {"the same words", 0, true},
        {"fewer words", -3, true},
        {"five words more", 5, false},
        {"forty words more", 40, false},
    };
    for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{8}, size_t{15}, size_t{31},
                         size_t{36}, size_t{64}, packed::kWords - 50, packed::kWords - 3})
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::to_string(count) + " words, " + c.what);
            const long more = static_cast<long>(count) + c.more;
            if (more < 0 || static_cast<size_t>(more) > packed::kWords - 3) continue;
            auto made_from = record_differing_in(kind, count, 100.0);
            auto rewritten = record_differing_in(kind, static_cast<size_t>(more), 500.0);
            packed::Words wm, wr;
            packed::pack(*made_from, wm);
            packed::pack(*rewritten, wr);
            ASSERT_GE(wm.count, count);
            if (c.more >= 0) ASSERT_LE(wr.count, wm.count + c.more);
            // A record made and dropped first, so that the next ones may take its block.
            packed::destroy(packed::made(wr, *rewritten));
            Kept kept;
            kept.record = packed::made(wm, *made_from);
            kept.record->users = 2;
            auto back = busy_record(1, 0.0);
            packed::unpack(*kept.record, *back);
            EXPECT_TRUE(same_values(*back, *made_from));
            const packed::Record* where = kept.record;
            packed::rewrite(kept.record, wr, *rewritten);
            EXPECT_EQ(kept.record->users, 2u);
            if (c.stays) EXPECT_EQ(kept.record, where);
            packed::unpack(*kept.record, *back);
            EXPECT_TRUE(same_values(*back, *rewritten));
            EXPECT_TRUE(packed::same(*kept.record, wr, *rewritten));
            // A neighbour made after the rewrite is not written over by it, nor it by the neighbour.
            Kept neighbour;
            neighbour.record = packed::made(wm, *made_from);
            packed::unpack(*neighbour.record, *back);
            EXPECT_TRUE(same_values(*back, *made_from));
            packed::unpack(*kept.record, *back);
            EXPECT_TRUE(same_values(*back, *rewritten));
        }
    pattern.reset();
    EXPECT_EQ(owned_text_balance(), balance);
}

}  // namespace

// Records of a kind as a network holds them: the words its first record leaves unset hold the
// same values in most records (`shared` of them, from `base` on), and each record holds a value
// of its own (`own`) after them.
std::unique_ptr<BRANCH> network_record(int16_t kind, size_t shared, double base, double own) {
    auto rec = record_differing_in(kind, shared, base);
    rec->outlet_velocity = own;
    return rec;
}

// Records kept in great numbers teach their kind a pattern of the values they share: records
// packed after hold fewer words, and every record, kept against the pattern of its time, unpacks
// to its values whatever happened to the patterns and to the records they were taken from since.
TEST_F(PackedRecordTest, LearnedPatternsKeepFewerWordsAndEveryRecordItsValues) {
    const long balance = owned_text_balance();
    const struct {
        const char* what;
        int16_t kind;
        size_t shared;
        int width;
    } kCases[] = {
        {"eight-word moves", 30000, 20, 2},
        {"four-word moves", 30001, 40, 1},
        {"word by word", 30002, 12, 0},
    };
    // Kinds with patterns of their own (the table of kinds fills up: those beyond share one).
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int before = packed::set_moves(c.width);
        // The kind's first record is its pattern, unless another test has taught it one.
        auto first = cleared_record(c.kind);
        packed::Words words;
        Kept first_kept;
        packed::pack(*first, words);
        first_kept.record = packed::made(words, *first);
        auto early = network_record(c.kind, c.shared, 7.0, -1.0);
        Kept early_kept;
        packed::pack(*early, words);
        early_kept.record = packed::made(words, *early);
        const size_t early_count = early_kept.record->count;

        std::vector<std::unique_ptr<Kept>> network;
        for (int i = 0; i < 1500; ++i) {
            auto rec = network_record(c.kind, c.shared, 7.0, i);
            packed::pack(*rec, words);
            network.push_back(std::make_unique<Kept>());
            network.back()->record = packed::made(words, *rec);
        }
        auto late = network_record(c.kind, c.shared, 7.0, -2.0);
        Kept late_kept;
        packed::Words late_words;
        packed::pack(*late, late_words);
        late_kept.record = packed::made(late_words, *late);
        EXPECT_LT(late_kept.record->count, early_count / 2);

        // A record kept against the old pattern and one packed against the new compare by value.
        packed::Words again;
        packed::pack(*early, again);
        EXPECT_NE(again.pattern, early_kept.record->pattern);
        EXPECT_TRUE(packed::same(*early_kept.record, again, *early));
        EXPECT_FALSE(packed::same(*early_kept.record, late_words, *late));

        // The first record, whose words the kind's first pattern are, written over and dropped;
        // then every record packed against the first pattern dropped but one.
        auto other = busy_record(c.kind, 3.0);
        packed::pack(*other, words);
        packed::rewrite(first_kept.record, words, *other);
        packed::destroy(first_kept.record);
        first_kept.record = nullptr;
        auto back = busy_record(1, 0.0);
        for (size_t i = 0; i < network.size(); ++i) {
            if (i % 3 == 0) {
                network[i].reset();
                continue;
            }
            packed::unpack(*network[i]->record, *back);
            EXPECT_TRUE(same_values(*back, *network_record(c.kind, c.shared, 7.0, static_cast<double>(i))))
                << "record " << i;
        }
        packed::unpack(*early_kept.record, *back);
        EXPECT_TRUE(same_values(*back, *early));
        packed::unpack(*late_kept.record, *back);
        EXPECT_TRUE(same_values(*back, *late));
        // A record kept against the old pattern written over in place takes the new one.
        packed::Words rewritten;
        packed::pack(*late, rewritten);
        packed::rewrite(early_kept.record, rewritten, *late);
        EXPECT_EQ(early_kept.record->pattern, rewritten.pattern);
        packed::unpack(*early_kept.record, *back);
        EXPECT_TRUE(same_values(*back, *late));
        packed::set_moves(before);
    }
    EXPECT_EQ(owned_text_balance(), balance);
}

// Networks opened in turn, each with values of its own in the records of the same kinds: the
// patterns the earlier ones taught go with their records (and a record written over moves to the
// pattern of its time), and the unpacked values stay right after the table has grown and shrunk
// many times.
TEST_F(PackedRecordTest, NetworksOpenedInTurnLeaveNoPatternsBehind) {
    // Kinds with patterns of their own (the table of kinds fills up: those beyond share one).
    const int16_t kinds[] = {31000, 31001, 31002};
    size_t held_after_first = 0;
    // A record kept from the first network to the end, in a block large enough for it to be
    // written over in place.
    Kept survivor;
    std::unique_ptr<BRANCH> survivor_values = busy_record(kinds[0], 8.0);
    {
        packed::Words words;
        packed::pack(*survivor_values, words);
        survivor.record = packed::made(words, *survivor_values);
    }
    for (int network = 0; network < 12; ++network) {
        SCOPED_TRACE("network " + std::to_string(network));
        std::vector<std::unique_ptr<Kept>> kept;
        std::vector<std::unique_ptr<BRANCH>> values;
        packed::Words words;
        // Each kind's records kept until they have taught it a pattern of this network's values.
        for (int16_t kind : kinds) {
            uint16_t first_pattern = 0;
            for (int i = 0; i < 100000; ++i) {
                values.push_back(network_record(kind, 30, 100.0 * (network + 1), i));
                packed::pack(*values.back(), words);
                if (i == 0) first_pattern = words.pattern;
                kept.push_back(std::make_unique<Kept>());
                kept.back()->record = packed::made(words, *values.back());
                if (i >= 1000 && (network == 0 || words.pattern != first_pattern)) break;
            }
            if (network > 0) EXPECT_NE(words.pattern, first_pattern) << "kind " << kind;
        }
        auto back = busy_record(1, 0.0);
        for (size_t i = 0; i < kept.size(); i += 97) {
            packed::unpack(*kept[i]->record, *back);
            EXPECT_TRUE(same_values(*back, *values[i]));
        }
        kept.clear();
        if (network == 0) held_after_first = packed::patterns_held();
        EXPECT_LE(packed::patterns_held(), held_after_first + 2 * std::size(kinds));
        // The record kept throughout, written over with each network's values once its records
        // have gone.
        packed::unpack(*survivor.record, *back);
        EXPECT_TRUE(same_values(*back, *survivor_values));
        survivor_values = network_record(kinds[0], 30, 100.0 * (network + 1), -5.0);
        packed::pack(*survivor_values, words);
        const packed::Record* where = survivor.record;
        packed::rewrite(survivor.record, words, *survivor_values);
        EXPECT_EQ(survivor.record, where);
    }
}
