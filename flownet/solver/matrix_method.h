// The simultaneous (Matrix) method: every branch path between tees is one unknown flow
// correction, every registered mismatch one loop row and every tee one continuity row. The
// equation tables are built once per numbering of the paths; the coefficients are gathered while
// a pass calculates its branches and tees, and the whole system is solved after the pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "solver/route_store.h"
#include "solver/solution_tables.h"
#include "solver/sparse_solve.h"

// A liquid's mass flow in lb/hr is this many times its density (lb/ft3), velocity (ft/s) and
// inside diameter squared (in2): 3600 s/h x pi / 4 / 144 in2/ft2. The simultaneous correction of
// a liquid works in velocity times diameter squared.
constexpr double kMassPerVelocityDiameterSquared = 19.6349540625;

struct BRANCH;


struct EquationTablesRecord {
    bool built = false;             // the tables exist (PathList, PathTouched and the rows)
    int32_t TeeEquationCount = 0;   // T
    int32_t LoopEquationCount = 0;  // L = E - T
    int32_t PathCount = 0;          // E
    // Every solution entry has a coefficient row (with rows for the first 40 entries only, a
    // network with more given ends than that solved a system missing their equations, and its
    // corrections ran away). Rows 0 to EntryRows - 1 are the entries' own; the loop and tee rows
    // follow.
    int32_t EntryRows = kSolutionEntries;
    // Per tee: the four leg path numbers sorted by magnitude and the tee's element number.
    struct TeeEquation {
        int32_t path[4];
        int32_t element;
    };
    std::vector<TeeEquation> TeeEquationTable;   // T + 1 records, used from index 0
    // Per tee element, the indexes of TeeEquationTable that registration gave it (checked on use:
    // a record written again for another element stays listed here under the old one).
    std::unordered_map<int32_t, std::vector<int32_t>> TeeEquationsOf;
    std::vector<double> PathResistance;          // E + 1, by path number
    std::vector<double> PathSquareTerm;          // E + 1
    std::vector<int32_t> PathTouched;            // E + 1
    // The paths marked now in PathTouched, each once, and each path's place in that list (-1
    // none): a route visits the marks there are instead of every path.
    std::vector<int32_t> MarkedPaths;
    std::vector<int32_t> PathMarkPosition;       // E + 1
    // The loop and tee rows (E rows of E), as the columns written in each and their values: a
    // tee row holds at most four, the loop rows none, and E x E values would not fit a large
    // network. An entry's row is made when it is first used: a network registers far fewer
    // entries than the table holds, and E x 9000 values would not fit either.
    std::vector<std::vector<int32_t>> CoefficientColumns;   // E rows
    std::vector<std::vector<double>> CoefficientValues;     // E rows, beside the columns
    // A loop or tee row's E values, made when row() is asked for it and kept with the row.
    std::vector<std::vector<double>> CoefficientRowValues;
    // The routes of the entry rows and of the junctions (JunctionRoutes), each kept as its
    // changes from the route stored before it: a route reaches a good part of the network, and
    // whole routes per entry and per junction on a large ring were tens of megabytes.
    RouteStore Routes;
    // Per entry row, its route in Routes (RouteStore::kNone: nothing written since it was last
    // cleared). This table reaches only as far as the highest entry written (made by
    // make_entry_row): a small network registers a few entries.
    std::vector<int32_t> EntryRoute;   // up to EntryRows
    // An entry row's E values, made afresh when row() is asked for it (a copy for that reader:
    // the solution reads the rows by their columns).
    std::vector<std::vector<double>> EntryRowValues;   // up to EntryRows, each empty or E values
    // The entry rows written since the rows were last cleared: the pass's end clears those
    // instead of all entry rows (the loop rows between them and the tee rows are never written).
    std::vector<int32_t> WrittenEntryRows;
    std::vector<char> EntryRowWritten;           // beside EntryRoute, 1 for a row in WrittenEntryRows

