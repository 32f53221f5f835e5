#pragma once

namespace app {

// Runs the march-fire command line and returns the process exit code.
int RunApp(int argc, char** argv);

}  // namespace app
