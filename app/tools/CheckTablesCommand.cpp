/*
 * Runs the table checks over a content folder, prints each problem found and a closing summary,
 * and turns the outcome into an exit code.
 */
#include "app/tools/CheckTablesCommand.h"

#include "game/tables/ShippedTables.h"
#include "app/tools/TableChecker.h"

namespace app {

int RunCheckTables(const std::filesystem::path& contentDir, std::ostream& out) {
  const std::vector<game::TableProblem> problems = game::CheckTables(contentDir);
  for (const game::TableProblem& problem : problems) out << game::FormatProblem(problem) << '\n';
  // Counts the tables the game ships, not the files present in the folder.
  const size_t tables = game::ShippedTables().size();
  if (problems.empty()) {
    out << "check-tables: " << tables << " tables in " << contentDir.string() << " are fine\n";
    return 0;
  }
  out << "check-tables: " << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " in "
      << contentDir.string() << '\n';
  return 1;
}

}  // namespace app
