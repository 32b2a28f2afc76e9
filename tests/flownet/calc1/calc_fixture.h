// Calculation tests start from the program's start-up state: default settings and seams, cleared
// current-branch records, fresh range flags and a message-box script that logs every box.
#pragma once
#include "calc/geometry.h"
#include "calc/resistance.h"
#include "fluids/fluid_seams.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>
#include <memory>

class CalcTest : public testing::Test {
protected:
    void SetUp() override {
        reset_model_seams();
        // Components loaded from catalogues are described by the calculations, as the program
        // wires them at start-up.
        fluid_seams().describe_component = [](BRANCH* rec) { describe_component(rec, 0); };
        reset_solution_settings();
        reset_program_settings();
        reset_diagnostic_log_state();
        reset_resistance_flags();
        boxes = std::make_unique<plat::MessageBoxScript>();
        reset_current_branch_records();
        boxes->clear_log();
    }
    void TearDown() override {
        boxes.reset();
        reset_model_seams();
    }
    static std::unique_ptr<BRANCH> fresh_record(int16_t kind = 100, int16_t sub_kind = 0) {
        auto rec = std::make_unique<BRANCH>();
        clear_branch_record(rec.get());
        rec->kind = kind;
        rec->sub_kind = sub_kind;
        return rec;
    }
    std::unique_ptr<plat::MessageBoxScript> boxes;
};
