// Friction factors and the standard loss-coefficient formulas of contractions and enlargements.
#include "calc/friction.h"

#include "model/branch.h"
#include "model/settings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The Colebrook iteration converges in a few dozen passes for any physical input; the cap only
// guards against a value that never settles (it keeps the last value).
constexpr int kColebrookPassCap = 1000;

double one_over_3_7(double eps) { return static_cast<double>(eps * 0.27027027027027027027L); }

double fully_rough(double eps) {
    double x = 2.0 * std::log10(one_over_3_7(eps));
    return 1.0 / (x * x);
}

double default_relative_roughness(double d) {
    return kDefaultAbsoluteRoughness / static_cast<double>(d * 0.083333333333333333333L);
}

// The user Reynolds number is kept as a 4-byte float, as the defaults file stores it.
double user_reynolds() { return static_cast<float>(ProgramSettings.reynolds_number); }

// The nested call under the user-specified basis reads the basis as Turbulent, so that its
// starting value is the fully rough one.
double at_user_reynolds(int kind, double d, double eps) {
    int saved = ProgramSettings.turbulent_fitting;
    ProgramSettings.turbulent_fitting = 1;
    double f = friction_factor_at(kind, d, user_reynolds(), eps);
    ProgramSettings.turbulent_fitting = saved;
    return f;
}

double pow4(double beta) { return std::pow(beta, 4.0); }

// Every component description asks for the friction factor of its diameter, most of them of a
// diameter asked for just before. The factor is a function of the relative roughness and, under
// the user-specified basis, of that Reynolds number alone: the last ones are kept under exactly
// those inputs (their bits), so a kept factor is the very value the calculation gives.
struct KeptFactor {
    uint64_t eps_bits = 0;
    uint32_t reynolds_bits = 0;
    int8_t basis = -1;   // -1 empty, 0 user-specified Reynolds number, 1 turbulent
    double f = 0.0;
};
constexpr int kKeptFactors = 16;
KeptFactor kept_factors[kKeptFactors];

double factor_of_roughness(int kind, double d, double eps) {
    const int8_t basis = ProgramSettings.turbulent_fitting ? 1 : 0;
    const float reynolds = basis ? 0.0f : static_cast<float>(ProgramSettings.reynolds_number);
    uint64_t eps_bits;
    std::memcpy(&eps_bits, &eps, sizeof eps_bits);
    uint32_t reynolds_bits;
    std::memcpy(&reynolds_bits, &reynolds, sizeof reynolds_bits);
    KeptFactor& kept = kept_factors[(eps_bits ^ (eps_bits >> 17) ^ (eps_bits >> 35)) % kKeptFactors];
    if (kept.basis == basis && kept.eps_bits == eps_bits && kept.reynolds_bits == reynolds_bits) return kept.f;
    const double f = basis ? fully_rough(eps) : at_user_reynolds(kind, d, eps);
    kept = {eps_bits, reynolds_bits, basis, f};
    return f;
}

}  // namespace

double reynolds_number(double d, double velocity, double density, double viscosity) {
    if (!is_set(d) || !is_set(velocity) || !is_set(density) || !is_set(viscosity)) return kNotSet;
    double re = 123.9 * d * std::fabs(velocity) * density / viscosity;
    if (re < 1e-12) return 1e-12;
    return re;
}

double friction_factor_at(int kind, double d, double reynolds, double eps) {
    if (!is_set(reynolds) || !is_set(eps) || reynolds <= 0.0 || eps <= 0.0) return kNotSet;
    if (reynolds < 2000.0) {
        if (reynolds <= 1e-12) return 64000.0;
        return 64.0 / reynolds;
    }
    double f = friction_factor(kind, d, eps);
    if (!is_set(f)) return kNotSet;
    const double rough = one_over_3_7(eps);
    for (int pass = 0; pass < kColebrookPassCap; ++pass) {
        double x = 2.0 * std::log10(2.51 / (reynolds * std::sqrt(f)) + rough);
        double next = 1.0 / (x * x);
        double change = std::fabs(next - f);
        f = next;
        if (change <= 1e-12) break;
    }
    if (reynolds < 4000.0)
        return (64.0 / reynolds) * (4000.0 - reynolds) * 0.0005 + f * (reynolds - 2000.0) * 0.0005;
    return f;
}

double friction_factor(int kind, double d, double eps) {
    if (!(is_set(eps) && eps > 0.0)) {
        if (kind == 100) return kNotSet;
        if (!is_set(d) || d <= 0.0) return kNotSet;
        eps = default_relative_roughness(d);
    }
    return factor_of_roughness(kind, d, eps);
}

double contraction_k_gradual(double beta, double theta) {
    return 0.8 * std::sin(theta / 2.0) * (1.0 - beta * beta) / pow4(beta);
}

double contraction_k_steep(double beta, double theta) {
    return 0.5 * (1.0 - beta * beta) * std::sqrt(std::sin(theta / 2.0)) / pow4(beta);
}

double enlargement_k_gradual(double beta, double theta) {
    double a = 1.0 - beta * beta;
    return 2.6 * std::sin(theta / 2.0) * a * a / pow4(beta);
}

double enlargement_k_steep(double beta) {
    double a = 1.0 - beta * beta;
    return a * a / pow4(beta);
}

double reduced_port_k_gradual(double k1, double beta, double theta) {
    return k1 / pow4(beta) + contraction_k_gradual(beta, theta) + enlargement_k_gradual(beta, theta);
}

double reduced_port_k_steep(double k1, double beta, double theta) {
    return k1 / pow4(beta) + contraction_k_steep(beta, theta) + enlargement_k_steep(beta);
}

double reduced_port_k_abrupt(double k1, double beta, double theta) {
    return k1 / pow4(beta) + beta * (contraction_k_steep(beta, theta) + enlargement_k_steep(beta));
}

double reduced_port_k_180(double k1, double beta) {
    double a = 1.0 - beta * beta;
    return (k1 + beta * (0.5 * a + a * a)) / pow4(beta);
}
