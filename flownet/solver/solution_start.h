// What a calculation of a network starts from, and what it leaves behind when it fails.
//
// A calculation that follows a converged one on the same network starts warm: from that
// solution's results and the starting flows its reference branches remembered. Any other starts
// cold, from the values the user gave alone (and the starting flows the network file kept): the
// first after a network is opened or its elements change, and every one after a solution that
// failed or was stopped, whose state is no start for anything.
//
// A calculation that fails or is stopped changes only results: every branch it turned round (a
// solution turns a branch whose flow runs against it) is turned back, with its components in
// their order and its given values at their ends, and the starting flows it found are not kept.
#pragma once
#include <cstdint>
#include <vector>

struct SpecifiedNodeValue;

// Called as the outermost judged calculation starts, before anything is solved: unless the last
// calculation converged, clears what earlier solutions left.
void begin_network_calculation();
// Called once the calculation has prepared the network (the fluid carried to every branch), before
// it solves: notes every branch, tee and cross as the calculation found it.
void note_network_as_found();
// Called as it ends: `passed` when its results passed the check and no message called them short
// of that. A calculation converged when they passed and no branch fell below absolute zero.
void end_network_calculation(bool passed);
// Calculations made in rounds that are one to the user (the calculation switch steering the
// pressures given at nodes): noted as found by the first, put back after the last when it did not
// converge.
void begin_calculation_rounds();
void end_calculation_rounds();
// What earlier solutions left, cleared unless the next calculation starts warm: for a caller that
// prepares the network before it calculates (the calculation switch).
void clear_results_unless_warm();
// The flow each pressure given through a node dialog is searched from, as in `found`: a search that
// did not converge is no start for the next one.
void put_back_node_flows(const std::vector<SpecifiedNodeValue>& found);
// The network was replaced or emptied: the next calculation starts cold.
void forget_warm_start();
// Whether the next calculation starts from the last converged solution.
bool warm_start_ready();

// Whether the results in the network are those of a calculation that did not converge: the
// check after a solution then turns no branch round by the flow such results show.
bool results_not_converged();

// The inlet flow (lb/hr) a solution with `branch` as its reference starts from: what a solution of
// this calculation ended with, else what the last converged one remembered; 0 when none.
double remembered_starting_flow(int32_t branch);
// What a solution with `branch` as its reference ended with, kept for the network once the
// calculation converges.
void note_starting_flow(int32_t branch, double flow);
