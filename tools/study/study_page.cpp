#include "tools/study/study_page.h"

#include "tools/report/report_page.h"
#include "tools/study/study_page_assets.h"

std::string render_study_page(const nlohmann::ordered_json& study) {
  return render_page("shoal-study: " + study["kind"].get<std::string>() + " — " +
                         study["directory"].get<std::string>(),
                     study, page_assets::study_script);
}
