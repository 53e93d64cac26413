#include "cli/commands.h"

namespace orvanel::cli {

void add_report_commands(CLI::App& /*app*/) {}

}  // namespace orvanel::cli
