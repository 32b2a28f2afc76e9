// End-to-end tests start from the program's start-up state with a private installation folder
// (the shipped steam tables, pump files and unit files) and every seam wired to the program's own
// implementations, exactly as start-up wires them.
#pragma once
#include "../calc3/calc3_fixture.h"

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "calc/network_coupling.h"
#include "fluids/water_state.h"
#include "model/branch_file.h"
#include "model/file_state.h"
#include "shell/report_seams.h"
#include "shell/services.h"
#include "solver/calc_entry.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

class IntegrationTest : public Calc3Test {
protected:
    void SetUp() override {
        Calc3Test::SetUp();
        std::filesystem::create_directories(root / "drive" / "c" / "PVN4TEMP");
        const auto pumps = root / "pvn" / "PUMPS";
        std::filesystem::create_directories(pumps);
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "PUMPS"))
            std::filesystem::create_symlink(f.path(), pumps / f.path().filename());
        // The shipped fluid files (gases and liquids) beside whatever the base fixture wrote.
        const auto fluids = root / "pvn" / "FLUIDS";
        std::filesystem::create_directories(fluids);
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "FLUIDS"))
            if (!std::filesystem::exists(fluids / f.path().filename()))
                std::filesystem::create_symlink(f.path(), fluids / f.path().filename());
        reset_file_seams();
        reset_solver_seams();
        reset_report_seams();
        reset_network_coupling();
        reset_branch_calc_seams();
        reset_branch_solver_state();
        reset_solution_tables();
        reset_walk_state();
        install_program_services();
        reset_current_branch_records();
        current_branch_head.kind = 10;
    }
    void TearDown() override {
        release_branch_records(&current_branch_head);
        reset_file_seams();
        reset_solver_seams();
        reset_report_seams();
        reset_network_coupling();
        reset_branch_calc_seams();
        reset_solution_tables();
        reset_walk_state();
        Calc3Test::TearDown();
    }

public:
    static BRANCH* head() { return &current_branch_head; }

    // The current branch's head as water at temperature t (F) and pressure p (psia), the state
    // looked up in the steam tables.
    static void water_head(double t, double p) {
        BRANCH* h = head();
        clear_branch_record(h);
        h->kind = 10;
        set_ext_file_name_part(h, 1, "WATER");
        h->fluid_type = 3;
        set_param_int(h, 114, 3);
        give(h, 50, t);
        give(h, 51, p);
        water_state(h);
        calculate_along_branch(h);
    }

    // Appends a component to the current branch (a heap record the branch owns).
    static BRANCH* append(int16_t kind, int16_t sub_kind, double inside_diameter) {
        BRANCH* r = new BRANCH;
        init_record(r, 1);
        clear_branch_record(r);
        r->kind = kind;
        r->sub_kind = sub_kind;
        r->count = 1;
        r->opening = 100.0;
        if (inside_diameter > 0) give(r, 11, inside_diameter);
        BRANCH* last = head()->previous && head()->previous != head() ? head()->previous : head();
        last->next = r;
        r->previous = last;
        r->next = head();
        head()->previous = r;
        return r;
    }
    static std::vector<BRANCH*> components() {
        std::vector<BRANCH*> v;
        for (BRANCH* r = head()->next; r && r != head() && r->kind != 10; r = r->next) v.push_back(r);
        return v;
    }
};
