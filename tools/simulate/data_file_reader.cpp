#include "tools/simulate/data_file_reader.h"

#include <iterator>
#include <utility>

#include "framework/core/cifstream.h"
#include "framework/core/data_items.h"
#include "model/model_data.h"

data_file_contents read_data_file(const std::filesystem::path& file) {
  cifstream stream(file.string(), '#');
  if (!stream.is_open()) throw data_file_error(file.string() + ": cannot be read");
  std::vector<std::string> texts;
  data_file_contents contents;
  try {
    const model_data data(&stream, &texts);
    for (int year = 1; year <= data.nyrs; ++year) {
      data_row row{};
      for (int column = 1; column <= data_columns; ++column) row[column] = data.Data(year, column);
      contents.rows.push_back(row);
      const auto first = texts.begin() + static_cast<std::ptrdiff_t>(year - 1) * data_columns;
      contents.row_texts.emplace_back(std::make_move_iterator(first),
                                      std::make_move_iterator(first + data_columns));
    }
  } catch (const data_file_problem& problem) {
    throw data_file_error(problem.what());
  }
  return contents;
}

std::string data_file_text(const std::vector<std::vector<std::string>>& row_texts) {
  std::string text = "# nyrs\n" + std::to_string(row_texts.size()) + "\n# Data\n";
  for (const auto& row : row_texts) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i == 0 ? "" : " ") + row[i];
    text += '\n';
  }
  return text;
}
