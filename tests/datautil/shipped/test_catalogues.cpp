// The catalogue files shipped in the installation folder: all there, all loadable by the data
// utility's reader without a message, and holding the figures an engineer expects of them.
#include "shipped_fixture.h"

#include "filesel.h"

#include "platform/winfile.h"

#include <cmath>
#include <cstdlib>
#include <map>

using namespace shipped_test;

namespace {

class ShippedCatalogues : public ShippedTest {};

double real_of(const TableCell& c) { return c.kind == TableCell::Kind::Real ? c.real : NAN; }
std::string text_of(const TableCell& c) { return c.kind == TableCell::Kind::Text ? c.text : std::string(); }

TEST_F(ShippedCatalogues, EveryFileLoadsThroughTheUtilitysReaderWithoutAMessage) {
    struct Folder { const char* folder; const char* suffix; const char* prefix; const char* kind; size_t at_least; };
    const Folder kFolders[] = {
        {"FLUIDS", ".FLD", "", "F", 15},
        {"FLUIDS", "", "ZCHART.F", "F", 29},   // the members of COMPRESS.FAM
        {"PIPES", ".SPC", "", "P", 4},
        {"MATLS", ".MAT", "", "M", 7},
        {"PUMPS", ".PMP", "", "D", 5},
        {"LIBRARY", ".LIB", "", "C", 3},
        {"FLIBRARY", ".LFD", "", "W", 1},
        {"PLIBRARY", ".LPD", "", "T", 1},
        {"SLIBRARY", ".LSD", "", "S", 1},
        {"UNITS", ".UNI", "", "U", 20},
    };
    for (const auto& f : kFolders) {
        auto files = files_in(f.folder, f.suffix, f.prefix);
        EXPECT_GE(files.size(), f.at_least) << f.folder << " " << f.prefix << "*" << f.suffix;
        for (const auto& path : files) {
            boxes_.clear_log();
            EXPECT_TRUE(load(f.kind, path)) << path;
            EXPECT_EQ(boxes_.count(), 0u) << path << ": " << (boxes_.count() ? boxes_.log()[0].text : "");
            EXPECT_FALSE(basic(f.kind).empty()) << path;
        }
    }
}

// The utility's file lists show a file by the name its header holds: two files of one folder
// under one name could not be told apart there.
TEST_F(ShippedCatalogues, EveryFileOfAFolderIsListedUnderANameOfItsOwn) {
    const std::pair<const char*, const char*> kFolders[] = {
        {"FLUIDS", "F"}, {"PIPES", "P"}, {"MATLS", "M"}, {"PUMPS", "D"}, {"LIBRARY", "C"},
        {"FLIBRARY", "W"}, {"PLIBRARY", "T"}, {"SLIBRARY", "S"}, {"UNITS", "U"},
    };
    for (const auto& [folder, kind] : kFolders) {
        std::string extension = kind, ext, type_folder;
        ASSERT_TRUE(file_ext(extension, ext, type_folder));
        std::map<std::string, std::string> seen;
        for (const auto& path : files_in(folder, "." + upper(ext))) {
            std::string name;
            std::vector<std::string> details;
            ASSERT_TRUE(filesel::getdetails(kind, path.string(), name, details)) << path;
            const auto [at, fresh] = seen.emplace(name, path.filename().string());
            EXPECT_TRUE(fresh) << folder << ": \"" << name << "\" names " << at->second << " and " << path.filename();
        }
        EXPECT_FALSE(seen.empty()) << folder;
    }
}

TEST_F(ShippedCatalogues, TheFilesTheProgramAndTheIssueNameAreThere) {
    const char* kFiles[] = {
        "FLUIDS/COMPRESS.FAM", "FLUIDS/AIR.FLD", "FLUIDS/NITROGEN.FLD", "FLUIDS/OXYGEN.FLD", "FLUIDS/CO2.FLD",
        "FLUIDS/METHANE.FLD", "FLUIDS/NATGAS.FLD", "FLUIDS/PROPANE.FLD", "FLUIDS/HYDROGEN.FLD",
        "FLUIDS/AMMONIA.FLD", "FLUIDS/FUELOIL2.FLD", "FLUIDS/FUELOIL6.FLD", "FLUIDS/DIESEL.FLD",
        "FLUIDS/GASOLINE.FLD", "FLUIDS/GLYCOL50.FLD", "FLUIDS/SEAWATER.FLD",
        "PIPES/B36_10.SPC", "PIPES/B36_10I.SPC", "PIPES/B36_19.SPC", "PIPES/PVC.SPC", "PIPES/COPPER.SPC",
    };
    for (const char* f : kFiles) EXPECT_TRUE(std::filesystem::exists(install_dir() / f)) << f;
}

// Published outside diameters and walls of ASME B36.10M, and B36.19M / ASTM D1785 for the others.
TEST_F(ShippedCatalogues, PipeSpecificationsHoldThePublishedDimensions) {
    struct Size { const char* file; const char* nps; const char* schedule; double od, wall; };
    const Size kSizes[] = {
        {"B36_10.SPC", "2", "40", 2.375, 0.154},
        {"B36_10.SPC", "12", "80", 12.75, 0.688},
        {"B36_10.SPC", "1/8", "40", 0.405, 0.068},
        {"B36_10.SPC", "6", "STD", 6.625, 0.280},
        {"B36_10.SPC", "24", "160", 24.0, 2.344},
        {"B36_10.SPC", "36", "XS", 36.0, 0.500},
        {"B36_10I.SPC", "4", "XXS", 4.5, 0.674},
        {"B36_10I.SPC", "12", "XXS", 12.75, 1.000},
        {"B36_19.SPC", "4", "10S", 4.5, 0.120},
        {"PVC.SPC", "2", "80", 2.375, 0.218},
        {"COPPER.SPC", "1", "L", 1.125, 0.050},
    };
    for (const auto& s : kSizes) {
        ASSERT_TRUE(load("P", install_dir() / "PIPES" / s.file)) << s.file;
        int found = 0;
        for (const TableRow& row : table("P", 1)) {
            if (text_of(row[0]) != s.nps || text_of(row[1]) != s.schedule) continue;
            ++found;
            EXPECT_DOUBLE_EQ(real_of(row[2]), s.od) << s.file << " " << s.nps << " sch " << s.schedule;
            EXPECT_NEAR(real_of(row[4]), s.wall, 1e-9) << s.file << " " << s.nps << " sch " << s.schedule;
            EXPECT_NEAR(real_of(row[3]), s.od - 2 * s.wall, 1e-6) << "inside diameter";
        }
        EXPECT_EQ(found, 1) << s.file << " " << s.nps << " sch " << s.schedule;
    }
}

// Typing slips in the dimension tables show as walls that do not grow with the schedule number,
// weight classes out of order, or one size with two outside diameters.
TEST_F(ShippedCatalogues, WallsGrowWithTheScheduleWithinEverySize) {
    for (const auto& path : files_in("PIPES", ".SPC")) {
        ASSERT_TRUE(load("P", path)) << path;
        std::map<std::string, std::map<std::string, double>> walls;   // NPS -> schedule -> wall
        std::map<std::string, double> od;
        for (const TableRow& row : table("P", 1)) {
            std::string nps = text_of(row[0]);
            walls[nps][text_of(row[1])] = real_of(row[4]);
            if (od.count(nps)) {
                EXPECT_EQ(od[nps], real_of(row[2])) << path << " NPS " << nps;
            }
            od[nps] = real_of(row[2]);
        }
        for (const auto& [nps, by_schedule] : walls) {
            double last = 0;
            std::string last_name;
            for (const char* sched : {"5S", "10S", "40S", "80S", "10", "20", "30", "40", "60", "80", "100", "120", "140", "160"}) {
                auto it = by_schedule.find(sched);
                if (it == by_schedule.end()) continue;
                bool new_series = std::string(sched) == "10" && last_name.find('S') != std::string::npos;
                if (!new_series) {
                    EXPECT_GT(it->second, last) << path << " NPS " << nps << ": " << sched << " after " << last_name;
                }
                last = it->second, last_name = sched;
            }
            // The weight classes of steel pipe and the types of copper tube, lightest first.
            for (const auto& series : {std::vector<const char*>{"STD", "XS", "XXS"}, std::vector<const char*>{"M", "L", "K"}}) {
                last = 0;
                for (const char* sched : series) {
                    auto it = by_schedule.find(sched);
                    if (it == by_schedule.end()) continue;
                    EXPECT_GT(it->second, last) << path << " NPS " << nps << ": " << sched;
                    last = it->second;
                }
            }
        }
    }
}

TEST_F(ShippedCatalogues, SteelPipeWeightsComeFromTheDensityOfSteel) {
    ASSERT_TRUE(load("P", install_dir() / "PIPES/B36_10.SPC"));
    EXPECT_EQ(basic("P")[3], "490");
    TableRows rows = table("P", 1);
    EXPECT_LE(rows.size(), 500u) << "the program loads at most 500 rows";
    for (const TableRow& row : rows) {
        double od = real_of(row[2]), id = real_of(row[3]), wall = real_of(row[4]), weight = real_of(row[5]);
        ASSERT_GT(id, 0.0) << text_of(row[0]) << " " << text_of(row[1]);
        // Plain-end weight per foot of the standard: 10.69 (D - t) t, the steel of 490 lb/ft3.
        EXPECT_NEAR(weight, 10.69 * (od - wall) * wall, 0.002 * weight) << text_of(row[0]) << " " << text_of(row[1]);
    }
}

struct FluidCase { const char* file; bool gas; };
const FluidCase kFluids[] = {
    {"AIR.FLD", true}, {"NITROGEN.FLD", true}, {"OXYGEN.FLD", true}, {"CO2.FLD", true},
    {"METHANE.FLD", true}, {"NATGAS.FLD", true}, {"PROPANE.FLD", true}, {"HYDROGEN.FLD", true},
    {"AMMONIA.FLD", true}, {"FUELOIL2.FLD", false}, {"FUELOIL6.FLD", false}, {"DIESEL.FLD", false},
    {"GASOLINE.FLD", false}, {"GLYCOL50.FLD", false}, {"SEAWATER.FLD", false},
};

// Gases take their density from the real-gas law, so they must have critical data and no density
// of their own; liquids need densities, viscosities and vapour pressures.
TEST_F(ShippedCatalogues, GasesAndLiquidsCarryWhatTheProgramNeeds) {
    for (const auto& f : kFluids) {
        ASSERT_TRUE(load("F", install_dir() / "FLUIDS" / f.file)) << f.file;
        datahandling::Texts b = basic("F");
        ASSERT_EQ(b.size(), 30u);
        EXPECT_EQ(b[2], f.gas ? "Compressible" : "Incompressible") << f.file;
        EXPECT_GT(std::atof(b[3].c_str()), 1.0) << f.file << " molecular weight";
        EXPECT_EQ(b[10], "") << f.file << " no density equation";
        int densities = 0, viscosities = 0, pressures = 0;
        for (const TableRow& row : table("F", 1)) {
            densities += row[1].kind == TableCell::Kind::Real;
            viscosities += row[2].kind == TableCell::Kind::Real;
            pressures += row[3].kind == TableCell::Kind::Real;
        }
        if (f.gas) {
            EXPECT_EQ(densities, 0) << f.file;
            for (int i : {4, 5, 6}) EXPECT_NE(b[i], "") << f.file << " field " << i + 1;
            bool sutherland = !b[7].empty() && !b[8].empty() && !b[9].empty();
            EXPECT_TRUE(sutherland || viscosities >= 2) << f.file << " has no viscosity";
        } else {
            for (int i = 4; i < 10; ++i) EXPECT_EQ(b[i], "") << f.file << " field " << i + 1;
            EXPECT_GE(densities, 3) << f.file;
            EXPECT_GE(viscosities, 3) << f.file;
            EXPECT_GE(pressures, 3) << f.file;
        }
    }
}

// Liquids get lighter and thinner as they warm and their vapour pressure rises: a slip in a
// typed table breaks one of the three.
TEST_F(ShippedCatalogues, LiquidTablesRunTheWayLiquidsDo) {
    for (const auto& f : kFluids) {
        if (f.gas) continue;
        ASSERT_TRUE(load("F", install_dir() / "FLUIDS" / f.file)) << f.file;
        TableRows rows = table("F", 1);
        std::sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) { return a[0].real < b[0].real; });
        for (size_t i = 1; i < rows.size(); ++i) {
            double t = real_of(rows[i][0]);
            EXPECT_LT(real_of(rows[i][1]), real_of(rows[i - 1][1])) << f.file << " density at " << t;
            EXPECT_LT(real_of(rows[i][2]), real_of(rows[i - 1][2])) << f.file << " viscosity at " << t;
            EXPECT_GT(real_of(rows[i][3]), real_of(rows[i - 1][3])) << f.file << " vapour pressure at " << t;
        }
    }
}

