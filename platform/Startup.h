#pragma once

#include <functional>

// Makes the QApplication from the program's name alone, so that none of Qt's own
// command-line options (-reverse, -qwindowtitle, ...) is read, and runs body in it; returns
// body's result. When no display can be opened, says so in one line on stderr and ends the
// process with exit code 1 instead of Qt's abort.
int RunApplication(char *programName, const std::function<int()> &body);
