#pragma once

#include <optional>

#include "base/replaced_together.h"

class saved_chain_writer;

// The files of a chain continued with -mcr ("sims", ".mc2", ".hst", ".ecm", ".mca" and a new
// ".psv") replace those of the earlier chain together or not at all. When one of them, or the
// appended ".psv", cannot be written, the earlier files stay as they were and ".psv" is cut
// back to the earlier chain's states, so that the earlier chain can still be continued; a line
// on the error stream says so. A chain that is not continued writes its files in place.
//
// Made before the chain writes its first file; the files written in its time belong to the
// chain.
class continued_chain_files {
 public:
  explicit continued_chain_files(bool continuing);

  // Closes the saved states (null when none are saved) and replaces the earlier files, or
  // cuts the saved states back and keeps them.
  void finish(saved_chain_writer* saved);

 private:
  std::optional<replaced_together> files_;
};
