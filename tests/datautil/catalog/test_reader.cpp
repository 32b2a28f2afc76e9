// The catalogue reader: field conversions, the table machinery, and loads of damaged files.
#include "catalog_fixture.h"

#include <limits>

using namespace catalog_test;

namespace {

class Reader : public CatalogTest {
protected:
    w_file::InDevice device_;
    void use(const plat::ByteWriter& w) {
        device_.open_bytes(w.data());
        w_file::set_current_input(&device_);
    }
    void TearDown() override {
        w_file::set_current_input(nullptr);
        CatalogTest::TearDown();
    }
    // A fluid file's first 310 bytes: header, basic fields and two empty equations.
    static void fluid_front(plat::ByteWriter& w) {
        w.i16(2);
        w.i16(0);
        w.fixed_text(kFixedDateTime, 19);
        w.fixed_text("Class", 35);
        w.fixed_text("Name", 35);
        w.i16(3);
        for (int i = 0; i < 8; ++i) w.f64(-127.0);
        for (int e = 0; e < 2; ++e) {
            w.i16(-127);
            for (int i = 0; i < 9; ++i) w.f64(-127.0);
        }
    }
};

TEST_F(Reader, RealFieldsAsTexts) {
    struct Case {
        double value;
        const char* r;
        const char* rf;
        const char* r4;
    };
    const Case cases[] = {
        {-127.0, "", "", ""},
        {-127.001, "-127.001", " -127.00", "-127.0010"},
        {1234.5678, "1234.57", " 1234.57", "1234.5678"},
        {0.0254, "0.0254", "    0.03", "   0.0254"},
        {70.0, "70", "   70.00", "  70.0000"},
        {1234567.891, "1.23457e+06", "1234567.89", "1234567.8910"},
    };
    for (const auto& c : cases) {
        plat::ByteWriter w;
        for (int i = 0; i < 3; ++i) w.f64(c.value);
        use(w);
        std::string r, rf, r4;
        ASSERT_TRUE(r_binw::readblock_c(8, "R", r));
        ASSERT_TRUE(r_binw::readblock_c(8, "Rf", rf));
        ASSERT_TRUE(r_binw::readblock_c(8, "R4", r4));
        EXPECT_EQ(r, c.r) << c.value;
        EXPECT_EQ(rf, c.rf) << c.value;
        EXPECT_EQ(r4, c.r4) << c.value;
    }
}

TEST_F(Reader, TextIntegerAndCodeFields) {
    plat::ByteWriter w;
    w.fixed_text("Name", 23);
    w.fixed_text("  Lead", 23);
    w.fixed_text("", 23);
    w.bytes("ABCDEF", 6);     // no NUL inside the block
    w.i16(-127);
    for (int16_t code : {3, 0, 5}) w.i16(code);
    for (int16_t code : {1, 0, -127}) w.i16(code);
    use(w);
    std::string t;
    ASSERT_TRUE(r_binw::readblock_c(24, "S", t));
    EXPECT_EQ(t, "Name");
    ASSERT_TRUE(r_binw::readblock_c(24, "S", t));
    EXPECT_EQ(t, "  Lead");
    ASSERT_TRUE(r_binw::readblock_c(24, "S", t));
    EXPECT_EQ(t, "");
    ASSERT_TRUE(r_binw::readblock_c(6, "S", t));
    EXPECT_EQ(t, "ABCDEF");
    ASSERT_TRUE(r_binw::readblock_c(2, "I", t));
    EXPECT_EQ(t, "-127");
    for (const char* want : {"Incompressible", "Compressible", ""}) {
        ASSERT_TRUE(r_binw::readblock_c(2, "Dtype", t));
        EXPECT_EQ(t, want);
    }
    for (const char* want : {"Y", "N", "N"}) {
        ASSERT_TRUE(r_binw::readblock_c(2, "Corr", t));
        EXPECT_EQ(t, want);
    }
    EXPECT_FALSE(r_binw::readblock_c(2, "I", t)) << "end of file";
    EXPECT_FALSE(r_binw::readblock_c(0, "Q", t)) << "unknown kind";
    std::string code;
    EXPECT_TRUE(convert_to_type_pr("Corr", "1", code));
    EXPECT_EQ(code, "Y");
    EXPECT_FALSE(convert_to_type_pr("Corr", "x", code));
}

TEST_F(Reader, FluidRowsMergeByTemperature) {
    // Viscosities at 70 and 100, densities at 100 and 200.
    std::string file = path("MERGE.FLD");
    plat::ByteWriter w;
    fluid_front(w);
    w.i16(2);
    w.i16(2);
    w.i16(0);
    for (double v : {70.0, 1.0, 100.0, 0.7, 100.0, 62.0, 200.0, 60.1}) w.f64(v);
    ASSERT_TRUE(plat::save_file_atomically(file, w.data()));
    ASSERT_TRUE(read_and_insert_data("F", file));
    TableRows rows;
    ASSERT_TRUE(datahandling::table_data_read("F", 1, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], TableCell::r(200));
    EXPECT_EQ(rows[1], (TableRow{TableCell::r(100), TableCell::r(62.0), TableCell::r(0.7), TableCell::empty()}));
    EXPECT_EQ(rows[2][0], TableCell::r(70));
}

TEST_F(Reader, CurveRowsWithTheSameXBecomeOne) {
    plat::ByteWriter w;
    for (double v : {1.0, 10.0, 2.0, 20.0, 2.0, 30.0}) w.f64(v);
    use(w);
    ASSERT_TRUE(r_binw::gather_terms("X", 3));
    r_binw::assemble_data("S", 1);
    TableRows rows;
    ASSERT_TRUE(datahandling::table_data_read("S", 1, rows));
    EXPECT_EQ(rows, (TableRows{{TableCell::r(2), TableCell::r(30)}, {TableCell::r(1), TableCell::r(10)}}));
}

TEST_F(Reader, RowsOfALaterReadGoInFrontOfTheTable) {
    plat::ByteWriter first;
    for (double v : {1.0, 10.0, 2.0, 20.0}) first.f64(v);
    use(first);
    ASSERT_TRUE(r_binw::gather_terms("X", 2));
    r_binw::assemble_data("S", 1);
    r_binw::clear_scratch();
    plat::ByteWriter second;
    for (double v : {3.0, 30.0, 4.0, 40.0}) second.f64(v);
    use(second);
    ASSERT_TRUE(r_binw::gather_terms("X", 2));
    r_binw::assemble_data("S", 1);
    TableRows rows;
    ASSERT_TRUE(datahandling::table_data_read("S", 1, rows));
    std::vector<double> keys;
    for (const auto& r : rows) keys.push_back(r[0].real);
    EXPECT_EQ(keys, (std::vector<double>{4, 3, 2, 1}));
}

TEST_F(Reader, UnitRowsKeepFileOrderAndPipeRowsNeedAWall) {
    plat::ByteWriter w;
    for (const char* name : {"a", "b", "c"}) {
        w.f64(1.0);
        w.f64(0.0);
        w.fixed_text(name, 20);
    }
    w.fixed_text("2", 5);
    w.fixed_text("NONE", 5);
    for (double v : {2.375, -127.0, 3.65}) w.f64(v);
    w.fixed_text("4", 5);
    w.fixed_text("40", 5);
    for (double v : {4.5, 0.237, 10.79}) w.f64(v);
    use(w);
    ASSERT_TRUE(r_binw::gather_terms("ODATA", 2));
    ASSERT_TRUE(r_binw::gather_terms("NDATA", 1));
    r_binw::assemble_data("U", 1);
    TableRows units;
    ASSERT_TRUE(datahandling::table_data_read("U", 1, units));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0][0].text, "a");
    EXPECT_EQ(units[2][3].text, "C");
    EXPECT_EQ(rules_db::fact("BASEUNIT"), std::optional<std::string>("a"));
    EXPECT_EQ(rules_db::facts().all([](const rules_db::Fact& f) { return f.name == "sunits"; }).size(), 2u);

    ASSERT_TRUE(r_binw::gather_terms("PIPE", 2));
    r_binw::assemble_data("P", 1);
    TableRows pipes;
    ASSERT_TRUE(datahandling::table_data_read("P", 1, pipes));
    ASSERT_EQ(pipes.size(), 1u) << "the row without a wall is not loaded";
    EXPECT_EQ(pipes[0][3], TableCell::r(4.5 - 2 * 0.237));
    EXPECT_EQ(pipes[0][6].text, "  4.5000   40");
}

