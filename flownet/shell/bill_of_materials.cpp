// The bill of materials: gathering the network's components into one table and printing it.
#include "shell/bill_of_materials.h"

#include "calc/geometry.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "shell/busy.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/report_text.h"
#include "solver/can_solve.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/seams.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cstring>

// Counts the components of a network into one shared table and prints that table as report lines.
// Gathering loads one branch or tee after another into the current branch list and merges its
// records into entries by description and kind. Printing walks a fixed order of kind pairs and
// emits the entries that match. The branch lists empty and refill the same table for one branch at
// a time, so the summary and the tee list have to be printed before them. Loading replaces the
// current branch, which is why the walks hold a keeper that brings the user's branch back.
BillOfMaterialsTable BillOfMaterials;

namespace {

// Entries 0 to 51 fill the first page; entry 52 opens the second.
constexpr int kItemsPerPage = 52;
constexpr int kTeeKind = 900;
// Together with kTeeKind this is the pair (900, 3), the last one in the print order, under which
// new tee entries are filed.
constexpr int kTeeSubKind = 3;

bool is_branch_kind(int kind) { return kind >= 1 && kind < 3; }
bool is_tee_kind(int kind) { return kind >= 3 && kind <= 7; }

// The records of the current list from the head's successor up to the end record.
template <class F>
void for_each_component(F f) {
    // An empty list is a head that points to itself, so reaching the head ends the walk just as a
    // null link or a kind 10 record does. The link is read after the call, so f must leave the
    // record in the list.
    for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next) f(r);
}

double item_quantity(const BRANCH* c) {
    // Kind 100 is measured by its length in parameter 80; other kinds are counted in pieces.
    if (c->kind == 100) {
        const double length = get_param(c, 80);
        // A record without a length still gets its entry in the table and adds nothing to the
        // total.
        if (!is_set(length)) return 0.0;
        const ParamUnitEntry& u = ParameterUnits[80];
        const double shown = convert_units(u.category, u.base_row, u.display_row, length, 1);
        // When the conversion gives no value, the length goes in as it is stored.
        return is_set(shown) ? shown : length;
    }
    // A count that was never entered is one component, not -127 of them.
    const int count = get_param_int(c, 130);
    // An entered 4 counts as 4, while 0 and the unset -127 both count as 1.
    return count >= 1 ? count : 1;
}

// The branch on the tee's first link gives the tee its size when the tee's own items have none.
BRANCH* tee_component_of(NetworkElement& e) {
    load_branch(e.number);
    BRANCH* first = current_branch_head.next;
    if (!first || first == &current_branch_head || first->kind == 10) return nullptr;
    if (is_set(get_param(first, 11))) return first;
    BRANCH* second = first->next;
    if (second && second != &current_branch_head && second->kind != 10 && is_set(get_param(second, 11)))
        return second;

    // The branch number starts at -1, so the test below passes just when a real branch number has
    // been filled in.
    int32_t branch = -1, leg = -1;
    follow_connection(e.number, e.links[0], &branch, &leg);
    double diameter = kNotSet;
    std::string spec_file;
    if (branch > 0) {
        load_branch(branch);
        // The end of the branch that touches the tee decides which size is taken: parameter 36 at
        // its outlet, parameter 11 otherwise.
        const bool at_outlet = branch_end_type_matches(branch, leg) != 0;
        diameter = get_param(&current_branch_head, at_outlet ? 36 : 11);
        // Kept as a string of its own, because the tee's list is loaded over this one before the
        // name is used.
        spec_file = current_branch_head.pipe_spec_file;
        // A head that keeps no end size: the size of the component at that end.
        if (!is_set(diameter)) {
            BRANCH* end = nullptr;
            for_each_component([&](BRANCH* r) {
                // For an inlet the first record is kept; for an outlet each later record replaces
                // it, so the last one stays. With records A, B and C the inlet gives A and the
                // outlet gives C.
                if (!end || at_outlet) end = r;
            });
            if (end) {
                // At the outlet a component without parameter 36 is taken to have one size
                // throughout, and parameter 11 serves.
                diameter = at_outlet && is_set(get_param(end, 36)) ? get_param(end, 36) : get_param(end, 11);
                if (spec_file.empty()) spec_file = end->pipe_spec_file;
            }
        }
    }
    // The tee's list has been replaced by the branch's, so it is loaded again and its first record
    // looked up afresh; the earlier pointers must not be used.
    load_branch(e.number);
    first = current_branch_head.next;
    if (!first || first == &current_branch_head || first->kind == 10) return nullptr;
    BRANCH* tee = first;
    // With a first link number below 1, the second record, if there is one, is the one that gets
    // the size and is counted.
    if (e.links[0] < 1) {
        BRANCH* s = first->next;
        if (s && s != &current_branch_head && s->kind != 10) tee = s;
    }
    // The size and the specification name have to be in the record before it is returned, since
    // the caller describes and matches it as it then stands.
    set_param(tee, 11, diameter);
    if (tee->pipe_spec_file[0] == '\0' && !spec_file.empty()) set_ext_file_name_part(tee, 3, spec_file.c_str());
    return tee;
}

