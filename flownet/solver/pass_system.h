// One pass's linear system of the Matrix method: its rows gathered from the entries' routes and
// the tables' loop and tee rows, conditioned, shortened and solved. The system is kept as its
// rows' nonzero values: a path row couples a handful of paths, so a pass's work follows the
// couplings instead of N x N places.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/matrix_method.h"
#include "solver/route_sweep.h"

// The entries, rows and unknowns of one pass's correction.
struct PassShape {
    int D = 0;         // 1 when entry 0 is the tee root's own (its row is left out), else 0
    int N = 0;         // unknowns: the highest path the pass listed
    int E = 0;         // paths in the tables
    int L = 0;         // loop rows in the tables
    int T = 0;         // tee rows in the tables
    int K = 0;         // entries with a mismatch set
    int skipped = 0;   // entries in use without one (the root's included)
    int code = 0;      // the fluid state (3: a liquid)
    int passes = 0;    // passes made so far
    double loops = 0;  // the passes allowed
};

class PassSystem {
public:
    explicit PassSystem(const PassShape& shape);
    // The dense values' storage goes back to the tables for the next pass that needs it.
    ~PassSystem();
    PassSystem(const PassSystem&) = delete;
    PassSystem& operator=(const PassSystem&) = delete;

    // The right-hand sides of the entries' loop rows: their mismatches, damped as the passes run.
    void set_loop_right_hand_sides();
    // The rows of the entries and of the tables' loop and tee rows, each kept once.
    void gather_rows();
    // The right-hand sides of the tee rows that follow the loop rows.
    void set_tee_right_hand_sides();
    // Couplings of no weight left out, and the rows that repeat others given to known flows.
    void condition();
    // The corrections, from the short rows where they were shortened, else from the whole rows,
    // else by the dense elimination. False, `solution` of no use, when the system has none.
    bool solve(std::vector<double>& solution);

    const PassShape& shape() const { return shape_; }
    const std::vector<double>& right_hand_sides() const { return s_.b; }

private:
    template <class ForEachValue>
    void subtract_twice(ForEachValue&& for_each_value);
    bool tail_free(int row);
    void touch(int32_t c);
    void order_columns();
    void take_row_into(SystemRow& out);
    void gather_route_row(const RouteRow& form, SystemRow& out);
    const SystemRow& whole_row_before_conditioning(int r);
    const SystemRow& whole_row(int r, SystemRow& into);
    void make_whole_rows();
    void make_dense();
    void mark_held(int R, int32_t c, double v);
    void file_print(int R, uint64_t print);
    int32_t own_path(int i) const;

    bool keep_route_row(int i, int R);
    bool repeats_kept_route_row(const RouteRow& form);
    void mark_route_row_held(int R, const RouteRow& form);
    bool gather_table_row(int i, int j, int shift, int R);
    void add_square_term(int i);
    bool keep_gathered_row(int R, bool continuity_row);

    void condition_rows();
    bool needs_dense_conditioning();
    void condition_dense();
    void rows_from_dense();
    void pin_known_flows(bool conditioned_dense);

    int shorten_rows();
    void write_short_row(int r, int from, std::size_t best, SystemRow& out);
    void compare_short_with_whole(int shortened);

    PassShape shape_;
    DenseSystem s_;
    std::vector<SystemRow>& rows_;
    // Which loop and tee rows hold values only left of column N: the rows do not change while the
    // system is made, so each row is looked at once (-1 not yet).
    std::vector<signed char> no_tail_;
    // The row where the tee rows' right-hand sides start.
    int first_tee_row_ = 0;
    // The fingerprints of the kept rows: the sum of one print per value, so a route row's follows
    // from the changes of its route and equals a gathered row's with the same values.
    std::vector<uint64_t> prints_;
    // Which kept rows are junction continuity rows.
    std::vector<char> continuity_;
    // The kept rows by fingerprint (open addressing, -1 empty): a new row is compared only with
    // the kept rows of its own fingerprint instead of a look at every row above it.
    std::vector<int32_t> slots_;
    std::size_t slot_mask_ = 0;
    // The row being made, zero outside the columns in `acc_columns_`.
    std::vector<double> acc_;
    std::vector<char> in_acc_;
    std::vector<int32_t> acc_columns_;
    bool columns_ordered_ = true;
    // An entry's row is its route's (each value taken twice, negated, in single precision) with
    // the square term on its own path. Such a row is not written out: its values, counts and the
    // columns where it differs from another route row follow from the routes' changes (`sweep_`
    // holds the values of the route reached last), and it is gathered whole only for a reader
    // that needs it so.
    std::vector<RouteRow> forms_;
    double empty_row_limit_ = 0;
    RouteSweep& sweep_;
    SystemRow scratch_row_, other_row_;
    // The columns some kept row holds (a value above 1e-19), and those some row other than the
    // first holds: the pinned columns are the ones no row holds.
    std::vector<char> held_any_, held_past_first_;
    // The columns whose route values moved since the last route row kept, each once.
    std::vector<int32_t> moved_;
    std::vector<char> is_moved_;
    int last_route_row_ = -1;
};
