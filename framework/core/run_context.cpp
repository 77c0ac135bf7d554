#include "framework/core/run_context.h"

#include <iostream>

#include "base/hooks.h"

run_context::run_context() : enclosing_(installed_) {
  installed_ = this;
}

run_context::~run_context() {
  installed_ = enclosing_;
}

void run_context::report_missing_context() {
  std::cerr << "Internal error: no run context is installed\n";
  fatal_exit(1);
}

sd_registry_table& sd_registry() {
  return run_context::current().sd_registry;
}
sd_registry_table& sd_sample_registry() {
  return run_context::current().sd_sample_registry;
}
