#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/atlas.h"
#include "atlas/time_zone.h"
#include "chart/chart_writer.h"

// The rules that turn one spreadsheet row of birth details into a new chart,
// or hold it back with the reason: nothing doubtful is guessed.
namespace orvanel {

enum class BirthField { NAME, DATE, TIME, PLACE, STATE, COUNTRY, LATITUDE, LONGITUDE, ZONE };
inline constexpr std::size_t BIRTH_FIELD_COUNT = 9;
inline constexpr std::array<BirthField, BIRTH_FIELD_COUNT> BIRTH_FIELDS = {
    BirthField::NAME,     BirthField::DATE,      BirthField::TIME,
    BirthField::PLACE,    BirthField::STATE,     BirthField::COUNTRY,
    BirthField::LATITUDE, BirthField::LONGITUDE, BirthField::ZONE};

// "name", "date", "time", "place", "state", "country", "latitude",
// "longitude", "zone": the keys of --columns.
const char* field_key(BirthField field);
// "Name", "Date of birth", ...: the window's labels.
const char* field_label(BirthField field);

// Per field (in BIRTH_FIELDS order), the column it is read from; nothing when
// no column holds it.
using ColumnChoice = std::array<std::optional<std::size_t>, BIRTH_FIELD_COUNT>;

// The columns found by their headers, in any letter case and with the usual
// variants ("DOB", "Date of Birth", "Birth Place", "City", "TOB", "Lat", ...).
ColumnChoice find_columns(const std::vector<std::string>& header);

// find_columns, with the fields `pairs_text` names ("name=Client,date=DOB")
// taken from the columns of those headers. Throws orvanel::Error for a key
// that is no field or a header the file doesn't have.
ColumnChoice choose_columns(const std::vector<std::string>& header, std::string_view pairs_text);

enum class DateOrder { DMY, MDY, YMD };

struct ImportRules;

// Throws orvanel::Error naming what is missing when no column holds the name,
// the date, the place (or both coordinates), or the time while the rules
// give no default time: every row would be held for it.
void check_columns(const ColumnChoice& columns, const ImportRules& rules);

// The headers of the columns no field reads, which go into each note.
std::vector<std::string> note_columns(const std::vector<std::string>& header,
                                      const ColumnChoice& columns);

struct CivilDate {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct ImportRules {
  DateOrder date_order = DateOrder::DMY;  // for all-number dates that don't start with the year
  // The first year of the hundred a two-digit year is in (1900: "90" is
  // 1990); without it such a year is refused.
  std::optional<int> century;
  // Taken for a row with no time, which the note then says; without it such
  // a row is held.
  std::optional<TimeOfDay> default_time;
};

// 31/12/1990, 31.12.1990, 31-12-1990, 1990-12-31, 1990/12/31, 31-Dec-1990,
// 31 December 1990, December 31, 1990. Throws orvanel::Error saying why for
// any other text or a date that doesn't exist.
CivilDate read_birth_date(std::string_view text, const ImportRules& rules);

// 14:30, 14.30, 14:30:15, 2:30 PM, 2:30pm, 2 PM, 2:30 a.m. Throws
// orvanel::Error saying why for any other text or a time that doesn't exist.
TimeOfDay read_birth_time(std::string_view text);

// "HH:MM" or "HH:MM:SS" on a 24-hour clock; nothing for any other text.
std::optional<TimeOfDay> read_clock_time(std::string_view text);

// What the user chose for a held row in the window.
struct RowMend {
  std::optional<std::size_t> place;        // one of the row's candidates
  std::optional<std::int64_t> utc_offset;  // seconds east, for a skipped or repeated time
  friend bool operator==(const RowMend&, const RowMend&) = default;
};

// One row as read: the chart it makes, or why it is held.
struct BirthRow {
  std::size_t row_number = 0;  // as the spreadsheet shows it
  std::vector<std::string> cells;
  NewChart chart;                       // whole when not held
  std::string reason;                   // why the row is held; empty when it is not
  std::vector<Place> candidates;        // the places a name could mean
  std::optional<ClockTimeDoubt> doubt;  // a time a clock change skipped or repeated
  std::string place_shown;              // "Chennai, Tamil Nadu, India"
  std::string zone_shown;               // "UTC+05:30 IST (Asia/Kolkata)"
  std::string note;                     // the note's lines, "Header: value"
  bool time_unknown = false;            // the default time was taken

  bool held() const { return !reason.empty(); }
};

// Reads rows against one atlas, reading each zone file and looking up each
// place text once however many rows name it.
class BirthRowReader {
 public:
  BirthRowReader(std::shared_ptr<const Atlas> atlas, std::string zoneinfo_folder,
                 ImportRules rules);

  BirthRow read(const std::vector<std::string>& header, const std::vector<std::string>& cells,
                std::size_t row_number, const ColumnChoice& columns,
                const RowMend& mend = {}) const;

  const ImportRules& rules() const { return rules_; }

 private:
  const std::vector<const Place*>& places_named(const std::string& text) const;
  const ZoneHistory& zone_named(const std::string& name) const;
  const std::string& nearest_names(const std::string& text) const;

  std::shared_ptr<const Atlas> atlas_;
  std::string zoneinfo_folder_;
  ImportRules rules_;
  mutable std::map<std::string, std::vector<const Place*>> places_;
  mutable std::map<std::string, ZoneHistory> zones_;
  mutable std::map<std::string, std::string> nearest_;  // "a; b; c" for a place not found
};

}  // namespace orvanel
