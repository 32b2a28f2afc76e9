// File > Preferences: the program-wide settings in their dialog, with an undo copy of the defaults
// file that Cancel reads back, and new calculation settings carried into the branches.
#pragma once

void CmPreferences();
// The display row of the roughness (parameter 85): a length with six decimals, or a coefficient
// without a unit under Hazen-Williams or Manning.
void set_roughness_display();
