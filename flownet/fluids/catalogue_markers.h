// The change markers the data utility touches after it saved a catalogue file
// ("KDUTILS\KD_INFO\<letter>data.txt"): when a marker changed since it was last seen, the lists
// of that catalogue kind are rebuilt from the files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Marker letters: F fluids, H hardware (every component kind and pumps), M materials, P pipe
// specifications, U unit files.
struct CatalogueMarkerHooks {
    // After the unit files were reloaded (the shell rebuilds its Units menu). Default: nothing.
    std::function<void()> units_reloaded;
};
CatalogueMarkerHooks& catalogue_marker_hooks();

// The Windows path of the letter's marker file, "" when there is none.
std::string catalogue_marker_path(char letter);

// 1 when the letter's marker changed since the last check and its kind was rebuilt, else 0
// (no marker, an unknown letter, or no change).
int check_catalogue_marker(char letter);

// Forgets every remembered marker time, and the hooks (as at start-up).
void reset_catalogue_markers();
