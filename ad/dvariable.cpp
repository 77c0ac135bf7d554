/*
 * Prints an active scalar's value through as_text, without its tape number.
 */
#include "ad/dvariable.h"

#include <ostream>

#include "base/number_output.h"

std::ostream& operator<<(std::ostream& os, const dvariable& x) {
  return os << as_text(x.value());
}
