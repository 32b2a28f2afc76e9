// The curves the size- and parameter-dependent editors store: the conversion of a fitted curve
// between English and metric units, the reverse curve of a parameter-dependent component moved
// from its inlet to its outlet diameter, and what Save leaves for the catalogue writer and writes.
#include "resdep_fixture.h"

#include "kcoef.h"

#include "platform/winfile.h"

#include <cmath>

namespace {

using namespace resdep_test;

using Reals = resdep::Reals;

void expect_reals(const Reals& got, const Reals& want, double rel, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], rel * (std::fabs(want[i]) + 1e-300)) << what << " [" << i << "]";
}

TEST(ConvertUnits, CurvesInBothUnitSystems) {
    const double f = 4.402867288 / 14.5037743987;
    struct Case {
        bool size;
        const char *kind, *units;
        Reals given, english, metric;   // empty: the given set
    };
    const Reals ones = {1, 1, 1, 1, 1, 1, 10};
    const Case cases[] = {
        {true, "K", "Metric", {1, 2.54, 6.4516, 1, 1, 2.54, 25.4}, {1, 1, 1, 2.54, 6.4516, 1, 10}, {}},
        {true, "L/D", "English", ones, {}, {1, 2.54, 6.4516, 0.39370078740157477, 0.15500031000062, 2.54, 25.4}},
        {false, "Cv", "Metric", ones, {f, f, f, f, f, 1, 10}, {}},
        {false, "Cv", "English", ones, {}, {1 / f, 1 / f, 1 / f, 1 / f, 1 / f, 1, 10}},
        {true, "Cv", "Metric", ones,
         {0.3035670003523109, 0.11951456706783892, 0.0470529791605665, 0.7710601808948696, 1.958492859472969,
          0.39370078740157477, 3.937007874015748},
         {}},
        // Only "Metric" is metric; only "Cv" is Cv.
        {true, "K", "METRIC", ones, {}, {1, 2.54, 6.4516, 1 / 2.54, 1 / 6.4516, 2.54, 25.4}},
        {true, "K", "", ones, {}, {1, 2.54, 6.4516, 1 / 2.54, 1 / 6.4516, 2.54, 25.4}},
        {false, "cv", "Metric", ones, {}, {}},
        {false, "L/D", "Metric", ones, {}, {}},
        // The blank marker is a number like any other here.
        {true, "K", "Metric", {1, 1, 1, 1, 1, -127.0, 25.4}, {1, 1 / 2.54, 1 / 6.4516, 2.54, 6.4516, -50.0, 10}, {}},
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = c.size ? resdep::size_kind() : resdep::parm_kind();
        Reals english, metric;
        resdep::convert_units(k, c.kind, c.units, c.given, english, metric);
        const std::string what = k.letter + " " + c.kind + " " + c.units;
        expect_reals(english, c.english.empty() ? c.given : c.english, 1e-14, what + " english");
        expect_reals(metric, c.metric.empty() ? c.given : c.metric, 1e-14, what + " metric");
    }
    EXPECT_EQ(resdep::cv_factor(), 0.3035670003523109);
    // There and back again, up to rounding.
    Reals english, metric, back, again;
    sizedep::convert_units("Cv", "English", {3, -2, 0.5, 0.01, -1e-4, 0.5, 12}, english, metric);
    sizedep::convert_units("Cv", "Metric", metric, back, again);
    expect_reals(back, {3, -2, 0.5, 0.01, -1e-4, 0.5, 12}, 1e-14, "round trip");
}

TEST_F(ResdepTest, ReverseCoefficientsMoveTheResistanceToTheOutletDiameter) {
    // Fully turbulent friction in a rough pipe, 1/sqrt(f) = -2 log10(e / (3.7 D)), e = 0.0018 in.
    auto f_turbulent = [](double d) {
        const double l = std::log10(0.0018 / (3.7 * d));
        return 0.25 / (l * l);
    };
    struct Case {
        const char *name, *inlet, *outlet;
        double factor;   // 0: the L/D reference
        double ratio;    // the friction-factor ratio quoted with the case
    };
    const Case cases[] = {
        {"Cv", "2", "4", 1, 0},     {"K", "2", "", 1, 0},       {"K", "2", "2.0", 1, 0},
        {"L/D", "", "3", 1, 0},     {"K", "2", "4", 16, 0},     {"K", "4", "2", 0.0625, 0},
        {"L/D", "2", "4", 18.77649939, 1.173531212},            {"L/D", "4", "2", 0.05325806366, 0.8521290185},
        {"L/D", "1", "1.5", 5.614974117, 1.109130690},
    };
    const Reals coefs = {1, -2, 3, 0.5, -0.25};
    run(T(), [&](plat::Dialog& d) {
        for (const auto& c : cases) {
            d.set_item_text(parmdep::kInlet, c.inlet);
            d.set_item_text(parmdep::kOutlet, c.outlet);
            const Reals got = parmdep::convert_rev(d, c.name, coefs);
            const std::string what = std::string(c.name) + " " + c.inlet + " to " + c.outlet;
            ASSERT_EQ(got.size(), 5u) << what;
            for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(got[i], coefs[i] * c.factor, 1e-8 * std::fabs(coefs[i] * c.factor)) << what;
            if (c.ratio == 0) continue;
            const double din = std::stod(c.inlet), dout = std::stod(c.outlet);
            const double ratio = parmdep::get_fric_ratio(c.name, din, dout);
            EXPECT_NEAR(ratio, c.ratio, 1e-9) << what;
            const double reference = f_turbulent(din) / f_turbulent(dout);
            EXPECT_NEAR(ratio, reference, 1e-12 * reference) << what;
            EXPECT_NEAR(got[0], reference * std::pow(dout / din, 4), 1e-12 * std::fabs(got[0])) << what;
        }
        d.press(plat::IDCANCEL);
    });
    double din = 0, dout = 0;
    EXPECT_FALSE(parmdep::convert_sizes("", "3", din, dout));
    Reals out;
    EXPECT_FALSE(parmdep::convert_rev_inner("Cv", 2, 4, coefs, out));
}

