#include "solver/trial_marks.h"

#include <algorithm>
#include <vector>

#include "model/params.h"
#include "solver/tee_solution.h"

namespace {
struct NotedMarks {
    int32_t tee, copy;
    double junction_pressure;
    int32_t junction_leg, junction_copy, done_legs;
};
// In the order noted; the levels never fall towards the end (a level is noted only while the
// trials above it have ended or been kept as its own).
std::vector<NotedMarks>& noted() {
    static std::vector<NotedMarks> v;
    return v;
}
bool junction_set(const TeeMarks& m) { return is_set(m.junction_pressure); }
}  // namespace

void note_trial_marks(int32_t tee, int copy) {
    TeeMarks& m = tee_marks(tee);
    if (m.noted_copy == copy) return;
    // A junction set at this level or above is cleared by the trial's own reset.
    if (junction_set(m) && m.junction_copy >= copy) return;
    m.noted_copy = copy;
    noted().push_back({tee, copy, m.junction_pressure, m.junction_leg, m.junction_copy, m.done_legs});
}

void restore_trial_marks(int copy, const int32_t* walked_again, int count) {
    auto& v = noted();
    size_t keep = v.size();
    while (keep > 0 && v[keep - 1].copy >= copy) --keep;
    for (size_t i = v.size(); i-- > keep;) {
        const NotedMarks& n = v[i];
        TeeMarks& m = tee_marks(n.tee);
        m.noted_copy = -1;
        // Put back only over the same junction: one that the trial's reset cleared and the trial
        // set anew at its own level is the trial's own.
        const bool was_set = is_set(n.junction_pressure);
        if (was_set != junction_set(m) || (was_set && m.junction_copy != n.junction_copy)) continue;
        m.junction_pressure = n.junction_pressure;
        m.junction_leg = n.junction_leg;
        if (std::find(walked_again, walked_again + count, n.tee) != walked_again + count) m.done_legs = n.done_legs;
    }
    v.resize(keep);
}

void keep_trial_marks(int copy) {
    for (NotedMarks& n : noted())
        if (n.copy > copy) {
            n.copy = copy;
            tee_marks(n.tee).noted_copy = copy;
        }
}

void forget_trial_marks() {
    for (const NotedMarks& n : noted()) tee_marks(n.tee).noted_copy = -1;
    noted().clear();
}
