#include <iostream>

#include "model/model_parameters.h"

void model_parameters::echo_parameters(std::ostream& os) const {
  const struct {
    const char* label;
    const dvariable& value;
  } lines[] = {
      {"r_P_tot  ", r_P_tot},     {"k_P_tot  ", k_P_tot},         {"B0_P_tot", B0_P_tot},
      {"r_F_tot ", r_F_tot},      {"k_F_tot ", k_F_tot},          {"B0_F_tot", B0_F_tot},
      {"r_B_GB  ", r_B_GB},       {"k_B_GB  ", k_B_GB},           {"B0_B_GB  ", B0_B_GB},
      {"r_B_GOM  ", r_B_GOM},     {"k_B_GOM  ", k_B_GOM},         {"B0_B_GOM ", B0_B_GOM},
      {"r_B_SNE  ", r_B_SNE},     {"k_B_SNE  ", k_B_SNE},         {"B0_B_SNE ", B0_B_SNE},
      {"r_S_GB    ", r_S_GB},     {"k_S_GB    ", k_S_GB},         {"B0_S_GB   ", B0_S_GB},
      {"r_S_GOM   ", r_S_GOM},    {"k_S_GOM   ", k_S_GOM},        {"B0_S_GOM  ", B0_S_GOM},
      {"r_S_SNE   ", r_S_SNE},    {"k_S_SNE   ", k_S_SNE},        {"B0_S_SNE  ", B0_S_SNE},
      {"n_PB_GB   ", n_PB_GB},    {"n_BP_SNE  ", n_BP_SNE},       {"c_fb_GB    ", c_fb_GB},
      {"d_fb_GB    ", d_fb_GB},   {"alpha_fb_GB", alpha_fb_GB},   {"alpha_fp_GB", alpha_fp_GB},
      {"c_fb_GOM    ", c_fb_GOM}, {"alpha_fb_GOM", alpha_fb_GOM}, {"alpha_fp_GOM", alpha_fp_GOM},
  };
  for (const auto& line : lines) os << line.label << '\t' << line.value << std::endl;
}
