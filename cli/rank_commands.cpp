/*
 * Adds the rank subcommand and runs it once the command line is parsed. The chosen chart is
 * computed, the index database opened, the match rules settled from both the database and the
 * command line, and rank_partners does the scoring. The ranking goes first to the CSV file, if one
 * is asked for, and then to standard output as one JSON object or a text table. Both printers get
 * the same ranking, the rules it was made with, and the number of rows to show, which must not
 * exceed the rows held.
 */
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/numbers.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/rule_options.h"
#include "cli/text_output.h"
#include "index/database.h"
#include "index/search.h"
#include "index/search_fields.h"
#include "match/indicators.h"
#include "match/match_rules.h"
#include "rank/partner_ranking.h"
#include "rank/ranking_csv.h"

namespace orvanel::cli {

namespace {

// The parser writes into these members, so the object has to live until the command has run.
// koota_tables and rules are only storage for the parser: run_rank gets its rules through
// command_rules, which asks the parsed command and so can tell a given option from a default.
struct RankOptions {
  std::string chart;
  std::string side;
  SearchFilters filters;
  std::string db = DB_NAME;
  // Unset means no limit. The check on --limit refuses zero, so a set value is at least 1.
  std::optional<std::size_t> limit;
  bool json = false;
  std::string koota_tables = "classical";
  std::string csv;                 // where to write the whole ranking as CSV; none when empty
  std::vector<std::string> rules;  // --rule NAME=VALUE
};

// Written entry by entry, so that a long ranking is never held twice.
// Paths need not be valid UTF-8; such bytes are replaced rather than failing.
void print_json(const RankOptions& o, const MatchRules& rules, const PartnerRanking& ranking,
                std::size_t shown) {
  // Indent -1 keeps each value on one line. A plain string becomes a JSON value first, so its
  // quotes and escapes come from the library as well.
  const auto text = [](const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  std::cout << "{\"chart\":" << text(o.chart) << ",\"as\":" << text(o.side)
            << ",\"pool\":" << ranking.pool << ",\"ranking\":[";
  for (std::size_t i = 0; i < shown; ++i) {
    const RankedPartner& p = ranking.ranked[i];
    nlohmann::ordered_json entry;
    entry["fullpath"] = p.fullpath;
    // Present only when the path is not valid UTF-8: "fullpath" then has replaced bytes and no
    // longer names the file exactly.
    if (auto bytes = escaped_bytes(p.fullpath)) entry["fullpath_bytes"] = *bytes;
    entry["filename"] = p.filename;
    entry["place"] = p.place;
    entry["country"] = p.country;
    entry["date"] = birth_date_text(p.born);
    entry["ashtakoota_total"] = p.ashtakoota_total.value;
    entry["nakshatra_score"] = p.nakshatra_score;
    entry["navamsa_score"] = p.navamsa_score;
    // True for PRESENT alone; any other state is written as false.
    entry["mangal_boy"] = p.boy_mangal == MangalDosha::PRESENT;
    entry["mangal_girl"] = p.girl_mangal == MangalDosha::PRESENT;
    entry["final_score"] = p.final_score;  // written as the shortest text of the exact double
    entry["assessment"] = p.assessment;
    entry["porutham_agreed"] = p.porutham.agreed;
    entry["porutham_grave_fault"] = p.porutham.grave_fault;
    // The comma goes before every entry but the first, so the array stays valid with no entries or
    // just one.
    std::cout << (i == 0 ? "" : ",") << text(entry);
  }
  std::cout << "],\"failed\":[";
  // The failed charts are listed in full; --limit does not shorten them.
  for (std::size_t i = 0; i < ranking.failed.size(); ++i) {
    const UnrankedChart& f = ranking.failed[i];
    nlohmann::ordered_json entry = {{"fullpath", f.fullpath}};
    if (auto bytes = escaped_bytes(f.fullpath)) entry["fullpath_bytes"] = *bytes;
    entry["error"] = f.error;
    std::cout << (i == 0 ? "" : ",") << text(entry);
  }
  // Made an object at the start, since a default JSON value would print as null, not {}, if there
  // were no settings.
  nlohmann::ordered_json stored = nlohmann::ordered_json::object();
  for (const RuleSetting& rule : rule_settings(rules)) stored[rule.name] = rule.value;
  std::cout << "],\"rules\":" << text(stored) << "}\n";
}

// The verdict without its explanation: "VERY GOOD MATCH".
std::string_view verdict(std::string_view assessment) {
  // In "VERY GOOD MATCH - ..." the separator is found at 15, which keeps the first 15 characters.
  // Without a separator find gives npos and the whole text stays. The result points into the
  // caller's string and must not outlive it.
  return assessment.substr(0, assessment.find(" - "));
}

// Every row is built before the first is printed, because a column's width depends on all its
// cells.
void print_table(const RankOptions& o, const MatchRules& rules, const PartnerRanking& ranking,
                 std::size_t shown) {
  std::cout << "Partners for " << escaped_for_terminal(o.chart) << " as the " << o.side << ": "
            << ranking.pool << " in the pool, " << ranking.ranked_count << " ranked";
  // Compared with ranked_count and not ranked.size(): run_rank may have asked for only the best
  // rows to be kept, and then the vector is shorter than the number ranked.
  if (shown < ranking.ranked_count) std::cout << " (the best " << shown << " shown)";
  std::cout << ", " << ranking.failed.size() << " not ranked\n";
  if (const std::string line = rules_line(rules); !line.empty()) std::cout << line << '\n';

  // The last column, the path, is left unpadded.
  enum Align { LEFT, RIGHT };
  // The order and number of these columns must match the cells pushed for each partner below. Both
  // widths and the alignment are looked up by cell index, so an extra cell would read past their
  // ends.
  const std::vector<std::pair<std::string, Align>> header = {
      {"Rank", RIGHT},      {"Score", RIGHT},   {"Assessment", LEFT}, {"Ashtakoota", RIGHT},
      {"Nakshatra", RIGHT}, {"Navamsa", RIGHT}, {"Porutham", LEFT},   {"Mangal B/G", LEFT},
      {"Born", LEFT},       {"Place", LEFT},    {"Country", LEFT},    {"File", LEFT}};
  std::vector<std::vector<std::string>> rows;
  rows.reserve(shown + 1);
  std::vector<std::string> titles;
  for (const auto& [title, align] : header) titles.push_back(title);
  rows.push_back(std::move(titles));
  for (std::size_t i = 0; i < shown; ++i) {
    const RankedPartner& p = ranking.ranked[i];
    // The rank is the position plus one, so partners with equal scores still get different
    // numbers.
    rows.push_back({format_integer(static_cast<std::int64_t>(i + 1)),
                    format_one_decimal(p.final_score), std::string(verdict(p.assessment)),
                    ashtakoota_text(p.ashtakoota_total), format_one_decimal(p.nakshatra_score),
                    format_integer(p.navamsa_score), porutham_text(p.porutham),
                    std::string(mangal_dosha_text(p.boy_mangal)) + " / " +
                        std::string(mangal_dosha_text(p.girl_mangal)),
                    birth_date_text(p.born), p.place, p.country, p.fullpath});
    // What the files say is shown escaped, and no cell but the path wider
    // than a column may be: one long place would pad every row to its width.
    std::vector<std::string>& row = rows.back();
    // Escaping comes before cutting because it lengthens the text: one tab byte becomes the two
    // characters "\t". In the other order a cell could end up wider than the limit.
    for (std::size_t c = 0; c < row.size(); ++c) {
      row[c] = escaped_for_terminal(row[c]);
      if (c + 1 < row.size()) row[c] = cut_to_width(row[c]);
    }
  }
  // Counted in characters as shown, not in bytes. The titles are the first row, so a column is at
  // least as wide as its title.
  std::vector<std::size_t> widths(header.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], shown_width(row[c]));
    }
  }
  // With nothing to show, the summary stands alone without a row of titles.
  if (shown > 0) {
    std::cout << '\n';
    for (const auto& row : rows) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        // Never below zero, as the width is the largest of its column. In a Rank column 4 wide,
        // "7" gets three spaces, put in front because the column is right-aligned.
        const std::string padding(widths[c] - shown_width(row[c]), ' ');
        if (c > 0) line += "  ";
        if (c + 1 == row.size()) {
          line += row[c];
        } else if (header[c].second == RIGHT) {
          line += padding + row[c];
        } else {
          line += row[c] + padding;
        }
      }
      std::cout << line << '\n';
    }
  }
  if (!ranking.failed.empty()) {
    std::cout << "\nNot ranked:\n";
    for (const UnrankedChart& f : ranking.failed) {
      // The reading errors begin with the path already.
      std::cout << "  "
                << escaped_for_terminal((f.error.starts_with(f.fullpath) ? "" : f.fullpath + ": ") +
                                        f.error)
                << '\n';
    }
  }
}

