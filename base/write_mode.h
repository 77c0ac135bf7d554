#pragma once

// How an output file is opened: created or emptied, or extended at its end.
enum class write_mode { truncate, append };
