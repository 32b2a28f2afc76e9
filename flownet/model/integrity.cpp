// The network checks, their messages and repairs, and branch reversal.
#include "model/integrity.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"

#include "platform/msgbox.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Checks the ring of network elements for duplicate numbers, shared positions, one-sided links and
// tee mass imbalance, and repairs overlaps and links after a message box. Loading a branch
// replaces the single current component list, so merging, the mass check and the component count
// remember the current element and reload it at the end. Overlaps are merged before links are
// checked, so the link check sees only surviving elements. Numbers below 10000 are branches and
// tees, 10000 to 14999 connecting lines. The remaining code probes and reads network files, counts
// components and reverses connected branches.
ReversalState Reversal;

// Row 0 belongs to the inlet side and row 1 to the outlet side, as the merge pairs them with the
// two end statuses. read_end_values and write_end_values exchange values by column, so both must
// use the same order.
const int kSideParams[2][5] = {{13, 14, 15, 1, 34}, {38, 39, 40, 26, 17}};

namespace {

void error_box(const std::string& text) { plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONERROR); }

std::string describe(int32_t n) {
    char buf[32];
    item_description(n, buf);
    return buf;
}

std::string label(int32_t n) {
    char buf[16];
    tee_label(n, buf);
    return buf;
}

void reload(int32_t remembered) {
    Network.CurrentElement = 0;
    load_branch(remembered);
}

// Copies the numbers so that a caller can delete elements while going through them. ElementCount
// bounds the walk because the list is a ring and need not end in null.
std::vector<int32_t> element_numbers() {
    std::vector<int32_t> numbers;
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) numbers.push_back(e->number);
    return numbers;
}

}  // namespace

void check_duplicate_numbers(int32_t n) {
    int count = 0;
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->number == n) ++count;
    report_duplicate_numbers(n, count);
}

void report_duplicate_numbers(int32_t n, int count) {
    if (count <= 1) return;
    char buf[256];
    // Numbers from 9000 up are tees and are shown by label: 8999 is printed as a branch number,
    // 9000 goes through label().
    if (n < 9000)
        std::snprintf(buf, sizeof buf,
                      "ERROR -- There are %d branches numbered %d.  If this problem is not corrected, any solutions may "
                      "be incorrect.",
                      count, n);
    else
        std::snprintf(buf, sizeof buf,
                      "ERROR -- There are %d tees labeled %s.  If this problem is not corrected, any solutions may be "
                      "incorrect.",
                      count, label(n).c_str());
    error_box(buf);
}

// One given parameter out of the side's five is enough. A null record or a side other than 0 or 1
// counts as having none.
int has_specified_end_value(const BRANCH* rec, int side) {
    if (!rec || side < 0 || side > 1) return 0;
    for (int id : kSideParams[side])
        if (rec->status[id] == kStatusGiven) return 1;
    return 0;
}

// Decides whether element n, of kind k, has its value hidden by b. Between a branch (kind below 3)
// and a tee, the tee's value is the hidden one. Between two of the same sort, the one met first in
// the ring is hidden. A b outside 1 to 9999, or one that is not found, hides nothing.
int specified_value_hidden(int32_t k, int32_t n, int32_t b) {
    if (b <= 0 || b >= 10000) return 0;
    const NetworkElement* other = find_element(b, 0);
    if (!other) return 0;
    if (k > 2 && other->kind < 3) return 1;
    if (k <= 2 && other->kind >= 3) return 0;
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (e->kind >= 8) continue;
        // With ring order 5, 8, asking for n = 5 and b = 8 meets 5 first and gives 1; asking for n
        // = 8 and b = 5 gives 0.
        if (e->number == n) return 1;
        if (e->number == b) return 0;
    }
    return 0;
}

void check_hidden_specified_values(int32_t n) {
    char buf[512];
    if (n < 9000)
        std::snprintf(buf, sizeof buf,
                      "There is a hidden specified flow or pressure in branch %d.  This value will be cleared.", n);
    else
        std::snprintf(buf, sizeof buf,
                      "A flow or pressure value is specified on tee %s.  Version 4 does not allow flows or pressures to "
                      "be specified on tee nodes.  This value will be cleared.  A branch should be added to this node "
                      "and the flow or pressure value specified on that branch.",
                      label(n).c_str());
    error_box(buf);
}