class SaveTest : public ResdepTest {
protected:
    // The file a Save wrote, as bytes.
    std::vector<uint8_t> saved_bytes(const resdep::Kind& k) {
        const auto files = saved(k);
        if (files.size() != 1) {
            ADD_FAILURE() << files.size() << " files";
            return {};
        }
        return *plat::read_whole_file(files[0].string());
    }
};

TEST_F(SaveTest, WithoutReverseDataTheReverseCurveIsTheDefaultOne) {
    struct Case {
        const resdep::Kind* kind;
        int button;
    };
    const Case cases[] = {{&S(), 10248}, {&T(), 10162}, {&T(), 10161}};
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        rules_db::add_fact_r(99, 1.0);   // left by another editor's print
        ASSERT_TRUE(run(k, [&](plat::Dialog& d) {
            fill(k, d, k.size ? kSizeRows : kParmRows);
            click(d, c.button);
            // A row of empty cells is no point.
            table(d, k.rev_table).insert_rows(1, {{plat::Cell(), plat::Cell()}});
            d.press(plat::IDOK);
        })) << k.letter;
        EXPECT_EQ(rules_db::facts_r().size(), 14u) << k.letter;
        EXPECT_FALSE(rules_db::fact_r(99));
        // The parameter-dependent default moves the curve to the outlet diameter, which is the
        // inlet one here: the same curve.
        EXPECT_EQ(facts_r(8, 14), facts_r(1, 7)) << k.letter << " " << c.button;
        EXPECT_EQ(rules_db::fact("Umin"), k.size ? "" : "10");
        std::filesystem::remove(saved(k)[0]);
    }
}

TEST_F(SaveTest, TheStoredCurvesAreTheFitsInEnglishUnits) {
    // Sizes typed in centimetres; the curve fitted to them converted by the textbook factors.
    const Rows metric_rows = {{"2.54", "2"}, {"5.08", "1.2"}, {"10.16", "0.8"}, {"15.24", "0.7"}};
    const Rows reverse_rows = {{"2.54", "3"}, {"5.08", "2"}, {"10.16", "1.5"}};
    ASSERT_TRUE(run(S(), [&](plat::Dialog& d) {
        choose(d, S().unit_list, "Metric");
        fill(S(), d, metric_rows);
        type_rows(d, S().rev_table, reverse_rows);
        d.press(plat::IDOK);
    }));
    auto fit = [](const Rows& rows) {
        Reals pts;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const double x = std::stod((*it)[0]), y = std::stod((*it)[1]);
            pts.push_back(x);
            pts.push_back(x * x * y);
        }
        rules_db::remove_facts("Umin");
        rules_db::remove_facts("Umax");
        rules_db::add_fact("Umin", "");
        rules_db::add_fact("Umax", "");
        customctrl::set_current_criteria(kcoef::kSizeUnitsControl, "Metric");
        kcoef::Curve c;
        double lo = 0, hi = 0;
        EXPECT_TRUE(kcoef::calc_coeffs("S", static_cast<double>(rows.size()), pts, c, lo, hi));
        const double s = 2.54;
        return Reals{c.A, c.B / s, c.C / (s * s), c.D * s, c.E * s * s, lo / s, hi / s};
    };
    const Reals stored_fwd = facts_r(1, 7), stored_rev = facts_r(8, 14);
    expect_reals(stored_fwd, fit(metric_rows), 1e-12, "forward");
    expect_reals(stored_rev, fit(reverse_rows), 1e-12, "reverse");
    // The writer's file holds them where PVN4 reads them (the writer rounds them to the digits
    // it keeps).
    const auto b = saved_bytes(S());
    ASSERT_GT(b.size(), 311u);
    auto at = [&](size_t offset) { return plat::get_f64(b.data() + offset); };
    const double rel = 1e-9;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(at(165 + 8 * i), stored_fwd[i], rel * (std::fabs(stored_fwd[i]) + 1e-12)) << i;
        EXPECT_NEAR(at(247 + 8 * i), stored_rev[i], rel * (std::fabs(stored_rev[i]) + 1e-12)) << i;
    }
    // Without user limits the effective limits are the fitted ones.
    // The limits go through the six digits of the writer's limit texts.
    auto kept = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::stod(buf);
    };
    EXPECT_EQ(at(213), kept(stored_fwd[5]));
    EXPECT_EQ(at(221), kept(stored_fwd[6]));
    EXPECT_EQ(at(295), kept(stored_rev[5]));
    EXPECT_EQ(at(303), kept(stored_rev[6]));
    // The basic record and both tables read back as typed.
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("S", saved(S())[0].string()));
    datahandling::Texts basic;
    ASSERT_TRUE(datahandling::basic_data("S", basic));
    EXPECT_EQ(basic[1], "GV-1");
    EXPECT_EQ(basic[3], "0");
    EXPECT_EQ(basic[5], "Metric");
    TableRows fwd, rev;
    ASSERT_TRUE(datahandling::table_data_read("S", 1, fwd));
    ASSERT_TRUE(datahandling::table_data_read("S", 2, rev));
    EXPECT_EQ(fwd.size(), 4u);
    EXPECT_EQ(rev.size(), 3u);
}

