#include "tools/report/convergence_section.h"

#include <cmath>

#include "framework/core/initial_params.h"
#include "framework/core/parameter_registry.h"
#include "tools/report/convergence_verdict.h"
#include "tools/report/hessian_summary.h"
#include "tools/report/model_session.h"

namespace {

Eigen::VectorXd gradient_at_estimate(const model_session& session) {
  const int n = session.active_count();
  dvector g(1, n);
  session.evaluator().value_and_gradient(session.estimate(), g);
  Eigen::VectorXd gradient(n);
  for (int j = 0; j < n; ++j) gradient(j) = g(j + 1);
  return gradient;
}

nlohmann::ordered_json availability(const input_availability& status) {
  return {{"available", status.available},
          {"reason",
           status.available ? nlohmann::ordered_json() : nlohmann::ordered_json(status.reason)}};
}

}  // namespace

nlohmann::ordered_json correlation_section(const model_session& session,
                                           const uncertainty_inputs& inputs) {
  nlohmann::ordered_json section = availability(inputs.covariance_status);
  section["names"] = nlohmann::ordered_json::array();
  section["matrix"] = nlohmann::ordered_json::array();
  if (!inputs.covariance_status.available) return section;
  for (int i = 0; i < parameter_registry::size(); ++i) {
    const initial_params& object = parameter_registry::object(i);
    if (object.active()) section["names"].push_back(object.label().str());
  }
  const Eigen::MatrixXd& covariance = inputs.covariance;
  const Eigen::VectorXd sd = covariance.diagonal().cwiseMax(0.0).cwiseSqrt();
  for (int i = 0; i < session.active_count(); ++i) {
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    for (int j = 0; j < session.active_count(); ++j) {
      const double scale = sd(i) * sd(j);
      row.push_back(i == j ? 1.0 : scale > 0.0 ? covariance(i, j) / scale : 0.0);
    }
    section["matrix"].push_back(row);
  }
  return section;
}

nlohmann::ordered_json convergence_section(const model_session& session,
                                           const uncertainty_inputs& inputs,
                                           const parameter_file_header& header,
                                           const nlohmann::ordered_json& parameters,
                                           const nlohmann::ordered_json& correlations) {
  const Eigen::VectorXd gradient = gradient_at_estimate(session);
  convergence_evidence evidence;
  evidence.max_gradient = gradient.size() > 0 ? gradient.cwiseAbs().maxCoeff() : 0.0;
  evidence.criterion = session.gradient_criterion();
  evidence.objective = session.evaluate(session.estimate());
  evidence.hessian_available = inputs.hessian_status.available;
  evidence.hessian_reason = inputs.hessian_status.reason;
  hessian_summary hessian;
  if (inputs.hessian_status.available) {
    hessian = summarize_hessian(inputs.hessian, gradient);
    evidence.positive_definite = hessian.positive_definite;
    evidence.min_eigenvalue = hessian.eigenvalues.size() > 0 ? hessian.eigenvalues(0) : 0.0;
    evidence.expected_decrease = hessian.expected_decrease;
  }
  for (const nlohmann::ordered_json& parameter : parameters) {
    if (parameter["at_bound"].get<bool>()) evidence.at_bound.push_back(parameter["name"]);
    if (parameter["cv"].is_number() && parameter["cv"].get<double>() > 1.0) {
      evidence.high_cv.push_back(parameter["name"]);
    }
  }
  const nlohmann::ordered_json& names = correlations["names"];
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const double r = correlations["matrix"][i][j].get<double>();
      if (std::abs(r) > strong_correlation) {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", r);
        evidence.strong_correlations.push_back(names[j].get<std::string>() + " ~ " +
                                               names[i].get<std::string>() + " (" + text + ")");
      }
    }
  }
  const convergence_verdict verdict = judge_convergence(evidence);

  nlohmann::ordered_json section = {
      {"verdict", verdict.verdict},
      {"reasons", verdict.reasons},
      {"max_gradient", evidence.max_gradient},
      {"criterion", evidence.criterion},
      {"reported_max_gradient", header.max_gradient},
      {"gradient", std::vector<double>(gradient.data(), gradient.data() + gradient.size())},
      {"hessian", availability(inputs.hessian_status)},
      {"hessian_positive_definite", nullptr},
      {"min_eigenvalue", nullptr},
      {"max_eigenvalue", nullptr},
      {"condition_number", nullptr},
      {"expected_decrease", nullptr},
      {"eigenvalues", nlohmann::ordered_json::array()}};
  if (inputs.hessian_status.available) {
    const Eigen::VectorXd& eigenvalues = hessian.eigenvalues;
    section["hessian_positive_definite"] = hessian.positive_definite;
    if (eigenvalues.size() > 0) {
      section["min_eigenvalue"] = eigenvalues(0);
      section["max_eigenvalue"] = eigenvalues(eigenvalues.size() - 1);
    }
    section["eigenvalues"] =
        std::vector<double>(eigenvalues.data(), eigenvalues.data() + eigenvalues.size());
    if (hessian.positive_definite) {
      section["condition_number"] = hessian.condition_number;
      section["expected_decrease"] = hessian.expected_decrease;
    } else {
      section["expected_decrease_reason"] = "the Hessian is not positive definite";
    }
  }
  return section;
}
