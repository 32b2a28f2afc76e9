// The one routine that shows the fixed messages of the calculation error codes.
#include "model/diag_log.h"
#include "model/settings.h"
#include "platform/msgbox.h"

#include <set>
#include <string>

namespace {

// The maker's support line, quoted in the message of code 4.
constexpr const char* kSupportTelephone = "(800) 555-0147.";

int FluidDataErrors = 0;
int BatchCalcErrors = 0;
std::set<std::string> BatchTextsSaid;

}  // namespace

const char* calc_error_message(int code) {
    switch (code) {
    case 1: return "Unable to locate fluid property data files.";
    case 3: return "Properties for the desired state are not contained in the database.";
    case 4: {
        static const std::string text =
            std::string("Unable to determine property values.  Please contact Trevane, Inc. at ") + kSupportTelephone;
        return text.c_str();
    }
    case 5: return "Error reading data from disk. Please check disk for errors.";
    case 10: return "The minimum diameter is less than the allowed minimum size.";
    case 11: return "The maximum diameter is greater than the allowed maximum size.";
    case 13:
        return "This inlet pressure together with the specified fluid state and flow information overspecifies the "
               "problem.";
    case 14:
        return "This outlet pressure together with the specified fluid state and flow information overspecifies the "
               "problem.";
    case 24: return "The solution to this problem requires fluid data not contained in the database.";
    default: return "";
    }
}

int fluid_data_errors_raised() { return FluidDataErrors; }
void reset_fluid_data_errors() { FluidDataErrors = 0; }

int batch_calc_errors() { return BatchCalcErrors; }
void reset_batch_calc_errors() {
    BatchCalcErrors = 0;
    BatchTextsSaid.clear();
}

void calc_error_text(int code, int caption_kind) {
    if (code == 1 || code == 3 || code == 4 || code == 5 || code == 24) ++FluidDataErrors;
    const char* text = calc_error_message(code);
    if (!*text) return;
    if (batch_run_active()) {
        // Nobody is there to answer a box: the error is said once (the solver may meet it at
        // every step) and counted, so that the run ends with a failure.
        if (caption_kind != 1) ++BatchCalcErrors;
        if (!BatchTextsSaid.insert(text).second) return;
        plat::message_box(nullptr, text, caption_kind == 1 ? "Warning" : "Error",
                          plat::MB_OK | (caption_kind == 1 ? plat::MB_ICONINFORMATION : plat::MB_ICONEXCLAMATION));
        return;
    }
    const char* caption = caption_kind == 1 ? "Warning" : caption_kind == 2 ? "Pellavin - Error" : "Error";
    plat::message_box(nullptr, text, caption, plat::MB_OK | plat::MB_ICONEXCLAMATION | plat::MB_SYSTEMMODAL);
}