void run_rank(const RankOptions& o, const CLI::App& command) {
  // Declared outside the lambda that fills it, because the printers need the same rules
  // afterwards.
  MatchRules rules;
  const PartnerRanking ranking = or_fail([&] {
    // Computed before the database is opened, so a fault in the chart is met first.
    const PersonChart chosen = compute_person_chart(o.chart);
    Database db = open_existing_cli_database(o.db);
    rules = command_rules(command, db);
    // The CSV file holds the whole ranking; without it only the best shown are kept.
    return rank_partners(db, chosen, o.side == "boy" ? Side::BOY : Side::GIRL, o.filters, {}, rules,
                         o.csv.empty() ? o.limit.value_or(SIZE_MAX) : SIZE_MAX);
  });
  // Writes all of ranking.ranked: --limit cuts only what is printed.
  if (!o.csv.empty()) {
    or_fail([&] {
      replace_file(o.csv, [&](const FilePieces& put) { write_ranking_csv(ranking.ranked, put); });
    });
  }
  // Keeps the printers inside the vector. With 300 held and --limit 20 it is 20, with 12 held it
  // is 12, and without a limit it is all of them.
  const std::size_t shown =
      std::min(ranking.ranked.size(), o.limit.value_or(ranking.ranked.size()));
  if (o.json) {
    print_json(o, rules, ranking, shown);
  } else {
    print_table(o, rules, ranking, shown);
  }
}

}  // namespace

