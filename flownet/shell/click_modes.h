// The commands that make the next left click in the network window do one thing: delete the item
// under it (1043, 1153), start a block (1044, 1154, key M) or set the elevation reference on a
// branch (1082, 1151). Each shows its own cursor; the click itself is the network editor's.
#pragma once

void CmDeleteTool();
void CmSelectBlock();
void CmElevationReference();
