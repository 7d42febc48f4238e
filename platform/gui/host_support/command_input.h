// Lines a controlling process writes to a host's standard input, read
// without waiting, so that a host driving an editor window can also obey
// commands such as "quit".
#pragma once

#include <string>

// True and one line (without its newline) when a whole line is ready; false
// at once otherwise, also at end of input. UI thread.
bool readCommandLine(std::string& line);