namespace {
// The first branch or tee of the ring with another one after it on the same spot, and the first
// such other one (nulls when no two share a spot). The elements are sorted by spot in one walk of
// the ring: a look from each element along the rest of the ring grew with the square of the
// network on every file opened.
std::pair<NetworkElement*, NetworkElement*> first_overlap() {
    // One entry per occupied position: the earliest element there, its place in the walk, and the
    // next element found on the same position, null while there is none.
    struct Spot {
        NetworkElement* first;
        int position;
        NetworkElement* second;
    };
    std::unordered_map<uint32_t, Spot> spots;
    int position = 0;
    for (NetworkElement* e = &Network.first; e; ++position) {
        if (e->kind < 8) {
            // Packs x into the high and y into the low 16 bits, so x = 3, y = 5 gives 0x00030005.
            // Going through uint16_t keeps a negative y from spreading its sign bits over x.
            const uint32_t at = static_cast<uint32_t>(static_cast<uint16_t>(e->x)) << 16 | static_cast<uint16_t>(e->y);
            Spot& spot = spots.try_emplace(at, Spot{e, position, nullptr}).first->second;
            // Only an element among the counted ones looks for others after it.
            if (spot.first != e && !spot.second && spot.position < Network.ElementCount) spot.second = e;
        }
        e = e->next;
        if (e == &Network.first) break;
    }
    // An unordered map has no useful order, so the entry with the lowest walk position is picked;
    // overlaps are then reported in ring order.
    const Spot* earliest = nullptr;
    for (const auto& [at, spot] : spots)
        if (spot.second && (!earliest || spot.position < earliest->position)) earliest = &spot;
    if (!earliest) return {nullptr, nullptr};
    return {earliest->first, earliest->second};
}
}  // namespace

void check_overlapping_items() {
    if (ViewState.BlockMode == 9) return;
    // One overlapping pair at a time is found, then merged once the walk is over: the merge
    // deletes one of the two elements, and the walk must not step on from a deleted one.
    for (int rounds = 0; rounds < 100000; ++rounds) {
        const auto [first, second] = first_overlap();
        if (!first) break;
        error_box("Error - " + describe(first->number) + "and " + describe(second->number) +
                  "overlap (one is on top of the other).  The software will attempt to fix the problem.  If "
                  "you have further difficulty with this file, contact Trevane.");
        // The first element survives unless only the second has hardware. With hardware in both or
        // in neither, the second is removed.
        if (second->has_hardware && !first->has_hardware) merge_overlapping_elements(second, first);
        else merge_overlapping_elements(first, second);
    }
    // The link check may delete elements, so it goes through a copied list of numbers and looks
    // each element up again for every leg.
    for (int32_t number : element_numbers())
        for (int leg = 1; leg <= 4; ++leg) {
            const NetworkElement* e = find_element(number, 0);
            if (!e) break;
            check_broken_connections(leg, number, e->links[leg - 1]);
        }
}

void merge_overlapping_elements(NetworkElement* kept, NetworkElement* removed) {
    if (!kept || !removed || kept == removed) return;
    const int32_t remembered = Network.CurrentElement;
    const int32_t k = kept->number, r = removed->number;
    for (int32_t link : removed->links)
        if (link > 0) relink_neighbour(k, r, link);
    for (int i = 0; i < 4; ++i) {
        if (removed->links[i] < 0) continue;
        kept->links[i] = removed->links[i] == k ? 0 : removed->links[i];
        removed->links[i] = 0;
    }
    // If the two elements were linked to each other, putting k in place of r can leave k naming
    // itself; such a link is zeroed.
    for (int32_t& l : kept->links)
        if (l == k) l = 0;
    // Only a removed end with status 3 hands its values over. They travel in a local array because
    // r and k cannot be loaded at the same time.
    const int32_t statuses[2] = {removed->inlet_status, removed->outlet_status};
    for (int side = 0; side < 2; ++side) {
        if (statuses[side] != 3) continue;
        float values[5];
        read_end_values(r, side, values);
        write_end_values(k, side, values);
    }
    // The deletion comes after the end values are copied, since read_end_values still has to load
    // r.
    delete_branch(r);
    reload(remembered);
}

// Leaves the given branch loaded as the current one; restoring the earlier branch is up to the
// caller.
void read_end_values(int32_t number, int side, float values[5]) {
    Network.CurrentElement = 0;
    load_branch(number);
    for (int i = 0; i < 5; ++i) values[i] = static_cast<float>(get_param(&current_branch_head, kSideParams[side][i]));
}

