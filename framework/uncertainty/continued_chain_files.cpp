#include "framework/uncertainty/continued_chain_files.h"

#include <iostream>

#include "framework/uncertainty/saved_chain.h"

continued_chain_files::continued_chain_files(bool continuing) {
  if (continuing) files_.emplace();
}

void continued_chain_files::finish(saved_chain_writer* saved) {
  if (!files_) {
    if (saved != nullptr) saved->close();
    return;
  }
  if (saved != nullptr) {
    if (files_->intact()) {
      saved->close();
    } else {
      saved->abandon();
    }
  }
  if (files_->publish()) return;
  std::cerr << "The chain was not continued: the files of the earlier chain are kept as they were";
  if (saved != nullptr) std::cerr << ", and " << saved_chain_name() << " is cut back to its states";
  std::cerr << '\n';
}
