// The walks' nesting level with its limit, the element marks and the free-end table.
#include "solver/walk_state.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/elements.h"
#include "platform/msgbox.h"
#include "solver/solution_tables.h"

WalkSlots WalkSlot;
WalkStateRecord WalkState;
FreeEndFlowTableRecord FreeEndFlowTable;

namespace {
// The marks by element number, in blocks that never move once made (callers keep references
// across look-ups of other elements); numbers outside the blocks' range go to a map.
constexpr int32_t kSolutionBlock = 256;
constexpr int32_t kBlockedNumbers = 1 << 16;
struct ElementSolutions {
    std::vector<std::unique_ptr<ElementSolution[]>> blocks;
    std::vector<ElementSolution*> index;   // what ElementSolutionIndex shows
    std::unordered_map<int32_t, ElementSolution> others;
};
ElementSolutions& solutions() {
    static ElementSolutions s;
    return s;
}
// The elements whose visit marks may be set, by number: the marks live by number, so an element
// taken out of the ring keeps its marks, and they are cleared when the number is in the ring
// again, as a walk of the ring would.
struct VisitMark {
    int32_t number;
    ElementSolution* marks;
};
std::vector<VisitMark>& visit_list() {
    static std::vector<VisitMark> v;
    return v;
}
bool g_free_end_refused = false;
}  // namespace

bool raise_walk_depth() {
    // A new top-level walk or calculation may tell the user again.
    if (WalkState.WalkDepth == 0) WalkState.DepthRefused = 0;
    // A walk goes one level deeper for each element it passes through (a branch, then the
    // junction beyond it, each a few times over through the exchanges), so the bound grows with the
    // network: it is there to stop a walk that has lost its way, not a large network.
    const int32_t bound = std::max<int32_t>(kWalkSlots, 8 * (Network.ElementCount + 1));
    if (WalkState.WalkDepth + 1 >= bound) {
        stop_nested_too_deeply();
        return false;
    }
    ++WalkState.WalkDepth;
    return true;
}

void stop_nested_too_deeply() {
    if (!WalkState.DepthRefused) {
        WalkState.DepthRefused = 1;
        plat::message_box(nullptr, "The network is nested too deeply to be solved.  The calculation has been stopped.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
    }
    SolverControl.StopRequest = 1;
}

void lower_walk_depth() {
    if (WalkState.WalkDepth > 0) --WalkState.WalkDepth;
}

ElementSolutionBlocks ElementSolutionIndex;

namespace {
bool g_pending_solution_marked = false;
}

void mark_pending_solution(ElementSolution& s, int32_t pending) {
    s.pending = pending;
    g_pending_solution_marked = true;
}

bool take_pending_solution_mark() {
    const bool marked = g_pending_solution_marked;
    g_pending_solution_marked = false;
    return marked;
}

ElementSolution& element_solution_slow(const NetworkElement* e) {
    static ElementSolution scratch;
    if (!e) {
        scratch = ElementSolution{};
        return scratch;
    }
    const int32_t n = e->number;
    ElementSolutions& s = solutions();
    if (n < 0 || n >= kBlockedNumbers) return s.others[n];
    const size_t block = static_cast<size_t>(n / kSolutionBlock);
    if (block >= s.blocks.size()) {
        s.blocks.resize(block + 1);
        s.index.resize(block + 1, nullptr);
    }
    if (!s.blocks[block]) {
        s.blocks[block] = std::make_unique<ElementSolution[]>(kSolutionBlock);
        s.index[block] = s.blocks[block].get();
    }
    ElementSolutionIndex.blocks = s.index.data();
    ElementSolutionIndex.count = s.index.size();
    return s.blocks[block][n % kSolutionBlock];
}

void note_visit_mark(const NetworkElement* e, ElementSolution& s) {
    if (s.on_visit_list || !e) return;
    s.on_visit_list = true;
    // Grown by an eighth, not doubled: a ring lists most of its elements, and a doubled list
    // stood at nearly twice that through the walk's deepest nesting.
    std::vector<VisitMark>& list = visit_list();
    if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 8 + 16);
    list.push_back({e->number, &s});
}

