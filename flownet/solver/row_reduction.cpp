#include "solver/row_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// A row this short is left as it is: a cell's loop holds four paths.
constexpr size_t kLoopRow = 4;
// Looks over the rows, and row operations on one row in one look: a grid's rows settle in two or
// three looks, and a row that would take more is left where it stands.
constexpr int kLooks = 4;
constexpr int kOperationsPerRow = 256;
// A system with no more than one loop row in kLongShare longer than kFewCouplings is left as it is.
constexpr size_t kFewCouplings = 8;
constexpr long kLongShare = 8;
// Steps that leave a row as long, tried in turn for one that lets the row be shortened after it.
constexpr size_t kLevelTries = 8;

// A value at a column, as the rows that hold exactly it are found by.
struct Place {
    int32_t column;
    uint64_t bits;
    bool operator==(const Place& o) const { return column == o.column && bits == o.bits; }
};
struct PlaceHash {
    size_t operator()(const Place& p) const {
        uint64_t x = p.bits ^ (static_cast<uint64_t>(static_cast<uint32_t>(p.column)) * 0x9E3779B97F4A7C15ull);
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 32;
        return static_cast<size_t>(x);
    }
};

Place place_of(int32_t column, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {column, bits};
}

// One row operation: row r less sign times row p.
struct Operation {
    int32_t r, p;
    int sign;
};

// Row a less sign times row o into `merged`, in column order; a value that cancels leaves no
// coupling.
void combine_into(const ReducibleRow& a, const ReducibleRow& o, int sign, ReducibleRow& merged) {
    merged.clear();
    size_t i = 0, k = 0;
    while (i < a.size() || k < o.size()) {
        if (k == o.size() || (i < a.size() && a[i].first < o[k].first)) {
            merged.push_back(a[i++]);
        } else if (i == a.size() || o[k].first < a[i].first) {
            merged.emplace_back(o[k].first, -sign * o[k].second);
            ++k;
        } else {
            const double v = a[i].second - sign * o[k].second;
            if (v != 0.0) merged.emplace_back(a[i].first, v);
            ++i, ++k;
        }
    }
}

// Row r less sign times row p (`merged` the storage of the result).
void combine_rows(std::vector<ReducibleRow>& rows, std::vector<double>& b, int r, int p, int sign, ReducibleRow& merged) {
    combine_into(rows[static_cast<size_t>(r)], rows[static_cast<size_t>(p)], sign, merged);
    rows[static_cast<size_t>(r)].swap(merged);
    b[static_cast<size_t>(r)] -= sign * b[static_cast<size_t>(p)];
}

// The operations of the last reduction and the rows it started from (each row's couplings, -1
// for a row that took no part): the passes of one solution make systems of one pattern, whose
// reduction is the last one's, so it is made again without the search for partners; the search
// then finds nothing more to take away.
struct ReductionPlan {
    std::vector<int32_t> start;
    std::vector<Operation> operations;
};
ReductionPlan& last_plan() {
    static ReductionPlan plan;
    return plan;
}

class Reducer {
public:
    Reducer(std::vector<ReducibleRow>& rows, std::vector<double>& b, int n, std::vector<Operation>* operations)
        : rows_(rows), b_(b), operations_(operations), plus_(static_cast<size_t>(n), 0), minus_(static_cast<size_t>(n), 0) {}

    void index(int r) {
        for (const auto& [c, v] : rows_[static_cast<size_t>(r)]) holders_[place_of(c, v)].push_back(r);
    }
    void unindex(int r) {
        for (const auto& [c, v] : rows_[static_cast<size_t>(r)]) {
            std::vector<int32_t>& list = holders_[place_of(c, v)];
            const auto at = std::find(list.begin(), list.end(), r);
            if (at == list.end()) continue;
            *at = list.back();
            list.pop_back();
        }
    }
    // Takes rows from or adds rows to row r while that shortens it; returns the operations made.
    long shorten(int r) {
        long made = 0;
        while (made < kOperationsPerRow && rows_[static_cast<size_t>(r)].size() > kLoopRow) {
            const Partner p = best_partner(rows_[static_cast<size_t>(r)], -1, &level_);
            if (p.row >= 0) {
                combine(r, p.row, p.sign);
                ++made;
                continue;
            }
            if (!shift_and_shorten(r)) break;
            made += 2;
        }
        return made;
    }

private:
    struct Partner {
        int row = -1;
        int sign = 0;   // +1: take it away, -1: add it
    };

