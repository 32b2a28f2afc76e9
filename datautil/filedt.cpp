// The filedt store.
#include "filedt.h"

namespace filedt {
namespace {
Store g_store;
std::optional<DateTime> first_of(const FactList<DateTime>& list) {
    if (list.empty()) return std::nullopt;
    return list.items().front();
}
}  // namespace

Store& store() { return g_store; }
void reset() { g_store = Store{}; }

std::optional<DateTime> filedatetime() { return first_of(g_store.filedatetime); }
std::optional<DateTime> workingfiledatetime() { return first_of(g_store.workingfiledatetime); }
void remove_filedatetime() { g_store.filedatetime.clear(); }
void remove_workingfiledatetime() { g_store.workingfiledatetime.clear(); }
void add_filedatetime(const std::string& date, const std::string& time) { g_store.filedatetime.add({date, time}); }
void add_workingfiledatetime(const std::string& date, const std::string& time) {
    g_store.workingfiledatetime.add({date, time});
}

}  // namespace filedt
