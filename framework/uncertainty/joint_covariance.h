#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The joint covariance of the parameters on their own scale and the reported quantities, by
// the delta method, as a lower triangle: rows[l - 1] holds C(l, 1..l). Elements 1..n are the
// parameters, n + k the k-th reported quantity.
//
// covariance: S, the covariance of the n independent variables. slopes: s, the derivative of
// each parameter with respect to its independent variable. jacobian: J, the derivatives of
// the reported quantities (rows) with respect to the independent variables.
//
// A reported quantity whose variance is not positive is reported on the error stream,
// followed by the eigenvalues of S.
std::vector<dvector> joint_covariance(const dmatrix& covariance, const dvector& slopes,
                                      const dmatrix& jacobian);

// ln det of the Hessian with respect to the parameters on their own scale. A slope is negative
// outside the principal branch of the periodic sine transform, hence its absolute value.
double hessian_log_determinant(const dmatrix& covariance, const dvector& slopes);

// The triangle as text, one row per line: a parameter's row as values each followed by a
// blank; a reported quantity's row as its covariances with the parameters each preceded by a
// blank, two blanks, then those with the reported quantities each followed by a blank.
void write_lower_triangle(std::ostream& out, const std::vector<dvector>& rows, int n);

// The triangle as its temporary text file gives it back: written with 6 significant digits,
// read again and the file deleted. A file that cannot be written or read back ends the run
// with a message naming it and exit code 1.
std::vector<dvector> round_trip_through_file(const std::vector<dvector>& rows, int n,
                                             const std::string& name);
