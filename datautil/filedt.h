// The two remembered save date-times of catalogue files, each as the header reader splits it
// (date: the first ten characters of the header's date-time text; time: the rest without its
// leading blanks): the file being edited as it was when it was read (filedatetime), and the
// entry last selected in the file-selection dialog (workingfiledatetime).
#pragma once
#include "factstore.h"

#include <optional>
#include <string>

namespace filedt {

struct DateTime {
    std::string date, time;
};

struct Store {
    FactList<DateTime> filedatetime;
    FactList<DateTime> workingfiledatetime;
};

Store& store();
void reset();

// The first entry of each kind; nothing when there is none.
std::optional<DateTime> filedatetime();
std::optional<DateTime> workingfiledatetime();
void remove_filedatetime();
void remove_workingfiledatetime();
void add_filedatetime(const std::string& date, const std::string& time);
void add_workingfiledatetime(const std::string& date, const std::string& time);

}  // namespace filedt
