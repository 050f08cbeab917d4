#pragma once
// The launcher's command line, read before anything needs a display: the launcher itself takes no
// arguments; --help and --version answer on standard output and end the process, anything else is
// refused with a one-line error.
namespace CommandLine {
// Handles argv before the QApplication exists. Returns -1 when the launcher is to run normally,
// otherwise the exit code the process ends with (0 after --help or --version, 2 for anything else).
int handle(int argc, char* argv[]);

// Chromium refuses to start as root with its sandbox on. As root the sandbox is turned off, with a
// one-line warning on standard error; for any other user nothing changes.
void allowRootWithoutSandbox();
} // namespace CommandLine
