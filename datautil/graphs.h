// The shared store of the curve graphs: the captions an editor gives its graph (graphstring) and
// the numbers the editor, the graph drawing and the Graph Options dialog hand one another
// (graphindex: "itemtype", "gridtype", "xtickoffset", "ytickoffset", "gridinit", "extent",
// "changed"). Entries keep the order they were added in; a lookup takes the first of a key.
#pragma once
#include "factstore.h"

#include <string>

namespace graphs {

struct GraphString { std::string key, text; };
struct GraphIndex { std::string key; int value; };

struct Store {
    FactList<GraphString> graphstring;
    FactList<GraphIndex> graphindex;
};

Store& store();
// Empties the store: every editor does so before it draws its graph.
void reset();

bool graphstring(const std::string& key, std::string& text);
bool graphindex(const std::string& key, int& value);
void add_graphstring(const std::string& key, const std::string& text);
void add_graphindex(const std::string& key, int value);
size_t remove_graphindex(const std::string& key);
// Removes every entry of the key, then adds the one given.
void replace_graphindex(const std::string& key, int value);

}  // namespace graphs
