// The commands of the File, Size, data, clear and close menus and the tool box, routed to their
// handlers, and the shell services they fill.
#pragma once

class TR537;

void install_document_commands(TR537& w);
// The shell's seams for the File commands, the after-load service of the branch files, the
// editor's File New, fluid, hardware and close services.
void install_command_services();
