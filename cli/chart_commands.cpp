#include "cli/commands.h"

namespace orvanel::cli {

void add_chart_commands(CLI::App& /*app*/) {}

}  // namespace orvanel::cli
