// Component description texts, type codes and drawing symbols, and the small helpers that build
// their parts. describe_component (geometry.h) derives the values first and then has the text
// built here.
#pragma once
#include <cstdint>
#include <string>

struct BRANCH;

inline constexpr int kDescriptionChars = 39;   // the record's description field holds 39 and a NUL

// The work of one description: the record, the form and the texts built so far.
struct DescribeWork {
    BRANCH* rec = nullptr;
    int short_form = 0;
    std::string size_text;      // F: nominal size or inside diameter
    std::string inlet_text;     // reducers and enlargers
    std::string outlet_text;
    std::string text;           // the description being built
    int16_t symbol = -127;
    bool reduced_seat = false;  // valves: a throat ratio is set
    bool conduit_complete = true;
    // False when only the type code and the symbol are wanted: the text would be made again
    // before anyone reads it.
    bool with_text = true;
    // The record's own description is the text already (a name that stands as it is).
    bool text_in_place = false;
};

std::string component_count_prefix(const BRANCH* rec);
std::string size_suffix(int short_form, const std::string& size_text);
std::string length_unit_prefix(int short_form);
std::string library_tag(int short_form, int kind);
std::string orifice_edge_word(int sub_kind);
void subkind_from_description(BRANCH* rec);

// A control valve's text without a name of the user's ("Pressure Regulator" for sub-kind 1,
// "Flow Control Valve" for 320, "Back-Pressure Regulator" for 1310); nullptr for another sub-kind.
const char* control_valve_text(int sub_kind);
// Stores that text as the description of a control valve that has none, as describing it in its
// own direction stores it; any other record, and a named valve, are left as they are.
void name_control_valve_by_kind(BRANCH* rec);

// True for the names that mark a tee-leg item ("TEE_LEG BCH1-4", also with 0xDE for the blank).
bool is_tee_leg_name(const char* name);

// The description's size text, and for reducers and enlargers the two end texts.
void determine_size_text(DescribeWork& w, double outlet_diameter_at_start);
void determine_end_texts(DescribeWork& w);

// The nominal size of an inside diameter in the record's pipe specification; "" when none.
std::string nominal_size_of(BRANCH* rec, double inside_diameter);

// Builds the text, type code and symbol of the record's kind into w (and the record's type code);
// without w.with_text only the type code and the symbol.
void build_description(DescribeWork& w);
// The tee text of the bill of materials for a tee-leg item.
void build_tee_leg_description(DescribeWork& w);
// Cleans the text and stores it as the record's description (parameter 106, given).
void store_description(DescribeWork& w);
