/*
 * Turns a ranking into CSV text that a spreadsheet opens as UTF-8. write_ranking_csv builds the
 * header and one line per partner, sends each field through csv_field and hands the text on in
 * pieces; ranking_csv joins those pieces into one string.
 */
#include "rank/ranking_csv.h"

#include <cstddef>

#include "base/numbers.h"
#include "base/text.h"
#include "match/indicators.h"

namespace orvanel {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Copies valid code points and puts one replacement character for each invalid stretch. The loop
// relies on decode_code_point to move pos past a valid one, and to report a length above zero for
// an invalid one, or it would not end.
std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    std::size_t invalid_length = 0;
    if (decode_code_point(text, pos, invalid_length)) {
      out.append(text.substr(start, pos - start));
    } else {
      out.append(REPLACEMENT);
      pos += invalid_length;
    }
  }
  return out;
}

// "-12", "3.5": a number a spreadsheet reads as one, never as a formula.
bool is_plain_number(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // An empty part passes the digits test, so emptiness is checked apart: "-12" and "3.5" pass,
  // "-.5" and "3." do not.
  return !whole.empty() && digits(whole) && digits(fraction) &&
         (point == std::string_view::npos || !fraction.empty());
}

}  // namespace

// The apostrophe goes in before the quoting, so that it ends up inside the quotes: =A1,B1 becomes
// "'=A1,B1".
std::string csv_field(std::string_view text) {
  std::string field = valid_utf8(text);
  // A spreadsheet runs a cell that begins so as a formula (a place such as
  // "=HYPERLINK(...)"): the apostrophe makes it text.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos &&
      !is_plain_number(field)) {
    field.insert(field.begin(), '\'');
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string ranking_csv(const std::vector<RankedPartner>& ranked) {
  std::string csv;
  write_ranking_csv(ranked, [&csv](std::string_view piece) { csv += piece; });
  return csv;
}

// An empty ranking still gives the mark and the header. The view given to put holds only during
// the call, as the buffer is then reused.
void write_ranking_csv(const std::vector<RankedPartner>& ranked,
                       const std::function<void(std::string_view)>& put) {
  constexpr std::size_t PIECE = 64 * 1024;
  // The byte-order mark tells a spreadsheet the file is UTF-8.
  std::string csv = "\xEF\xBB\xBF";
  const auto line = [&csv](const auto& fields) {
    bool first = true;
    for (const auto& field : fields) {
      if (!first) csv += ',';
      csv += csv_field(field);
      first = false;
    }
    csv += "\r\n";
  };
  line(RANKING_CSV_COLUMNS);
  std::size_t rank = 0;
  for (const RankedPartner& p : ranked) {
    // The fields must follow the order of RANKING_CSV_COLUMNS. One too many doesn't compile, but
    // one too few leaves an empty last field.
    line(std::array<std::string, RANKING_CSV_COLUMNS.size()>{
        format_integer(static_cast<std::int64_t>(++rank)),
        p.filename,
        p.place,
        p.country,
        birth_date_text(p.born),
        format_one_decimal(p.ashtakoota_total.value),
        format_one_decimal(p.nakshatra_score),
        format_integer(p.navamsa_score),
        std::string(mangal_dosha_text(p.boy_mangal)),
        std::string(mangal_dosha_text(p.girl_mangal)),
        format_one_decimal(p.final_score),
        std::string(p.assessment),
        p.fullpath,
        porutham_text(p.porutham),
    });
    // Tested after whole lines, so a piece can exceed the limit by part of a line but doesn't
    // split a row.
    if (csv.size() >= PIECE) {
      put(csv);
      csv.clear();
    }
  }
  put(csv);
}

}  // namespace orvanel
