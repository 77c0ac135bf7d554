#include "ad/dvariable.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const dvariable& x) {
  return os << x.value();
}
