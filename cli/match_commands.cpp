#include "cli/commands.h"

namespace orvanel::cli {

void add_match_commands(CLI::App& /*app*/) {}

}  // namespace orvanel::cli