int current_number() { return Network.CurrentElement; }

// Keeps the user's current branch: it is stored before other lists are loaded and comes back
// afterwards, so a report never leaves another branch current or loses an unsaved change.
class CurrentBranchKeeper {
public:
    CurrentBranchKeeper() : number_(current_number()) {
        // A number of 0 or less means there is no branch to keep: nothing is stored here and
        // restore does nothing.
        if (number_ > 0) store_branch(number_);
    }
    ~CurrentBranchKeeper() { restore(); }
    void restore() {
        // A second call finds the number already current and does nothing, so an early restore and
        // the destructor can both run.
        if (number_ > 0 && Network.CurrentElement != number_) {
            Network.CurrentElement = 0;
            load_branch(number_);
        }
    }

private:
    int32_t number_;
};

// Page frame of the summary and tee list.
void start_list_page(bool page_printed, const std::string& title) {
    // The previous page is still open at this point, so its border and page break come before the
    // new heading.
    if (page_printed) {
        emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
        emit_page_break();
    }
    emit_report_item(kItemTopBorder, "", 0.0, kNotSet, -127);
    emit_report_title_line(1);
    emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
    emit_report_item(kItemTitle, title, 0.0, kNotSet, -127);
    emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
}

// The quantity starts at the label column, so the item lines carry no label of their own.
void emit_item(const BillOfMaterialsEntry& e) {
    // The quantity is rounded to a whole number and set right in ten columns, so a length of 12.6
    // prints as 13.
    emit_report_text("", format_text("%10.0f  %s", e.quantity, e.description.c_str()), 0);
}

template <class F>
void for_each_printed_entry(F f) {
    // The outer loop fixes the order of the kinds; within one kind the entries keep the order in
    // which they were first met.
    for (const BillOfMaterialsKind& k : bill_of_materials_print_order())
        for (const BillOfMaterialsEntry& e : BillOfMaterials.entries)
            if (e.kind == k.kind && e.sub_kind == k.sub_kind) f(e);
}

void print_summary() {
    int items = 0;
    bool page_printed = false;
    for_each_printed_entry([&](const BillOfMaterialsEntry& e) {
        if (items % kItemsPerPage == 0) {
            start_list_page(page_printed, items == 0 ? "BILL OF MATERIALS - SUMMARY"
                                                     : "BILL OF MATERIALS - SUMMARY (Continued)");
            page_printed = true;
        }
        emit_item(e);
        ++items;
    });
    // Closes the last page, which start_list_page leaves open.
    emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
    emit_page_break();
}

