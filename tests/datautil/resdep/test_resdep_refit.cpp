// The size- and parameter-dependent editors while the user works: the equation and range texts,
// the limits of the table columns, the refit and redraw after every change, the resistance-kind,
// unit-type and sort controls.
#include "resdep_fixture.h"

#include "customctl.h"

namespace {

using namespace resdep_test;

using Reals = resdep::Reals;

// Drives the two editors through their controls and reads the outcome from the equation and range
// texts, the graph title, the table columns and the message box log. Several tests first write
// "stale" into an equation field: a refit overwrites it, so the text tells whether one took place
// even when the curve is the same. Setting a field's text alone changes only the text, while
// type_and_leave, cell clicks and the unit list cause the refit. The size editor derives its range
// from the points, while the parameter editor needs it from the user.
class RefitTest : public ResdepTest {
protected:
    // Reads the title last stored for the graph, which shows the direction and component name of
    // the latest refit.
    static std::string graph_title() {
        std::string t;
        graphs::graphstring("titlename", t);
        return t;
    }
};

// ---- equation texts ----

TEST_F(RefitTest, EquationTextsShowSignsUnitsAndTheRange) {
    struct Case {
        const resdep::Kind* kind;
        const char* name;
        // Five coefficients followed by the lower and upper limit. {1, 2, 0, -3, 4, 0.5, 10}
        // stands for 1 + 2/d + 0/d² - 3*d + 4*d², valid from 0.5 to 10.
        Reals english;
        // A positive or zero term is joined with a plus, while a negative one brings its own
        // minus. Zero terms are still written. The K text ends in a blank where the other kinds
        // have their unit. \xB2 must not be followed directly by a hexadecimal digit, which would
        // become part of the escape.
        const char *equation, *range;
    };
    const Case cases[] = {
        {&S(), "K", {1, 2, 0, -3, 4, 0.5, 10},
         "K =         1 +        2/d +        0/d\xB2        -3*d +        4*d\xB2 ",
         "Curve Valid From d=       0.5 to d=        10 (in)"},
        {&S(), "Cv", {1, -2, -0.5, -3, -4, 1, 8},
         "Cv =         1        -2/d      -0.5/d\xB2        -3*d        -4*d\xB2 (gpm/psi)",
         "Curve Valid From d=         1 to d=         8 (in)"},
        {&T(), "L/D", {10, 0, 0, 0, 0, 5, 90},
         "L/D =        10 +        0/d +        0/d\xB2 +        0*d +        0*d\xB2 (diameters)",
         "Curve Valid From P=         5 to P=        90"},
    };
    for (const resdep::Kind* k : {&S(), &T()})
        run(*k, [&](plat::Dialog& d) {
            for (const auto& c : cases) {
                // Each editor is opened once and goes through only the cases of its own kind.
                if (c.kind != k) continue;
                // The same set is passed twice, for the English and the metric texts; only the
                // English ones are compared here.
                ASSERT_TRUE(resdep::writethefields(*k, d, c.name, c.english, c.english));
                EXPECT_EQ(d.item_text(k->eq_english), c.equation) << c.name;
                EXPECT_EQ(d.item_text(k->range_english), c.range) << c.name;
            }
            // The metric texts of a size curve in centimetres; Cv in m3/hr/bar.
            if (k->size) {
                customctrl::set_current_criteria(k->unit_list, "English");
                // The limits 1 and 10 are in inches, so the metric range must read 1 * 2.54 = 2.54
                // to 10 * 2.54 = 25.4 cm.
                ASSERT_TRUE(sizedep::write_to_eq_fields(d, sizedep::kCv, "English", "Cv", {1, 0, 0, 0, 0, 1, 10}));
                EXPECT_EQ(d.item_text(k->range_metric), "Curve Valid From d=      2.54 to d=      25.4 (cm)");
                const std::string m = d.item_text(k->eq_metric);
                // The unit text "(m3/hr/bar)" is 11 characters long, so this compares just the end
                // of the equation.
                EXPECT_EQ(m.substr(m.size() - 11), "(m3/hr/bar)");
            }
            // Nothing is written for a set of another length or a name without labels.
            d.set_item_text(k->eq_english, "kept");
            // A set must have exactly seven values, and the kind's name is case-sensitive: "k" has
            // no labels although "K" has. The text "kept" shows that a refused call leaves the
            // field alone.
            EXPECT_FALSE(resdep::writethefields(*k, d, "K", {1, 2, 3}, {1, 2, 3}));
            EXPECT_FALSE(resdep::writethefields(*k, d, "k", Reals(7, 1.0), Reals(7, 1.0)));
            EXPECT_EQ(d.item_text(k->eq_english), "kept");
            d.press(plat::IDCANCEL);
        });
}

TEST_F(RefitTest, ChoosingAnotherKindRelabelsTheEquationsWithoutRefitting) {
    run(S(), [&](plat::Dialog& d) {
        // Before any refit the texts are empty and stay so.
        sizedep::update_eq_txt(d, sizedep::kCv);
        EXPECT_EQ(d.item_text(S().eq_english), "");
        ASSERT_TRUE(resdep::writethefields(S(), d, "K", {1, 2, 0, -3, 4, 0.5, 10}, {1, 2, 0, -3, 4, 0.5, 10}));
        const std::string k_text = d.item_text(S().eq_english);
        // Drops the one-letter kind name and keeps the rest, including the final blank.
        const std::string numbers = k_text.substr(1);   // " =   ... d² "
        sizedep::update_eq_txt(d, sizedep::kCv);
        // Only the name and unit may change. The last character, the blank that ends a K text, is
        // cut off before the new unit is added.
        EXPECT_EQ(d.item_text(S().eq_english), "Cv" + numbers.substr(0, numbers.size() - 1) + " (gpm/psi)");
        EXPECT_EQ(d.item_text(S().eq_metric), "Cv" + numbers.substr(0, numbers.size() - 1) + " (m3/hr/bar)");
        sizedep::update_eq_txt(d, sizedep::kK);
        // Going back to K must restore the text exactly, final blank included, so repeated changes
        // cannot pile up units or spaces.
        EXPECT_EQ(d.item_text(S().eq_english), k_text);
        sizedep::update_eq_txt(d, sizedep::kLD);
        EXPECT_EQ(d.item_text(S().eq_metric), "L/D" + numbers.substr(0, numbers.size() - 1) + " (diameters)");
        // The range does not depend on the kind and stays as written.
        EXPECT_EQ(d.item_text(S().range_english), "Curve Valid From d=       0.5 to d=        10 (in)");
        d.press(plat::IDCANCEL);
    });
    std::string out;
    // Both calls must report failure: the first passes index 2 and the second a name with a
    // trailing blank, which does not match "Cv".
    EXPECT_FALSE(sizedep::replace_units("K", 2, "K = 1", out));
    EXPECT_FALSE(sizedep::replace_units("Cv ", 0, "K = 1", out));
}

// ---- limits of the table columns ----

TEST_F(RefitTest, TheTableColumnsRefuseValuesOutOfRange) {
    struct Case {
        const resdep::Kind* kind;
        const char* unit;
        int button, col;
        const char* typed;
        // The size bounds themselves are accepted: 0.001 and 200 inches, which are 0.001 * 2.54 =
        // 0.00254 and 200 * 2.54 = 508 cm. The value column's lower bound can depend on the unit
        // too, as 0.000001 is accepted in English and refused in Metric.
        bool accepted;
    };
    const Case cases[] = {
        {&S(), "Metric", 10248, 1, "0.00254", true}, {&S(), "Metric", 10248, 1, "508", true},
        {&S(), "Metric", 10248, 1, "0.0025", false}, {&S(), "Metric", 10248, 1, "508.1", false},
        {&S(), "English", 10248, 1, "0.001", true},  {&S(), "English", 10248, 1, "200", true},
        {&S(), "English", 10248, 1, "200.5", false}, {&S(), "English", 10248, 2, "0", true},
        {&T(), "English", 10162, 2, "0.000001", true}, {&T(), "Metric", 10162, 2, "0.000001", false},
        {&T(), "Metric", 10163, 2, "100000000", true},
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        boxes_.clear_log();
        run(k, [&](plat::Dialog& d) {
            // Unit and kind are set before the edit because both decide the limits in force.
            choose(d, k.unit_list, c.unit);
            click(d, c.button);
            EXPECT_EQ(table(d, k.fwd_table).edit_cell(1, c.col, c.typed), c.accepted) << k.letter << " " << c.typed;
            EXPECT_EQ(table(d, k.rev_table).edit_cell(1, c.col, c.typed), c.accepted) << k.letter << " " << c.typed;
            d.press(plat::IDCANCEL);
        });
        // A refused value brings one box, and it is typed into both tables, so a refusal must give
        // two.
        EXPECT_EQ(boxes_.with_caption("?").size(), c.accepted ? 0u : 2u) << c.typed;
    }
    // The messages name the bounds.
    run(S(), [&](plat::Dialog& d) {
        choose(d, S().unit_list, "Metric");
        EXPECT_EQ(table(d, S().fwd_table).column(1).validation_text,
                  "Size (diam) must be greater than 0.00254 and less than 508 cm.");
        EXPECT_EQ(table(d, S().fwd_table).column(2).validation_text, "K must be less than 1e+06 and greater than 0.");
        // Choosing L/D replaces the limit of the value column, 1e+08 instead of the 1e+06 for K,
        // and the reverse table must follow as well.
        click(d, S().ld);
        EXPECT_EQ(table(d, S().rev_table).column(2).validation_text, "L/D must be less than 1e+08 and greater than 0. ");
        // The column titles stay as they were.
        EXPECT_EQ(table(d, S().rev_table).column(2).title, "L/D\n(diams)");
        d.press(plat::IDCANCEL);
    });
}

// ---- refit and redraw ----

TEST_F(RefitTest, TheCurveFollowsTheTable) {
    for (const resdep::Kind* k : {&S(), &T()})
        run(*k, [&](plat::Dialog& d) {
            fill(*k, d, k->size ? kSizeRows : kParmRows);
            // Keeps the four texts, equation and range in both units, as the reference for the
            // steps below.
            const auto fitted = equations(*k, d);
            EXPECT_NE(fitted[0], "");
            EXPECT_EQ(graph_title(), "Forward Flow For GV-1");
            // Moving the edit cell refits, whether or not a value changed.
            d.set_item_text(k->eq_english, "stale");
            table(d, k->fwd_table).click_cell(2, 1);
            table(d, k->fwd_table).click_cell(3, 2);
            EXPECT_EQ(equations(*k, d), fitted);
            // A row with an empty cell takes no part.
            type_rows(d, k->fwd_table, {{}, {}, {}, {}, {"", "9"}});
            // The four empty entries stand for the rows already there, and the fifth row has a
            // value but no position. The unchanged texts show that it was left out of the fit.
            EXPECT_EQ(equations(*k, d), fitted);
            // Deleting one of several rows refits; deleting the last blanks texts and graph.
            plat::TableEditor& t = table(d, k->fwd_table);
            // Deletes from the bottom up so that the row numbers do not shift. Row 5 is the
            // half-filled one and row 4 takes part in the fit, so only its loss changes the curve.
            t.delete_rows(5, 5);
            t.delete_rows(4, 4);
            // Lets waiting messages run before the texts are read, since work posted by a deletion
            // is not done until then.
            plat::pump_waiting_messages();
            EXPECT_NE(equations(*k, d)[0], fitted[0]);
            EXPECT_NE(equations(*k, d)[0], "");
            t.delete_rows(1, t.max_rows());
            plat::pump_waiting_messages();
            // An empty table must blank all four texts, so no curve of deleted points stays on
            // display.
            EXPECT_EQ(equations(*k, d), std::vector<std::string>(4, ""));
            // The graph's tab is brought up first, and its number differs between the editors.
            click_tab(d, k->size ? 10282 : 10194);
            EXPECT_FALSE(graph_drawn(d, k->graph));
            d.press(plat::IDCANCEL);
        });
}

TEST_F(RefitTest, TheLimitFieldsNarrowTheRangeOrAreSetAside) {
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        const std::string fitted = d.item_text(S().range_english);
        EXPECT_EQ(fitted, "Curve Valid From d=  0.141999 to d=       200 (in)");
        type_and_leave(d, S().min_field, "1");
        // The minimum of 1 lies inside the fitted range and replaces 0.141999, while the upper
        // limit keeps its fitted value.
        EXPECT_EQ(d.item_text(S().range_english), "Curve Valid From d=         1 to d=       200 (in)");
        // Limits that would leave no range are set aside with a note.
        for (auto [min, max] : {std::pair{"300", ""}, std::pair{"", "0.1"}}) {
            // The maximum is only set here; leaving the minimum field then refits with both. 300
            // lies above the fitted maximum of 200, and 0.1 below the fitted minimum of 0.141999,
            // so neither leaves a range.
            d.set_item_text(S().max_field, max);
            boxes_.clear_log();
            type_and_leave(d, S().min_field, min);
            const auto notes = boxes_.with_caption("Note");
            ASSERT_EQ(notes.size(), 1u) << min << " " << max;
            EXPECT_EQ(notes[0].text,
                      "User Specified Limits Would Be Less Restrictive Than Calculated Limits.\nThe User Specified "
                      "Limits Will Not Be Used.");
            EXPECT_EQ(d.item_text(S().range_english), fitted) << min << " " << max;
        }
        // Leaving a field unchanged refits all the same.
        type_and_leave(d, S().max_field, "");
        // The field is already empty at this point, so the second visit changes nothing and only
        // leaving it can remove "stale".
        d.set_item_text(S().eq_english, "stale");
        type_and_leave(d, S().max_field, "");
        EXPECT_NE(d.item_text(S().eq_english), "stale");
        d.press(plat::IDCANCEL);
    });
    run(T(), [&](plat::Dialog& d) {
        fill(T(), d, kParmRows);
        // The range 10 to 80 comes from the limit fields. A blank limit is no request for the
        // fitted one, as it is in the size editor: it blanks all the texts.
        EXPECT_EQ(d.item_text(T().range_english), "Curve Valid From P=        10 to P=        80");
        type_and_leave(d, T().min_field, "");
        EXPECT_EQ(equations(T(), d), std::vector<std::string>(4, ""));
        EXPECT_EQ(rules_db::fact("Umin"), "10");   // not replaced by a blank
        d.press(plat::IDCANCEL);
    });
}