    // Room for entry row e (below EntryRows) in the per-entry tables.
    void make_entry_row(std::size_t e) {
        if (e < EntryRoute.size()) return;
        EntryRoute.resize(e + 1, RouteStore::kNone);
        EntryRowWritten.resize(e + 1, 0);
    }
    std::vector<double> TeeRightHandSides;       // E + 1, by tee equation (1-based)
    // The listed values, at most PathListCapacity (E x 100): the list grows as values are listed,
    // since a pass lists a few values a path and the whole allowance of a large network is
    // megabytes.
    std::vector<int32_t> PathList;
    int32_t PathListCapacity = 0;
    // Per value (a path or a tee's element number), 1 while it is in PathList: a flag by value
    // instead of a set whose nodes a pass made and freed one by one.
    std::vector<char> ListedValues;
    // The direction of every path variable: from the tee it leaves (the numbering walk's +n) to
    // the tee it reaches (-n); 0 for a free end. The reference path runs into the reference's
    // neighbour, as the correction of entry 0 is signed.
    std::vector<int32_t> PathFrom, PathTo;       // E + 1, by path number
    int32_t ReferencePath = 0;
    // Per tee, the route in Routes of the path chain that last set its junction total pressure
    // (signed coefficients by column): a junction mismatch is the difference of two routes from
    // the reference.
    std::map<int32_t, int32_t> JunctionRoutes;
    // (tee, path) for both ends of every path, in that order: the route of a junction goes from
    // tee to tee by the lowest-numbered marked path at each, and this finds a tee's paths without
    // a look at every path. Made again after PathFrom or PathTo change (ends_indexed false).
    std::vector<std::pair<int32_t, int32_t>> PathEnds;
    // Per path, where the paths of its PathFrom and of its PathTo tee start in PathEnds: the walk
    // steps from a path to the tee at its other end without a search. Made with PathEnds.
    std::vector<int32_t> FromEndsStart, ToEndsStart;
    bool ends_indexed = false;
    // The route of the marked paths as last walked, kept from one route to the next: the marks
    // and resistances change by a path or two between the routes of a pass, so a route is walked
    // again only from the first tee whose paths changed, and the routes are stored as the values
    // that changed instead of whole.
    struct MarkedRoute {
        std::vector<double> row;          // E values, by column: the route as last written
        // The walk, step by step: the path taken, the tee it was chosen at (0: the reference's
        // own step), the tee it reached (0: a free end) and where that tee's paths start in
        // PathEnds.
        std::vector<int32_t> path, at, reached, reached_start;
        std::vector<int32_t> step_of;     // E + 1, by path: its step, -1 for a path not walked
        // Paths whose mark or resistance changed since the last walk, each once.
        std::vector<int32_t> changed;
        std::vector<char> is_changed;     // E + 1
        bool afresh = true;               // walk again from the reference
        // Per kind of stored route, the columns of `row` that changed since that kind's last
        // route was stored, each once.
        std::vector<int32_t> pending[RouteStore::kKinds];
        std::vector<char> is_pending[RouteStore::kKinds];   // E each
        // The columns of the junction route the last entry row was taken less.
        std::vector<int32_t> entry_junction_columns;
    };
    MarkedRoute Walk;
    // Step control across the passes of one solution: the largest loop mismatch of the last pass,
    // and the share of the linear correction taken.
    double LastMismatch = -1.0;
    double StepShare = 1.0;
    // The storage of the last pass's system (its rows' nonzero values by column, and the N x N
    // values of the dense elimination when a pass needs them), used again by the next.
    std::vector<std::vector<std::pair<int32_t, double>>> SystemRows;
    std::vector<double> SystemValues;
    // The same system with its route rows shortened (shorten_route_rows), storage kept likewise.
    std::vector<std::vector<std::pair<int32_t, double>>> ShortRows;
    std::vector<double> ShortRightHandSides;

    double* row(int r) {
        if (r < EntryRows) {
            const auto e = static_cast<std::size_t>(r);
            if (e >= EntryRowValues.size()) EntryRowValues.resize(e + 1);
            std::vector<double>& values = EntryRowValues[e];
            values.assign(static_cast<std::size_t>(PathCount), 0.0);
            if (e < EntryRoute.size())
                Routes.visit(EntryRoute[e], [&](int32_t c, double v) {
                    if (c < PathCount) values[static_cast<std::size_t>(c)] = v;
                });
            return values.data();
        }
        const auto k = static_cast<std::size_t>(r - EntryRows);
        std::vector<double>& values = CoefficientRowValues[k];
        if (values.empty()) {
            values.assign(static_cast<std::size_t>(PathCount), 0.0);
            for (std::size_t n = 0; n < CoefficientColumns[k].size(); ++n)
                values[static_cast<std::size_t>(CoefficientColumns[k][n])] = CoefficientValues[k][n];
        }
        return values.data();
    }
    int row_count() const { return PathCount + EntryRows; }
};
extern EquationTablesRecord EquationTables;

// Frees the tables (program start, tests, a new network).
void reset_equation_tables();