TEST_F(Reader, CountsAreCheckedAgainstTheBytesLeft) {
    plat::ByteWriter w;
    for (double v : {1.0, 10.0}) w.f64(v);
    use(w);
    EXPECT_FALSE(r_binw::gather_terms("X", 2)) << "more rows than the file holds";
    EXPECT_FALSE(r_binw::gather_terms("X", -1)) << "a negative count";
    EXPECT_FALSE(r_binw::gather_terms("X", 2000000000L));
    EXPECT_FALSE(r_binw::gather_terms("DATA", 1)) << "a unit row kind needs its prefix";
    EXPECT_TRUE(r_binw::gather_terms("DATA", 0));
    EXPECT_TRUE(r_binw::gather_terms("X", 1));
}

TEST_F(Reader, VariableTextLengthIsChecked) {
    plat::ByteWriter w;
    w.i16(14);
    w.bytes("Line 1\nLine 2", 14);
    w.i16(50);                 // longer than the bytes left
    w.bytes("short", 6);
    use(w);
    std::string text;
    ASSERT_TRUE(r_binw::read_variable_text(text));
    EXPECT_EQ(text, "Line 1\nLine 2");
    EXPECT_FALSE(r_binw::read_variable_text(text));
    plat::ByteWriter negative;
    negative.i16(-3);
    use(negative);
    EXPECT_FALSE(r_binw::read_variable_text(text));
}