TEST_F(RefitTest, GraphOptionsRedrawOnlyWhenChanged) {
    struct Case {
        const char* what;
        std::function<void(plat::Dialog&)> act;
        bool redrawn;
    };
    const Case cases[] = {
        {"cancel", [](plat::Dialog& o) { o.press(plat::IDCANCEL); }, false},
        {"unchanged", [](plat::Dialog& o) { o.press(plat::IDOK); }, false},
        {"grid off", [](plat::Dialog& o) {
             o.press(dr_graph::kGridOff);
             o.press(plat::IDOK);
         }, true},
    };
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        click_tab(d, 10282);
        for (const auto& c : cases) {
            d.set_item_text(S().eq_english, "stale");
            // The options dialog opens during the press below, so its script must be queued first.
            script_.add(dr_graph::kGraphOptionsDialog, c.act);
            d.press(S().options);
            EXPECT_EQ(d.item_text(S().eq_english) != "stale", c.redrawn) << c.what;
            int changed = 0;
            // The mark that the options changed must be gone after each round, or a later visit
            // could redraw although nothing was altered.
            EXPECT_FALSE(graphs::graphindex("changed", changed)) << c.what;
        }
        d.press(plat::IDCANCEL);
    });
}

TEST_F(RefitTest, DuplicateSizesAreReportedAtEveryMoveUntilRemoved) {
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, {{"2", "1"}, {"2", "1.5"}});
        // Drops notices raised while the rows were being filled in, so only the moves below are
        // counted.
        boxes_.clear_log();
        plat::TableEditor& t = table(d, S().fwd_table);
        // Each cell the cursor leaves refits the table.
        t.click_cell(1, 1);
        t.click_cell(2, 1);
        t.click_cell(1, 2);
        // Three clicks leave two cells: the first click only enters (1, 1), the second leaves it
        // and the third leaves (2, 1). Each departure refits and reports the duplicate once.
        EXPECT_EQ(boxes_.with_caption("Duplicate Points").size(), 2u);
        EXPECT_EQ(equations(S(), d), std::vector<std::string>(4, ""));
        t.edit_cell(2, 1, "3");
        // Moves the marker off the cells, which are numbered from 1, so the clicks below start
        // afresh. The second one then leaves (1, 1) and causes the refit.
        t.set_marker(0, 0);
        boxes_.clear_log();
        t.click_cell(1, 1);
        t.click_cell(1, 2);
        EXPECT_TRUE(boxes_.with_caption("Duplicate Points").empty());
        EXPECT_NE(d.item_text(S().eq_english), "");
        d.press(plat::IDCANCEL);
    });
}

