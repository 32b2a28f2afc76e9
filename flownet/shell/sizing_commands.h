// The Size menu: the pipe diameter, wall thickness, pumping power, boiler capacity and orifice
// throat dialogs of the current branch, each run on a prepared copy of the branch's records.
#pragma once

void CmSizePipeDiameter();
void CmSizeWallThickness();
void CmPumpingPower();
void CmBoilerCapacity();
void CmSizeOrifice();
