#include "framework/core/startup_files.h"

#include "base/text_output_file.h"

void open_startup_files() {
  static text_output_file variance_file("variance");
  static text_output_file eigenvector_report("eigv.rpt");
}
