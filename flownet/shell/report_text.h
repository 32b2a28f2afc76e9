// Small text helpers of the reports and of every caller that cleans number texts: trimming,
// tidying and grouping digits, removing separators, and the pump-or-regulator test of a branch.
#pragma once
#include "fluids/number_text.h"

#include <string>

struct BRANCH;

void trim_right(std::string& text);
void trim_left(std::string& text);
// The first pump or active control valve after the record: 1 for a positive-displacement pump
// (sub-kind 1210) or an active control valve, 2 for another pump, 0 for none.
int pump_or_regulator_kind(const BRANCH* record);

// printf into a string; only ever called with the program's own formats.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
