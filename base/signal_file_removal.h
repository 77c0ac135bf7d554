#pragma once

#include <string>

// Files that must not outlive the process even when a signal ends it: SIGTERM (a batch
// system's stop), SIGHUP (the session closed) or SIGPIPE (the reader of standard output gone).
// On such a signal the registered files are removed (and registered appended files cut back)
// and the signal then ends the process with its usual status. A signal that the process inherited
// as ignored stays ignored.
//
// The handler may only make async-signal-safe calls, so each name is copied into storage
// prepared in advance when it is registered; removal in the handler is a plain unlink.

// Registers a file for removal on the signals; installs the handlers on first use. A name
// that cannot be kept (too long, or every slot in use) is left out, and so is its file.
void remove_on_ending_signal(const std::string& path);

// Takes a file off the list, once it has been removed by the normal path.
void keep_on_ending_signal(const std::string& path);

// A file open for appending, by its descriptor, that the signals cut back to size; one that
// cannot be kept (every slot in use) is left out. Taken off before the descriptor is closed,
// so that a signal never cuts a file that reuses the number.
void cut_back_on_ending_signal(int descriptor, long long size);
void keep_size_on_ending_signal(int descriptor);

// Removes the registered files and cuts back the registered appended ones; async-signal-safe,
// for the other handlers that end the process (the console interrupt, the fatal signals).
void clean_up_registered_files();
