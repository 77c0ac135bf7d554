#pragma once

// The cores this process may run on: those of its CPU affinity mask, which a batch system's
// allocation or taskset narrows, not all the machine has. At least 1.
int usable_cores();