// ---- kind, unit and sort controls ----

TEST_F(RefitTest, TheUnitTypeRelabelsAndRefitsTheShownTable) {
    run(S(), [&](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(10267), "Min (in.)");
        fill(S(), d, kSizeRows);
        d.set_item_text(S().min_field, "1.5");
        type_rows(d, S().rev_table, {{"1", "3"}, {"2", "2"}, {"4", "1.5"}});
        // Shows the reverse graph so that the unit change can be seen to refit the table on
        // display and not fall back to forward.
        click_tab(d, 10244);
        EXPECT_EQ(graph_title(), "Reverse Flow For GV-1");
        d.set_item_text(S().eq_english, "stale");
        choose(d, S().unit_list, "Metric");
        EXPECT_EQ(d.item_text(10267), "Min (cm)");
        EXPECT_EQ(d.item_text(10265), "Elevation\nDifference (cm)");
        EXPECT_EQ(d.item_text(10261), "Cv\n(m3/hr/bar)");
        EXPECT_EQ(table(d, S().fwd_table).column(1).title, "Size\n(centimeters)");
        // Changing the unit relabels but does not convert: the limit stays 1.5 instead of becoming
        // 3.81, and the size below stays 1 instead of 2.54. The refit then reads the same numbers
        // as centimetres.
        EXPECT_EQ(d.item_text(S().min_field), "1.5");
        EXPECT_EQ(table(d, S().rev_table).cell(1, 1).display(), "1");
        EXPECT_NE(d.item_text(S().eq_english), "stale");
        EXPECT_EQ(graph_title(), "Reverse Flow For GV-1");
        // Only the equation of the chosen unit is visible, although both fields exist.
        EXPECT_FALSE(d.control(S().eq_english).is_visible());
        EXPECT_TRUE(d.control(S().eq_metric).is_visible());
        choose(d, S().unit_list, "English");
        // The label reads "in." when the dialog opens and "in" once the unit list has written it,
        // so both spellings are expected.
        EXPECT_EQ(d.item_text(10267), "Min (in)");
        d.press(plat::IDCANCEL);
    });
    run(T(), [&](plat::Dialog& d) {
        choose(d, T().unit_list, "Metric");
        // The parameter has no unit, so its column title does not change with the unit type,
        // unlike the size column above.
        EXPECT_EQ(table(d, T().fwd_table).column(1).title, "Parameter");
        EXPECT_EQ(d.item_text(10198), "Inlet ID (cm)");
        // K and L/D hide the units tabs, Cv shows them.
        EXPECT_FALSE(d.control(T().metric_tab).is_visible());
        // Cv has a different unit in each system, gpm/psi or m3/hr/bar, so there are two texts to
        // switch between. L/D is given in diameters in both.
        click(d, T().cv);
        EXPECT_TRUE(d.control(T().metric_tab).is_visible());
        EXPECT_TRUE(d.control(T().english_tab).is_enabled());
        EXPECT_EQ(table(d, T().rev_table).column(2).title, "Cv\n(m3/hr/bar)");
        click(d, T().ld);
        EXPECT_FALSE(d.control(T().english_tab).is_visible());
        // The hidden tabs are disabled as well, not only taken out of sight.
        EXPECT_FALSE(d.control(T().english_tab).is_enabled());
        d.press(plat::IDCANCEL);
    });
}

