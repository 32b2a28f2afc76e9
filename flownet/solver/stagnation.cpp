// Static and total states of a pipe end.
#include "solver/stagnation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fluids/fluid_props.h"
#include "model/branch.h"
#include "model/settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 32.174;           // ft/s2, lbm ft / (lbf s2)
constexpr double kGasConstant = 1545.33; // ft lbf / (lb-mol degR)
constexpr double kRankine = 459.67;

bool isothermal() { return ProgramSettings.gas_method == 0; }

double velocity(double W, double D, double rho) { return W * (1.0 / 3600.0) * (1.0 / kPi) / ((D / 24.0) * (D / 24.0)) / rho; }
double velocity_head(double V) { return V * V * 0.5 / kG; }

// The static temperature (degR) at which an adiabatic flow of |W| carries its stagnation energy
// as velocity; bisected on the subsonic side, so a flow above the choking flow ends at the sonic
// state. False when no temperature can be searched.
bool adiabatic_static_state(double T0, double P0, double MW, double k, double W, double D, double& Ts, double& Ps) {
    const double R = kGasConstant / MW;
    const double cp = R / (1.0 - 1.0 / k);
    const double area = kPi * (D / 24.0) * (D / 24.0);
    const double total = T0 + kRankine;
    const double exponent = k / (k - 1.0);
    double lo = 0.0, hi = total;
    Ts = total;
    Ps = P0;
    for (int n = 1; hi > 1.0; ++n) {
        Ts = (lo + hi) / 2.0;
        Ps = P0 / std::pow(total / Ts, exponent);
        const double Va = std::sqrt((total - Ts) * 2.0 * kG * cp);
        const double Vc = std::sqrt(k * kG * kGasConstant / MW * Ts);
        if (Va > Vc) {
            lo = Ts;   // supersonic: the subsonic root lies at a higher temperature
        } else {
            const double still_to_carry = std::fabs(W) / 3600.0 - area * Va * 144.0 * Ps / (R * Ts);
            if (still_to_carry < 0.0) lo = Ts;
            else hi = Ts;
        }
        if (n >= 100 || (hi - lo) / lo <= 1e-6) break;
    }
    return hi > 1.0;
}

// A junction brings every leg to one total pressure, whatever the pipes assume about heat: a
// stream slowed to rest there regains its velocity head. Under the isothermal assumption the
// temperature stays as it is, so the head is regained along an isothermal path,
// P0 = P exp(V^2 / (2 g R T)); the adiabatic assumption regains it isentropically. The two agree
// to the fourth power of the Mach number.
double isothermal_head_ratio(double V, double R, double T) {
    // An exponent this large is no flow a pipe carries; the cap keeps the result finite.
    return std::exp(std::min(velocity_head(V) / (R * (T + kRankine)), 50.0));
}

// The static pressure of an isothermal stream of |W| whose total pressure is P0:
// P0 = Ps exp(a / Ps^2) with a = G^2 R T / (2 g 144^2), since V = G R T / (144 Ps). That function of Ps falls to its least
// at the isothermal limit, Ps = sqrt(2 a), where V = sqrt(g R T); the root above it is bisected.
// A flow above the limit ends at the limit state of P0, Ps = P0 exp(-1/2), as an adiabatic one
// ends at the sonic state.
double isothermal_static_pressure(double T0, double P0, double MW, double W, double D) {
    const double R = kGasConstant / MW;
    const double area = kPi * (D / 24.0) * (D / 24.0);
    const double G = std::fabs(W) / 3600.0 / area;
    const double RT = R * (T0 + kRankine);
    const double a = G * G * RT / (2.0 * kG * 144.0 * 144.0);
    auto total = [a](double ps) { return ps * std::exp(std::min(a / (ps * ps), 50.0)); };
    double lo = std::sqrt(2.0 * a), hi = P0;
    if (lo >= hi || total(lo) >= P0) return P0 * std::exp(-0.5);
    for (int n = 0; n < 200 && (hi - lo) > 1e-12 * hi; ++n) {
        const double mid = 0.5 * (lo + hi);
        if (total(mid) > P0) hi = mid;
        else lo = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

void convert_stagnation_state(int, int kind, const char* fluid, double T, double P, double MW, double k, double,
                              double W, double D, double rho, double& T0, double& P0, double& Ts, double& Ps,
                              double& density, double& viscosity) {
    density = -127.0;
    viscosity = -127.0;
    double rho_d = rho;
    if (is_set(rho_d) && rho_d < 1e-12) rho_d = 1e-12;
    if (kind < 1 || kind > 6) return;
    const double R = kGasConstant / MW;
    switch (kind) {
    case 1: {
        const double h = velocity_head(velocity(W, D, rho_d));
        T0 = T + h / R * (1.0 - 1.0 / k);
        P0 = -127.0;
        break;
    }
    case 2: {
        const double h = velocity_head(velocity(W, D, rho_d));
        T0 = T;
        P0 = P + rho_d * h / 144.0;
        break;
    }
    case 3: {
        double V = velocity(std::fabs(W), D, rho_d);
        if (V > 50000.0) V = 50000.0;
        if (isothermal()) {
            T0 = T;
            P0 = P * isothermal_head_ratio(V, R, T);
            break;
        }
        double t0 = T + velocity_head(V) / R * (1.0 - 1.0 / k);
        if (t0 > 35000.0) t0 = 35000.0;
        T0 = t0;
        P0 = P * std::pow((t0 + kRankine) / (T + kRankine), k / (k - 1.0));
        break;
    }
    case 4: {
        if (isothermal()) {
            Ts = T0;
            // Without a molecular weight there is no gas constant to convert with.
            Ps = is_set(MW) && MW > 0.0 ? isothermal_static_pressure(T0, P0, MW, W, D) : P0;
        } else {
            double ts = 0.0, ps = 0.0;
            // Without a molecular weight there is no gas constant to search with.
            const bool searched = is_set(MW) && MW > 0.0 &&
                                  adiabatic_static_state(T0, P0, MW, k, W, D, ts, ps);
            if (searched) {
                Ts = ts - kRankine;
                Ps = ps;
            } else {
                Ts = -458.67;
                Ps = 1.0;
            }
        }
        break;
    }
    case 5: {
        const double V = velocity(W, D, rho_d);
        Ts = T0;
        Ps = P0 - V * V / 144.0 * rho_d * 0.5 / kG;
        density = rho_d;
        break;
    }
    case 6:
        Ts = T0;
        Ps = P0;
        break;
    }
    if (kind == 4 || kind == 6) {
        const std::string name = fluid ? fluid : "";
        density = fluid_density(name, Ts, Ps, MW);
        viscosity = fluid_viscosity(name, Ts, Ps, 0);
    }
}
