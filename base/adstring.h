#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// A character string indexed from 1, used for names and file names. An index outside
// 1..length is a programming error: it is reported on the error stream and ends the run.
class adstring {
 public:
  adstring() = default;
  adstring(const char* text) : text_(text) {}
  adstring(std::string text) : text_(std::move(text)) {}

  int size() const { return static_cast<int>(text_.size()); }
  int length() const { return size(); }

  char& operator()(int i);
  char operator()(int i) const;
  char& operator[](int i) { return (*this)(i); }
  char operator[](int i) const { return (*this)(i); }
  // Characters first..last, both 1-based and inclusive; empty when last < first.
  adstring operator()(int first, int last) const;

  adstring& operator+=(const adstring& other) {
    text_ += other.text_;
    return *this;
  }

  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }

  friend bool operator==(const adstring& a, const adstring& b) { return a.text_ == b.text_; }
  friend bool operator!=(const adstring& a, const adstring& b) { return a.text_ != b.text_; }

 private:
  void check_index(int i) const;
  std::string text_;
};

adstring operator+(const adstring& a, const adstring& b);
adstring operator+(const adstring& a, const char* b);
adstring operator+(const char* a, const adstring& b);
adstring operator+(const adstring& a, char b);

// The decimal text of an integer.
adstring str(int value);

std::ostream& operator<<(std::ostream& os, const adstring& s);

// A list of strings indexed from 1.
class adstring_array {
 public:
  adstring_array() = default;
  explicit adstring_array(int size) : items_(static_cast<size_t>(size)) {}
  int size() const { return static_cast<int>(items_.size()); }
  adstring& operator()(int i);
  const adstring& operator()(int i) const;
  adstring& operator[](int i) { return (*this)(i); }
  const adstring& operator[](int i) const { return (*this)(i); }
  void push_back(adstring item) { items_.push_back(std::move(item)); }

 private:
  void check_index(int i) const;
  std::vector<adstring> items_;
};