TEST_F(RefitTest, CvDisablesTheElevationAndKGivesItBack) {
    run(S(), [&](plat::Dialog& d) {
        d.set_item_text(S().elevation, "12");
        click(d, S().cv);
        EXPECT_FALSE(d.control(S().elevation).is_enabled());
        // The field is only locked: its text must survive the change to Cv so that returning to K
        // finds the same elevation.
        EXPECT_EQ(d.item_text(S().elevation), "12");
        click(d, S().k);
        EXPECT_TRUE(d.control(S().elevation).is_enabled());
        EXPECT_EQ(d.item_text(S().elevation), "12");
        d.press(plat::IDCANCEL);
    });
}

TEST_F(RefitTest, SortTableSortsBothTablesOnTheirFirstColumn) {
    for (const resdep::Kind* k : {&S(), &T()})
        run(*k, [&](plat::Dialog& d) {
            // Both tables are typed out of order, so neither can pass without being sorted.
            type_rows(d, k->fwd_table, {{"4", "1"}, {"1", "2"}, {"2", "3"}});
            type_rows(d, k->rev_table, {{"6", "1"}, {"3", "2"}});
            d.press(10043);
            for (int id : {k->fwd_table, k->rev_table}) {
                plat::TableEditor& t = table(d, id);
                for (int r = 1; r < t.max_rows(); ++r) {
                    // The first blank row ends the data; going further would pass an empty text to
                    // stod, which throws.
                    if (t.cell(r + 1, 1).display().empty()) break;
                    // Compares numbers, because as text "10" would come before "2". The strict
                    // comparison works because the typed positions are all different.
                    EXPECT_LT(std::stod(t.cell(r, 1).display()), std::stod(t.cell(r + 1, 1).display())) << id << " " << r;
                }
            }
            // Whole rows must move: the value 2 was typed beside position 1, which is now first.
            EXPECT_EQ(table(d, k->fwd_table).cell(1, 2).display(), "2");
            d.press(plat::IDCANCEL);
        });
}

}  // namespace