void add_rank_commands(CLI::App& app) {
  // Shared with the callback below, which keeps it alive after this function returns; the options
  // hold references into it.
  auto rank = std::make_shared<RankOptions>();
  CLI::App* cmd = app.add_subcommand(
      "rank", "Match a chart against every chart of the index (or of a search), best first");
  cmd->add_option("CHART", rank->chart, "The chosen chart file (.jhd)")->required();
  // The check matters beyond the help text: run_rank takes any side but "boy" as the girl's.
  cmd->add_option("--as", rank->side, "The chosen chart's side; every candidate takes the other")
      ->required()
      ->check(CLI::IsMember({"boy", "girl"}));
  cmd->add_option("--db", rank->db, "Index database file")->capture_default_str();
  // One option for each search field, bound to its filter through a pointer to member, so a field
  // added to the table gets its flag here.
  for (const SearchField& field : SEARCH_FIELDS) {
    // Taken exactly as given: white space and leading dashes are part of the text.
    cmd->add_option(field.cli_flag, rank->filters.*field.member, field.help)->expected(0, 1);
  }
  cmd->add_option("--limit", rank->limit, "Show only the best N")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // At most 18 digits always fit in 64 bits. "-5" and "2.5" fail the digit test, "000"
            // the last one. An empty string returned from a validator means the text is accepted.
            const bool whole = !text.empty() && text.size() <= 18 &&
                               text.find_first_not_of("0123456789") == std::string::npos &&
                               text.find_first_not_of('0') != std::string::npos;
            return whole ? std::string() : "give a whole number of 1 or more, as --limit 20";
          },
          "N"));
  cmd->add_flag("--json", rank->json, "Print the ranking as one JSON object");
  add_koota_tables_option(cmd, rank->koota_tables);
  add_match_rule_option(*cmd, rank->rules);
  cmd->add_option("--csv", rank->csv,
                  "Also write the whole ranking to FILE as CSV, as the window's Save as CSV does")
      ->type_name("FILE");
  cmd->callback([rank, cmd]() { run_rank(*rank, *cmd); });
}

}  // namespace orvanel::cli