void write_end_values(int32_t number, int side, const float values[5]) {
    Network.CurrentElement = 0;
    load_branch(number);
    // Values that are not set are skipped, so the branch keeps what it already had for those
    // parameters. The store afterwards is needed because the changes exist only in the current
    // list until then.
    for (int i = 0; i < 5; ++i)
        if (is_set(values[i])) set_param(&current_branch_head, kSideParams[side][i], values[i]);
    store_branch(number);
}

void check_broken_connections(int leg, int32_t a, int32_t b) {
    if (b <= 0 || leg < 1 || leg > 4) return;
    NetworkElement* other = find_element(b, 0);
    if (!other) return;
    // Opposite legs face each other: when leg 1 of a names b, leg 3 of b must name a, and leg 2
    // pairs with leg 4 in the same way.
    static const int kFacing[4] = {3, 4, 1, 2};
    const int facing = kFacing[leg - 1];
    const bool a_item = a > 0 && a < 10000, b_item = b < 10000;
    const bool a_line = a >= 10000 && a <= 14999, b_line = b >= 10000 && b <= 14999;
    auto links_back = [&](const NetworkElement* e, int32_t n) {
        for (int32_t l : e->links)
            if (l == n) return true;
        return false;
    };
    if (a_item && b_item) {
        // Between two items only the facing leg counts. A link back on another leg is still
        // reported, and the facing leg is overwritten with a.
        if (other->links[facing - 1] == a) return;
        error_box("Error - The connection between " + describe(a) + "and " + describe(b) +
                  "is broken.  The software will attempt to fix this problem.  If you have further difficulty with "
                  "this file, contact Trevane.");
        other->links[facing - 1] = a;
    } else if (a_item && b_line) {
        if (links_back(other, a)) return;
        error_box("Error - The connection between " + describe(a) + "and " + describe(b) +
                  "is broken.  The software will attempt to fix this connection.  If you have further difficulty with "
                  "this file, contact Trevane.");
        // A line can be repaired only when exactly one end is taken and the other is 0: ends 12
        // and 0 become 12 and a. With both ends taken or both empty there is no clear end to
        // attach, and the line is deleted.
        if (other->links[0] > 0 && other->links[1] == 0) {
            other->links[1] = a;
        } else if (other->links[0] == 0 && other->links[1] > 0) {
            other->links[0] = a;
        } else {
            error_box("The connection could not be fixed so the line will be deleted.");
            delete_branch(b);
        }
    } else if (a_line && b_item) {
        // A line that names an item which does not name it back is deleted, not reattached; the
        // leg plays no part in this case.
        if (links_back(other, a)) return;
        error_box("Error - The connection between " + describe(b) + "and " + describe(a) +
                  "is broken.  The software will delete the line.  If you have further difficulty with this file, "
                  "contact Trevane.");
        delete_branch(a);
    }
}

void check_mass_balance() {
    const int32_t remembered = Network.CurrentElement;
    std::vector<int32_t> tees;
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->kind >= 3 && e->kind <= 7) tees.push_back(e->number);
    for (int32_t n : tees) {
        Network.CurrentElement = 0;
        load_branch(n);
        const float imbalance = leg_parameter_value(13, -1, 1, 2, 3, 4);
        // An unset result is no evidence of an error, and an imbalance of exactly 10 is still
        // accepted.
        if (!is_set(imbalance) || imbalance <= 10.0f) continue;
        if (NetworkElement* tee = find_element(n, 0)) tee->error_flag = 1;
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "Error - Mass is not conserved around %s - Error is %f.  You need to review the problem very "
                      "closely.  One possible cause is if the problem is overspecified.  If not, you can attempt to "
                      "solve a smaller piece of the problem to isolate the cause.",
                      describe(n).c_str(), static_cast<double>(imbalance));
        error_box(buf);
    }
    reload(remembered);
}

