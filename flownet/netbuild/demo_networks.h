// The shipped demo networks, built in code on the editor's grid with the network builder: a
// pumped cooling-water loop, a steam header and a compressed-air ring main. The demo generator
// builds, solves and saves them; tests build them unsolved.
#pragma once

// Each starts a new network (begin_built_network) and leaves it open, joined and described.
void build_cooling_demo();
void build_steam_demo();
void build_air_demo();
