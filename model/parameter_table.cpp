#include "model/parameter_table.h"

namespace {

constexpr double r_lower = -4.6, r_upper = -0.11;
constexpr double size_lower = 1, size_upper = 10;
constexpr double interaction_lower = -16, interaction_upper = -2.3;

}  // namespace

const parameter_definition parameter_table[parameter_count] = {
    {"log_r_P_tot", -1.33, true, r_lower, r_upper, 1, "r_P_tot"},
    {"log_k_P_tot", 8.44, true, size_lower, size_upper, 1, "k_P_tot"},
    {"log_B0_P_tot", 6.88, true, size_lower, size_upper, 1, "B0_P_tot"},
    {"log_r_F_tot", -1.98, true, r_lower, r_upper, 1, "r_F_tot"},
    {"log_k_F_tot", 8.29, true, size_lower, size_upper, 1, "k_F_tot"},
    {"log_B0_F_tot", 7.6, true, size_lower, size_upper, 1, "B0_F_tot"},
    {"log_r_B_GB", -1.34, true, r_lower, r_upper, 1, "r_B_GB"},
    {"log_k_B_GB", 6.05, true, size_lower, size_upper, 1, "k_B_GB"},
    {"log_B0_B_GB", 5.3, true, size_lower, size_upper, 1, "B0_B_GB"},
    {"log_r_B_GOM", -0.95, true, r_lower, r_upper, 1, "r_B_GOM"},
    {"log_k_B_GOM", 4.39, true, size_lower, size_upper, 1, "k_B_GOM"},
    {"log_B0_B_GOM", 3.95, true, size_lower, size_upper, 1, "B0_B_GOM"},
    {"log_r_B_SNE", -0.62, true, r_lower, r_upper, 1, "r_B_SNE"},
    {"log_k_B_SNE", 5.4, true, size_lower, size_upper, 1, "k_B_SNE"},
    {"log_B0_B_SNE", 4.84, true, size_lower, size_upper, 1, "B0_B_SNE"},
    {"log_r_S_GB", -0.49, true, r_lower, r_upper, 1, "r_S_GB"},
    {"k_S_GB", 300, false, 0, 0, -1, nullptr},
    {"log_B0_S_GB", 4.87, false, 0, 0, 1, "B0_S_GB"},
    {"log_r_S_GOM", -0.246, true, r_lower, r_upper, 1, "r_S_GOM"},
    {"k_S_GOM", 80, false, 0, 0, -1, nullptr},
    {"log_B0_S_GOM", 3.42, false, 0, 0, 1, "B0_S_GOM"},
    {"log_r_S_SNE", -0.22, true, r_lower, r_upper, 1, "r_S_SNE"},
    {"k_S_SNE", 100, false, 0, 0, -1, nullptr},
    {"log_B0_S_SNE", 4.1, false, 0, 0, 1, "B0_S_SNE"},
    {"log_n_PB_GB", -6.2, true, interaction_lower, interaction_upper, 2, "n_PB_GB"},
    {"log_n_BP_SNE", -7.9, true, interaction_lower, interaction_upper, 2, "n_BP_SNE"},
    {"log_c_fb_GB", -4.7, true, interaction_lower, interaction_upper, 3, "c_fb_GB"},
    {"log_d_fb_GB", -4.8, true, interaction_lower, interaction_upper, 3, "d_fb_GB"},
    {"log_alpha_fb_GB", -4.4, true, interaction_lower, interaction_upper, 3, "alpha_fb_GB"},
    {"log_alpha_fp_GB", -2.4, true, interaction_lower, interaction_upper, 3, "alpha_fp_GB"},
    {"log_c_fb_GOM", -4.8, true, interaction_lower, interaction_upper, 3, "c_fb_GOM"},
    {"log_alpha_fb_GOM", -3.9, true, interaction_lower, interaction_upper, 3, "alpha_fb_GOM"},
    {"log_alpha_fp_GOM", -3.1, true, interaction_lower, interaction_upper, 3, "alpha_fp_GOM"},
};
