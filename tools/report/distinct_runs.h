#pragma once

#include <filesystem>
#include <vector>

#include "tools/report/run_files.h"

// Pooled chains must be different chains: one chain given twice would pass for agreement
// between chains. Each check is an input_error naming both.

// Refuses directories that are one directory under two names ("c1", "c1/", "./c1", a link).
void refuse_repeated_directories(const std::vector<std::filesystem::path>& directories);

// Refuses saved chains with the same content (SHA-256), as a copied directory has.
void refuse_repeated_chains(const std::vector<run_files>& runs);
