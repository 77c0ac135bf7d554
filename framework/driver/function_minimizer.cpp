#include "framework/driver/function_minimizer.h"

#include "framework/core/options.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/core/stddev_params.h"

function_minimizer::function_minimizer(long array_memory_size) {
  int value = 0;
  if (read_positive_option("-ams", "-ams option needs positive integer -- ignored", value) >= 0 &&
      value > 0) {
    array_memory_size = value;
  }
  value = 0;
  if (read_positive_option("-cbs", "-cbs option needs positive integer -- ignored", value) >= 0 &&
      value > 0) {
    gradient_structure::set_CMPDIF_BUFFER_SIZE(value);
  }
  value = 0;
  if (read_positive_option("-gbs", "-gbs option needs positive integer -- ignored", value) >= 0 &&
      value > 0) {
    // One gradient-stack entry takes 40 bytes.
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(value / 40);
  }
  workspace_ = std::make_unique<gradient_structure>(array_memory_size);
}

function_minimizer::~function_minimizer() = default;
