// Sequential method: the junction marks that a trial of a tee-leg path search changes on tees whose
// junction was set before the trial (at a lower copy level), kept so that the next trial of the
// search starts from the junctions as the search found them.
//
// A trial walks round its loops and back into tees met before it: it overwrites their junction
// pressure with the pressure it arrives with, and marks the legs it came in by done. The trial's
// own resets clear only the junctions set at its copy level or above. Left as the last trial made
// them, the next trial compared its arrival with the last one's instead of with the junction (the
// search then settled where two trials agreed, not where the loop closes), or found the leg it
// came in by done and measured nothing at all.
//
// The junctions' mismatch bits are not put back: a leg that once disagreed goes on registering its
// difference, however small, so that the search reads it as met instead of finding its entry free.
#pragma once
#include <cstdint>

// Notes the marks of `tee` before a tee solution at `copy` changes them (once per tee and level).
void note_trial_marks(int32_t tee, int copy);
// Puts back what trials at `copy` or above changed, in the reverse order of the notes: every
// junction pressure, and the done legs of the tees listed (the tees the search walks again in
// every trial: its own, and those whose junction check gave it its mismatch). The legs of the
// other tees stay as the trials left them: walked again in every trial, they measured an outer
// loop's closure on every inner trial, and the nested searches of a network of two loops fed at
// four pressures no longer settled.
void restore_trial_marks(int copy, const int32_t* walked_again, int count);
// A search ending at `copy` keeps its last trial: what that trial changed becomes a change of the
// trial at `copy` that the search was part of, put back when that one is tried again.
void keep_trial_marks(int copy);
// Every junction cleared (a new pass or solution): nothing noted is to be put back.
void forget_trial_marks();
