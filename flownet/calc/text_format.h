// The printf-style texts of the component descriptions, made without the C library's format
// machinery where the format uses only plain text, %s, %d and %.<n>f: a solution describes every
// component it recalculates, and parsing the format cost more than the description itself.
#pragma once
#include <string>

// What snprintf into a 512-byte buffer would leave there (so at most 511 characters). A format
// with anything more (a width, another conversion) goes to vsnprintf itself.
std::string describe_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// printf's "%.<precision>f" of v.
void append_fixed(std::string& out, double v, int precision);
