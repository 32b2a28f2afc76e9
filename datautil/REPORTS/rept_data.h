// The value lookup of the data reports: the text a report prints for a data item number of the
// kind being printed (current_data_type), read from the basic record gathered from the editor,
// the working file, its save date and time, the fitted values and the unit file's base unit.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The item's text; nothing for a number no rule covers, or when no kind is being printed.
std::optional<std::string> var(int n);

namespace rept_data {

// Item n (from 1) of the basic values translated by its control id; nothing past either list.
std::optional<std::string> get_data_value(int n, const std::vector<std::string>& values,
                                          const std::vector<int>& fields, int position = 1);
std::string translate_valraw(const std::string& raw, int control_id);
std::string format_file(const std::string& path);
std::string format_date(const std::string& date);
std::string format_time(const std::string& time);
std::string two_digits(const std::string& part);

}  // namespace rept_data
