/*
 * Adds the import command, which turns a CSV file of birth details into chart files. The options
 * become rules, the table's columns are matched to birth fields, and each row is read into a
 * BirthRow that is either fit to import or held with a reason. Fit rows are written as charts and
 * indexed, held rows go to a file of their own, and the result is reported as text or JSON.
 * Options and columns are checked before anything is written, and a failure while writing is kept
 * until the report is out.
 */
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "atlas/atlas.h"
#include "atlas/data_folders.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/numbers.h"
#include "cli/commands.h"
#include "cli/text_output.h"
#include "import/birth_rows.h"
#include "import/csv_file.h"
#include "import/import_charts.h"

namespace orvanel::cli {

namespace {

// Filled in by the command line. An empty columns, century or default_time means that the option
// was not given, and the code below tests for just that.
struct ImportOptions {
  std::string file;
  std::string into;
  std::string columns;
  std::string date_order = "dmy";
  std::string century;
  std::string default_time;
  std::string db = DB_NAME;
  bool json = false;
  bool dry_run = false;
};

// Throws Error for a century or default time that can't be used. A date order other than mdy or
// ymd counts as dmy; the option's own check has refused other words by then.
ImportRules rules_of(const ImportOptions& o) {
  ImportRules rules;
  rules.date_order = o.date_order == "mdy"   ? DateOrder::MDY
                     : o.date_order == "ymd" ? DateOrder::YMD
                                             : DateOrder::DMY;
  if (!o.century.empty()) {
    const std::optional<std::int64_t> year = parse_whole_number(o.century);
    // 1900 passes, while 19 fails because 19 % 100 is 19. The test for a negative year is needed
    // on its own, since -100 % 100 is 0. The upper bound also keeps the cast to int from losing
    // digits.
    if (!year || *year < 0 || *year > 9900 || *year % 100 != 0) {
      throw Error(
          "--century takes the first year of a hundred, such as 1900 (\"90\" is then "
          "1990), not \"" +
          o.century + "\".");
    }
    rules.century = static_cast<int>(*year);
  }
  // Left unset when the option is missing, and a row without a time is then held instead of
  // imported.
  if (!o.default_time.empty()) {
    rules.default_time = read_clock_time(o.default_time);
    if (!rules.default_time) {
      throw Error("--default-time takes a time of day as HH:MM, not \"" + o.default_time + "\".");
    }
  }
  return rules;
}

// Names, headers and reasons can carry whatever the file held, so text from outside goes through
// here on its way to the terminal. The JSON gets the text unescaped, since dump does its own
// escaping.
std::string shown(std::string_view text) { return escaped_for_terminal(text); }

// Gives one line. Paths from the command line need not be valid UTF-8, and without the replace
// handler dump would throw on such bytes.
std::string json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Held rows are a normal result and leave the exit status at 0. Only a thrown Error makes the
// command fail.
void run_import(const ImportOptions& o) {
  const ImportRules rules = rules_of(o);
  const CsvTable table = read_csv_file(o.file);
  // For each birth field, holds the index of its header, or nothing when no column gives it.
  const ColumnChoice columns =
      o.columns.empty() ? find_columns(table.header) : choose_columns(table.header, o.columns);
  // Comes before the atlas is read and before any writing, so an unusable file costs little and
  // leaves no trace. It needs the rules because a default time can stand in for a missing time
  // column.
  check_columns(columns, rules);

  // Found from the program's own folder, so the command works from whatever folder it is run in.
  const PlaceData data = place_data_for(running_program_folder());
  const BirthRowReader reader(std::make_shared<const Atlas>(read_atlas(data.atlas_file)),
                              data.zoneinfo_folder, rules);
  std::vector<BirthRow> rows;
  rows.reserve(table.rows.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    rows.push_back(reader.read(table.header, table.rows[i], table.row_numbers[i], columns));
  }
  // Both lists point into `rows`, so `rows` must not grow or be reordered from here on. They keep
  // the file's order.
  std::vector<const BirthRow*> fit;
  std::vector<const BirthRow*> held;
  for (const BirthRow& row : rows) (row.held() ? held : fit).push_back(&row);

  // The paths the rows get (or would get).
  std::vector<ImportedChart> written;
  std::string failure;  // the row whose chart could not be written, ending the import
  // A dry run works out the paths but opens no database, because opening one would create it when
  // missing.
  if (o.dry_run) {
    ChartNamer namer(o.into);
    for (const BirthRow* row : fit)
      written.push_back({row->row_number, namer.next(row->chart.name), false, {}});
  } else if (!fit.empty()) {
    Database db = open_cli_database(o.db);
    ImportOutcome outcome = write_imported_charts(fit, o.into, db);
    written = std::move(outcome.written);
    // Kept and not thrown here, so that the held file is still written and the charts already made
    // are still reported.
    failure = std::move(outcome.failure);
  }
  std::string held_file;
  // Stays empty on a dry run or when nothing is held, and the reports below rely on that.
  if (!o.dry_run && !held.empty()) held_file = write_held_file(o.file, table, held);

  const std::vector<std::string> extra = note_columns(table.header, columns);
  if (o.json) {
    nlohmann::ordered_json out;
    out["file"] = o.file;
    out["encoding"] = encoding_name(table.encoding);
    out["byte_order_mark"] = table.byte_order_mark;
    out["delimiter"] = std::string(1, table.delimiter);
    nlohmann::ordered_json used = nlohmann::ordered_json::object();
    for (std::size_t f = 0; f < BIRTH_FIELD_COUNT; ++f) {
      if (columns[f]) used[field_key(BIRTH_FIELDS[f])] = table.header[*columns[f]];
    }
    out["columns"] = used;
    out["note_columns"] = extra;
    out["date_order"] = o.date_order;
    out["into"] = o.into;
    out["dry_run"] = o.dry_run;
    // An explicit array, so that an empty list prints as [] and not as null.
    nlohmann::ordered_json imported = nlohmann::ordered_json::array();
    // Runs over `written` and not `fit`: after a failure `written` can be the shorter one. Entry i
    // of each belongs to the same row.
    for (std::size_t i = 0; i < written.size(); ++i) {
      const BirthRow& row = *fit[i];
      // The chart counts longitude positive to the west and the JSON positive to the east, so
      // -80.25 comes out as 80.25. Subtracting from 0.0 instead of negating keeps a longitude of
      // zero from printing as -0.0.
      imported.push_back({{"row", row.row_number},
                          {"name", row.chart.name},
                          {"file", written[i].chart_path},
                          {"place", row.place_shown},
                          {"latitude", row.chart.lat},
                          {"longitude", 0.0 - row.chart.lon_west},
                          {"zone", row.zone_shown},
                          {"time_unknown", row.time_unknown},
                          {"indexed", written[i].indexed}});
      if (!written[i].problem.empty()) {
        imported.back()["problem"] = written[i].problem;
      }
    }
    out["imported"] = imported;
    nlohmann::ordered_json held_rows = nlohmann::ordered_json::array();
    for (const BirthRow* row : held) {
      nlohmann::ordered_json values = nlohmann::ordered_json::object();
      // A row can have more cells than the header, and a header cell can be empty. Such a cell is
      // keyed by its position counted from 1, so index 2 becomes "Column 3".
      for (std::size_t c = 0; c < row->cells.size(); ++c) {
        values[c < table.header.size() && !table.header[c].empty()
                   ? table.header[c]
                   : "Column " + std::to_string(c + 1)] = row->cells[c];
      }
      nlohmann::ordered_json entry = {
          {"row", row->row_number}, {"values", values}, {"reason", row->reason}};
      if (!row->candidates.empty()) {
        nlohmann::ordered_json candidates = nlohmann::ordered_json::array();
        for (const Place& place : row->candidates) candidates.push_back(place_label(place));
        entry["candidates"] = candidates;
      }
      // Gives both offsets the birth time could have had, so that the reader can put the right one
      // in a zone column.
      if (row->doubt) {
        entry["offsets"] = {format_utc_offset(row->doubt->offsets[0]),
                            format_utc_offset(row->doubt->offsets[1])};
      }
      held_rows.push_back(entry);
    }
    out["held"] = held_rows;
    out["held_file"] =
        held_file.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(held_file);
    if (!failure.empty()) out["failure"] = failure;
    std::cout << json_text(out) << '\n';
    // Thrown only after the JSON is printed, so a caller gets the whole document as well as the
    // failing exit status.
    if (!failure.empty()) throw Error(failure);
    return;
  }

  std::cout << "Read " << shown(o.file) << ": " << encoding_name(table.encoding)
            << (table.byte_order_mark ? " with a byte-order mark" : "") << ", "
            << (table.delimiter == ';' ? "semicolon" : "comma") << "-separated, "
            << table.rows.size() << (table.rows.size() == 1 ? " row" : " rows") << ".\n";
  std::string used;
  for (std::size_t f = 0; f < BIRTH_FIELD_COUNT; ++f) {
    if (!columns[f]) continue;
    used += std::string(used.empty() ? "" : ", ") + field_key(BIRTH_FIELDS[f]) + " from \"" +
            table.header[*columns[f]] + "\"";
  }
  std::cout << "Columns: " << shown(used);
  if (!extra.empty()) {
    std::string names;
    for (const std::string& name : extra) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    std::cout << "; into the note: " << shown(names);
  }
  std::cout << ".\n";
  std::cout << "All-number dates read "
            << (o.date_order == "mdy"   ? "month, day, year"
                : o.date_order == "ymd" ? "year, month, day"
                                        : "day, month, year")
            << " (--date-order " << o.date_order << ").\n";
  for (std::size_t i = 0; i < written.size(); ++i) {
    const BirthRow& row = *fit[i];
    std::cout << "Row " << row.row_number << ": " << shown(row.chart.name)
              << (o.dry_run ? " would be " : " -> ") << shown(written[i].chart_path) << " ("
              << shown(row.place_shown) << "; " << shown(row.zone_shown)
              << (row.time_unknown ? "; time not known" : "") << ")\n";
    if (!written[i].problem.empty()) {
      std::cout << "  But " << shown(written[i].problem) << "\n";
    }
  }
  for (const BirthRow* row : held) {
    // A row can be held without a name having been read; the brackets are then left out.
    const std::string name = row->chart.name.empty() ? std::string() : " (" + row->chart.name + ")";
    std::cout << "Held row " << row->row_number << shown(name) << ": " << shown(row->reason)
              << "\n";
  }
  const std::string charts = written.size() == 1 ? " chart" : " charts";
  if (o.dry_run) {
    std::cout << "Dry run: " << written.size() << charts << " would be imported into "
              << shown(o.into) << ", " << held.size() << " held; nothing was written.\n";
    return;
  }
  std::cout << "Imported " << written.size() << charts << " into " << shown(o.into) << "; held "
            << held.size() << ".\n";
  // The counts are printed first, so the user knows how many charts exist before reading why the
  // rest are missing.
  if (!failure.empty()) throw Error(failure + " The rows after it were not imported.");
  if (!held_file.empty()) {
    std::cout << "The held rows are in " << shown(held_file)
              << ", in the file's own columns: mend them and import that file.\n";
  }
}

}  // namespace

// The options are bound by reference to the fields of `o`, and parsing happens after this function
// returns. The callback's copy of the shared pointer is what keeps those fields alive until then.
void add_import_commands(CLI::App& app) {
  auto o = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import", "Write a .jhd chart for each row of a spreadsheet's CSV file of birth details");
  command->add_option("FILE", o->file, "The CSV file (comma or semicolon, UTF-8 or Windows-1252)")
      ->required();
  command->add_option("--into", o->into, "The folder the new charts go into")->required();
  command->add_option("--columns", o->columns,
                      "Which header each field is read from, as name=Name,date=DOB,time=TOB,"
                      "place=City (also state, country, latitude, longitude, zone); by default "
                      "found by the headers");
  // capture_default_str takes the value the field holds at this moment, so the help shows the
  // default set in ImportOptions.
  command
      ->add_option("--date-order", o->date_order,
                   "How an all-number date that doesn't start with its year is read")
      ->check(CLI::IsMember({"dmy", "mdy", "ymd"}))
      ->capture_default_str();
  command->add_option("--century", o->century,
                      "The first year of the hundred that two-digit years are in (1900: 90 is "
                      "1990); without it they are refused");
  command->add_option("--default-time", o->default_time,
                      "HH:MM taken for a row with no time of birth (its note says so); without "
                      "it such a row is held");
  command->add_option("--db", o->db, "The index database the charts are added to")
      ->capture_default_str();
  command->add_flag("--json", o->json, "Print what was done as JSON");
  command->add_flag("--dry-run", o->dry_run, "Write nothing; print what would be done");
  // An Error thrown anywhere in the import reaches or_fail, which ends the command with its
  // message.
  command->callback([o] { or_fail([&] { run_import(*o); }); });
}

}  // namespace orvanel::cli