void print_tee_and_branch_lists() {
    CurrentBranchKeeper keep;
    bool page_started = false;
    int lines = 0;
    // The tee list needs the table of the whole network, so it comes before the branch loop below
    // empties it.
    if (BillOfMaterials.tee_count > 0) {
        int items = 0;
        for (const BillOfMaterialsEntry& e : BillOfMaterials.entries) {
            if (e.kind != kTeeKind || e.sub_kind != kTeeSubKind) continue;
            if (items % kItemsPerPage == 0) {
                start_list_page(page_started, "BILL OF MATERIALS - TEE LIST");
                page_started = true;
                // The five heading lines that start_list_page has put out.
                lines = 5;
            }
            emit_item(e);
            ++items;
            ++lines;
        }
        // Tees can be counted without an entry of their own pair, for example when each merged
        // into an entry of another kind with the same description. The page then holds its heading
        // alone.
        if (!page_started) {
            start_list_page(false, "BILL OF MATERIALS - TEE LIST");
            page_started = true;
            lines = 5;
        }
        if (BillOfMaterials.branch_count == 0) {
            emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
            emit_page_break();
            return;
        }
    }
    // Both counts come from the network gathering. The loop below resets them with the table, so
    // they have to be tested before it.
    if (BillOfMaterials.branch_count > 0) {
        // After a tee list the branches go on down the same page, with its lines already counted.
        if (!page_started) {
            emit_report_item(kItemTopBorder, "", 0.0, kNotSet, -127);
            emit_report_title_line(1);
            lines = 2;
        }
        std::vector<int32_t> branches;
        NetworkElement* e = &Network.first;
        for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
            if (is_branch_kind(e->kind)) branches.push_back(e->number);
        // The element list need not be in number order: 7, 2, 5 is printed as 2, 5, 7.
        std::sort(branches.begin(), branches.end());
        for (int32_t n : branches) {
            load_branch(n);
            // Without this the branch's quantities would be added to those of the network or of
            // the branch before it.
            free_bill_of_materials();
            gather_branch_materials();
            bool continued_from_new_page = false;
            // With 40 lines used, the heading brings the count to 44; seven items then fit, and
            // the eighth opens a continued page.
            if (lines < 48) {
                emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
                emit_report_item(kItemTitle, format_text("BILL OF MATERIALS - BRANCH %d", n), 0.0, kNotSet, -127);
                emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
                lines += 4;
            } else {
                // The value 100 is past the limit of 50, so the branch's first item opens a new
                // page, and it marks that page as the start of the branch, titled without
                // "(Continued)".
                lines = 100;
                continued_from_new_page = true;
            }
            for_each_printed_entry([&](const BillOfMaterialsEntry& item) {
                if (lines > 50) {
                    emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
                    emit_page_break();
                    emit_report_item(kItemTopBorder, "", 0.0, kNotSet, -127);
                    emit_report_title_line(1);
                    emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
                    const bool fresh = lines == 100 && continued_from_new_page;
                    emit_report_item(kItemTitle,
                                     format_text(fresh ? "BILL OF MATERIALS - BRANCH %d"
                                                       : "BILL OF MATERIALS - BRANCH %d (Continued)",
                                                 n),
                                     0.0, kNotSet, -127);
                    emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
                    // The count restarts below the heading, so 51 items fit before the next break.
                    lines = 0;
                    continued_from_new_page = false;
                }
                emit_item(item);
                ++lines;
            });
            // A branch with nothing to list still owes its title on the next page.
            if (lines == 100) lines = 0;
        }
    }
    emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
    emit_page_break();
}

}  // namespace

const std::vector<BillOfMaterialsKind>& bill_of_materials_print_order() {
    // Both numbers must match exactly: a kind 400 entry prints just when its sub-kind is -127. A
    // pair entered twice would print its entries twice.
    static const std::vector<BillOfMaterialsKind> order = {
        {100, 100},  {700, 0},    {700, 1},    {700, 2},    {800, 0},    {800, 1},    {800, 2},
        {800, 3},    {1300, 320}, {1300, 1},   {1300, 1310}, {200, 21},  {200, 22},   {200, 23},
        {200, 10},   {200, 30},   {200, 40},   {200, 51},   {200, 52},   {200, 53},   {200, 61},
        {200, 62},   {200, 63},   {200, 71},   {200, 73},   {200, 81},   {200, 82},   {200, 91},
        {200, 92},   {200, 100},  {200, 110},  {300, 310},  {300, 320},  {300, 322},  {300, 324},
        {300, 323},  {400, -127}, {500, 0},    {600, 0},    {900, 1},    {900, 2},    {1200, 1220},
        {1200, 1210}, {1100, 0},  {1100, 1},   {1100, 2},   {9999, -127}, {100, 1},   {100, 2},
        {100, 3},    {100, 4},    {9998, -127}, {9997, -127}, {9996, -127}, {9995, -127}, {9994, -127},
        {900, 3}};
    return order;
}

void free_bill_of_materials() {
    // The flag also covers a gathering that found no components. The reset clears the counts
    // together with the entries.
    if (BillOfMaterials.entries.empty() && !BillOfMaterials.allocated) return;
    BillOfMaterials = BillOfMaterialsTable{};
}

