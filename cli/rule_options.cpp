#include "cli/rule_options.h"

#include <string>

#include "base/error.h"
#include "base/file_system.h"
#include "cli/commands.h"

namespace orvanel::cli {

namespace {

// The options that set a rule, and the name the rule is stored under.
struct RuleOption {
  const char* flag;
  const char* rule;
};
constexpr RuleOption RULE_OPTIONS[] = {{"--koota-tables", KOOTA_TABLES_KEY},
                                       {"--tradition", MATCHING_TRADITION_KEY},
                                       {"--year-days", DASHA_YEAR_DAYS_KEY},
                                       {"--sandhi-months", DASHA_SANDHI_MONTHS_KEY}};

MatchRules stored_rules(Database& db) {
  return match_rules_from([&](const char* name) { return read_setting(db, name); });
}

MatchRules with_options(MatchRules rules, const CLI::App& command) {
  for (const RuleOption& option : RULE_OPTIONS) {
    const CLI::Option* given = command.get_option_no_throw(option.flag);
    if (given == nullptr || given->count() == 0) continue;
    // Read as its option's type: "012" months is the rule's "12".
    const std::string text = option.rule == std::string_view(DASHA_SANDHI_MONTHS_KEY)
                                 ? std::to_string(given->as<int>())
                                 : given->as<std::string>();
    if (!set_rule(rules, option.rule, text)) {
      throw Error(std::string(option.flag) + " " + text + " is not one of its values");
    }
  }
  return rules;
}

}  // namespace

MatchRules command_rules(const CLI::App& command, const std::string& db_path) {
  if (!path_exists(db_path)) return with_options({}, command);
  Database db = open_cli_database(db_path);
  return with_options(stored_rules(db), command);
}

MatchRules command_rules(const CLI::App& command, Database& db) {
  return with_options(stored_rules(db), command);
}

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