void build_equation_tables(int32_t call_code, int32_t pass);
// Mode 0 and 2 look the tee up (1-based index, else 0); mode 1 also appends it when missing.
int register_tee_equation(int32_t element, int mode, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
void set_tee_row_entry(int32_t tee_equation, int slot);
// Writes `value` into the continuity row of tee equation j (1-based) at the column of `path`.
void set_tee_row_coefficient(int32_t tee_equation, int32_t path, double value);
// The same for every tee equation registered for the tee element.
void set_tee_rows_coefficient(int32_t element, int32_t path, double value);

void add_matrix_term(int kind, BRANCH* record, int32_t element, int leg, float c, float dp, float q, int list_flag);
void solve_simultaneous(int sign);
float secant_step(float* y, float* y1, float* y0, float* x, float* x1, float* x0, double target);
float nonzero_sum(float a, float b);
int find_entry_column(int offset, int entry, int* out);
int row_has_no_tail(int row, int E, int column);

// The dense system of one correction: N x N coefficients (row after row) and N right-hand sides.
// A row of a pass's system: its nonzero values by column, in column order.
using SystemRow = std::vector<std::pair<int32_t, double>>;

struct DenseSystem {
    int n = 0;
    std::vector<double> a;
    std::vector<double> b;
    double& at(int r, int c) { return a[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)]; }
};
int pin_fixed_columns(DenseSystem& s, int K, int N);
int has_empty_row(DenseSystem& s, int N);
// A system the sparse LU refused, solved by the dense elimination with every coupling of at most
// 1e-20 raised to 1e-20 (s.a is worked in place, s.b is kept): the paths the rows hold still get
// their correction; a column no row holds gets a value of no meaning (1e8 and more), which
// belongs to no entry's path and is never applied (the verdict is checked apart). False, x
// untouched, when memory is short.
bool solve_dense_fallback(DenseSystem& s, std::vector<double>& x);
// The column the reference row pins, given the columns the rows hold (-1: none): the reference
// path's own when no row holds it, else the first other known path that no row holds.
int reference_pin_column(const std::vector<char>& held, int32_t path, int N);
// Row 0, the reference loop's, corrects the flow of the reference path. When that flow is known
// (the given deliveries fix the supply's), the loop has nothing to correct and its row repeats
// the others: it pins a known path that no row holds (the reference's own first). Returns whether
// it did.
bool pin_known_reference_path(std::vector<SystemRow>& rows, std::vector<double>& b, int32_t path, int N);
// A group of junctions that only known flows enter or leave balances by those flows alone, so one
// of its continuity rows (`continuity` marks them) repeats the others: that row pins the
// correction of a known flow's path that no row holds. Returns the number of paths pinned.
int pin_known_flows_in_closed_junction_groups(std::vector<SystemRow>& rows, std::vector<double>& b,
                                              const std::vector<char>& continuity, int N);
// The same, given the columns the rows hold (a value above 1e-19) instead of a look along every
// row: only the continuity rows are read.
int pin_closed_junction_groups(std::vector<SystemRow>& rows, std::vector<double>& b, const std::vector<char>& continuity,
                               int N, const std::vector<char>& held);
// An entry's route row runs from the reference to the entry, and repeats the route of the entry
// it grew from: on a ring or grid the system held a good part of the network in every row, and
// its factors far more. Subtracting from a row (right-hand side included) another row of the
// system leaves the solution as it is, so each row of more than a few couplings is written into
// `short_rows` and `short_b` less the row above it (or a row that one grew from) that leaves the
// fewest couplings, and as it stands when none leaves fewer. A row is only ever less a row above
// it, which stays in the system, so the short system is the whole one's in other words. Returns
// the number of rows shortened.
int shorten_route_rows(const std::vector<SystemRow>& rows, const std::vector<double>& b, int N,
                       std::vector<SystemRow>& short_rows, std::vector<double>& short_b);
// Tests: while `on`, every pass solved from short rows is also solved from its whole rows, and
// the two solutions compared (the largest difference relative to the largest correction).
struct ShortRowCheck {
    bool on = false;
    int passes = 0;
    double largest_difference = 0;
    long rows = 0;
    long full_couplings = 0;
    long short_couplings = 0;
    // The most values the route store held at a pass's end, and the most couplings the whole
    // rows of one pass held: the routes are kept as their changes from one another.
    std::size_t most_route_values = 0;
    long most_pass_couplings = 0;
    // Every marked route, walked on from where the last one stood, is also walked afresh from
    // the reference: the routes compared and the ones that differed in any value.
    long routes_walked = 0;
    long routes_apart = 0;
    // Every pass's short system, made from the routes' changes, is also made by shorten_route_rows
    // from the whole rows gathered apart: the systems compared and the ones that differed in
    // any column or value.
    long systems_compared = 0;
    long systems_apart = 0;
};
extern ShortRowCheck ShortRowCheckForTests;

// Registration of solution entry i under the Matrix method: the entry's tag (the given one, or the
// last path met when it is 0) and its coefficient row from the resistances of the touched paths.
int32_t matrix_entry_tag(int32_t tag);
void copy_path_coefficients(int32_t entry);
// The reference path runs into `tee` (the reference's neighbour); the tee rows follow.
void set_reference_path(int32_t path, int32_t tee);
// Writes every tee continuity row from the path directions: +1 for a path that reaches the tee,
// -1 for one that leaves it.
void orient_tee_rows();
// The tee's junction total pressure was set along the paths marked now.
void note_junction_route(int32_t tee);
// The signed coefficients of the chain of marked paths from the reference onwards (E values).
std::vector<double> marked_route_row();
// Marks (1) or releases (0) a path in PathTouched; nothing outside the table.
void set_path_touched(int32_t path, int32_t mark);
int32_t path_touched(int32_t path);
// Releases every marked path.
void clear_path_marks();
// The path's resistance starts again from zero.
void restart_path_resistance(int32_t path);
