// Runs the program's validation rules on data stored as the component and pump editors store them
// on Save: the basic record under -99, each table's rows under its control, then do_error_chks.
#pragma once
#include "customctrl.h"
#include "datahandling.h"
#include "errorchk.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace component_rules_test {

using Texts = errorchk::Texts;
using TextTable = errorchk::TextTable;
using Tables = std::vector<std::pair<int, TextTable>>;

inline const std::string kRange = "Numeric Values Must Be Between 1e-308 and 1e308";
inline const std::string kFwdRows =
    "One Or More Rows Of Data For Foward Flow Resistance Is Incomplete.  Such Rows Must Be Completed Or Deleted";
inline const std::string kRevRows =
    "One Or More Rows Of Data For Reverse Flow Resistance Is Incomplete.  Such Rows Must Be Completed Or Deleted";
inline const std::string kNoPoint = "There Must Be At Least One Data Point For Forward Flow.";

// A table as a new editor shows it and reads it back: every cell blank.
inline TextTable blank_table(size_t rows) { return TextTable(rows, Texts(2, "")); }

class ComponentRulesTest : public testing::Test {
protected:
    void SetUp() override {
        datahandling::clear();
        customctrl::reset();
        errorchk::reset();
        errorchk::rules() = errorchk::kind_rules();
    }

    // Stores the editor's data, runs the validation and gives the messages in order (none when the
    // data passed). The flow editor's unit choice lives in its list's current text.
    Texts validate(const std::string& kind, const Texts& basic, const Tables& tables,
                   const std::optional<std::string>& flow_units = std::nullopt) {
        datahandling::clear();
        customctrl::reset();
        if (flow_units) customctrl::set_current_criteria(10142, *flow_units);
        datahandling::replace_table_data(-99, {basic});
        for (const auto& [control, rows] : tables) datahandling::replace_table_data(control, rows);
        std::string joined = "untouched";
        const bool found = do_error_chks(kind, joined);
        EXPECT_EQ(found, !joined.empty());
        Texts out;
        if (!found) return out;
        for (size_t start = 0;;) {
            const size_t sep = joined.find("\n\n", start);
            out.push_back(joined.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
            if (sep == std::string::npos) break;
            start = sep + 2;
        }
        return out;
    }

    // No rule of these kinds asks the user anything.
    plat::MessageBoxScript boxes_;
};

}  // namespace component_rules_test
