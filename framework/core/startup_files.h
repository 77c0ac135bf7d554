#pragma once

// Creates (or empties) the files "variance" and "eigv.rpt" in the current directory and
// keeps them open until the process ends. main() calls it before anything else.
void open_startup_files();
