#include <string>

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

MatchRules stored_rules(const std::string& db_path) {
  if (!path_exists(db_path)) return {};
  Database db = open_cli_database(db_path);
  return match_rules_from([&](const char* name) { return read_setting(db, name); });
}

}  // namespace

MatchRules command_rules(const CLI::App& command, const std::string& db_path) {
  MatchRules rules = stored_rules(db_path);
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

}  // namespace orvanel::cli
