/*
 * Checks the vector of recorded scalars and its matrix and named relatives: arbitrary index
 * bounds, deep copies, and assignment that keeps derivatives flowing. Values are read back as
 * plain vectors or matrices, and one test runs a reverse sweep to show that assigned elements are
 * still tied to the independent variables.
 */
#include "ad/dvar_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ad/derivatives.h"
#include "ad/dvar_matrix.h"
#include "ad/dvariable.h"
#include "linalg/dvector.h"
#include "ad/gradient_structure.h"
#include "ad/named.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;

class DvarVectorTest : public ad_test::WorkspaceTest {};

// Tape index -1 marks a constant: even with recording on, creating a vector puts no variables on
// the tape.
TEST_F(DvarVectorTest, KeepsItsBoundsAndStartsWithConstantZeros) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector v(-2, 3);
  EXPECT_EQ(v.indexmin(), -2);
  EXPECT_EQ(v.indexmax(), 3);
  EXPECT_EQ(v.size(), 6);
  for (const dvariable& element : v) {
    EXPECT_EQ(element.value(), 0.0);
    EXPECT_EQ(element.tape_index(), -1);
  }
}

TEST_F(DvarVectorTest, UpperBoundBelowLowerBoundIsEmpty) {
  const dvar_vector v(1, 0);
  EXPECT_EQ(v.size(), 0);
  EXPECT_FALSE(v.allocated());
  EXPECT_EQ(value(v).size(), 0);
}

TEST_F(DvarVectorTest, CopiesAreDeepAndKeepTheBounds) {
  dvector values(0, 2);
  values(0) = 1.0;
  values(1) = 2.5;
  values(2) = -3.0;
  const dvar_vector original(values);
  dvar_vector copy = original;
  copy(1) = 7.0;
  EXPECT_EQ(original(1).value(), 2.5);
  EXPECT_EQ(copy.indexmin(), 0);
  EXPECT_EQ(copy(2).value(), -3.0);
  std::ostringstream out;
  out << original;
  EXPECT_EQ(out.str(), " 1 2.5 -3");
}

// A vector that already has bounds accepts only a source with the same bounds, whether that is a
// dvar_vector or a plain dvector.
TEST_F(DvarVectorTest, AssigningAVectorWithOtherBoundsEndsTheRun) {
  dvar_vector target(1, 3);
  const dvar_vector source(1, 4);
  EXPECT_EXIT(target = source, ::testing::ExitedWithCode(1), "bounds 1\\.\\.3 and 1\\.\\.4 differ");
  EXPECT_EXIT(target = make_dvector({1.0, 2.0}), ::testing::ExitedWithCode(1),
              "bounds 1\\.\\.3 and 1\\.\\.2 differ");
}

// An unallocated target takes its bounds from the result. Here f = 3 * (x1 + 1) + log(x2), so at
// (1, 2) the gradient is 3 and 1/2, which holds only if both assignments keep the tape links.
TEST_F(DvarVectorTest, AssigningAResultKeepsTheElementsOnTheRecording) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({1.0, 2.0}));
  dvar_vector unallocated;
  unallocated = x + 1.0;
  dvar_vector allocated(1, 2);
  allocated = log(x);
  const dvariable f = 3.0 * unallocated(1) + allocated(2);
  EXPECT_EQ(f.value(), 6.0 + std::log(2.0));
  dvector g(1, 2);
  compute_gradient(2, g);
  EXPECT_EQ(g(1), 3.0);
  EXPECT_EQ(g(2), 0.5);
}

#ifdef SHOAL_CHECK_BOUNDS
// Element access is tested for range only when SHOAL_CHECK_BOUNDS is defined, so this test exists
// only in such builds.
TEST_F(DvarVectorTest, AnIndexOutsideTheBoundsStopsTheProgram) {
  dvar_vector v(-2, 3);
  EXPECT_DEATH(v(4), "dvar_vector index 4 outside the bounds -2\\.\\.3");
  EXPECT_DEATH(v[-3], "dvar_vector index -3 outside the bounds -2\\.\\.3");
}
#endif

TEST_F(DvarVectorTest, NamedValuesCarryTheirNames) {
  named_dvariable scalar;
  scalar.allocate("log_r_P_tot");
  scalar = 1.5;
  named_dvar_vector vector;
  vector.allocate(1, 3, "pred_bio_B_GOM");
  // Assigning a scalar fills all the elements and leaves the name in place.
  vector = 2.0;
  EXPECT_EQ(scalar.label(), "log_r_P_tot");
  EXPECT_EQ(scalar.value(), 1.5);
  EXPECT_EQ(vector.label(), "pred_bio_B_GOM");
  EXPECT_EQ(vector(3).value(), 2.0);
}

// Rows run from 0 to 1 and columns from 2 to 4; value() keeps both ranges, and elements not
// assigned read as zero.
TEST_F(DvarVectorTest, MatrixRowsShareTheColumnBounds) {
  dvar_matrix m(0, 1, 2, 4);
  m(1, 4) = 5.0;
  const dmatrix values = value(m);
  EXPECT_EQ(values.rowmin(), 0);
  EXPECT_EQ(values.rowmax(), 1);
  EXPECT_EQ(values.colmin(), 2);
  EXPECT_EQ(values.colmax(), 4);
  EXPECT_EQ(values(1, 4), 5.0);
  EXPECT_EQ(values(0, 2), 0.0);
}

}  // namespace
