#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

#include "match/match_rules.h"

// --rule NAME=VALUE, repeatable: one reading for every command that takes
// rule settings. Which names and values exist is for the rules' own library
// to say; this only splits the texts.
namespace orvanel::cli {

void add_rule_option(CLI::App& command, std::vector<std::string>& texts, const std::string& names);

// --rule for the rules of matching (see command_rules, which reads it).
void add_match_rule_option(CLI::App& command, std::vector<std::string>& texts);
// "koota_tables, matching_tradition, ...": every rule of matching.
std::string joined_rule_names();

// Each text as a name and a value. Throws orvanel::Error for a text with no
// "=" or an empty name, and a name given twice; an empty value is left for
// the rule to refuse with its choices.
std::map<std::string, std::string> parse_rule_texts(const std::vector<std::string>& texts);

}  // namespace orvanel::cli