// Probes whether element records start at the reader's position by decoding the first one, or the
// first two when count is 3 or more. A count below 1 gives 1 and a count of 1 gives 0, both
// without reading.
int element_records_follow(int count, plat::ByteReader& in) {
    if (count < 1) return 1;
    if (count == 1) return 0;
    const size_t start = in.pos();
    auto passes = [&]() {
        uint8_t record[kElementRecordSize];
        if (in.remaining() < kElementRecordSize) return false;
        in.bytes(record, sizeof record);
        NetworkElement e{};
        element_from_file_record(record, e, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
        auto small = [](int32_t v) { return v >= 0 && v <= 2; };
        // A record passes when its kind is 1 to 15 and its three flags are 0 to 2; bytes of
        // another layout are unlikely to meet all of these at once.
        return e.kind >= 1 && e.kind <= 15 && small(e.reversed) && small(e.has_hardware) && small(e.fluid_state_defined);
    };
    bool all = passes();
    if (all && count >= 3) all = passes();
    // The position is restored whatever the outcome, so the caller reads the same bytes again.
    in.seek(start);
    return all ? 1 : 0;
}

void read_version_trailer(plat::ByteReader& in, NetworkElement* first_read, int count) {
    // Stands as the created version when the trailer has no version line to replace it.
    std::string created = "  Created Version: 3";
    bool created_found = false, convert = true;
    while (in.remaining() > 0) {
        // Lines as fgets reads them into 200 bytes: at most 199 characters, newline kept.
        std::string line;
        uint8_t c = 0;
        while (line.size() < 199 && in.u8(c)) {
            line.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        // Lines without "Version:" are ignored. A "Created" line supplies the version text, a
        // "Saved" line only switches the conversion off, and a line with neither word is taken as
        // the created version in an older form.
        if (line.find("Version:") == std::string::npos) continue;
        line.pop_back();
        if (line.find("Created") != std::string::npos) {
            created = line.size() > 1 ? line.substr(1) : "";
            created_found = true;
        } else if (line.find("Saved") == std::string::npos) {
            created = "  Created " + (line.size() > 2 ? line.substr(2) : std::string());
        } else {
            convert = false;
        }
    }
    BranchFiles.created_version_line = created;
    uint32_t& options = ProgramSettings.ProgramOptions;
    // A file without a "Created" line turns on both method options, but only if the matrix method
    // was off; otherwise the options stay as they are.
    if (!created_found && !(options & kOptionMatrixMethod)) {
        options |= kOptionMatrixMethod;
        options |= kOptionSingleLoopMethod;
    }
    if (convert && first_read) element_flag_set(first_read, count);
}

void count_branch_components() {
    const int32_t remembered = Network.CurrentElement;
    std::vector<int32_t> branches;
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->kind < 3) branches.push_back(e->number);
    for (int32_t n : branches) {
        Network.CurrentElement = 0;
        load_branch(n);
        int count = 0;
        const BRANCH* head = &current_branch_head;
        // The head is not counted, and a record of kind 10 ends the count. The upper limit stops
        // the walk if the list never returns to its head.
        for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && count < 1000000; r = r->next) ++count;
        if (NetworkElement* b = find_element(n, 0)) b->component_count = count;
    }
    reload(remembered);
}

// Reverses the current branch, then calls itself for neighbouring branches at both ends, so a
// whole run turns round together. If 2 lies between 1 and 3, starting at 2 reverses 2, then 1,
// then 3.
void reverse_branch() {
    const int32_t c = Network.CurrentElement;
    // The first call of a run records its branch as the origin. A call that arrives at the origin
    // again clears the mark and returns without reversing.
    if (Reversal.origin == 0) {
        Reversal.origin = c;
    } else if (Reversal.origin == c) {
        Reversal.origin = 0;
        return;
    }
    if (Network.LastBranch > 0) {
        reverse_branch_components(0);
        // The reversed branch is written out before the neighbours are visited, because loading a
        // neighbour replaces the current list.
        write_branch_file(working_file_name(c));
        for (int side = 1; side <= 2; ++side) {
            const int32_t nb = branch_end_neighbours(side, c);
            const NetworkElement* other = nb > 0 ? find_element(nb, 0) : nullptr;
            // Tees stop the spread, and the excluded branch keeps a call from going straight back
            // to the one it came from.
            if (other && nb != c && nb != Reversal.excluded_branch && other->kind < 3) {
                load_branch_working_file(0, 0, 1, working_file_name(nb), 0, 0);
                Network.CurrentElement = nb;
                const int32_t saved = Reversal.excluded_branch;
                Reversal.excluded_branch = c;
                reverse_branch();
                Reversal.excluded_branch = saved;
                write_branch_file(working_file_name(Network.CurrentElement));
            }
            // The recursion leaves a neighbour loaded, so c is read back before its other end is
            // handled.
            if (Network.CurrentElement != c) {
                load_branch_working_file(0, 0, 1, working_file_name(c), 0, 0);
                Network.CurrentElement = c;
            }
        }
        if (file_seams().repaint_network) file_seams().repaint_network();
    }
    if (c == Reversal.origin) Reversal.origin = 0;
    ViewState.BlockMode = 0;
}
