// Hands the shell's services to the data dialogs' commands (installed with the dialog services).
#pragma once

void install_input_command_services();
