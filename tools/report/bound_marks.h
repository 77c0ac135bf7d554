#pragma once

#include <nlohmann/json.hpp>

// At a bound the bounded transform is flat, so the delta method sees almost no uncertainty in
// a parameter there however wide its posterior is: its sd, CV and interval, and the bands of
// the series it drives, would look far more precise than the data make them.
inline constexpr const char* delta_method_at_bound = "at a bound: the delta method does not apply";

// Marks each active parameter of "parameters" that is at a bound with "delta_method" false
// and the reason; with "mcmc" available, gives every parameter the posterior's 95 % interval
// as "posterior_ci95" (null for a fixed one).
void mark_parameters_at_bounds(nlohmann::ordered_json& parameters,
                               const nlohmann::ordered_json& mcmc);

// Withholds the delta-method band of each biomass series one of whose own parameters (the
// parameters named after the series, or for an area series of P or F after the stock's
// total) is at a bound: "band95" empty and "band_reason" naming the parameters.
void withhold_bands_at_bounds(nlohmann::ordered_json& fit,
                              const nlohmann::ordered_json& parameters);