// Sutherland's law with the shipped constants against handbook viscosities at 68 deg F (20 deg C):
// air 0.01813, nitrogen 0.01760, oxygen 0.02040, carbon dioxide 0.01470, methane 0.01100,
// hydrogen 0.00880 cP (CRC Handbook of Chemistry and Physics, viscosity of gases).
TEST_F(ShippedCatalogues, SutherlandViscositiesMeetTheHandbook) {
    const std::pair<const char*, double> kCases[] = {
        {"AIR.FLD", 0.01813}, {"NITROGEN.FLD", 0.01760}, {"OXYGEN.FLD", 0.02040},
        {"CO2.FLD", 0.01470}, {"METHANE.FLD", 0.01100}, {"HYDROGEN.FLD", 0.00880},
    };
    for (const auto& [file, handbook] : kCases) {
        ASSERT_TRUE(load("F", install_dir() / "FLUIDS" / file)) << file;
        datahandling::Texts b = basic("F");
        double c = std::atof(b[7].c_str()), t0 = std::atof(b[8].c_str()), mu0 = std::atof(b[9].c_str());
        double t = 68.0;
        double mu = mu0 * std::pow((t + 459.67) / (t0 + 459.67), 1.5) * ((t0 + 459.67) * 5 / 9 + c) /
                    ((t + 459.67) * 5 / 9 + c);
        EXPECT_NEAR(mu, handbook, 0.02 * handbook) << file;
    }
}

