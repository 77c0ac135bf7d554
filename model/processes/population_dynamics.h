#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "ad/dvariable.h"
#include "ad/statement_block.h"
#include "model/processes/smooth_bounds.h"

// One year of the population dynamics, written once for any number type and shared by the
// model's objective and by the data simulator, so that both run the same equations: on
// double for the simulator and every evaluation without derivatives, on dvariable where
// derivatives are recorded.

// Growth rates, carrying capacities and interaction coefficients on the natural scale.
template <class T>
struct dynamics_parameters {
  T r_P_tot, k_P_tot, r_F_tot, k_F_tot;
  T r_B_GB, k_B_GB, r_B_GOM, k_B_GOM, r_B_SNE, k_B_SNE;
  T r_S_GB, k_S_GB, r_S_GOM, k_S_GOM, r_S_SNE, k_S_SNE;
  T n_PB_GB, n_BP_SNE;
  T c_fb_GB, d_fb_GB, alpha_fb_GB, alpha_fp_GB;
  T c_fb_GOM, alpha_fb_GOM, alpha_fp_GOM;
};

// Predicted biomass of the eight modelled series in one year.
template <class T>
struct biomass_state {
  T P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE;
};

// Observed area shares of the totals of P and F in one year (F in SNE is not needed).
struct area_shares {
  double GB_P, GOM_P, SNE_P, GB_F, GOM_F;
};

// Observed catches of the eight series in one year.
struct year_catches {
  double P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE;
};

// The squared shortfalls below the positive floor, one accumulator per series.
template <class T>
struct floor_penalties {
  T& P_tot;
  T& F_tot;
  T& B_GB;
  T& B_GOM;
  T& B_SNE;
  T& S_GB;
  T& S_GOM;
  T& S_SNE;
};

namespace population_dynamics_detail {

constexpr double floor_eps = 0.01;

template <class T>
auto logistic(const T& X, const T& r, const T& k) {
  return X + (r * X) * (1 - X / k);
}

}  // namespace population_dynamics_detail

// Prediction I of the year's eight, before the positive floor, in the order they are
// recorded: logistic growth less catch, predation of B on P in GB and of P on B in SNE, a
// saturating F-B interaction in GB and GOM. The order of operations inside each expression
// is part of the model's definition: it fixes the rounding of every prediction.
template <int I, class T>
[[gnu::always_inline]] inline auto year_prediction(const biomass_state<T>& now,
                                                   const dynamics_parameters<T>& q,
                                                   const area_shares& share,
                                                   const year_catches& C) {
  using population_dynamics_detail::logistic;
  const T& P = now.P_tot;
  const T& F = now.F_tot;
  const T& B_GB = now.B_GB;
  const T& B_GOM = now.B_GOM;
  const T& B_SNE = now.B_SNE;
  // An area part is recomputed as share times total wherever it is used. On dvariable these
  // and logistic() are expressions, recorded within the statement that uses them.
  const auto P_GB = [&] { return share.GB_P * P; };
  const auto P_GOM = [&] { return share.GOM_P * P; };
  const auto P_SNE = [&] { return share.SNE_P * P; };
  const auto F_GB = [&] { return share.GB_F * F; };
  const auto F_GOM = [&] { return share.GOM_F * F; };
  const auto D_GB = [&] {
    return (1 + q.alpha_fb_GB * (B_GB * B_GB)) + q.alpha_fp_GB * (P_GB() * P_GB());
  };
  const auto D_GOM = [&] {
    return (1 + q.alpha_fb_GOM * (B_GOM * B_GOM)) + q.alpha_fp_GOM * (P_GOM() * P_GOM());
  };
  if constexpr (I == 0) {
    return (logistic(P, q.r_P_tot, q.k_P_tot) - C.P_tot) - (q.n_PB_GB * P_GB()) * B_GB;
  } else if constexpr (I == 1) {
    return (logistic(F, q.r_F_tot, q.k_F_tot) - C.F_tot) +
           ((q.d_fb_GB * F_GB()) * (B_GB * B_GB)) / D_GB();
  } else if constexpr (I == 2) {
    return (logistic(B_GB, q.r_B_GB, q.k_B_GB) - C.B_GB) -
           ((q.c_fb_GB * F_GB()) * (B_GB * B_GB)) / D_GB();
  } else if constexpr (I == 3) {
    return (logistic(B_GOM, q.r_B_GOM, q.k_B_GOM) - C.B_GOM) -
           ((q.c_fb_GOM * F_GOM()) * (B_GOM * B_GOM)) / D_GOM();
  } else if constexpr (I == 4) {
    return (logistic(B_SNE, q.r_B_SNE, q.k_B_SNE) - C.B_SNE) - (q.n_BP_SNE * B_SNE) * P_SNE();
  } else if constexpr (I == 5) {
    return logistic(now.S_GOM, q.r_S_GOM, q.k_S_GOM) - C.S_GOM;
  } else if constexpr (I == 6) {
    return logistic(now.S_SNE, q.r_S_SNE, q.k_S_SNE) - C.S_SNE;
  } else {
    static_assert(I == 7, "eight predictions");
    return logistic(now.S_GB, q.r_S_GB, q.k_S_GB) - C.S_GB;
  }
}

