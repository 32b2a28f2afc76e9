// What the fluid and water lookups need from neighbouring subsystems, through replaceable
// functions: the calculation error message, the network solver's solution-active flag and the
// reading of a fluid file.
// The defaults are the program's own services; tests install fakes.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct BRANCH;

struct FluidSeams {
    // Shows the fixed message of a calculation error code (kind 0 "Error", 1 "Warning",
    // 2 "Pellavin - Error"). Default: the data model's calc_error_text.
    std::function<void(int code, int kind)> calc_error_text;
    // True while a network solution is in progress. Default: the flag of format_services(), so
    // that the solver installs it once for the fluids code.
    std::function<bool()> solution_active;
    // Reads a whole file of the FLUIDS folder (its Windows path); nothing when it cannot be read.
    // Default: the platform's file reader.
    std::function<std::optional<std::vector<uint8_t>>(const std::string& path)> read_file;
    // Brings a component record loaded from a catalogue into a consistent state (description,
    // type code, drawing symbol): the calculations' description of a component, which the
    // program installs at start-up.
    std::function<void(BRANCH* rec)> describe_component;
};

FluidSeams& fluid_seams();
void reset_fluid_seams();
