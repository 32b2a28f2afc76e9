// Whole networks built in code, as the editor would leave them: elements on the editor's 50 by
// 45 grid with the facing legs of neighbouring cells joined, each branch's component list in its
// working file, each tee and cross with its tee-leg items, and the network description block.
// The demo generator builds the shipped networks with it; solver tests and benchmarks build
// looped networks of any size with build_looped_network.
//
// Values are in the program's internal units: psia, degF, inches, feet, lb/hr, gpm.
// Build order: begin_built_network, add_junction and add_branch for every cell, then
// join_adjacent_elements; save_network_file writes the result.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The direction the flow of a branch runs on the drawing. East and West branches are drawn
// horizontally (legs 1 and 3), South and North ones vertically (legs 2 and 4); West and North
// are the reversed forms.
enum class Heading { East, West, South, North };

struct FluidSpec {
    enum Kind { Water, SaturatedSteam, Steam, Gas } kind = Water;
    std::string fluid_file;      // a gas's fluid file in FLUIDS, "AIR.FLD"
    double temperature = 60.0;   // degF; not used for saturated steam
    double pressure = 100.0;     // psia
};
FluidSpec water_fluid(double temperature, double pressure);
FluidSpec saturated_steam_fluid(double pressure);
FluidSpec gas_fluid(const std::string& fluid_file, double temperature, double pressure);

struct ComponentSpec {
    int16_t kind = 100;
    int16_t sub_kind = 100;
    double inside_diameter = -127.0;   // in
    double outlet_diameter = -127.0;   // reducers, enlargers and pumps
    int16_t count = 1;
    int16_t option_code = -127;        // 1: a reducer or enlarger of the standard fitting length
    std::string pump_file;             // base name of a pump file in PUMPS (kind 9996)
    std::vector<std::pair<int, double>> given;   // further given values by parameter id
};
// Commercial steel: absolute roughness 0.00015 ft.
ComponentSpec pipe(double inside_diameter, double length, double roughness = 0.00015);
ComponentSpec elbow(double inside_diameter, int count = 1);       // 90 deg standard elbow
ComponentSpec gate_valve(double inside_diameter);
// A concentric reducer or enlarger of the standard fitting length (the nominal size of its larger
// end); size_change picks the one that fits.
ComponentSpec reducer(double inlet_diameter, double outlet_diameter);
ComponentSpec enlarger(double inlet_diameter, double outlet_diameter);
ComponentSpec size_change(double inlet_diameter, double outlet_diameter);
// A running catalogue pump from PUMPS (base name without ".PMP") between its nozzle sizes.
ComponentSpec catalogue_pump(const std::string& pump_file, double inlet_diameter, double outlet_diameter);

struct BranchSpec {
    std::string name;                      // the branch name of its description
    FluidSpec fluid;
    std::vector<ComponentSpec> components; // in the direction of flow
    double inlet_pressure = -127.0;        // given end values; -127 where none is given
    double outlet_pressure = -127.0;
    double mass_flow = -127.0;             // lb/hr
    double volumetric_flow = -127.0;       // gpm
};

// The inside diameters at a branch's two ends, in the direction of flow.
struct BranchEnds {
    int32_t number = 0;
    double inlet_diameter = -127.0, outlet_diameter = -127.0;
};

struct NetworkDescriptionTexts {
    std::string name;          // 79 characters kept
    std::string description;   // 799 characters kept
    std::string created_by;    // 39 characters kept
    std::string creation_date; // 19 characters kept
};

// The shape the builder leaves a network in. Editor (the default) is the network as the editor
// and the data dialogs leave it: the first branch built is the network's one fluid-state node (at
// its inlet), every other branch holds its fluid, its hardware and the end values given to it,
// and nothing the branch calculation worked out (flows, velocities, the pressures not given) is
// stored. EveryBranchSource marks every branch as its own fluid-state node and stores each list
// as its branch calculation left it.
enum class BuiltShape { Editor, EveryBranchSource };

// Empties the network, the branch-file cache and the current branch; the shape becomes `shape`.
void begin_built_network(BuiltShape shape = BuiltShape::Editor);
// A tee (kinds 3 to 6: kind 3 lacks leg 4, 4 leg 2, 5 leg 3, 6 leg 1) or a cross (7) in the cell
// (col, row), with its four tee-leg items stored. Numbered from 9999 downward; the number.
int32_t add_junction(int32_t kind, int col, int row);
// The junction kind with exactly the legs whose bits (1 for leg 1 … 8 for leg 4) are set: 3 to 7;
// 0 when no tee or cross has those legs.
int32_t kind_of_legs(unsigned legs);
// A branch in the cell (col, row), its list built and stored. Numbered from 1 upward; the number.
int32_t add_branch(const BranchSpec& spec, int col, int row, Heading heading);
// The working file (copy 0) of branch `number` as the data dialogs leave it, for a branch element
// that the caller places and joins itself: its fluid (the network's fluid-state node's, when
// `fluid_source`), its hardware, the values given to it and the further values `given` to its
// head by parameter id (its inlet elevation, a flow given at its outlet). add_branch makes its
// lists so.
void store_branch_list(int32_t number, const BranchSpec& spec, bool fluid_source,
                       const std::vector<std::pair<int, double>>& given = {});
