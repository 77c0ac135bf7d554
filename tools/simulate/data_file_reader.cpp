#include "tools/simulate/data_file_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class token_reader {
 public:
  token_reader(const std::filesystem::path& file, std::string text)
      : file_(file), text_(std::move(text)) {}

  // The next number's text; the end of the file is an error that says what was expected.
  std::string next(const std::string& expected) {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '#') {
        const std::size_t line_end = text_.find('\n', at_);
        at_ = line_end == std::string::npos ? text_.size() : line_end + 1;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else {
        const std::size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        return text_.substr(start, at_ - start);
      }
    }
    throw data_file_error(file_.string() + ": ends before " + expected);
  }

  [[noreturn]] void refuse(const std::string& word, const std::string& expected) const {
    throw data_file_error(file_.string() + ": \"" + word + "\" is not " + expected);
  }

 private:
  std::filesystem::path file_;
  std::string text_;
  std::size_t at_ = 0;
};

std::string without_carriage_returns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

data_file_contents read_data_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw data_file_error(file.string() + ": cannot be read");
  std::ostringstream whole;
  whole << in.rdbuf();
  token_reader tokens(file, without_carriage_returns(whole.str()));

  const std::string count_text = tokens.next("the year count");
  char* end = nullptr;
  errno = 0;
  const long years = std::strtol(count_text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || years < 1) {
    tokens.refuse(count_text, "a year count (a whole number above 0)");
  }

  data_file_contents contents;
  for (long year = 1; year <= years; ++year) {
    data_row row{};
    std::vector<std::string> texts;
    for (int column = 1; column <= data_columns; ++column) {
      const std::string where =
          "row " + std::to_string(year) + ", column " + std::to_string(column);
      std::string word = tokens.next(where + " of " + std::to_string(years) + " rows");
      errno = 0;
      const double value = std::strtod(word.c_str(), &end);
      if (*end != '\0' || errno != 0 || !std::isfinite(value)) {
        tokens.refuse(word, "a number (" + where + ")");
      }
      row[column] = value;
      texts.push_back(std::move(word));
    }
    contents.rows.push_back(row);
    contents.row_texts.push_back(std::move(texts));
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
