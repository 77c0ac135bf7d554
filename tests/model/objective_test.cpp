#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ad/derivatives.h"
#include "ad/gradient_structure.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "model/model_parameters.h"
#include "tests/ad/ad_test_support.h"
#include "tests/model/model_test_support.h"

namespace {

using model_test::by_area;
using model_test::year_observations;

// The model's starting values on the natural scale: exp of each log-parameter, and the
// fixed carrying capacities of S.
std::map<std::string, double> natural_start_values() {
  const std::pair<const char*, double> log_values[] = {
      {"r_P_tot", -1.33},     {"k_P_tot", 8.44},      {"B0_P_tot", 6.88},    {"r_F_tot", -1.98},
      {"k_F_tot", 8.29},      {"B0_F_tot", 7.6},      {"r_B_GB", -1.34},     {"k_B_GB", 6.05},
      {"B0_B_GB", 5.3},       {"r_B_GOM", -0.95},     {"k_B_GOM", 4.39},     {"B0_B_GOM", 3.95},
      {"r_B_SNE", -0.62},     {"k_B_SNE", 5.4},       {"B0_B_SNE", 4.84},    {"r_S_GB", -0.49},
      {"B0_S_GB", 4.87},      {"r_S_GOM", -0.246},    {"B0_S_GOM", 3.42},    {"r_S_SNE", -0.22},
      {"B0_S_SNE", 4.1},      {"n_PB_GB", -6.2},      {"n_BP_SNE", -7.9},    {"c_fb_GB", -4.7},
      {"d_fb_GB", -4.8},      {"alpha_fb_GB", -4.4},  {"alpha_fp_GB", -2.4}, {"c_fb_GOM", -4.8},
      {"alpha_fb_GOM", -3.9}, {"alpha_fp_GOM", -3.1},
  };
  std::map<std::string, double> values;
  for (const auto& [name, log_value] : log_values) values[name] = std::exp(log_value);
  values["k_S_GB"] = 300;
  values["k_S_GOM"] = 80;
  values["k_S_SNE"] = 100;
  return values;
}

struct hand_result {
  double f;
  double floor_penalty_S_GB;
  double floor_penalty_S_GOM;
};

// The dynamics and the fit, in plain doubles, at the starting values.
hand_result hand_objective(const std::vector<year_observations>& years) {
  const std::map<std::string, double> q = natural_start_values();
  const auto Q = [&q](const char* name) { return q.at(name); };
  const size_t n = years.size();
  const auto total = [](const by_area& v) { return (v.GB + v.GOM) + v.SNE; };

  std::vector<double> P{Q("B0_P_tot")}, F{Q("B0_F_tot")};
  std::vector<double> B_GB{Q("B0_B_GB")}, B_GOM{Q("B0_B_GOM")}, B_SNE{Q("B0_B_SNE")};
  std::vector<double> S_GB{Q("B0_S_GB")}, S_GOM{Q("B0_S_GOM")}, S_SNE{Q("B0_S_SNE")};
  double pen_S_GB = 0, pen_S_GOM = 0, pen_other = 0;
  const auto floor = [](double x, double& pen) {
    if (x >= 0.01) return x;
    pen = pen + ((x - 0.01) * (x - 0.01)) * 0.01;
    return 0.01 / (2 - x / 0.01);
  };
  const auto L = [](double X, double r, double k) { return X + (r * X) * (1 - X / k); };
  for (size_t t = 0; t + 1 < n; ++t) {
    const year_observations& y = years[t];
    const double prop_GB_P = y.bio_P.GB / total(y.bio_P);
    const double prop_GOM_P = y.bio_P.GOM / total(y.bio_P);
    const double prop_SNE_P = y.bio_P.SNE / total(y.bio_P);
    const double prop_GB_F = y.bio_F.GB / total(y.bio_F);
    const double prop_GOM_F = y.bio_F.GOM / total(y.bio_F);
    const double catch_P_tot = (y.catch_P.GOM + y.catch_P.GB) + y.catch_P.SNE;  // GOM first
    const double p = P[t], f = F[t], bg = B_GB[t], bm = B_GOM[t], bs = B_SNE[t];
    const double P_GB = prop_GB_P * p, P_GOM = prop_GOM_P * p, P_SNE = prop_SNE_P * p;
    const double F_GB = prop_GB_F * f, F_GOM = prop_GOM_F * f;
    const double D_GB = (1 + Q("alpha_fb_GB") * (bg * bg)) + Q("alpha_fp_GB") * (P_GB * P_GB);
    const double D_GOM = (1 + Q("alpha_fb_GOM") * (bm * bm)) + Q("alpha_fp_GOM") * (P_GOM * P_GOM);
    P.push_back(floor((L(p, Q("r_P_tot"), Q("k_P_tot")) - catch_P_tot) - (Q("n_PB_GB") * P_GB) * bg,
                      pen_other));
    F.push_back(floor((L(f, Q("r_F_tot"), Q("k_F_tot")) - total(y.catch_F)) +
                          ((Q("d_fb_GB") * F_GB) * (bg * bg)) / D_GB,
                      pen_other));
    B_GB.push_back(floor((L(bg, Q("r_B_GB"), Q("k_B_GB")) - y.catch_B.GB) -
                             ((Q("c_fb_GB") * F_GB) * (bg * bg)) / D_GB,
                         pen_other));
    B_GOM.push_back(floor((L(bm, Q("r_B_GOM"), Q("k_B_GOM")) - y.catch_B.GOM) -
                              ((Q("c_fb_GOM") * F_GOM) * (bm * bm)) / D_GOM,
                          pen_other));
    B_SNE.push_back(
        floor((L(bs, Q("r_B_SNE"), Q("k_B_SNE")) - y.catch_B.SNE) - (Q("n_BP_SNE") * bs) * P_SNE,
              pen_other));
    S_GOM.push_back(floor(L(S_GOM[t], Q("r_S_GOM"), Q("k_S_GOM")) - y.catch_S.GOM, pen_S_GOM));
    S_SNE.push_back(floor(L(S_SNE[t], Q("r_S_SNE"), Q("k_S_SNE")) - y.catch_S.SNE, pen_other));
    S_GB.push_back(floor(L(S_GB[t], Q("r_S_GB"), Q("k_S_GB")) - y.catch_S.GB, pen_S_GB));
  }
  EXPECT_EQ(pen_other, 0.0) << "the hand computation only follows the floor of S";

  const auto fit = [&years](const std::vector<double>& predicted, auto observed) {
    double sum = 0;
    for (size_t t = 0; t < years.size(); ++t) {
      const double r = std::log(predicted[t] + 0.001) - std::log(observed(years[t]) + 0.001);
      sum += r * r;
    }
    return sum;
  };
  const auto largest = [&years](auto observed) {
    double m = observed(years[0]);
    for (const year_observations& y : years) m = std::max(m, observed(y));
    return m;
  };
  const auto capacity = [](double k_ref, double k) {
    const double d = std::log(k_ref) - std::log(k);
    return d * d;
  };
  const auto bio_P = [&](const year_observations& y) { return total(y.bio_P); };
  const auto bio_F = [&](const year_observations& y) { return total(y.bio_F); };
  const auto bio_B_GB = [](const year_observations& y) { return y.bio_B.GB; };
  const auto bio_B_GOM = [](const year_observations& y) { return y.bio_B.GOM; };
  const auto bio_B_SNE = [](const year_observations& y) { return y.bio_B.SNE; };
  const double ssqP_tot = fit(P, bio_P) + capacity(1.5 * largest(bio_P), Q("k_P_tot"));
  const double ssqF_tot = fit(F, bio_F) + capacity(1.5 * largest(bio_F), Q("k_F_tot"));
  const double ssqB_GB = fit(B_GB, bio_B_GB) + capacity(3 * largest(bio_B_GB), Q("k_B_GB"));
  const double ssqB_GOM = fit(B_GOM, bio_B_GOM) + capacity(2 * largest(bio_B_GOM), Q("k_B_GOM"));
  const double ssqB_SNE = fit(B_SNE, bio_B_SNE) + capacity(2 * largest(bio_B_SNE), Q("k_B_SNE"));
  const double ssqS_GOM = fit(S_GOM, [](const year_observations& y) { return y.bio_S.GOM; });
  const double ssqS_SNE = fit(S_SNE, [](const year_observations& y) { return y.bio_S.SNE; });
  const double ssqS_GB = fit(S_GB, [](const year_observations& y) { return y.bio_S.GB; });
  const double f =
      ((((((ssqP_tot + ssqF_tot) + ssqB_GB) + ssqB_GOM) + ssqB_SNE) + ssqS_GOM) + ssqS_SNE) +
      ssqS_GB;
  return {f, pen_S_GB, pen_S_GOM};
}

// The three-year fixture with catches of S that exceed the stock: S in GB in year 1 and S in
// GOM in year 2, so both series fall to the floor.
std::vector<year_observations> years_with_collapse() {
  std::vector<year_observations> years = model_test::three_years();
  years[0].catch_S.GB = 1000;
  years[1].catch_S.GOM = 500;
  return years;
}

// exp of each starting value, 6 significant digits; the k of S as they are.
const char* const start_value_echo =
    "r_P_tot  \t0.264477\n"
    "k_P_tot  \t4628.55\n"
    "B0_P_tot\t972.626\n"
    "r_F_tot \t0.138069\n"
    "k_F_tot \t3983.83\n"
    "B0_F_tot\t1998.2\n"
    "r_B_GB  \t0.261846\n"
    "k_B_GB  \t424.113\n"
    "B0_B_GB  \t200.337\n"
    "r_B_GOM  \t0.386741\n"
    "k_B_GOM  \t80.6404\n"
    "B0_B_GOM \t51.9354\n"
    "r_B_SNE  \t0.537944\n"
    "k_B_SNE  \t221.406\n"
    "B0_B_SNE \t126.469\n"
    "r_S_GB    \t0.612626\n"
    "k_S_GB    \t300\n"
    "B0_S_GB   \t130.321\n"
    "r_S_GOM   \t0.781922\n"
    "k_S_GOM   \t80\n"
    "B0_S_GOM  \t30.5694\n"
    "r_S_SNE   \t0.802519\n"
    "k_S_SNE   \t100\n"
    "B0_S_SNE  \t60.3403\n"
    "n_PB_GB   \t0.00202943\n"
    "n_BP_SNE  \t0.000370744\n"
    "c_fb_GB    \t0.00909528\n"
    "d_fb_GB    \t0.00822975\n"
    "alpha_fb_GB\t0.0122773\n"
    "alpha_fp_GB\t0.090718\n"
    "c_fb_GOM    \t0.00822975\n"
    "alpha_fb_GOM\t0.0202419\n"
    "alpha_fp_GOM\t0.0450492\n";

class ObjectiveTest : public model_test::ScratchDirectoryTest {
 protected:
  void TearDown() override {
    built_.reset();
    ScratchDirectoryTest::TearDown();
  }

