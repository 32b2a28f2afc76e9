// The table rules of size-, parameter- and flow-dependent components: a forward data point, rows
// filled in part, and the ranges of sizes and resistance values, run through the validation driver.
#include "component_rules_fixture.h"

namespace component_rules_test {
namespace {

// S and T records with every basic field valid; the marks choose the resistance kind.
Texts size_record(const char* units, const char* k, const char* cv, const char* ld) {
    // The marks go in texts 3, 4 and 5, counted from 0, and the units in text 7. A caller passes
    // "X" for the chosen kind and empty texts for the others, or three empty texts for a record
    // with no kind marked.
    return {"Valves", "Gate", "", k, cv, ld, "", units, "", "", ""};
}
// The first eleven texts keep the layout of size_record, so marks and units sit at the same
// places. The four added texts state a parameter running from 1 to 90; the table cases below use
// -1 against it on purpose.
Texts parameter_record(const char* units, const char* k, const char* cv, const char* ld) {
    return {"Valves", "Butterfly", "", k, cv, ld, "", units, "", "", "", "1", "90", "Opening", "deg"};
}
// This record has no K, Cv or L/D mark. It serves the rows that pair a flow with a drop, and its
// units stand in text 4, not in text 7 as in the other two.
Texts flow_record() { return {"Valves", "Check", "", "", "English", "2", "2", "0", "1", "500", "Water", "62.4"}; }

TEST_F(ComponentRulesTest, ResistanceTableRowsAndRanges) {
    // Each case names its tables by id. For kind S, 10269 is the forward table and 10271 the
    // reverse one; for W they are 10120 and 10122, for T 10181 and 10183. The ids decide whether
    // an incomplete row gives kFwdRows or kRevRows.
    struct Case {
        const char* name;
        const char* kind;
        Texts basic;
        Tables tables;
        Texts expected;
    };
    const Texts kNone;
    // The English and Metric records of a kind differ in the units text alone, so a difference in
    // outcome between them comes from that text.
    const Texts s_k = size_record("English", "X", "", ""), s_k_metric = size_record("Metric", "X", "", "");
    const Texts s_cv = size_record("English", "", "X", ""), s_cv_metric = size_record("Metric", "", "X", "");
    const Texts s_ld = size_record("English", "", "", "X"), s_unmarked = size_record("English", "", "", "");
    const Texts t_k = parameter_record("English", "X", "", "");
    // The centimetre limits are the inch limits times 2.54: 0.001 becomes 0.00254 and 200 becomes
    // 508. A size of 300 is therefore refused in an English record and would lie within the metric
    // range.
    const std::string size_in = "Diameter Must Be between 0.001 and 200 inches";
    const std::string size_cm = "Diameter Must Be between 0.00254 and 508 cm";
    const std::string k_en = "Allowable K is between 0 and 1e+06";
    const std::string k_metric = "Allowable K is 0 and 1e+06";
    // The lower limit is above zero here, unlike K and L/D, so a Cv of 0 is refused where a K of 0
    // passes. The metric limits are 3.3 times the English ones at both ends.
    const std::string cv_en = "Allowable Cv is between 1e-06 and 1e+06 (gpm/psi)";
    const std::string cv_metric = "Allowable Cv is between 3.3e-06 and 3.3e+06 (m3/hr/bar)";
    const std::string ld = "Allowable L/D is between 0 and 1e+08";
    // A complete forward row. Cases about the reverse table include it because a stored forward
    // table without any complete row gives kNoPoint instead, as the cases with {"0.0001", ""} and
    // with no rows show.
    const TextTable one_point = {{"2", "0.5"}};
    // Expected texts are compared in order as well as in content. Range faults are told once per
    // quantity, however many rows have them. The cell 1e400 differs: it gives kRange twice, once
    // from the row test (see IncompleteRowsByRowKind) and once more later in the run, and its size
    // still fails the range. The two-text basic record shows the run ending quietly: {"300", ""}
    // would give kFwdRows and size_in with a full record.
    const Case cases[] = {
        {"incomplete forward rows told once; a blank row does not end the scan", "S", s_k,
         {{10269, {{"2", "0.5"}, {"", ""}, {"3", ""}, {"4", ""}}}}, {kFwdRows}},
        {"a resistance without its size", "S", s_k, {{10269, {{"2", "0.5"}, {"", "0.5"}}}}, {kFwdRows}},
        {"a text that is no number is left to the ranges", "S", s_k, {{10269, {{"2", "0.5"}, {"", "abc"}}}}, kNone},
        {"reverse row with a flow and no drop", "W", flow_record(), {{10120, one_point}, {10122, {{"100", ""}}}},
         {kRevRows}},
        {"flow row without a drop beside a complete row", "W", flow_record(), {{10120, {{"100", "2"}, {"200", ""}}}},
         {kFwdRows}},
        {"no range on flows and drops", "W", flow_record(), {{10120, {{"-5", "1e9"}, {"abc", "x"}}}}, kNone},
        {"english sizes at the bounds", "S", s_k, {{10269, {{"0.001", "1"}, {"200", "1"}}}}, kNone},
        {"english size 0.0009", "S", s_k, {{10269, {{"0.0009", "1"}}}}, {size_in}},
        {"english size 200.5", "S", s_k, {{10269, {{"200.5", "1"}}}}, {size_in}},
        {"size that is no number", "S", s_k, {{10269, {{"abc", "1"}}}}, {size_in}},
        {"metric sizes at the bounds", "S", s_k_metric, {{10269, {{"0.00254", "1"}, {"508", "1"}}}}, kNone},
        {"metric size 0.002", "S", s_k_metric, {{10269, {{"0.002", "1"}}}}, {size_cm}},
        {"K 0 and -1", "S", s_k, {{10269, {{"1", "0"}, {"2", "-1"}}}}, {k_en}},
        {"metric K", "S", s_k_metric, {{10269, {{"1", "1e6"}, {"2", "1.5e6"}}}}, {k_metric}},
        {"english Cv 1e-6 passes, 0 fails", "S", s_cv, {{10269, {{"1", "1e-6"}, {"2", "0"}}}}, {cv_en}},
        {"metric Cv at its bounds", "S", s_cv_metric, {{10269, {{"1", "3.3e-6"}, {"2", "3.3e6"}}}}, kNone},
        {"metric Cv above", "S", s_cv_metric, {{10269, {{"1", "3.4e6"}}}}, {cv_metric}},
        {"L/D", "S", s_ld, {{10269, {{"1", "1e8"}, {"2", "1.1e8"}}}}, {ld}},
        {"no kind marked takes the L/D range", "S", s_unmarked, {{10269, {{"1", "-1"}}}}, {ld}},
        {"forward table without a point", "S", s_k, {{10269, {{"0.0001", ""}, {"", "-5"}}}}, {kNoPoint}},
        {"forward table with no rows", "S", s_k, {{10269, {}}}, {kNoPoint}},
        {"empty reverse table", "S", s_k, {{10269, one_point}, {10271, {}}}, kNone},
        {"no table stored", "S", s_k, {}, kNone},
        {"same size fault in both tables told once", "S", s_k,
         {{10269, {{"300", "1"}}}, {10271, {{"300", "1"}}}}, {size_in}},
        {"size before resistance in walk order; the walk stops once both are told", "S", s_k,
         {{10269, {{"", "2e6"}, {"300", "2e6"}, {"0.0001", "1"}}}}, {kFwdRows, size_in, k_en}},
        {"the reverse table moves a message it records again to the end", "S", s_k,
         {{10269, {{"300", "2e6"}}}, {10271, {{"400", "1"}, {"2", "-1"}}}}, {k_en, size_in}},
        {"a size without resistance is tested; the row is incomplete", "S", s_k, {{10269, {{"2", "0.5"}, {"300", ""}}}},
         {kFwdRows, size_in}},
        {"rows of other widths are passed over by the ranges", "S", s_k,
         {{10269, {{"2", "0.5"}, {"300", "-1", "x"}, {"400"}}}}, kNone},
        {"a cell beyond a double completes normally", "S", s_k, {{10269, {{"2", "0.5"}, {"1e400", ""}}}},
         {kRange, kRange, size_in}},
        {"a short basic record stops after the data point", "S", {"Valves", "Gate"},
         {{10269, {{"2", "0.5"}, {"300", ""}}}}, kNone},
        {"parameter values are not range-tested", "T", t_k, {{10181, {{"-1", "0.5"}}}}, kNone},
        {"resistance of a parameter table", "T", t_k, {{10181, {{"-1", "0.5"}, {"5", "-1"}}}}, {k_en}},
        {"parameter without a resistance", "T", t_k, {{10181, {{"5", "0.5"}}}, {10183, {{"5", ""}}}}, {kRevRows}},
    };
    // The last argument stays "English" even for the metric cases, which still expect metric
    // limits, so the units text in the basic record is what chooses the range. The case name is
    // printed on failure because the loop shares one line.
    for (const auto& c : cases) EXPECT_EQ(validate(c.kind, c.basic, c.tables, "English"), c.expected) << c.name;
    // Faults come back as texts from validate; none of the cases may open a message box, not even
    // the cell too large for a double.
    EXPECT_EQ(boxes_.count(), 0u);
}

// The row tests other table rules share: the kinds of rows and what makes each incomplete.
TEST_F(ComponentRulesTest, IncompleteRowsByRowKind) {
    // Percent and absolute tolerances exclude each other within a pair. In {"2", "5", "0.01",
    // "10", ""} the OD pair holds both 5 and 0.01 and gives this text, while the wall pair holds
    // just 10 and passes.
    const std::string both_od = "At Least One Row Of Tolerance Data Has Both Percent and Absolute OD Tolerance Specified.";
    const std::string both_wall =
        "At Least One Row Of Tolerance Data Has Both Percent and Absolute Wall Thickness Tolerance Specified.";
    struct Case {
        const char* kind;
        TextTable rows;
        Texts expected;   // "Rows" stands for the caller's message
    };
    // What makes a row incomplete depends on the kind. An M3 row passes with two of its three
    // cells filled, whichever two, and fails with just the first. A U row needs its first two
    // cells and may leave the third empty. A P row passes with five cells filled or with the sixth
    // alone. An M row without a size is incomplete and gets no note about its pairs, though both
    // are filled twice.
    const Case cases[] = {
        {"S", {}, {}},
        {"S", {{"", ""}, {"", ""}}, {}},
        {"S", {{"", "0.5"}}, {"Rows"}},
        {"S", {{"", "abc"}}, {}},
        {"S", {{"1e400", ""}}, {kRange}},
        {"S", {{"2"}}, {}},
        {"D", {{"100", "50"}, {"", ""}, {"200", ""}}, {"Rows"}},
        {"P", {{"1", "40", "", "", "", ""}}, {"Rows"}},
        {"P", {{"", "", "", "", "", "2.5"}}, {}},
        {"P", {{"1", "40", "1.315", "1.049", "0.133"}}, {}},
        {"U", {{"", "1.0", ""}}, {"Rows"}},
        {"U", {{"m", "", "0"}}, {"Rows"}},
        {"U", {{"m", "2.5", ""}, {"", "", ""}}, {}},
        {"M", {{"", "5", "0.01", "10", "0.1"}}, {"Rows"}},   // no size: incomplete, and no note
        {"M", {{"2", "5", "0.01", "10", ""}, {"3", "5", "0.01", "10", ""}}, {both_od}},
        {"M", {{"2", "5", "0.01", "10", "0.1"}, {"3", "5", "", "", ""}}, {both_od, both_wall, "Rows"}},
        {"M", {{"2", "5", "", "", ""}}, {"Rows"}},
        {"M3", {{"100", "", ""}}, {"Rows"}},
        {"M3", {{"100", "15000", ""}, {"100", "", "0.4"}, {"", "15000", "0.4"}, {"", "", ""}}, {}},
        {"M2", {{"100", ""}}, {"Rows"}},
        {"M2", {{"", ""}}, {}},
    };
    for (const auto& c : cases) {
        // The messages collect in one store shared by the whole program, so without this a case
        // would also see the texts of the cases before it.
        errorchk::clear_msgs();
        // The caller supplies the wording for incomplete rows. "Rows" stands in the expected lists
        // at the place where that text was recorded, after the two tolerance notes when they
        // occur.
        errorchk::test_for_part_rows(c.kind, c.rows, "Rows");
        EXPECT_EQ(errorchk::store().emsg, c.expected) << c.kind << " rows " << c.rows.size();
    }
}

}  // namespace
}  // namespace component_rules_test
