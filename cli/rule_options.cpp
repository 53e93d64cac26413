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

}  // namespace orvanel::cli
