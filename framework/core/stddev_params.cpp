#include "framework/core/stddev_params.h"

#include <iostream>

#include "ad/derivatives.h"
#include "base/hooks.h"

void sd_registry_table::add(stddev_params* object) {
  if (count_ >= capacity) {
    std::cerr << "This version of Zorvik only supports " << capacity << '\n';
    fatal_exit(1);
  }
  objects_[count_++] = object;
}

void stddev_params::register_in_sd_registry() {
  sd_registry().add(this);
}
void stddev_params::register_in_sample_registry() {
  sd_sample_registry().add(this);
}

param_stddev_number::param_stddev_number() {
  register_in_sd_registry();
  register_in_sample_registry();
}

void param_stddev_number::declare_dependent() const {
  add_dependent_variable(*this);
}

void param_stddev_number::copy_value(dvector& v, int& index) const {
  v(index++) = value();
}

void param_stddev_number::store_value(const dvector& v, int& index) {
  stored_value_ = v(++index);
}

void assign_sd_offsets() {
  int offset = 1;
  int next_sample = 0;
  for (int i = 0; i < sd_registry().size() && next_sample < sd_sample_registry().size(); ++i) {
    stddev_params& object = sd_registry().object(i);
    if (&object == &sd_sample_registry().object(next_sample)) {
      object.set_sd_offset(offset);
      ++next_sample;
    }
    offset += object.size();
  }
}

int sd_total_size() {
  int total = 0;
  for (int i = 0; i < sd_registry().size(); ++i) total += sd_registry().object(i).size();
  return total;
}

ivector sd_sample_offsets() {
  ivector offsets(1, sd_sample_registry().size());
  for (int i = 0; i < sd_sample_registry().size(); ++i) {
    offsets(i + 1) = sd_sample_registry().object(i).sd_offset();
  }
  return offsets;
}

void copy_sd_values(sd_registry_table& registry, dvector& v) {
  int index = v.indexmin();
  for (int i = 0; i < registry.size(); ++i) registry.object(i).copy_value(v, index);
}

void store_sd_values(const dvector& v) {
  int index = v.indexmin() - 1;
  for (int i = 0; i < sd_registry().size(); ++i) sd_registry().object(i).store_value(v, index);
}