TEST_F(ShippedCatalogues, MaterialsHaveStressesAndTolerances) {
    std::map<std::string, int> equations;
    for (const auto& path : files_in("MATLS", ".MAT")) {
        ASSERT_TRUE(load("M", path)) << path;
        datahandling::Texts b = basic("M");
        EXPECT_NE(b[3], "") << path << ": a known stress equation";
        TableRows stress = table("M", 2), tolerance = table("M", 1);
        EXPECT_GE(stress.size(), 5u) << path;
        EXPECT_GE(tolerance.size(), 1u) << path;
        std::sort(stress.begin(), stress.end(), [](const TableRow& a, const TableRow& b) { return a[0].real < b[0].real; });
        // The high-pressure equation has no third column; the others have Y or the factor.
        bool third = b[3] != "B31.3 High Pressure";
        ++equations[b[3]];
        for (size_t i = 0; i < stress.size(); ++i) {
            const TableRow& row = stress[i];
            EXPECT_GT(real_of(row[1]), 0.0) << path;
            EXPECT_EQ(row[2].kind == TableCell::Kind::Real, third) << path << ": Y or the temperature factor";
            if (third) {
                EXPECT_GT(real_of(row[2]), 0.0) << path << ": Y or the temperature factor";
                EXPECT_LE(real_of(row[2]), 1.0) << path << ": Y or the temperature factor";
            }
            if (i > 0) {
                // Allowable stress never rises with temperature, and Y only rises with it (the
                // plastic pipe's temperature factor falls).
                EXPECT_LE(real_of(row[1]), real_of(stress[i - 1][1])) << path << " at " << real_of(row[0]);
                if (!third) continue;
                if (b[3] == "Plastic") {
                    EXPECT_LE(real_of(row[2]), real_of(stress[i - 1][2])) << path << " at " << real_of(row[0]);
                } else {
                    EXPECT_GE(real_of(row[2]), real_of(stress[i - 1][2])) << path << " at " << real_of(row[0]);
                }
            }
        }
    }
    for (const char* eq : {"B31.1", "B31.3 Low Pressure", "B31.3 High Pressure", "Plastic"})
        EXPECT_GE(equations[eq], 1) << "a material under " << eq;
}