TEST_F(Reader, MissingFileGivesTheNote) {
    std::string file = path("NOWHERE.FLD");
    EXPECT_FALSE(read_and_insert_data("F", file));
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].text, "File (" + file + ") Cannot Be Opened!.");
    EXPECT_EQ(boxes_.log()[0].caption, "Note");
}

TEST_F(Reader, FailedLoadsLeaveNothingBehind) {
    struct Case {
        const char* name;
        size_t cut;                 // bytes of the good file kept
        uint16_t viscosity_rows;    // the count written at 310
        bool note;                  // the user is told how the file is damaged
    };
    const Case cases[] = {
        {"ends inside the basic fields", 120, 1, true},
        {"ends inside an equation", 300, 1, true},
        {"count beyond the rows", 0, 500, true},
        {"count that reads negative as int16", 0, 0xFFFF, true},
        {"ends inside a point", 316 + 16 + 8, 2, true},
    };
    for (const auto& c : cases) {
        plat::ByteWriter w;
        fluid_front(w);
        w.u16(c.viscosity_rows);
        w.i16(0);
        w.i16(0);
        for (double v : {70.0, 1.0, 100.0, 0.7}) w.f64(v);
        auto bytes = w.data();
        if (c.cut) bytes.resize(c.cut);
        std::string file = path("DAMAGED.FLD");
        ASSERT_TRUE(plat::save_file_atomically(file, bytes));

        datahandling::clear();
        datahandling::store().basic_data.add({"F", {"before"}});
        datahandling::store().table_data_read.add({"F", 1, {{TableCell::r(1)}}});
        boxes_.clear_log();
        EXPECT_FALSE(read_and_insert_data("F", file)) << c.name;
        datahandling::Texts basic;
        ASSERT_TRUE(datahandling::basic_data("F", basic)) << c.name;
        EXPECT_EQ(basic, datahandling::Texts{"before"}) << c.name;
        TableRows rows;
        ASSERT_TRUE(datahandling::table_data_read("F", 1, rows)) << c.name;
        EXPECT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(boxes_.count(), 1u) << c.name;   // every damaged file is named to the user
    }
}

TEST_F(Reader, VersionMarkOfALoad) {
    rules_db::add_fact("codever", "3");
    r_binw::writefactforwarning("F", "0");
    EXPECT_FALSE(rules_db::has_fact("codever")) << "any other kind removes the mark";
    for (const char* v : {"0", "3", "-1"}) {
        r_binw::writefactforwarning("S", v);
        EXPECT_EQ(rules_db::fact("codever"), std::optional<std::string>(v));
    }
    r_binw::writefactforwarning("W", "4");
    EXPECT_FALSE(rules_db::has_fact("codever"));
    r_binw::writefactforwarning("T", "2");
    r_binw::display_version_warning();
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "Data File Version Change Warning");
}

}  // namespace

// The writer stores no infinity and no not-a-number, so a stored one is damage: it must not come
// back as a text such as "nan" that reads like a value.
TEST_F(Reader, InfinitiesAndNotANumberAreDamage) {
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        for (const char* kind : {"R", "Rf", "R4"}) {
            plat::ByteWriter w;
            w.f64(v);
            use(w);
            std::string text = "untouched";
            EXPECT_FALSE(r_binw::readblock_c(8, kind, text)) << v << " " << kind;
            EXPECT_EQ(text, "untouched");
        }
    }
    // Shipped files with one value made not-a-number (a pump's basic record) or minus infinity (a
    // material's stress table).
    struct Case { const char* file; const char* kind; };
    for (const Case& c : {Case{"NAN.PMP", "D"}, Case{"INF.MAT", "M"}}) {
        datahandling::clear();
        EXPECT_FALSE(read_and_insert_data(c.kind, std::string(PVN_TEST_DIR) + "/fixtures/" + c.file)) << c.file;
    }
}
