// The graphs store.
#include "graphs.h"

namespace graphs {
namespace {
Store g_store;
}  // namespace

Store& store() { return g_store; }

void reset() {
    g_store.graphstring.clear();
    g_store.graphindex.clear();
}

bool graphstring(const std::string& key, std::string& text) {
    auto f = g_store.graphstring.first([&](const GraphString& g) { return g.key == key; });
    if (!f) return false;
    text = f->text;
    return true;
}

bool graphindex(const std::string& key, int& value) {
    auto f = g_store.graphindex.first([&](const GraphIndex& g) { return g.key == key; });
    if (!f) return false;
    value = f->value;
    return true;
}

void add_graphstring(const std::string& key, const std::string& text) { g_store.graphstring.add({key, text}); }
void add_graphindex(const std::string& key, int value) { g_store.graphindex.add({key, value}); }

size_t remove_graphindex(const std::string& key) {
    return g_store.graphindex.remove_if([&](const GraphIndex& g) { return g.key == key; });
}

void replace_graphindex(const std::string& key, int value) {
    remove_graphindex(key);
    add_graphindex(key, value);
}

}  // namespace graphs