TEST_F(ShippedCatalogues, PumpsHaveTheirCurvesAndCategories) {
    std::map<std::string, int> types;
    for (const auto& path : files_in("PUMPS", ".PMP")) {
        ASSERT_TRUE(load("D", path)) << path;
        datahandling::Texts b = basic("D");
        EXPECT_NE(b[0], "") << path << ": the pump's category";
        ++types[b[5]];
        if (b[5] == "Positive Displacement") {
            EXPECT_NE(b[11], "") << path << ": flow";
            EXPECT_NE(b[12], "") << path << ": pressure";
        } else {
            EXPECT_GE(table("D", 1).size(), 4u) << path;
        }
        // The pump editor's columns: a blower's or compressor's curve is its pressure rise in psi
        // against cfm (a blower rises a few psi; its curve in feet of air read as psi made a
        // 4200-psi blower), a centrifugal pump's its head in feet against gpm.
        if (b[5] == "Blower/Compressor") {
            for (const auto& row : table("D", 1)) {
                ASSERT_GE(row.size(), 2u) << path;
                EXPECT_GT(real_of(row[1]), 0.0) << path << " at " << real_of(row[0]) << " cfm";
                EXPECT_LT(real_of(row[1]), 15.0) << path << " at " << real_of(row[0]) << " cfm: psi";
            }
        }
    }
    EXPECT_GE(types["Centrifugal"], 2);
    EXPECT_GE(types["Positive Displacement"], 1);
    EXPECT_GE(types["Blower/Compressor"], 1);
}

