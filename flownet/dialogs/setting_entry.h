// The value buttons of the program settings: switches that step through their choices, the
// unit settings dialog and the numbers asked for by a short text entry.
#pragma once

struct BRANCH;
namespace plat {
class Dialog;
}

// Whether the value button `id` is one of the program settings.
bool is_program_setting_entry(int id);

// Takes the setting `id` from the user; whether it changed. `rec` is the dialog's record, whose
// results a change of calculation method makes stale.
bool enter_program_setting(plat::Dialog& dialog, BRANCH* rec, int id);
