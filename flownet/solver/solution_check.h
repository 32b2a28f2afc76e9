// What a network's results must show before they may be called converged, judged on the accepted
// results alone, whatever the method that made them: every junction balances, the branch ends
// meeting at a junction agree on its pressure (through the junction's legs and velocity heads),
// every branch's drop, worked out again from its shown flow through its components, meets the
// pressures at its two ends (so the drops round every loop add up), and every value the user gave
// is kept.
//
// The values the user gave belong to the user: a solution that could not reach one of them leaves
// it in the network as given, and what it reached there is kept apart, in the report of the check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BRANCH;

// One value the user gave at a branch end (pressure or flow) or at a free leg of a tee (flow).
struct GivenValue {
    int32_t element = 0;
    int id = 0;              // parameter id in the branch head (or the leg record)
    int leg = 0;             // 1 to 4 for a tee's free leg, 0 for a branch
    double value = -127;
    int32_t reversed = 0;    // the branch's drawn direction when the value was recorded
    double reached = -127;   // what the last solution left there before the value was put back
};

// Every solution starts from the values the user gave alone: the flows, the pressures not given and
// what follows from them are cleared from every branch and tee of the network (copy 0), so that a
// solution does not depend on the solutions before it.
void clear_solution_results(int32_t start);
// The same for the current branch's list alone.
void clear_current_branch_results();
// Whether parameter `id` of record r is one of the results those clear.
bool is_result_parameter(const BRANCH* r, int id);
// Every given value of the network now (copy 0).
std::vector<GivenValue> network_given_values();
// Puts back each of the values that a calculation replaced (copy 0), keeping in it what the
// calculation reached there. A value the calculation no longer marks as given (a flow fixed by a
// shut component, a pressure beyond a choke) comes back only with `released_too`.
void put_back_given_values(std::vector<GivenValue>& values, bool released_too);
// Notes every given value of the network (copy 0) as the outermost calculation starts.
void record_given_values();
// Puts back every given value that the calculation replaced (copy 0), keeping what it reached.
void restore_given_values();
const std::vector<GivenValue>& given_values();
// What the last solution reached at a branch's given value (parameter id as the branch is drawn
// now), -127 when it reached the value given or the value was not given.
double reached_value(int32_t element, int id);
void forget_given_values();

// The first place where the results fail the check (kind None when they pass).
struct SolutionFault {
    enum class Kind { None, Unset, Junction, Branch, Pressure, GivenFlow, GivenPressure, EndPressure, BlockedFlow };
    Kind kind = Kind::None;
    int32_t element = 0;     // the branch, or the tee or cross
    int32_t branch = 0;      // a branch end at a junction: its branch (element: the junction)
    int end = 0;             // 1 inlet, 2 outlet (given values, branch ends)
    double shown = -127, expected = -127;
    double flow_error = 0;   // how far the flow is off (lb/hr), or a node's pressure (psi)
    double flow_scale = 0;   // the flow it is judged against
};

// Judges the accepted results (copy 0) of every branch and junction joined to element `start`.
// `worst` also reports, when the results pass, the branch that comes nearest to failing.
SolutionFault check_network_solution(int32_t start, SolutionFault* worst = nullptr);
// Whether the current branch chokes: the solution marked its flow limited, or a Mach number of
// it reaches the sonic limit.
bool branch_choked();
// One sentence naming the place and what is wrong there ("Branch 6, outlet: ...").
std::string describe_solution_fault(const SolutionFault& fault);
