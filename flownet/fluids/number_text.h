// The number texts that the user types and the messages show: tidying, grouping the thousands
// and removing separators. The value entry, the range-check messages and the reports share them.
#pragma once
#include <string>

// Upper-cases; drops trailing zeros after a point (kept in an exponent text when keep_exponent
// is not 0), then a trailing point: 12.500 -> 12.5, 3.000 -> 3.
void tidy_number_text(std::string& text, int keep_exponent);
// Commas every three digits left of the point; texts holding "E" or "-" stay as they are.
void group_thousands(std::string& text);
// Removes every comma and every point after the first one: 1,234,567.8 -> 1234567.8.
std::string& strip_number_separators(std::string& text);
