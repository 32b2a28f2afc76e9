// The data dialogs' commands are tested in the dialogs as the user sees them: a branch of
// components behind the current-branch head, the hardware dialog open on it, buttons pressed.
#pragma once
#include "../dialogs/dialogs_fixture.h"

#include "dialogs/catalogue_seams.h"
#include "dialogs/component_selection.h"
#include "dialogs/input_commands.h"
#include "fluids/pipe_specs.h"
#include "model/branch_cache.h"

#include <functional>
#include <vector>

class CommandsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_catalogue_seams();
        reset_component_selection();
        reset_input_command_seams();
        reset_input_command_state();
        reset_pipe_specs();
        reset_branch_cache();
        dialog_seams().select_component = [this](int n) { position = n; };
        catalogue_seams().current_component_position = [this] { return position; };
        dialog_seams().tour_event = [this](int e) { tours.push_back(e); };
        component_selection_seams().recalculate_record = [](BRANCH*) {};
        component_selection_seams().calculate_branch = [this](plat::Window*) { ++solved; };
        current_branch_head.kind = 10;
        current_branch_head.next = current_branch_head.previous = nullptr;
    }
    void TearDown() override {
        release_branch_records(&current_branch_head);
        DialogState.ComponentEditMode = -1;
        reset_catalogue_seams();
        reset_component_selection();
        reset_input_command_seams();
        reset_input_command_state();
        reset_branch_cache();
        DialogTest::TearDown();
    }

    // A component behind the last one of the current branch; the list is a ring through the head.
    BRANCH* add(int kind, int sub_kind, double inside = 2.067) {
        BRANCH* r = new BRANCH;
        init_blank_record(r, 1);
        clear_branch_record(r);
        r->kind = static_cast<int16_t>(kind);
        r->sub_kind = static_cast<int16_t>(sub_kind);
        pvn_test::give(r, 11, inside);
        pvn_test::give(r, 36, inside);
        BRANCH* last = current_branch_head.previous ? current_branch_head.previous : &current_branch_head;
        last->next = r;
        r->previous = last;
        r->next = &current_branch_head;
        current_branch_head.previous = r;
        return r;
    }
    static std::vector<BRANCH*> walk() {
        std::vector<BRANCH*> out;
        for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next)
            out.push_back(r);
        return out;
    }

    // The hardware dialog of a branch without a fluid, with the step acting on it.
    int open_hardware(std::function<void(plat::Dialog&)> step) {
        script->add(13, [step](plat::Dialog& d) {
            step(d);
            if (d.is_open()) d.press(plat::IDCANCEL);
        });
        return run_input_dialog(nullptr, 13, kHardwareDialog, {106, 81, 83, 95, 80, 11, 12, 36, 37});
    }

    int position = 0;
    int solved = 0;
    std::vector<int> tours;
};
