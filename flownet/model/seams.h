// What the data model asks of later subsystems (busy protocol, fluid and pipe-specification
// catalogues, gas families, the calculations' clearing rules), as replaceable functions with
// plain defaults. The subsystems that own these services install their own at start-up; tests
// install fakes and call reset_model_seams() afterwards.
#pragma once
#include <functional>
#include <string>

struct BRANCH;

// The member parameter of the current gas family: value (-127 when not set), its value format
// ("%.3f") and its units text.
struct GasFamilyMember {
    double value = -127.0;
    std::string value_format;
    std::string units;
};

struct ModelSeams {
    // Raises the busy level and returns the previous one; end_busy restores it.
    std::function<int(int level)> begin_busy;
    std::function<void(int previous)> end_busy;
    // Display name of a fluid file ("Water", "Ideal Gas", a gas family member's name).
    std::function<std::string(const std::string& fluid_file)> fluid_display_name;
    // Title of a pipe-specification file, and the file whose name or title matches a text.
    std::function<std::string(const std::string& spec_file)> read_spec_title;
    std::function<std::string(const std::string& name_or_title)> find_pipe_spec;
    std::function<GasFamilyMember()> gas_family_member;
    // Clearing one parameter and the derived values of a record (mode 1 keeps the outlet side,
    // 2 the inlet side, 3 clears both).
    std::function<void(BRANCH* rec, int id, int keep_given_head)> clear_parameter;
    std::function<void(BRANCH* rec, int mode)> clear_derived_values;
    // Four tee-leg items of the kind's losses for the current element, stored at the copy.
    std::function<void(int store_copy, int32_t kind)> tee_item_list;
};

namespace model_seams_detail {
extern ModelSeams* installed;   // set by the first use
ModelSeams& first_use();
}  // namespace model_seams_detail

// Asked for millions of times in a network solution: after the first, without a call.
inline ModelSeams& model_seams() {
    ModelSeams* s = model_seams_detail::installed;
    return s ? *s : model_seams_detail::first_use();
}
void reset_model_seams();

// What makes the description text of a record whose values a network solution derived without
// it (description_stale): the calculations, which mark such records, give it before they mark the
// first, so a marked record always finds it. Not one of the seams above: a test that puts back
// the defaults still has records marked.
void set_stale_description_maker(void (*make)(BRANCH* rec));

// Makes the stale description text of rec current, and those of the records of head's list:
// before anything reads them (a written file, a log line, a message).
void make_stale_description_of(BRANCH* rec);
void make_stale_descriptions(BRANCH* head);

// Holds the busy level at level for as long as it lives, then restores the previous one. A seam
// that is not installed leaves the level alone.
class BusyScope {
public:
    // The seams are found once: a scope opens around every file-name read of a solution.
    explicit BusyScope(int level)
        : seams_(model_seams()), previous_(seams_.begin_busy ? seams_.begin_busy(level) : 0) {}
    ~BusyScope() {
        if (seams_.end_busy) seams_.end_busy(previous_);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ModelSeams& seams_;
    int previous_;
};

// The busy level kept by the default begin_busy/end_busy.
int default_busy_level();

// The defaults of the two clearing seams: the calculations' rules for forgetting stale values.
void default_clear_parameter(BRANCH* rec, int id, int keep_given_head);
void default_clear_derived_values(BRANCH* rec, int mode);