void clear_visit_marks() {
    std::vector<VisitMark>& list = visit_list();
    size_t kept = 0;
    for (const VisitMark& m : list) {
        if (find_element_by_number(m.number)) {
            m.marks->visit_level = 0;
            m.marks->leg_values_changed = 0;
            m.marks->on_visit_list = false;
        } else {
            list[kept++] = m;
        }
    }
    list.resize(kept);
}

void clear_visit_levels(bool above_only, int32_t level) {
    for (const VisitMark& m : visit_list()) {
        int32_t& visit = m.marks->visit_level;
        if (visit == 0 || (above_only && visit <= level)) continue;
        if (find_element_by_number(m.number)) visit = 0;
    }
}

void reset_element_solutions() {
    visit_list().clear();
    ElementSolutionIndex = ElementSolutionBlocks{};
    solutions().blocks.clear();
    solutions().index.clear();
    solutions().others.clear();
}

namespace {
// Where each (element, leg) first stands in the free-end table. Every spur of a large ring ends
// free, and the walk asks for the entry of an end thousands of times a pass: a look along the
// table took as long as the table.
std::unordered_map<uint64_t, int16_t>& free_end_index() {
    static std::unordered_map<uint64_t, int16_t> index;
    return index;
}
uint64_t free_end_key(int32_t element, int32_t leg) {
    return static_cast<uint64_t>(static_cast<uint32_t>(element)) << 32 | static_cast<uint32_t>(leg);
}
}  // namespace

int find_free_end_entry(int32_t element, int32_t leg) {
    auto& t = FreeEndFlowTable;
    auto& index = free_end_index();
    if (t.indexed != t.count) {
        index.clear();
        const int used = std::clamp(static_cast<int>(t.count), 0, kFreeEndEntries);
        for (int i = 0; i < used; ++i) index.try_emplace(free_end_key(t.element[i], t.leg[i]), static_cast<int16_t>(i));
        t.indexed = t.count;
    }
    const auto at = index.find(free_end_key(element, leg));
    return at == index.end() ? -1 : at->second;
}

int free_end_entry(int32_t element, int32_t leg) {
    auto& t = FreeEndFlowTable;
    if (const int i = find_free_end_entry(element, leg); i >= 0) return i;
    if (t.count >= kFreeEndEntries) {
        if (!g_free_end_refused) {
            g_free_end_refused = true;
            plat::message_box(nullptr,
                              "The network has more free ends than the solver can follow (9000).  The calculation "
                              "has been stopped.",
                              "Error", plat::MB_OK | plat::MB_ICONSTOP);
        }
        SolverControl.StopRequest = 1;
        return -1;
    }
    const int i = t.count++;
    t.element[i] = static_cast<int16_t>(element);
    t.leg[i] = static_cast<int16_t>(leg);
    t.flow[i] = -127.0;
    t.copy[i] = 0;
    free_end_index().try_emplace(free_end_key(t.element[i], t.leg[i]), static_cast<int16_t>(i));
    t.indexed = t.count;
    return i;
}

void clear_free_end_table(bool numbers_too) {
    auto& t = FreeEndFlowTable;
    // Nothing reads an entry from the count on (an entry is written whole when it is appended):
    // only the entries in use are cleared, and a small network touches a few lines of the table
    // instead of every page of it.
    const int used = std::clamp(static_cast<int>(t.count), 0, kFreeEndEntries);
    for (int i = 0; i < used; ++i) {
        if (numbers_too) t.element[i] = 0;
        t.flow[i] = -127.0;
    }
    t.count = 0;
    t.flow_count = 0;
    t.sum = 0;
    t.indexed = 0;
    free_end_index().clear();
    g_free_end_refused = false;
}

void reset_walk_state() {
    WalkState = WalkStateRecord{};
    reset_element_solutions();
    FreeEndFlowTable = FreeEndFlowTableRecord{};
    clear_free_end_table(true);
}