TEST_F(ShippedCatalogues, LibraryComponentsNameTheirCategories) {
    for (const auto& path : files_in("LIBRARY", ".LIB")) {
        ASSERT_TRUE(load("C", path)) << path;
        datahandling::Texts b = basic("C");
        EXPECT_NE(b[0], "") << path;
        EXPECT_NE(b[1], "") << path;
        EXPECT_NE(b[6], "") << path << ": forward resistance";
    }
}

// The curves stored in the curve files reproduce the points they were fitted to: the parameter
// and size curves R = A + B/x + C/x^2 + D x + E x^2 directly, the flow curve through its loss coefficient
// K = K1 + K2/Q + ... + K5/Q^4 referred to the inlet bore, dp = K rho v^2 / (2 g) in psi.
TEST_F(ShippedCatalogues, CurveFilesReproduceTheirPoints) {
    auto files = files_in("PLIBRARY", ".LPD");
    for (const auto& [folder, ext] : {std::pair{"FLIBRARY", ".LFD"}, std::pair{"SLIBRARY", ".LSD"}}) {
        auto more = files_in(folder, ext);
        files.insert(files.end(), more.begin(), more.end());
    }
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        bool is_flow = path.extension() == ".LFD";
        std::string kind = is_flow ? "W" : path.extension() == ".LSD" ? "S" : "T";
        auto bytes = plat::read_whole_file(path.string());
        ASSERT_TRUE(bytes && bytes->size() > 503) << path;
        const uint8_t* b = bytes->data();
        double c[5];
        for (int i = 0; i < 5; ++i) c[i] = plat::get_f64(b + 165 + 8 * i);
        double lo = plat::get_f64(b + 213), hi = plat::get_f64(b + 221), inlet = plat::get_f64(b + 327);
        double density = plat::get_f64(b + 383);
        ASSERT_TRUE(load(kind, path)) << path;
        TableRows rows = table(kind, 1);
        ASSERT_GE(rows.size(), 4u) << path;
        for (const TableRow& row : rows) {
            double x = real_of(row[0]), want = real_of(row[1]);
            EXPECT_GE(x, lo) << path;
            EXPECT_LE(x, hi) << path;
            double got;
            if (is_flow) {
                double k = c[0] + c[1] / x + c[2] / (x * x) + c[3] / (x * x * x) + c[4] / (x * x * x * x);
                double area = 3.14159265358979 / 4 * (inlet / 12) * (inlet / 12);  // ft2
                double v = x / 448.831 / area;                                      // gpm to ft/s
                got = k * density * v * v / (2 * 32.174) / 144;
            } else {
                got = c[0] + c[1] / x + c[2] / (x * x) + c[3] * x + c[4] * x * x;
            }
            // 5 %: the size tables follow the stepped friction factors of the published table,
            // which a smooth curve meets only to a few per cent.
            EXPECT_NEAR(got, want, 0.05 * want) << path << " at " << x;
        }
    }
}

}  // namespace
