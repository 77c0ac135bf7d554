#include <iostream>
#include <string>

#include "base/open_failure.h"
#include "base/text_output_file.h"
#include "framework/core/phase_file_names.h"
#include "framework/core/phases.h"
#include "model/model_parameters.h"

namespace {

void area_block(std::ostream& os, const char* area_label, const dvector& observed,
                const char* predicted_label, const dvar_vector& share, const dvar_vector& total,
                const char* catch_label, const dvector& catches) {
  os << "observed biomass_" << area_label << ": " << observed << '\n';
  os << "predicted biomass_" << area_label << "=" << predicted_label << '\n';
  for (int t = share.indexmin(); t <= share.indexmax(); ++t) {
    os << value(share(t)) * value(total(t)) << '\n';
  }
  os << catch_label << catches << '\n';
  os << '\n';
}

}  // namespace

void model_parameters::write_model_report() {
  const std::string file_name = current_inputs().program_name.str() +
                                phase_file_extension(".rep", current_phase(), max_phase());
  text_output_file report(file_name);
  if (!report.is_open()) {
    std::cerr << "error trying to open report file " << file_name << '\n';
    print_open_failure_reason(file_name, report.open_error());
    return;
  }
  write_report(report);
  report.close();
}

// No std::endl: a flush of the file is a system call, and the report has hundreds of lines.
void model_parameters::write_report(std::ostream& os) const {
  os << "observed biomass_P_tot" << obs_bio_P_tot << '\n';
  os << "predicted biomass_P_tot" << pred_bio_P_tot << '\n';
  os << "obs_catch_P_tot" << obs_catch_P_tot << '\n';
  os << '\n';
  os << "observed biomass_F_tot: " << obs_bio_F_tot << '\n';
  os << "predicted biomass_F_tot: " << pred_bio_F_tot << '\n';
  os << "obs_catch_F_tot: " << obs_catch_F_tot << '\n';
  os << '\n';
  const struct {
    const char* name;
    const dvector& observed;
    const dvar_vector& predicted;
    const dvector& catches;
  } area_series[] = {
      {"B_GB", obs_bio_B_GB, pred_bio_B_GB, obs_catch_B_GB},
      {"B_GOM", obs_bio_B_GOM, pred_bio_B_GOM, obs_catch_B_GOM},
      {"B_SNE", obs_bio_B_SNE, pred_bio_B_SNE, obs_catch_B_SNE},
      {"S_GB", obs_bio_S_GB, pred_bio_S_GB, obs_catch_S_GB},
      {"S_GOM", obs_bio_S_GOM, pred_bio_S_GOM, obs_catch_S_GOM},
      {"S_SNE", obs_bio_S_SNE, pred_bio_S_SNE, obs_catch_S_SNE},
  };
  for (const auto& series : area_series) {
    os << "observed biomass_" << series.name << series.observed << '\n';
    os << "predicted biomass_" << series.name << series.predicted << '\n';
    os << "obs_catch_" << series.name << series.catches << '\n';
    os << '\n';
  }
  const struct {
    const char* label;
    const dvar_vector& shares;
  } share_series[] = {
      {" prop_GB_P=   ", prop_GB_P}, {" prop_GOM_P=  ", prop_GOM_P}, {" prop_SNE_P=  ", prop_SNE_P},
      {" prop_GB_F=   ", prop_GB_F}, {" prop_GOM_F=  ", prop_GOM_F}, {" prop_SNE_F=  ", prop_SNE_F},
  };
  os << '\n';
  for (const auto& series : share_series) os << series.label << series.shares << "\n\n";
  area_block(os, "P_GB", obs_bio_P_GB, "prop_GB_P*pred_bio_P_tot", prop_GB_P, pred_bio_P_tot,
             "obs_catch_P_GB: ", obs_catch_P_GB);
  area_block(os, "P_GOM", obs_bio_P_GOM, "prop_GOM_P*pred_bio_P_tot", prop_GOM_P, pred_bio_P_tot,
             "obs_catch_P_GOM: ", obs_catch_P_GOM);
  area_block(os, "P_SNE", obs_bio_P_SNE, "prop_SNE_P*pred_bio_P_tot", prop_SNE_P, pred_bio_P_tot,
             "obs_catch_P_SNE: ", obs_catch_P_SNE);
  area_block(os, "F_GB", obs_bio_F_GB, "prop_GB_F*pred_bio_F_tot", prop_GB_F, pred_bio_F_tot,
             "obs_catch_F_GB: ", obs_catch_F_GB);
  area_block(os, "F_GOM", obs_bio_F_GOM, "prop_GOM_F*pred_bio_F_tot", prop_GOM_F, pred_bio_F_tot,
             "obs_catch_F_GOM: ", obs_catch_F_GOM);
  area_block(os, "F_SNE", obs_bio_F_SNE, "prop_SNE_F*pred_bio_F_tot", prop_SNE_F, pred_bio_F_tot,
             "obs_catch_F_SNE: ", obs_catch_F_SNE);
}
