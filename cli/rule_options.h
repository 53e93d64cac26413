#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

// --rule NAME=VALUE, repeatable: one reading for every command that takes
// rule settings. Which names and values exist is for the rules' own library
// to say; this only splits the texts.
namespace orvanel::cli {

void add_rule_option(CLI::App& command, std::vector<std::string>& texts, const std::string& names);

// Each text as a name and a value. Throws orvanel::Error for a text with no
// "=", an empty name or value, and a name given twice.
std::map<std::string, std::string> parse_rule_texts(const std::vector<std::string>& texts);

}  // namespace orvanel::cli
