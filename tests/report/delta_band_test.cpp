// The delta-method band of predicted biomass against finite differences of the model run in
// this process, on a small data set.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "report/report_run.h"
#include "tools/report/fit_series.h"
#include "tools/report/model_session.h"
#include "tools/report/run_files.h"

namespace report_test {
namespace {

class DeltaBand : public ::testing::Test {
 protected:
  // The model is fitted once for the suite, and the tests read the run through the static run_.
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_run>();
    ASSERT_EQ(run_->run_shoal({"-est"}), 0);
  }
  static void TearDownTestSuite() { run_.reset(); }

  static std::unique_ptr<report_run> run_;
};

std::unique_ptr<report_run> DeltaBand::run_;

TEST_F(DeltaBand, GradientsAndBandsAgreeWithFiniteDifferences) {
  const model_session session(run_files(run_->directory(), "shoal"));
  const int n = session.active_count();
  // Fixes the number of active parameters, which sizes the difference matrix and the covariance
  // below.
  ASSERT_EQ(n, 30);
  const int years = session.model().nyrs;
  const Eigen::MatrixXd gradients = prediction_gradients(session);
  ASSERT_EQ(gradients.rows(), fitted_series_count * years);

  // Central differences of every prediction.
  Eigen::MatrixXd differences(gradients.rows(), n);
  // ADMB vectors are indexed from 1 here and Eigen matrices from 0, hence x(j) but column j - 1.
  for (int j = 1; j <= n; ++j) {
    dvector x = session.estimate();
    const double step = 1e-5;
    x(j) += step;
    // predicted_biomass takes no parameters and reads the state left by the last evaluate, so
    // evaluate must come before it.
    session.evaluate(x);
    const Eigen::MatrixXd above = predicted_biomass(session);
    // Going down two steps from the upper point puts the runs at +1e-5 and -1e-5, and their
    // difference is divided by 2e-5.
    x(j) -= 2 * step;
    session.evaluate(x);
    const Eigen::MatrixXd below = predicted_biomass(session);
    const Eigen::MatrixXd column = (above - below) / (2 * step);
    for (int s = 0; s < fitted_series_count; ++s) {
      for (int t = 0; t < years; ++t) differences(s * years + t, j - 1) = column(s, t);
    }
  }
  for (int k = 0; k < gradients.rows(); ++k) {
    // The tolerance follows the largest derivative of the row: 2 allows about 2e-5. The added 1e-3
    // keeps it above zero for a row of zeros.
    const double scale = gradients.row(k).cwiseAbs().maxCoeff() + 1e-3;
    for (int j = 0; j < n; ++j) {
      ASSERT_NEAR(gradients(k, j), differences(k, j), 1e-5 * scale)
          << "prediction " << k << " x" << j + 1;
    }
  }

  // A covariance with correlations, so that every term of gᵀSg counts.
  Eigen::MatrixXd factor = Eigen::MatrixXd::Identity(n, n) * 0.05;
  // Away from the first parameter, variances are 0.05^2 + 0.02^2 = 0.0029 and neighbours have
  // covariance 0.05 * 0.02 = 0.001, a correlation of about 0.34. A product of a factor and its
  // transpose is symmetric and can't give a negative variance.
  for (int i = 1; i < n; ++i) factor(i, i - 1) = 0.02;
  const Eigen::MatrixXd covariance = factor * factor.transpose();
  // The loop left the model one step below the estimate in the last parameter, so it is evaluated
  // again at the estimate itself.
  session.evaluate(session.estimate());
  const Eigen::MatrixXd predictions = predicted_biomass(session);
  for (int k = 0; k < gradients.rows(); ++k) {
    // Undoes the row layout s * years + t: with 40 years, row 45 would be series 1, year 5.
    const double prediction = predictions(k / years, k % years);
    const auto band = delta_band(prediction, gradients.row(k).transpose(), covariance);
    const auto reference = delta_band(prediction, differences.row(k).transpose(), covariance);
    EXPECT_NEAR(band[0], reference[0], 1e-6 * prediction);
    EXPECT_NEAR(band[1], reference[1], 1e-6 * prediction);
    // The band is symmetric on the log scale around the prediction.
    EXPECT_NEAR(std::log(band[0]) + std::log(band[1]), 2 * std::log(prediction), 1e-9);
  }
}

}  // namespace
}  // namespace report_test
