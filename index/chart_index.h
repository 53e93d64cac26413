#pragma once

#include <optional>
#include <string>
#include <vector>

#include "index/sqlite.h"

// The chart index: one SQLite file with the charts, the full-text notes and
// the two settings of the application.
namespace orvanel {

inline constexpr const char* DB_NAME = "jhd_index.db";
inline constexpr const char* CONFIG_TABLE = "app_config";
inline constexpr const char* DEFAULT_FOLDER_KEY = "default_index_folder";
inline constexpr const char* JHORA_PATH_KEY = "jhora_path";

// Opens (or creates) the database file with a 5-second busy timeout.
Database open_index_database(const std::string& path = DB_NAME);

// charts, notes_fts and app_config, each only when missing; then commit.
void create_db_tables(Database& db);

std::optional<std::string> read_setting(Database& db, const std::string& key);
// Replaces any row with the same key and commits at once.
void write_setting(Database& db, const std::string& key, const std::string& value);

struct IndexCounts {
  long long total = 0;
  long long indexed = 0;
  long long failed = 0;

  friend bool operator==(const IndexCounts&, const IndexCounts&) = default;
};

// One indexing pass over a folder tree, without any dialog. With `rebuild`
// both tables and the kept charts are emptied (and committed) first.
IndexCounts run_indexing_pass(Database& db, const std::string& folder, bool rebuild);

// The message the window shows after a pass.
struct IndexReport {
  bool warning = false;  // "Indexing" warning when no chart was found
  std::string title;
  std::string text;
};
IndexReport index_report(const IndexCounts& counts);

// What the folder-indexing decisions ask of the window.
class IndexingUi {
 public:
  virtual ~IndexingUi() = default;
  // Empty when the user cancels.
  virtual std::optional<std::string> choose_folder() = 0;
  virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
  virtual void show_info(const std::string& title, const std::string& text) = 0;
  virtual void show_warning(const std::string& title, const std::string& text) = 0;
};

// Chooses the folder (stored default or dialog), runs the pass, reports it.
void index_folder(Database& db, IndexingUi& ui, bool use_default_folder, bool rebuild = false);
// Asks first; on yes runs index_folder with the rebuild flag.
void rebuild_index(Database& db, IndexingUi& ui, bool use_default_folder);

// The eleven filter texts exactly as typed.
struct SearchFilters {
  std::string year_from;
  std::string year_to;
  std::string exact_date;
  std::string month_search;
  std::string year_search;
  std::string time_from;
  std::string time_to;
  std::string chartname;
  std::string place;
  std::string country;
  std::string notes;
};

struct SearchRow {
  std::string filename;
  std::string fullpath;

  friend bool operator==(const SearchRow&, const SearchRow&) = default;
};

// Throws orvanel::Error when a year, month or year filter is not a whole
// number or the notes text is not a valid full-text query.
std::vector<SearchRow> search(Database& db, const SearchFilters& filters);

// The note of the first notes row whose path equals `fullpath` exactly.
std::optional<std::string> lookup_note(Database& db, const std::string& fullpath);

}  // namespace orvanel
