#include "framework/core/cifstream.h"

#include <cstdio>
#include <sstream>

#include "base/number_text.h"
#include "base/open_failure.h"

namespace {

constexpr char end_of_text = 26;

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

cifstream::cifstream(const std::string& file_name, char comment_char)
    : file_name_(file_name), comment_char_(comment_char) {
  load(file_name);
}

void cifstream::load(const std::string& file_name) {
  std::FILE* file = open_for_reading(file_name, open_error_);
  if (file == nullptr) {
    fail_ = true;
    return;
  }
  is_open_ = true;
  char block[65536];
  bool ended = false;
  size_t count;
  while (!ended && (count = std::fread(block, 1, sizeof block, file)) > 0) {
    for (size_t i = 0; i < count; ++i) {
      if (block[i] == end_of_text) {
        ended = true;
        break;
      }
      if (block[i] != '\r') text_.push_back(block[i]);
    }
  }
  if (!ended && std::ferror(file)) bad_ = true;
  std::fclose(file);
}

bool cifstream::at_white_space() const {
  return position_ < text_.size() && is_white_space(text_[position_]);
}

void cifstream::skip_white_space() {
  while (at_white_space()) ++position_;
}

// A comment is recognised after any white space, tabs included, but only while the stream is
// good: after a failed conversion the rest of the input is read as plain tokens.
void cifstream::prefilter() {
  skip_white_space();
  while (good() && position_ < text_.size() && text_[position_] == comment_char_) {
    const size_t line_end = text_.find('\n', position_);
    position_ = line_end == std::string::npos ? text_.size() : line_end + 1;
    skip_white_space();
  }
}

std::string cifstream::read_token() {
  prefilter();
  const size_t start = position_;
  while (position_ - start < static_cast<size_t>(max_token_length) && position_ < text_.size() &&
         !is_white_space(text_[position_])) {
    ++position_;
  }
  if (position_ - start < static_cast<size_t>(max_token_length) && position_ == text_.size()) {
    eof_ = true;
  }
  return text_.substr(start, position_ - start);
}

template <class Number>
cifstream& cifstream::convert(const std::string& token, Number& value) {
  std::istringstream conversion(token);
  Number converted;
  if (conversion >> converted) {
    value = converted;
  } else {
    fail_ = true;
  }
  return *this;
}

cifstream& cifstream::operator>>(int& value) {
  std::string token = read_token();
  // Leading zeros must not make the conversion see anything but a decimal number.
  for (size_t i = 0; i + 1 < token.size() && token[i] == '0'; ++i) token[i] = ' ';
  return convert(token, value);
}

cifstream& cifstream::operator>>(long& value) {
  return convert(read_token(), value);
}

cifstream& cifstream::operator>>(double& value) {
  std::string token = read_token();
  if (token.size() == 1 && token[0] == comment_char_) token = read_token();
  value = unread_double;
  return convert(token, value);
}

token_status cifstream::strict_status(bool parsed, const std::string& token) {
  if (parsed) return token_status::ok;
  fail_ = true;
  return token.empty() ? token_status::end_of_input : token_status::malformed;
}

token_status cifstream::read_number(int& value, std::string& token) {
  token = read_token();
  return strict_status(parse_whole_int(token, value), token);
}

token_status cifstream::read_number(double& value, std::string& token) {
  token = read_token();
  return strict_status(parse_whole_double(token, value), token);
}

long long cifstream::max_remaining_tokens() const {
  return static_cast<long long>(text_.size() - position_) / 2 + 1;
}

cifstream& operator>>(cifstream& in, dvector& values) {
  for (int i = values.indexmin(); i <= values.indexmax(); ++i) in >> values(i);
  return in;
}

cifstream& operator>>(cifstream& in, ivector& values) {
  for (int i = values.indexmin(); i <= values.indexmax(); ++i) in >> values(i);
  return in;
}

cifstream& operator>>(cifstream& in, dmatrix& values) {
  for (int i = values.rowmin(); i <= values.rowmax(); ++i) in >> values(i);
  return in;
}
