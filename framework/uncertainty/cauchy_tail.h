#pragma once

// The heavy-tailed law the sampler uses where a truncated normal would have almost no
// probability left: a Cauchy distribution with scale sqrt(2), pi taken as 3.1415927.

double cauchy_tail_cdf(double x);
double cauchy_tail_density(double x);
double inv_cauchy_tail_cdf(double q);
