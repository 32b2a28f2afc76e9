// The bill of materials of the network report: every component of the network counted by kind
// and description (pipes by total length in the display unit), printed as summary pages, a tee
// list and per-branch lists from the report template's ROUTINE 13 and 14.
#pragma once
#include <string>
#include <vector>

struct BRANCH;
namespace plat { class Window; }

inline constexpr int kBillOfMaterialsMaxItems = 1000;
inline constexpr int kBillOfMaterialsDescriptionChars = 79;

struct BillOfMaterialsEntry {
    double quantity = 0.0;
    std::string description;   // at most 79 characters
    int kind = 0;
    int sub_kind = 0;
};

struct BillOfMaterialsTable {
    bool allocated = false;
    std::vector<BillOfMaterialsEntry> entries;
    int branch_count = 0;
    int tee_count = 0;
    int refused_items = 0;     // distinct items past the limit, left out
};
extern BillOfMaterialsTable BillOfMaterials;

// The (kind, sub-kind) pairs in the order they are printed; other pairs are counted only.
struct BillOfMaterialsKind {
    int kind;
    int sub_kind;
};
const std::vector<BillOfMaterialsKind>& bill_of_materials_print_order();

void free_bill_of_materials();
// The description a component is listed under (the short description form, 79 characters).
std::string bill_of_materials_description(const BRANCH* component);
// Finds or makes the component's entry and adds its quantity; false when the table is full and
// the item is new (it is left out and counted as refused).
bool add_bill_of_materials_item(BRANCH* component, bool tee);
// Every component of the current branch list.
void gather_branch_materials();
// Walks the network element list: every branch and every tee or cross. The current branch is
// stored first and loaded again afterwards.
void gather_network_materials();
// mode 1: the summary pages; mode 2: the tee list and the branch lists.
void print_bill_of_materials(int mode);

// Gathers the network and, when summary or tee_list is set, prints the branch report template
// for the current branch with the bill-of-materials sections. no_dialog 1: onto the document the
// caller has open. The table is freed at the end. False when cancelled or nothing could print.
bool print_standard_report(int summary, int tee_list, int no_dialog, const plat::Window* owner = nullptr);

// Puts the pages into the report template's ROUTINE 13 and 14.
void install_bill_of_materials();
