#pragma once

// Opens the data file, the log file and the initial parameter files into the streams of
// ad_comm, choosing each name from program_name and the options "-ind", "-binp" and "-ainp".
// A named parameter file that cannot be opened ends the process with exit code 1.
void open_input_files();
