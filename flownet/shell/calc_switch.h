// The calculation switch of the control bar (commands 1086 and 1091): calculations on or off,
// with the button's picture telling which (915 on, 916 off) and the stop picture 60 while a
// calculation runs, when a click on it asks the calculation to stop. Also the reversal of the
// highlighted branch (View "Reverse Branch", key R).
#pragma once

// Puts the switch's picture on the button for the present state.
void show_calculation_switch();
void CmCalcSwitch();
// Turns the highlighted branch round: its components in the other order and its flow the other
// way, its working file rewritten.
void reverse_highlighted_branch();
// A running calculation sets Shell.CalculationRunning and shows the stop picture until it ends.
void install_calculation_switch();
