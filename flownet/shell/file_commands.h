// The File commands: New, Open or merge (and the recent files), Save and Save As, and the
// question that offers to save a changed network before it is discarded.
#pragma once
#include <string>

// File New (new_branch_mode 0 from the menu; 1 a tee, 2 a network branch from the editor).
void CmFileNew(int new_branch_mode = 0);
// Open (selector 0) or recent file k: a network is opened or merged, or with a highlighted branch
// a branch file is loaded into it.
void load_or_merge_file(int selector);
// After a network file was read as the document: unmodified, its view fitted, the title set and
// the lowest branch with a working file current.
void after_network_opened();
// The network window's command that fits a network just opened (posted, so that it runs once the
// window has its size and its Getting Started pane).
constexpr int kFitOnOpenCommand = 24398;
// Save; true when the network or the branch file was written.
bool CmFileSave();
// Save As; true when the network or the branch file was written.
bool CmFileSaveAs();

// Before a changed network is discarded: "Save this Network before closing it?" (Yes, No,
// Cancel). True when the caller may go on (unchanged, No, or Yes and the network was written);
// false when the command must end with nothing changed.
bool save_before_discard();

// The file of a merge waiting to be placed with the mouse ("" none).
const std::string& pending_merge_file();