// Joins every open leg to the open leg that faces it in the neighbouring cell; the joins made.
int join_adjacent_elements();
// Makes branch n the one item that defines the network's fluid state, at its inlet (end 1) or
// outlet (end 2), as the editor's fluid-state tool does; every other element loses the mark, and
// every other compressible branch keeps of its end state only the values given at its ends (the
// solution carries the state to it through the junctions).
void define_network_fluid_state(int32_t branch, int end);
// A flow given at the free leg (1 to 4) of a junction, as the node dialog enters it on the leg's
// item: a volumetric flow in gpm, positive into the junction (a supply) and negative out of it
// (a demand). False when the junction has no such free leg.
bool give_junction_leg_flow(int32_t junction, int leg, double gpm);
// A text item at world point (x, y) with the text size the text dialog gives (100: the usual
// size, at least 10), as the editor's text tool places it. A text "~Name~Shown~0~0" is a link
// item that opens Name.NET of the training folder. Numbered from 15001 upward; the number.
int32_t add_text_item(const std::string& text, int x, int y, int size = 100);
// The network description block, held by the first element.
void set_network_description(const NetworkDescriptionTexts& texts);

// The end diameters of every branch built since begin_built_network.
const std::vector<BranchEnds>& built_branch_ends();
// What keeps the built network from being whole: a tee or cross leg left open, or branch ends
// at one junction whose inside diameters differ by more than 2 %. One text per fault.
std::vector<std::string> built_network_faults();

// The largest imbalance of mass flow at any junction of the open network after a solution, as a
// fraction of the largest flow there: the branch flows (13) are taken into a junction at a
// branch's outlet end and out of it at its inlet end. -127 when a joined branch has no flow.
// Loads each branch in turn: the current branch changes.
double junction_flow_imbalance();

// A ring main of junctions on the perimeter of a rectangle, joined by ring branches, with one
// spur branch out of each junction (two out of a cross): the first spur feeds the ring from its
// given inlet pressure, the others deliver to their given outlet pressures. Branches in total:
// at least 8; a count that is not a multiple of 4 puts crosses at corners of the ring.
struct LoopSpec {
    int branches = 12;
    FluidSpec fluid = water_fluid(60.0, 100.0);
    double ring_diameter = 6.065, spur_diameter = 4.026;   // 6 in and 4 in schedule 40
    double ring_length = 200.0, spur_length = 100.0;       // ft
    double supply_pressure = 100.0;                        // psia at the supply's free end
    double delivery_pressure = 85.0;                       // psia at every delivery's free end
    std::string name_prefix;                               // put before each branch's name
    int first_col = 1, first_row = 1;                      // the ring's top-left corner cell
};
struct LoopedNetwork {
    std::vector<int32_t> junctions;       // around the ring clockwise from the top-left corner
    std::vector<int32_t> ring_branches;   // ring_branches[i] runs from junctions[i] to junctions[i + 1]
    std::vector<int32_t> spurs;           // the supply first
    int32_t supply = 0;
};
// Builds the loop into the open network (after begin_built_network) and joins it.
LoopedNetwork build_looped_network(const LoopSpec& spec);

// A grid of junctions, cols by rows (each at least 2), joined by branches to their right and
// lower neighbours: crosses inside, tees on the edges, and at each corner a spur branch, the
// top-left one the supply, the other three deliveries. (cols - 1) (rows - 1) loops and
// rows (cols - 1) + cols (rows - 1) + 4 branches: 2 by 2 gives 8, 3 by 3 16, 7 by 8 101.
struct GridSpec {
    int cols = 3, rows = 3;
    FluidSpec fluid = water_fluid(60.0, 100.0);
    double main_diameter = 6.065, spur_diameter = 4.026;
    double main_length = 200.0, spur_length = 100.0;
    double supply_pressure = 100.0, delivery_pressure = 85.0;
    std::string name_prefix;
    int first_col = 1, first_row = 1;   // the top-left junction's cell
};
struct GridNetwork {
    std::vector<int32_t> junctions;   // row by row from the top left: junctions[row * cols + col]
    std::vector<int32_t> mains;       // every branch between two junctions
    std::vector<int32_t> spurs;       // the supply first, then the other corners clockwise
    int32_t supply = 0;
};
// Builds the grid into the open network (after begin_built_network) and joins it.
GridNetwork build_grid_network(const GridSpec& spec);
