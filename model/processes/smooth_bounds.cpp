/*
 * Instantiates bounded_exp and positive_floor for plain double values and for recorded dvariable
 * values.
 */
#include "model/processes/smooth_bounds.h"

template double bounded_exp(const double&);
template dvariable bounded_exp(const dvariable&);
template double positive_floor(const double&, double, double&);
template dvariable positive_floor(const dvariable&, double, dvariable&);
