#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A control file changes how the model's parameters are estimated without rebuilding it. It
// is read with the data file's lexical rules ('#' starts a comment that runs to the line's
// end; carriage returns are dropped) and holds one parameter a line:
//
//   NAME PHASE [LOWER UPPER]
//
// PHASE -1 fixes the parameter at its initial value; k >= 1 estimates it from phase k on.
// LOWER and UPPER replace the bounds of a bounded parameter. Numbers are plain decimals, as
// in the data file; the phase is a whole number.

struct bounds_change {
  double lower;
  double upper;
};

struct parameter_control {
  std::string name;
  int phase;
  std::optional<bounds_change> bounds;
  // The line of the file it came from, for messages.
  int line;
};

// What a run was given with "-ctl FILE": the file's name, for messages, and its lines.
struct parameter_controls {
  std::string file_name;
  std::vector<parameter_control> lines;

  bool given() const { return !file_name.empty(); }
  // The line for the parameter of that name, or null.
  const parameter_control* find(const std::string& name) const;
};

// A control file that cannot be used; the message names the file and, where there is one,
// the line and what is wrong with it.
class control_file_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lines of the file in order. Refused: a file that cannot be read, a line of other than
// two or four fields, a phase that is not a whole number or is 0 or below -1, a bound that
// is no number, LOWER >= UPPER, and a name given twice.
std::vector<parameter_control> read_control_file(const std::string& file_name);

// The same from the file's text, file_name naming it in messages.
std::vector<parameter_control> parse_control_text(const std::string& text,
                                                  const std::string& file_name);

// "FILE: line N: problem", the form of every message about a control line.
std::string control_line_message(const std::string& file_name, int line,
                                 const std::string& problem);
