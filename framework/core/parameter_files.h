#pragma once

// Writes the values of every registered parameter, active or not, to the phase's text file
// (program_name + ".par" in the last phase, ".p01", ".p02", ... before it) and binary file
// (".bar", ".b01", ...). The text file reads back as an initial parameter file, its header
// and names being comments; the binary file holds one little-endian double per parameter.
// A file that cannot be created or fully written is reported on the error stream, and one
// written short is removed; the run goes on.
void write_parameter_files(double objective_value, double largest_gradient_magnitude);
