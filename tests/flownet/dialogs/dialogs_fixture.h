// Data-dialog tests start from the program's start-up state: the shipped unit files loaded, the
// program's resources registered, every record and seam of the dialogs reset, no network, and
// scripts that log every message box and drive every dialog.
#pragma once
#include "calc/calc_seams.h"
#include "calc/derive.h"
#include "dialogs/data_input_dialog.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "dialogs/status_dialog.h"
#include "fluids/format_seams.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "shell/resources.h"
#include "support/records.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        plat::set_install_folder_for_tests(PVN_TEST_INSTALL_DIR);
        register_pvn4_resources();
        reset_unit_tables();
        load_unit_files();
        reset_all();
        boxes = std::make_unique<plat::MessageBoxScript>();
        script = std::make_unique<plat::DialogScript>();
    }
    void TearDown() override {
        script.reset();
        boxes.reset();
        reset_all();
        plat::set_install_folder_for_tests("");
    }
    static void reset_all() {
        reset_model_seams();
        reset_calc_seams();
        reset_calc_values();
        reset_format_services();
        reset_derivation_state();
        reset_program_settings();
        reset_solution_settings();
        reset_parameter_units();
        reset_network();
        reset_current_branch_records();
        reset_dialog_stack();
        reset_dialog_state();
        reset_dialog_seams();
        reset_data_entry();
        install_value_entry_seams();
        DialogScale = 1200;
    }

    // A step that clicks a value button of the open data dialog, types the text into the value
    // dialog that opens and presses Use there; the value dialog's step is queued right behind.
    void type_value(int value_button, const std::string& text, bool then_cancel = false) {
        pending_.push_back({value_button, text, then_cancel});
    }

    // Adds the steps for a data dialog on the resource that enter the queued values and end with
    // the button (1 Use, 2 Cancel); the value dialogs that stay open after a refusal are cancelled.
    void drive(int resource, int end_button) {
        auto entries = pending_;
        pending_.clear();
        script->add(resource, [this, entries, end_button](plat::Dialog& d) {
            for (const auto& e : entries) {
                script->add(kDataInputResource, [this, e](plat::Dialog& v) {
                    v.control(202).put_text("");
                    plat::type_text(v.control(202), e.text);
                    typed_limit = static_cast<int>(v.item_text(202).size());
                    v.press(plat::IDOK);
                    value_dialog_stayed_open = v.is_open();
                    if (v.is_open()) v.press(plat::IDCANCEL);
                });
                d.press(e.button);
                shown_after.push_back(d.item_text(e.button));
            }
            depth_inside = DialogStack.depth;
            d.press(end_button);
            dialog_stayed_open = d.is_open();
            if (d.is_open()) d.press(plat::IDCANCEL);
        });
    }

    static BRANCH* rec() { return &current_record; }
    static void give(int id, double v) { pvn_test::give(&current_record, id, v); }

    std::unique_ptr<plat::MessageBoxScript> boxes;
    std::unique_ptr<plat::DialogScript> script;
    std::vector<std::string> shown_after;   // the value button's text after each entry
    bool value_dialog_stayed_open = false;
    bool dialog_stayed_open = false;
    int depth_inside = -2;
    int typed_limit = 0;

private:
    struct Entry {
        int button;
        std::string text;
        bool cancel;
    };
    std::vector<Entry> pending_;
};
