#pragma once

#include "ad/named.h"
#include "base/adstring.h"
#include "linalg/dvector.h"

// A quantity reported with a standard deviation. Every one is entered in the report
// registry and in the sampler's registry, at the same position.
class stddev_params {
 public:
  virtual ~stddev_params() = default;
  virtual void set_sd_offset(int) {}
  virtual int sd_offset() const { return 0; }
  virtual int size() const = 0;
  // Declares the current value as the next dependent variable of the recording.
  virtual void declare_dependent() const = 0;
  // v[index] <- value, then index advances.
  virtual void copy_value(dvector& v, int& index) const = 0;
  // index advances, then the stored double <- v[index].
  virtual void store_value(const dvector& v, int& index) = 0;
  virtual const adstring& label() const = 0;
  void register_in_sd_registry();
  void register_in_sample_registry();
};

class param_stddev_number : public named_dvariable, public stddev_params {
 public:
  using named_dvariable::operator=;
  param_stddev_number();

  void allocate(const char* name) { named_dvariable::allocate(name); }

  void set_sd_offset(int offset) override { sd_offset_ = offset; }
  int sd_offset() const override { return sd_offset_; }
  int size() const override { return 1; }
  void declare_dependent() const override;
  void copy_value(dvector& v, int& index) const override;
  void store_value(const dvector& v, int& index) override;
  const adstring& label() const override { return named_dvariable::label(); }
  double stored_value() const { return stored_value_; }

 private:
  int sd_offset_ = 0;
  double stored_value_ = 0.0;
};

// A table of quantities with standard deviations, in declaration order.
class sd_registry_table {
 public:
  static constexpr int capacity = 150;
  void add(stddev_params* object);
  int size() const { return count_; }
  stddev_params& object(int i) { return *objects_[i]; }
  void clear() { count_ = 0; }

 private:
  stddev_params* objects_[capacity] = {};
  int count_ = 0;
};

// The installed run context's tables: every reported quantity, and those the sampler stores.
sd_registry_table& sd_registry();
sd_registry_table& sd_sample_registry();

// Gives the sampled quantities their offsets in the list of all reported values, from 1.
void assign_sd_offsets();
int sd_total_size();
ivector sd_sample_offsets();
void copy_sd_values(sd_registry_table& registry, dvector& v);
void store_sd_values(const dvector& v);
