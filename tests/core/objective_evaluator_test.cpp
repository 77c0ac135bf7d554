#include "framework/core/objective_evaluator.h"

#include <gtest/gtest.h>

#include "ad/gradient_structure.h"
#include "framework/core/model_interface.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/param_init_number.h"
#include "framework/core/parameter_registry.h"
#include "support/temporary_directory.h"

namespace {

// f = (a - 3)² + (b + 2)², with a bounded to (0, 10) and b free.
class quadratic_model : public model_interface {
 public:
  quadratic_model() {
    a_.allocate(0.0, 10.0, "a");
    b_.allocate("b");
    a_ = 2.0;
    b_ = -1.0;
    f_.allocate("f");
  }

  void evaluate_objective() override {
    ++evaluations;
    const dvariable da = a_ - 3.0;
    const dvariable db = b_ + 2.0;
    f_ = da * da + db * db;
  }

  double a() const { return a_.value(); }
  double b() const { return b_.value(); }

  int evaluations = 0;

 private:
  param_init_bounded_number a_;
  param_init_number b_;
  objective_function_value f_;
};

class objective_evaluator_test : public ::testing::Test {
 protected:
  temporary_directory files_;
  gradient_structure workspace_{150000, {files_.path(), files_.path()}};
  quadratic_model model_;
  objective_evaluator evaluator_{model_};
};

dvector values(double a, double b) {
  dvector state(1, 2);
  state(1) = a;
  state(2) = b;
  return state;
}

// A chain's state is on the parameters' own scale; the evaluator turns it into the point
// of the minimizer's scale that the bounded transform maps back onto it.
TEST_F(objective_evaluator_test, APointOnTheParametersOwnScaleIsTheirIndependentVariables) {
  const dvector x = evaluator_.point_at_model_values(values(4.0, 0.5));
  EXPECT_EQ(model_.evaluations, 0);
  EXPECT_EQ(model_.a(), 4.0);
  EXPECT_EQ(model_.b(), 0.5);
  EXPECT_EQ(x(2), 0.5);
  evaluator_.set_parameters(x);
  // The bounded transform's sine is scaled by slightly less than a half, so its round trip
  // is close, not exact.
  EXPECT_NEAR(model_.a(), 4.0, 1e-9);
}

TEST_F(objective_evaluator_test, ValueAtModelValuesIsTheValueAtTheirPoint) {
  const dvector state = values(4.0, 0.5);
  const double at_state = evaluator_.value_at_model_values(state);
  EXPECT_EQ(model_.evaluations, 1);
  const double at_point = evaluator_.value(evaluator_.point_at_model_values(state));
  EXPECT_EQ(at_state, at_point);
  // The objective (1 + 6.25) and the bound penalty of a, which is small inside the bounds.
  EXPECT_NEAR(at_state, 7.25, 1e-6);
  EXPECT_NEAR(model_.a(), 4.0, 1e-9);
  EXPECT_EQ(model_.b(), 0.5);
}

}  // namespace
