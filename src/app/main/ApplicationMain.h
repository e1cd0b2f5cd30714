#pragma once

// The application's whole life, as the executable's main() runs it: sets the application
// up, launches it and runs its event loop until it quits.
namespace ApplicationMain {

// `argc` and `argv` are main()'s own; they must outlive the call.
int run(int &argc, char **argv);

} // namespace ApplicationMain