    // The row (not `other_than`) whose sum or difference with `row` holds the fewest couplings,
    // if fewer than `row` holds, else none; the partners that leave as many go into `level` when
    // asked. A shared value that cancels takes one coupling from each row; where the rows hold
    // different values the count is left as it is.
    Partner best_partner(const ReducibleRow& row, int other_than, std::vector<Partner>* level) {
        touched_.clear();
        if (level) level->clear();
        for (const auto& [c, v] : row) {
            count(place_of(c, v), plus_);
            count(place_of(c, -v), minus_);
        }
        long best_gain = 0;
        size_t best_size = 0;
        Partner best;
        for (const int32_t p : touched_) {
            if (p == other_than) continue;
            const size_t size = rows_[static_cast<size_t>(p)].size();
            for (const int s : {1, -1}) {
                const long shared = s > 0 ? plus_[static_cast<size_t>(p)] : minus_[static_cast<size_t>(p)];
                const long gain = 2 * shared - static_cast<long>(size);
                // Rows that cancel whole are the same loop twice: the system is singular as it is.
                if (static_cast<long>(row.size()) - gain <= 0) continue;
                if (gain == 0 && shared > 0 && level && level->size() < kLevelTries) level->push_back({p, s});
                if (gain > best_gain || (gain == best_gain && gain > 0 && (size < best_size || (size == best_size && p < best.row)))) {
                    best_gain = gain, best_size = size, best = {p, s};
                }
            }
        }
        for (const int32_t p : touched_) plus_[static_cast<size_t>(p)] = minus_[static_cast<size_t>(p)] = 0;
        return best;
    }
    // A loop round a block of cells shares two paths with each cell at its edge: taken from it,
    // a cell leaves a loop as long, round the rest of the block. Such a step is made when the
    // loop it leaves can then be shortened; returns whether one was.
    bool shift_and_shorten(int r) {
        const std::vector<Partner> level = level_;
        for (const Partner& step : level) {
            combine_into(rows_[static_cast<size_t>(r)], rows_[static_cast<size_t>(step.row)], step.sign, trial_);
            const Partner next = best_partner(trial_, step.row, nullptr);
            if (next.row < 0 || next.row == r) continue;
            combine(r, step.row, step.sign);
            combine(r, next.row, next.sign);
            return true;
        }
        return false;
    }
    void count(const Place& at, std::vector<int32_t>& tally) {
        const auto it = holders_.find(at);
        if (it == holders_.end()) return;
        for (const int32_t p : it->second) {
            if (plus_[static_cast<size_t>(p)] == 0 && minus_[static_cast<size_t>(p)] == 0) touched_.push_back(p);
            ++tally[static_cast<size_t>(p)];
        }
    }
    void combine(int r, int p, int sign) {
        combine_rows(rows_, b_, r, p, sign, merged_);
        if (operations_) operations_->push_back({r, p, sign});
    }

    std::vector<ReducibleRow>& rows_;
    std::vector<double>& b_;
    std::vector<Operation>* operations_;
    std::unordered_map<Place, std::vector<int32_t>, PlaceHash> holders_;
    std::vector<int32_t> plus_, minus_;
    std::vector<int32_t> touched_;
    ReducibleRow merged_, trial_;
    std::vector<Partner> level_;
};

bool finite_row(const ReducibleRow& row) {
    for (const auto& [c, v] : row)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

RowReduction reduce_loop_rows(std::vector<ReducibleRow>& rows, std::vector<double>& b, const std::vector<char>& apart,
                              int n) {
    RowReduction result;
    n = std::min({n, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (n <= 1) return result;
    std::vector<int> taking_part;
    std::vector<int32_t> start(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        const auto at = static_cast<size_t>(r);
        if ((at < apart.size() && apart[at]) || rows[at].empty() || !finite_row(rows[at]) || !std::isfinite(b[at])) continue;
        taking_part.push_back(r);
        start[at] = static_cast<int32_t>(rows[at].size());
        result.couplings_before += static_cast<long>(rows[at].size());
    }
    // A system whose rows nearly all hold a few couplings (a ring main's: each row one loop of the
    // ring, and two rows round half of it) factorises as it stands, and is solved as it always
    // was; on a grid nearly every row runs round several cells.
    const auto long_rows = std::count_if(taking_part.begin(), taking_part.end(),
                                         [&](int r) { return rows[static_cast<size_t>(r)].size() > kFewCouplings; });
    if (long_rows * kLongShare <= static_cast<long>(taking_part.size())) {
        result.couplings_after = result.couplings_before;
        return result;
    }
    ReductionPlan& plan = last_plan();
    std::vector<Operation> operations;
    if (plan.start == start) {
        ReducibleRow merged;
        for (const Operation& o : plan.operations) combine_rows(rows, b, o.r, o.p, o.sign, merged);
        operations = std::move(plan.operations);
        result.operations += static_cast<long>(operations.size());
    }
    Reducer reducer(rows, b, n, &operations);
    for (const int r : taking_part) reducer.index(r);
    for (int look = 0; look < kLooks; ++look) {
        // The shortest rows first: they are the ones the longer rows are brought down by.
        std::stable_sort(taking_part.begin(), taking_part.end(),
                         [&](int x, int y) { return rows[static_cast<size_t>(x)].size() < rows[static_cast<size_t>(y)].size(); });
        long made = 0;
        for (const int r : taking_part) {
            if (rows[static_cast<size_t>(r)].size() <= kLoopRow) continue;
            reducer.unindex(r);
            made += reducer.shorten(r);
            reducer.index(r);
        }
        result.operations += made;
        if (made == 0) break;
    }
    plan.start = std::move(start);
    plan.operations = std::move(operations);
    for (const int r : taking_part) result.couplings_after += static_cast<long>(rows[static_cast<size_t>(r)].size());
    return result;
}
