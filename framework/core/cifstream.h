#pragma once

#include <string>

#include "base/adstring.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Outcome of a strict read of one number.
enum class token_status { ok, end_of_input, malformed };

// Text input file of white-space delimited tokens with comments: a comment starts where a
// token could start, with comment_char, and runs to the end of the line. The whole file is
// read at open in text mode: every carriage return is dropped and a byte 26 ends the input.
//
// Two ways to read numbers:
// - the lenient operator>>, which converts the longest leading part of a token that forms a
//   number (12abc gives 12) and, on failure, leaves the destination unchanged and the stream
//   failed (a double is preset to 213.789); reading goes on with the next token;
// - the strict read_number, which accepts only tokens that are wholly a number.
class cifstream {
 public:
  static constexpr int max_token_length = 8000;
  // The value an extracted double holds when its conversion fails.
  static constexpr double unread_double = 213.789;

  explicit cifstream(const std::string& file_name, char comment_char = '#');

  bool is_open() const { return is_open_; }
  // The errno value of a failed open (EISDIR for a directory); 0 when the file is open.
  int open_error() const { return open_error_; }
  const adstring& file_name() const { return file_name_; }
  char comment_char() const { return comment_char_; }

  bool good() const { return !eof_ && !fail_ && !bad_; }
  bool eof() const { return eof_; }
  bool fail() const { return fail_ || bad_; }
  bool bad() const { return bad_; }
  explicit operator bool() const { return !fail(); }
  bool operator!() const { return fail(); }

  // The next token: comments and white space skipped, at most max_token_length characters
  // (a longer run continues as the next token). Empty at the end of the input, where the
  // end-of-file state is set.
  std::string read_token();

  cifstream& operator>>(int& value);
  cifstream& operator>>(long& value);
  cifstream& operator>>(double& value);

  // Reads one token that must be wholly a number (an integer within range for int, a finite
  // decimal number for double). token receives the text read, for messages. The value is
  // set only when the result is ok; any other result leaves the stream failed.
  token_status read_number(int& value, std::string& token);
  token_status read_number(double& value, std::string& token);

  // An upper bound on the tokens left in the input, so that a reader can refuse a declared
  // count the file cannot hold before allocating room for it.
  long long max_remaining_tokens() const;

 private:
  void load(const std::string& file_name);
  bool at_white_space() const;
  void skip_white_space();
  void prefilter();
  template <class Number>
  cifstream& convert(const std::string& token, Number& value);
  token_status strict_status(bool parsed, const std::string& token);

  adstring file_name_;
  char comment_char_;
  std::string text_;
  size_t position_ = 0;
  bool is_open_ = false;
  int open_error_ = 0;
  bool eof_ = false;
  bool fail_ = false;
  bool bad_ = false;
};

// Element by element in increasing index order; a matrix row by row. Line breaks have no
// meaning.
cifstream& operator>>(cifstream& in, dvector& values);
cifstream& operator>>(cifstream& in, ivector& values);
cifstream& operator>>(cifstream& in, dmatrix& values);
