#include "cli/rule_options.h"

#include "base/error.h"

namespace orvanel::cli {

void add_rule_option(CLI::App& command, std::vector<std::string>& texts, const std::string& names) {
  command.add_option("--rule", texts, "A rule setting as NAME=VALUE (repeatable): " + names)
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
}

std::map<std::string, std::string> parse_rule_texts(const std::vector<std::string>& texts) {
  std::map<std::string, std::string> rules;
  for (const std::string& text : texts) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
      throw Error("--rule \"" + text + "\" is not written NAME=VALUE.");
    }
    const std::string name = text.substr(0, equals);
    if (!rules.emplace(name, text.substr(equals + 1)).second) {
      throw Error("--rule " + name + " is given twice.");
    }
  }
  return rules;
}

}  // namespace orvanel::cli
