#pragma once

#include <filesystem>
#include <ostream>

namespace app {

// `march-fire check-tables [--content DIR]`: prints every problem of the
// shipped tables as "file:line:cell: message", then a summary line. Returns
// the exit code: 0 when the tables are clean, 1 when anything was found.
int RunCheckTables(const std::filesystem::path& contentDir, std::ostream& out);

}  // namespace app
