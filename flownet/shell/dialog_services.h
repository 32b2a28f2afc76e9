// Connects the data dialogs with the shell, the network window and the calculations.
#pragma once

void install_dialog_services();
