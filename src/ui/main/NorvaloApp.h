#pragma once
// The desktop program's start-up and shut-down.
namespace norvalo {

// Brings the program up, runs its event loop and takes it down again; the process's exit code.
int RunNorvalo(int argc, char** argv);

}  // namespace norvalo
