// Turning a component around: inlet and outlet values change places, flows and pressure
// differences change sign, and the component itself adapts (an enlarger becomes a reducer, a
// pressure regulator a back-pressure regulator, an orifice's beta is referred to the new inlet,
// catalogue components take their reverse-direction data).
#pragma once

struct BRANCH;

void reverse_component(BRANCH* rec);
// Exchanges the values of parameters a and b and their status bytes.
void swap_parameters(BRANCH* rec, int a, int b);
// The kind-specific part of the reversal.
void adjust_reversed_component(BRANCH* rec);
// Reverses calc_record when its reversed-flow flag is set or force is not 0 (and then clears the
// flag); 1 when it reversed. A calculation that reverses at entry calls it again with the entry
// result at every exit, so that the record is turned back.
int reverse_if_flagged(int force);
// reverse_if_flagged(0) at the entry of a calculation that turns the record back with
// reverse_if_flagged(1) whenever this returned 1: the description is made on the way back only,
// nothing in between reads it.
int reverse_for_calculation();
