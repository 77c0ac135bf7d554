#pragma once

// Opens the data file, the log file and the initial parameter files into the streams of
// ad_comm, choosing each name from program_name and the options "-ind", "-binp" and "-ainp".
// A named parameter file that cannot be opened, or one under its default name that exists but
// cannot be opened, ends the process with exit code 1. Every failed open is followed by the
// reason on the error stream.
void open_input_files();