// The predictions of the next year, each kept above 0.01 by the positive floor.
template <class T>
[[gnu::always_inline]] inline biomass_state<T> next_year(const biomass_state<T>& now,
                                                         const dynamics_parameters<T>& q,
                                                         const area_shares& share,
                                                         const year_catches& C,
                                                         floor_penalties<T>& penalties) {
  using population_dynamics_detail::floor_eps;
  const auto floored = [&](const auto& prediction, T& penalty) {
    return positive_floor<T>(prediction, floor_eps, penalty);
  };
  const T next_P_tot = floored(year_prediction<0>(now, q, share, C), penalties.P_tot);
  const T next_F_tot = floored(year_prediction<1>(now, q, share, C), penalties.F_tot);
  const T next_B_GB = floored(year_prediction<2>(now, q, share, C), penalties.B_GB);
  const T next_B_GOM = floored(year_prediction<3>(now, q, share, C), penalties.B_GOM);
  const T next_B_SNE = floored(year_prediction<4>(now, q, share, C), penalties.B_SNE);
  const T next_S_GOM = floored(year_prediction<5>(now, q, share, C), penalties.S_GOM);
  const T next_S_SNE = floored(year_prediction<6>(now, q, share, C), penalties.S_SNE);
  const T next_S_GB = floored(year_prediction<7>(now, q, share, C), penalties.S_GB);
  return {next_P_tot, next_F_tot, next_B_GB,  next_B_GOM,
          next_B_SNE, next_S_GB,  next_S_GOM, next_S_SNE};
}

namespace population_dynamics_detail {

constexpr int predictions = 8;

template <class U, class T, class Convert>
biomass_state<U> converted(const biomass_state<T>& x, Convert to) {
  return {to(x.P_tot), to(x.F_tot), to(x.B_GB),  to(x.B_GOM),
          to(x.B_SNE), to(x.S_GB),  to(x.S_GOM), to(x.S_SNE)};
}

template <class U, class T, class Convert>
dynamics_parameters<U> converted(const dynamics_parameters<T>& q, Convert to) {
  return {
      to(q.r_P_tot),     to(q.k_P_tot),     to(q.r_F_tot),  to(q.k_F_tot),      to(q.r_B_GB),
      to(q.k_B_GB),      to(q.r_B_GOM),     to(q.k_B_GOM),  to(q.r_B_SNE),      to(q.k_B_SNE),
      to(q.r_S_GB),      to(q.k_S_GB),      to(q.r_S_GOM),  to(q.k_S_GOM),      to(q.r_S_SNE),
      to(q.k_S_SNE),     to(q.n_PB_GB),     to(q.n_BP_SNE), to(q.c_fb_GB),      to(q.d_fb_GB),
      to(q.alpha_fb_GB), to(q.alpha_fp_GB), to(q.c_fb_GOM), to(q.alpha_fb_GOM), to(q.alpha_fp_GOM)};
}

// What a recorded year is formed from, besides the parameters.
struct recorded_year_inputs {
  biomass_state<recorded_scalar> now;
  area_shares share;
  year_catches C;
};

struct recorded_year {
  static constexpr int statements = predictions;
  template <int I>
  [[gnu::always_inline]] static auto statement(const dynamics_parameters<recorded_scalar>& q,
                                               const recorded_year_inputs& in) {
    return year_prediction<I>(in.now, q, in.share, in.C);
  }
};

template <class T, std::size_t... I>
[[gnu::always_inline]] inline std::array<double, predictions> predicted_values(
    const biomass_state<T>& now, const dynamics_parameters<T>& q, const area_shares& share,
    const year_catches& C, std::index_sequence<I...>) {
  return {value(year_prediction<static_cast<int>(I)>(now, q, share, C))...};
}

}  // namespace population_dynamics_detail

// The years one after another with the same parameters: next_year, except that a recorded
// year whose predictions are all above the floor is one block of tape variables, formed
// again from the year's inputs and the parameters, which are kept on the tape once.
template <class T>
class year_projection {
 public:
  explicit year_projection(const dynamics_parameters<T>& q) : q_(q) {}
  biomass_state<T> next(const biomass_state<T>& now, const area_shares& share,
                        const year_catches& C, floor_penalties<T>& penalties) const {
    return next_year(now, q_, share, C, penalties);
  }

 private:
  const dynamics_parameters<T>& q_;
};

template <>
class year_projection<dvariable> {
 public:
  explicit year_projection(const dynamics_parameters<dvariable>& q)
      : q_(q), tape_(tape::recording()) {
    if (tape_ != nullptr) {
      kept_q_ = keep_on_tape(*tape_, population_dynamics_detail::converted<recorded_scalar>(
                                         q, [](const dvariable& x) { return recorded(x); }));
    }
  }

  biomass_state<dvariable> next(const biomass_state<dvariable>& now, const area_shares& share,
                                const year_catches& C,
                                floor_penalties<dvariable>& penalties) const {
    using namespace population_dynamics_detail;
    if (tape_ != nullptr) {
      const std::array<double, predictions> v =
          predicted_values(now, q_, share, C, std::make_index_sequence<predictions>());
      bool above_floor = true;
      for (double x : v) above_floor = above_floor && x >= floor_eps;
      if (above_floor) {
        const auto inputs = [&] {
          return recorded_year_inputs{
              converted<recorded_scalar>(now, [](const dvariable& x) { return recorded(x); }),
              share, C};
        };
        const std::array<dvariable, predictions> next =
            record_statement_block<recorded_year>(*tape_, kept_q_, inputs, v);
        return {next[0], next[1], next[2], next[3], next[4], next[7], next[5], next[6]};
      }
    }
    return next_year(now, q_, share, C, penalties);
  }

 private:
  const dynamics_parameters<dvariable>& q_;
  tape* tape_;
  kept_on_tape<dynamics_parameters<recorded_scalar>> kept_q_{};
};