std::string bill_of_materials_description(const BRANCH* component) {
    if (!component) return {};
    // The description is made on a copy and read back from parameter 106 of that copy, so the
    // listed component is not the one being described.
    BRANCH copy;
    init_blank_record(&copy, 1);
    copy_branch_record(&copy, component);
    // The copy belongs to no list, so its links must not lead to the component's neighbours.
    copy.next = copy.previous = nullptr;
    describe_component(&copy, 1);
    const char* text = get_param_text(&copy, 106);
    std::string d = text ? text : "";
    // Matching uses the cut text, so two components of one kind pair that differ after character
    // 79 share an entry.
    if (d.size() > static_cast<size_t>(kBillOfMaterialsDescriptionChars)) d.resize(kBillOfMaterialsDescriptionChars);
    return d;
}

bool add_bill_of_materials_item(BRANCH* component, bool tee) {
    if (!component) return false;
    BillOfMaterials.allocated = true;
    const std::string description = bill_of_materials_description(component);
    BillOfMaterialsEntry* entry = nullptr;
    for (BillOfMaterialsEntry& e : BillOfMaterials.entries) {
        if (e.description != description) continue;
        // A tee matches on its description alone, and a kind 900 component matches a kind 900
        // entry of whatever sub-kind. Other components need both kind and sub-kind to agree.
        if (tee || (component->kind == kTeeKind && e.kind == kTeeKind) ||
            (e.kind == component->kind && e.sub_kind == component->sub_kind)) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        // A full table still adds to the entries it has; just a new description or kind is turned
        // away.
        if (static_cast<int>(BillOfMaterials.entries.size()) >= kBillOfMaterialsMaxItems) {
            ++BillOfMaterials.refused_items;
            return false;
        }
        BillOfMaterialsEntry e;
        e.description = description;
        e.kind = tee ? kTeeKind : component->kind;
        e.sub_kind = tee ? kTeeSubKind : component->sub_kind;
        BillOfMaterials.entries.push_back(e);
        // Taken after push_back, which may move the entries in memory.
        entry = &BillOfMaterials.entries.back();
    }
    entry->quantity += item_quantity(component);
    return true;
}

void gather_branch_materials() {
    BillOfMaterials.allocated = true;
    for_each_component([](BRANCH* r) { add_bill_of_materials_item(r, false); });
}

void gather_network_materials() {
    CurrentBranchKeeper keep;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) {
        if (is_branch_kind(e->kind)) {
            load_branch(e->number);
            ++BillOfMaterials.branch_count;
            gather_branch_materials();
        } else if (is_tee_kind(e->kind)) {
            // The record belongs to the list loaded last, so it has to be added before the next
            // element is loaded.
            if (BRANCH* tee = tee_component_of(*e)) {
                add_bill_of_materials_item(tee, true);
                ++BillOfMaterials.tee_count;
            }
        }
    }
}

void print_bill_of_materials(int mode) {
    if (mode == 1) print_summary();
    else if (mode == 2) print_tee_and_branch_lists();
}

bool print_standard_report(int summary, int tee_list, int no_dialog, const plat::Window* owner) {
    // Declared before the keeper and so destroyed after it: on each way out the user's branch
    // comes back first, then the table is freed.
    struct FreeAtEnd {
        ~FreeAtEnd() { free_bill_of_materials(); }
    } free_at_end;
    CurrentBranchKeeper keep;
    gather_network_materials();
    if (summary == 0 && tee_list == 0) return true;
    // The report prints from the current branch head, so the user's branch has to be back before
    // printing; the keeper's destructor would come too late.
    keep.restore();
    const std::string report = plat::install_folder() + "REPORTS\\STANDARD.RPC";
    if (ProgramSettings.print_mode == 1 || ProgramSettings.printer_port != 0 || no_dialog == 1)
        return print_report_file(report, &current_branch_head);
    return print_report_on_printer(owner, report, &current_branch_head);
}

void install_bill_of_materials() {
    // The report seam numbers its lists from 0: 0 becomes mode 1, the summary, and other values
    // become mode 2.
    report_seams().print_bill_of_materials = [](int which) { print_bill_of_materials(which == 0 ? 1 : 2); };
}
