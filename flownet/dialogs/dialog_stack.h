// The stack of open data dialogs: each level holds the dialog's kind, the parameter ids its value
// and unit buttons show, and the open dialog itself. Every opener pushes one level, runs one modal
// dialog and pops the level again.
#pragma once
#include <cstdint>
#include <vector>

class InputDialog;

// The behaviour codes of the data dialogs.
enum DialogKind : int32_t {
    kFluidDialog = 9001,
    kHardwareDialog = 9002,
    kFlowDialog = 9003,
    kPipeDialog = 9004,
    kSizeDialog = 9005,
    kReducedValveSizeDialog = 9006,
    kValveSizeDialog = 9007,
    kOrificeDialog = 9008,
    kReducerDialog = 9009,
    kConduitDialog = 9010,
    kBendRadiusDialog = 9011,
    kBendDialog = 9012,
    kCustomComponentDialog = 9013,
    kCentrifugalPumpDialog = 9015,
    kDisplacementPumpDialog = 9016,
    kFlowControlValveDialog = 9017,
    kRegulatorDialog = 9018,
    kConduitSectionDialog = 9020,
    kThroatValveSizeDialog = 9021,
    kPipeSizeDialog = 9022,
    kDiameterSizingDialog = 9023,
    kWallThicknessDialog = 9024,
    kPumpingPowerDialog = 9025,
    kBoilerCapacityDialog = 9026,
    kPreferencesDialog = 9027,
    kBranchReportsDialog = 9028,
    kPumpCurveDialog = 9029,
    kOrificeSizingDialog = 9030,
    kRoundedEntranceDialog = 9031,
    kResistanceCurveDialog = 9032,
    kParameterDependentDialog = 9033,
    kHardwareOptionsDialog = 9035,
    kComponentDetailsDialog = 9036,
    kNetworkReportsDialog = 9037,
    kNetworkBranchReportsDialog = 9038,
    kUnitSettingsDialog = 9102,
    kPressureRatingDialog = 9103,
    kSolutionControlsDialog = 9106,
    kNodeDialog = 9107,
    kComponentStatusDialog = 9108,
    kNodeEstimateDialog = 9109,
};

// True for the codes in use (9014, 9019 and 9034 are not).
bool is_dialog_kind(int32_t kind);

constexpr int kDialogLevels = 8;
constexpr int kDialogSlots = 30;

struct DialogStackRecord {
    int32_t depth = -1;
    int32_t kind[kDialogLevels] = {};
    int32_t param_ids[kDialogLevels][kDialogSlots] = {};
    InputDialog* dialog[kDialogLevels] = {};
};
extern DialogStackRecord DialogStack;
void reset_dialog_stack();

// Opens a level: depth + 1, the ids with -1 behind them, the kind. A ninth level, a list longer
// than the level holds (29 ids and the -1) or an unknown kind is refused with a diagnostic and
// changes nothing.
bool push_dialog_level(int32_t kind, const std::vector<int>& ids);
// Closes the innermost level; below -1 it is refused with a diagnostic.
bool pop_dialog_level();

// The parameter ids of a level up to its -1 (the innermost when level is -1); empty when no
// level is open.
std::vector<int> dialog_level_ids(int level = -1);
int32_t innermost_kind();   // -127 when no level is open
InputDialog* innermost_dialog();
