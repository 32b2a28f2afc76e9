// The commands that make the next left click in the network window do one thing: delete the item
// under it (1043, 1153), start a block (1044, 1154, key M), set the elevation reference on a
// branch (1082, 1151), or place a text (1048) or a picture (1109) item. The click itself is the
// network editor's.
#pragma once

void CmDeleteTool();
void CmSelectBlock();
void CmElevationReference();
// Asks for the text, its size and colour; the next click places it.
void CmInsertText();
// Asks for a picture file, its border and scale. With the window's pending text empty it is a new
// picture, which the next click places; with a picture description there (an item being edited)
// the description is rewritten, and emptied when the user cancels.
void CmInsertPicture();
// Installs the picture command as the one the network editor calls for an existing picture.
void install_click_modes();
