#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

// The objective and its eight fit terms as shoal prints them on its console after every
// evaluation ("obj func value - SSR", then "ssqP_tot" ... "ssqS_SNE"), with 6 significant
// digits. The last such block of an estimation run is that of its final evaluation, at the
// estimate.
struct console_fit_terms {
  // The objective as printed, to compare with a report's at the digits printed.
  std::string objective_text;
  // By series name ("P_tot" for "ssqP_tot"), in the printed order.
  std::vector<std::pair<std::string, double>> terms;
};

// The last block of the console text; the reason it cannot be read otherwise (no block, a
// block cut short, a term that is not a finite number).
std::variant<console_fit_terms, std::string> last_console_fit_terms(const std::string& text);
