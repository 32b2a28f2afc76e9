// Reference figures for gas and steam lines, worked out here from textbook relations and never by
// the program's own calculations: the isothermal gas-flow equation and adiabatic flow with friction
// (Fanno flow) of an ideal gas, both with the Colebrook friction factor at the flow's Reynolds
// number, the critical (choked) Fanno flow, and Sutherland's law for the viscosity of air.
//
// Units: pressures psia, temperatures degF, diameters in, lengths ft, flows lb/hr.
#pragma once
#include <cmath>

namespace gasref {

constexpr double kGc = 32.174;                 // lbm ft / (lbf s^2)
constexpr double kUniversalR = 1545.35;        // ft lbf / (lbmol R)
constexpr double kRankine = 459.67;
constexpr double kPi = 3.14159265358979;
constexpr double kAirMw = 28.9647, kAirK = 1.40;   // dry air
constexpr double kSteelRoughness = 0.00015;        // ft, commercial steel

// Colebrook-White, solved by fixed-point iteration on 1/sqrt(f).
inline double colebrook(double re, double relative_roughness) {
    double x = 8.0;
    for (int i = 0; i < 100; ++i) x = -2.0 * std::log10(relative_roughness / 3.7 + 2.51 * x / re);
    return 1.0 / (x * x);
}

// Viscosity of air (lbm / (ft s)) by Sutherland's law: 0.01716 cP at 273.15 K, S = 110.4 K.
inline double air_viscosity(double t_f) {
    const double t = (t_f + kRankine) / 1.8;
    const double cp = 0.01716 * std::pow(t / 273.15, 1.5) * (273.15 + 110.4) / (t + 110.4);
    return cp * 6.719689751e-4;
}

struct Pipe {
    double diameter_in, length_ft, roughness_ft = kSteelRoughness;
    double d() const { return diameter_in / 12.0; }
    double area() const { return kPi / 4.0 * d() * d(); }
};

// Isothermal flow of an ideal gas through a straight pipe between two static pressures:
//   P1^2 - P2^2 = G^2 R T / gc (f L/D + 2 ln(P1/P2)).
inline double isothermal_flow(double p1, double p2, double t_f, const Pipe& pipe, double mw, double mu) {
    const double r = kUniversalR / mw, t = t_f + kRankine, P1 = p1 * 144.0, P2 = p2 * 144.0, d = pipe.d();
    double f = 0.02, g = 0.0;
    for (int i = 0; i < 60; ++i) {
        g = std::sqrt((P1 * P1 - P2 * P2) * kGc / (r * t * (f * pipe.length_ft / d + 2.0 * std::log(P1 / P2))));
        f = colebrook(g * d / mu, pipe.roughness_ft / d);
    }
    return g * pipe.area() * 3600.0;
}

// Fanno flow: the friction length to sonic velocity, f L*/D, and the pressure ratio p/p*, at
// Mach number m.
inline double fanno_length(double m, double k) {
    const double m2 = m * m;
    return (1.0 - m2) / (k * m2) + (k + 1.0) / (2.0 * k) * std::log((k + 1.0) * m2 / (2.0 + (k - 1.0) * m2));
}
inline double fanno_pressure_ratio(double m, double k) {
    return 1.0 / m * std::sqrt((k + 1.0) / (2.0 + (k - 1.0) * m * m));
}

struct FannoResult {
    double flow;           // lb/hr
    double outlet_pressure;// psia: the given one, or the sonic pressure when choked
    double inlet_mach, outlet_mach;
    bool choked;
};

// Adiabatic flow with friction from a static inlet state (p1, t1) to the static outlet pressure
// p2, the friction factor taken at the inlet Reynolds number and held along the pipe. When the
// pipe cannot pass the flow down to p2, the flow chokes: the outlet reaches Mach 1 at the sonic
// pressure p*, above p2.
inline FannoResult fanno_flow(double p1, double t1_f, double p2, const Pipe& pipe, double mw, double k, double mu) {
    const double r = kUniversalR / mw, t1 = t1_f + kRankine, d = pipe.d();
    const double sound = std::sqrt(k * kGc * r * t1);
    // Mach number at the inlet for a mass flux g, and the mass flux for a Mach number.
    auto flux_of = [&](double m) { return m * sound * (p1 * 144.0) / (r * t1); };
    auto inlet_mach_for = [&](double fl_d) {
        double lo = 1e-6, hi = 1.0;   // fanno_length falls from infinity to 0 on (0, 1]
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (fanno_length(mid, k) > fl_d ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    // Outlet pressure reached with inlet Mach number m1 (friction factor at its Reynolds number).
    auto outlet_for = [&](double m1, double& m2, double& fl_d) {
        const double f = colebrook(flux_of(m1) * d / mu, pipe.roughness_ft / d);
        fl_d = f * pipe.length_ft / d;
        const double rest = fanno_length(m1, k) - fl_d;
        if (rest <= 0.0) return -1.0;   // beyond the sonic limit
        m2 = inlet_mach_for(rest);
        return p1 * fanno_pressure_ratio(m2, k) / fanno_pressure_ratio(m1, k);
    };
    // The choking inlet Mach number: f(m1) L/D = f L*/D (m1), the friction factor at its flow.
    double m_choke = 0.5, fl_d = 0.0;
    for (int i = 0; i < 60; ++i) {
        const double f = colebrook(flux_of(m_choke) * d / mu, pipe.roughness_ft / d);
        m_choke = inlet_mach_for(f * pipe.length_ft / d);
    }
    const double p_star = p1 * m_choke * std::sqrt((2.0 + (k - 1.0) * m_choke * m_choke) / (k + 1.0));
    FannoResult out{};
    if (p2 <= p_star) {
        out = {flux_of(m_choke) * pipe.area() * 3600.0, p_star, m_choke, 1.0, true};
        return out;
    }
    double lo = 1e-6, hi = m_choke;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        double m2 = 0.0;
        const double p = outlet_for(mid, m2, fl_d);
        (p < 0.0 || p < p2 ? hi : lo) = mid;
    }
    const double m1 = 0.5 * (lo + hi);
    double m2 = 0.0;
    out.outlet_pressure = outlet_for(m1, m2, fl_d);
    out = {flux_of(m1) * pipe.area() * 3600.0, out.outlet_pressure, m1, m2, false};
    return out;
}

}  // namespace gasref