  model_parameters& make_model(const std::vector<year_observations>& years) {
    model_test::write_data_file(path("shoal.dat"), years);
    model_test::use_inputs(directory());
    built_ = std::make_unique<model_test::test_model>(directory());
    model_ = &**built_;
    model_->set_console(quiet_);
    model_->prepare_model();
    return *model_;
  }

  // What one evaluation prints.
  std::string evaluate() {
    std::ostringstream output;
    model_->set_console(output);
    model_->f = 0.0;
    model_->evaluate_objective();
    model_->set_console(quiet_);
    return output.str();
  }

  // A stream without a buffer: failed, so the model formats nothing into it.
  std::ostream quiet_{nullptr};
  std::unique_ptr<model_test::test_model> built_;
  model_parameters* model_ = nullptr;
};

TEST_F(ObjectiveTest, PrintsTheEchoThenTheSummaryAtTheStartValues) {
  make_model(model_test::three_years());
  // NLL = 0.5 * 24 * log(1.85543) = 7.4174; AIC = 2 NLL + 60 * 24 / (24 - 30 - 1) = -190.879.
  EXPECT_EQ(evaluate(), std::string(start_value_echo) +
                            "obj func value - SSR\t1.85543\n"
                            "ssqP_tot  \t1.36448\n"
                            "ssqF_tot  \t0.0820075\n"
                            "ssqB_GB   \t0.181482\n"
                            "ssqB_GOM  \t0.150185\n"
                            "ssqB_SNE  \t0.0290398\n"
                            "ssqS_GB   \t0.0196147\n"
                            "ssqS_GOM  \t0.0243412\n"
                            "ssqS_SNE  \t0.00428474\n"
                            "\n"
                            "Negative Ln Likelihood (-Ln(L))\t7.4174\n"
                            "AIC\t-190.879\n"
                            "\n");
}

TEST_F(ObjectiveTest, SeriesOnTheFloorArePrintedBetweenTheEchoAndTheSummary) {
  make_model(years_with_collapse());
  const hand_result hand = hand_objective(years_with_collapse());
  // S in GOM is printed before S in GB; the other accumulators stay 0 and print nothing.
  EXPECT_EQ(evaluate(), std::string(start_value_echo) +
                            "FPEN S_GOM=\n2038.22\n"
                            "FPEN S_GB= \n6818.8\n"
                            "obj func value - SSR\t391.326\n"
                            "ssqP_tot  \t1.36448\n"
                            "ssqF_tot  \t0.0820075\n"
                            "ssqB_GB   \t0.181482\n"
                            "ssqB_GOM  \t0.150185\n"
                            "ssqB_SNE  \t0.0290398\n"
                            "ssqS_GB   \t283.239\n"
                            "ssqS_GOM  \t106.275\n"
                            "ssqS_SNE  \t0.00428474\n"
                            "\n"
                            "Negative Ln Likelihood (-Ln(L))\t71.6345\n"
                            "AIC\t-62.4453\n"
                            "\n");
  EXPECT_DOUBLE_EQ(value(model_->fpenS_GB), hand.floor_penalty_S_GB);
  EXPECT_DOUBLE_EQ(value(model_->fpenS_GOM), hand.floor_penalty_S_GOM);
  EXPECT_DOUBLE_EQ(value(model_->f), hand.f);
}

TEST_F(ObjectiveTest, EvaluatingTwiceGivesTheSameOutputAndValue) {
  make_model(years_with_collapse());
  const std::string first = evaluate();
  const double first_f = value(model_->f);
  model_->f = 1e6;
  EXPECT_EQ(evaluate(), first);
  EXPECT_EQ(value(model_->f), first_f);
}

struct year_count_case {
  const char* name;
  size_t nyrs;
};

void PrintTo(const year_count_case& c, std::ostream* os) {
  *os << c.name;
}

class ObjectiveValueTest : public ObjectiveTest,
                           public ::testing::WithParamInterface<year_count_case> {};

TEST_P(ObjectiveValueTest, MatchesTheHandComputation) {
  std::vector<year_observations> years = model_test::three_years();
  years.resize(GetParam().nyrs);
  make_model(years);
  evaluate();
  EXPECT_DOUBLE_EQ(value(model_->f), hand_objective(years).f);
}

INSTANTIATE_TEST_SUITE_P(YearCounts, ObjectiveValueTest,
                         ::testing::Values(year_count_case{"OneYear", 1},
                                           year_count_case{"ThreeYears", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gradient the minimizer receives: bound penalty plus objective, recorded from the
// independent variables of every parameter of the last phase.
struct gradient_point {
  const char* name;
  bool collapse;             // catches that put series on the floor
  double independent_value;  // every x(i), or 0 for the packed starting values
};

void PrintTo(const gradient_point& c, std::ostream* os) {
  *os << c.name;
}

class ObjectiveGradientTest : public ObjectiveTest,
                              public ::testing::WithParamInterface<gradient_point> {
 protected:
  double total_at(const dvector& x) {
    gradient_structure::set_NO_DERIVATIVES();
    const dvariable penalty = parameter_registry::set_from_independent(make_independent(x));
    model_->f = 0.0;
    model_->evaluate_objective();
    return value(penalty + model_->f);
  }

  dvector recorded_gradient_at(const dvector& x) {
    gradient_structure::set_YES_DERIVATIVES();
    const dvariable penalty = parameter_registry::set_from_independent(make_independent(x));
    model_->f = 0.0;
    model_->evaluate_objective();
    const dvariable total = penalty + model_->f;
    EXPECT_GT(value(total), 0.0);
    dvector g(1, x.size());
    compute_gradient(x.size(), g);
    gradient_structure::set_NO_DERIVATIVES();
    return g;
  }
};

TEST_P(ObjectiveGradientTest, AgreesWithCentralDifferences) {
  const gradient_point& point = GetParam();
  make_model(point.collapse ? years_with_collapse() : model_test::three_years());
  current_phase() = max_phase();
  const int n = parameter_registry::count_active_variables();
  ASSERT_EQ(n, 30);
  dvector x(1, n);
  if (point.independent_value == 0) {
    parameter_registry::copy_to_independent(x);
  } else {
    x.fill(point.independent_value);
  }
  const dvector g = recorded_gradient_at(x);
  const dvector expected =
      ad_test::central_differences([this](const dvector& v) { return total_at(v); }, x);
  for (int i = 1; i <= n; ++i) {
    EXPECT_TRUE(ad_test::near_relative(g(i), expected(i), 1e-6))
        << "x(" << i << ") = " << x(i) << ", parameter " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, ObjectiveGradientTest,
    ::testing::Values(gradient_point{"StartValues", false, 0},
                      gradient_point{"SeriesOnTheFloor", true, 0},
                      // s close to 1 for every bounded parameter: the penalty's slope counts.
                      gradient_point{"NearTheUpperBounds", false, 0.999}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