TEST_F(SaveTest, AFittedMetricRangeIsStoredInInches) {
    // The user's Min and Max bound the range the fit gives: 2.54 to 25.4 cm, stored as 1 to 10 in.
    ASSERT_TRUE(run(S(), [&](plat::Dialog& d) {
        choose(d, S().unit_list, "Metric");
        fill(S(), d, {{"2.54", "2"}, {"5.08", "1.2"}, {"10.16", "0.8"}, {"25.4", "0.6"}});
        d.set_item_text(S().min_field, "2.54");
        d.set_item_text(S().max_field, "25.4");
        d.press(plat::IDOK);
    }));
    EXPECT_NEAR(*rules_db::fact_r(6), 1.0, 1e-12);
    EXPECT_NEAR(*rules_db::fact_r(7), 10.0, 1e-12);
    const auto b = saved_bytes(S());
    // The user's limits are stored as typed; the effective ones in inches.
    EXPECT_EQ(plat::get_f64(b.data() + 229), 2.54);
    EXPECT_NEAR(plat::get_f64(b.data() + 213), 1.0, 1e-12);
    EXPECT_NEAR(plat::get_f64(b.data() + 221), 10.0, 1e-12);
}

TEST_F(SaveTest, ACvSaveLowersTheCvFlagAndDuplicateReverseSizesKeepTheDefault) {
    ASSERT_TRUE(run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeCvRows);
        click(d, S().cv);
        type_rows(d, S().rev_table, {{"2", "30"}, {"2", "35"}});
        boxes_.clear_log();
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    }));
    EXPECT_EQ(boxes_.with_caption("Duplicate Points").size(), 1u);
    EXPECT_EQ(facts_r(8, 14), facts_r(1, 7));
    // The reverse fit failed: its flag is left for the next fit to set; a complete save lowers it.
    ASSERT_TRUE(run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeCvRows);
        click(d, S().cv);
        type_rows(d, S().rev_table, {{"1", "12"}, {"2", "45"}, {"4", "160"}});
        d.press(plat::IDOK);
    }));
    EXPECT_FALSE(rules_db::has_fact("Cv"));
}

TEST_F(SaveTest, ForwardDataWithoutACurveAreNotSaved) {
    struct Case {
        const resdep::Kind* kind;
        Rows rows;
        bool cv;
        size_t duplicates;
    };
    const Case cases[] = {
        {&S(), {{"2", "1"}, {"2", "1.5"}, {"4", "0.8"}}, false, 1},
        {&T(), {{"20", "3"}, {"20", "4"}}, false, 1},
        // A Cv falling with size leaves no range where the curve is sound: the fit says nothing.
        {&S(), {{"1", "10"}, {"2", "4"}}, true, 0},
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        boxes_.clear_log();
        // Curves an earlier save or print left must not reach a file.
        for (int n = 1; n <= 14; ++n) rules_db::add_fact_r(n, 7.0);
        EXPECT_FALSE(run(k, [&](plat::Dialog& d) {
            fill(k, d, c.rows);
            if (c.cv) click(d, k.cv);
            boxes_.clear_log();
            d.press(plat::IDOK);
            EXPECT_TRUE(d.is_open());
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        })) << k.letter;
        EXPECT_EQ(boxes_.with_caption("Duplicate Points").size(), c.duplicates) << k.letter;
        const auto refused = boxes_.with_caption("Not Valid Curve");
        ASSERT_EQ(refused.size(), 1u) << k.letter;
        EXPECT_EQ(refused[0].text, "Forward Flow Data Is Not A Valid Curve.\nData Cannot Be Saved.");
        EXPECT_TRUE(rules_db::facts_r().empty());
        EXPECT_TRUE(saved(k).empty());
        EXPECT_FALSE(output_file_open());
    }
}

}  // namespace
