/*
 * Instantiates next_year for double and for dvariable, so that the whole yearly step, with the
 * penalties it adds to in place, is compiled for plain values and for recorded derivatives alike.
 */
#include "model/processes/population_dynamics.h"

template biomass_state<double> next_year(const biomass_state<double>&,
                                         const dynamics_parameters<double>&, const area_shares&,
                                         const year_catches&, floor_penalties<double>&);
template biomass_state<dvariable> next_year(const biomass_state<dvariable>&,
                                            const dynamics_parameters<dvariable>&,
                                            const area_shares&, const year_catches&,
                                            floor_penalties<dvariable>&);
