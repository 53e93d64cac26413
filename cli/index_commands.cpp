#include "cli/commands.h"

namespace orvanel::cli {

void add_index_commands(CLI::App& /*app*/) {}

}  // namespace orvanel::cli
