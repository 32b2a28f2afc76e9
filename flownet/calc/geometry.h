// Bringing a component record into a consistent state after its data changed: geometry (areas,
// diameter ratios, angles, fitting lengths, conduit properties), the standard resistance of
// catalogued fitting kinds as multiples of the complete-turbulence friction factor fT, the
// agreement of K, Cv, length and L/D, and the description, type code and drawing symbol.
#pragma once
#include <cstdint>
#include <functional>

struct BRANCH;

// The standard fitting length of a reducer or enlarger of the given larger diameter; comes from
// the data-entry dialogs' size tables.
struct GeometrySeams {
    std::function<double(double larger_diameter)> nominal_pipe_size;
};
GeometrySeams& geometry_seams();
void reset_geometry_seams();

// Returns the drawing symbol index (also stored in the record). short_form: the bill-of-
// materials description, which changes no geometry.
int16_t describe_component(BRANCH* rec, int short_form);
// All describe_component works out and writes but the description text: for a record whose text
// is made again before anyone reads it (a component turned against its flow for its calculation
// and turned back after).
int16_t derive_described_values(BRANCH* rec);
// The same in a network solution, whose passes derive a component many times over and read its
// text seldom: the record is marked (description_stale) for its text to be made where it is read
// (make_stale_description), from the values it then holds.
int16_t derive_described_values_text_later(BRANCH* rec);
// Makes the description text of a record so marked, and what making it writes (the nominal size
// and schedule of a given diameter), without deriving its values again; nothing for a record
// whose text is current.
void make_stale_description(BRANCH* rec);

// The multiple of fT of a 90-degree bend of relative radius r/d (1 to 20); -127 outside.
double bend_resistance_multiplier(double r_over_d);

// Derives K, length, Cv and L/D of a record from one another.
void complete_resistance_forms(BRANCH* rec);

// An equivalent length or L/D worked out from a K factor. A component that passes nothing (shut,
// or a regulator that meets no flow) has a K no length stands for: its lengths stop at 1e19, the
// largest quantity a record holds, so that a network saved after its solution opens again.
double length_from_resistance(double length);
