/*
 * Settles the match rules a command runs with, layer upon layer: the defaults, the values stored
 * in the database, the older options with a flag of their own, and last --rule. Each layer
 * overwrites the one before it. Only options really given on the command line count, so the parsed
 * command is asked and not the variables its options fill. The --rule option itself is also
 * registered and split here, and a bad name or value ends in an Error.
 */
#include "cli/rule_options.h"

#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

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
// A command need not have all of these: the lookup gives null for a missing option, and it is
// skipped. A row added here is covered both when rules are set and when warnings are held back.
constexpr RuleOption RULE_OPTIONS[] = {{"--koota-tables", KOOTA_TABLES_KEY},
                                       {"--tradition", MATCHING_TRADITION_KEY},
                                       {"--year-days", DASHA_YEAR_DAYS_KEY},
                                       {"--sandhi-months", DASHA_SANDHI_MONTHS_KEY}};

// The rules the command line sets, whatever is stored for them.
std::set<std::string, std::less<>> rules_given(const CLI::App& command) {
  std::set<std::string, std::less<>> names;
  for (const RuleOption& option : RULE_OPTIONS) {
    const CLI::Option* given = command.get_option_no_throw(option.flag);
    // An option left at its default has a count of 0 and so does not hide a stored value.
    if (given != nullptr && given->count() > 0) names.insert(option.rule);
  }
  const CLI::Option* given = command.get_option_no_throw("--rule");
  if (given != nullptr && given->count() > 0) {
    for (const auto& entry : parse_rule_texts(given->as<std::vector<std::string>>())) {
      names.insert(entry.first);
    }
  }
  return names;
}

// A stored value this version does not know is said, never used silently,
// unless the command line sets that rule anyway.
MatchRules stored_rules(Database& db, const CLI::App& command) {
  std::vector<RuleSetting> unknown;
  const MatchRules rules =
      match_rules_from([&](const char* name) { return read_setting(db, name); }, &unknown);
  const auto overridden = rules_given(command);
  // With an unknown value stored for matching_tradition, a run with --tradition south says
  // nothing, as that value is replaced anyway.
  for (const RuleSetting& setting : unknown) {
    if (overridden.contains(setting.name)) continue;
    // Goes to standard error, so JSON on standard output stays readable by programs.
    std::cerr << escaped_text_for_terminal(unknown_rule_text(setting)) << '\n';
  }
  return rules;
}

// Every --rule of a match rule, after the older options.
void apply_rule_texts(MatchRules& rules, const CLI::App& command) {
  const CLI::Option* given = command.get_option_no_throw("--rule");
  if (given == nullptr || given->count() == 0) return;
  for (const auto& [name, value] : parse_rule_texts(given->as<std::vector<std::string>>())) {
    // The name is looked up before the value is tried, so a wrong name is answered with the list
    // of names and a wrong value with that rule's choices.
    const std::optional<std::string_view> choices = rule_choices(name);
    if (!choices) {
      throw Error("--rule " + name + " is not a rule. The rules are: " + joined_rule_names() + ".");
    }
    if (!set_rule(rules, name, value)) {
      throw Error("--rule " + name + "=" + value +
                  " is none of its values: " + std::string(*choices) + ".");
    }
  }
}

// Works on its own copy of the rules. --rule is applied last, so "--tradition south --rule
// matching_tradition=both" gives both.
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
  apply_rule_texts(rules, command);
  return rules;
}

}  // namespace

// A missing database is no error here: nothing is stored, and the options are laid over default
// rules.
MatchRules command_rules(const CLI::App& command, const std::string& db_path) {
  if (!path_exists(db_path)) return with_options({}, command);
  Database db = open_cli_database(db_path);
  return with_options(stored_rules(db, command), command);
}

// For a command that has its database open already, as rank does.
MatchRules command_rules(const CLI::App& command, Database& db) {
  return with_options(stored_rules(db, command), command);
}

std::string joined_rule_names() {
  std::string names;
  for (const std::string_view name : rule_names()) {
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

void add_match_rule_option(CLI::App& command, std::vector<std::string>& texts) {
  add_rule_option(command, texts, joined_rule_names());
}

void add_rule_option(CLI::App& command, std::vector<std::string>& texts, const std::string& names) {
  // Without allow_extra_args(false) a vector option would also take the arguments after its first
  // value, such as a chart path; now each --rule takes one text.
  command.add_option("--rule", texts, "A rule setting as NAME=VALUE (repeatable): " + names)
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
}

std::map<std::string, std::string> parse_rule_texts(const std::vector<std::string>& texts) {
  // Callers get the rules in order of name, not as typed. That changes nothing in the outcome, as
  // no name can occur twice.
  std::map<std::string, std::string> rules;
  for (const std::string& text : texts) {
    // Split at the first "=" only: "a=b=c" is the name "a" with the value "b=c".
    const std::size_t equals = text.find('=');
    // An empty value goes on, to be refused with the rule's choices.
    if (equals == std::string::npos || equals == 0) {
      throw Error("--rule \"" + text + "\" is not written NAME=VALUE.");
    }
    const std::string name = text.substr(0, equals);
    // emplace leaves an existing entry alone and reports false, which is how a repeated name is
    // noticed.
    if (!rules.emplace(name, text.substr(equals + 1)).second) {
      throw Error("--rule " + name + " is given twice.");
    }
  }
  return rules;
}

}  // namespace orvanel::cli
