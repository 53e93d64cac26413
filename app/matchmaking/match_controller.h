#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/window_context.h"
#include "chart/birth_chart.h"
#include "drawing/chart_drawing.h"
#include "match/comprehensive_match.h"
#include "report/sections/birth_chart_section.h"

class QTimer;

namespace orvanel {

class BirthChartsTab;
class MatchmakingTab;

// "Arjun Rao & Meera Iyer - Match Report.pdf": the save dialog's suggestion
// for the couple of the chart files.
std::string report_file_name(const std::string& boy_file, const std::string& girl_file);

// The matchmaking job: the couple's charts matched under the stored rules,
// the result on the Matchmaking tab with its birth charts and dashas on the
// Birth Charts tab, the report saved or printed, the letterhead, the
// settings and the remarks kept for each couple.
class MatchController : public QObject {
 public:
  MatchController(WindowContext& context, MatchmakingTab& tab, BirthChartsTab& charts);
  // Typed since the last pause: the remarks are saved as the window goes.
  ~MatchController() override;

  // The chart style the Birth Charts tab starts with.
  static drawing::ChartStyle saved_chart_style(Database& database);

  void select_file(Side side);
  void match();
  void export_pdf();
  // Writes the report and hands it to the printer; the print tool runs
  // without blocking the window, one at a time, and its end is reported.
  void print_directly();
  // Saves the "Include birth charts" box as a setting.
  void set_include_birth_charts(bool include);
  void set_chart_style(drawing::ChartStyle style);
  // The charts of the current result for the report, when the box is on.
  std::optional<BirthChartsSection> report_charts() const;
  void edit_letterhead();
  void edit_settings();
  // The result on show, with its dosha exceptions and, by the settings, its
  // Poruthams.
  void show_current_result();

  const std::optional<MatchResult>& current_result() const { return current_; }

 private:
  void connect_tabs();
  // The current result's birth charts on their tab.
  void show_birth_charts();
  // The current result's dashas on the Birth Charts tab, as of today.
  void show_dashas();
  // The current result's dashas, read again when the day has changed since.
  const CoupleDasha& dashas_as_of_today();
  // Writes the current result's report with the stored letterhead.
  void write_report(const std::string& path);
  void print_ended(const std::string& path, const PrintOutcome& outcome);
  // Once per report: which characters it printed as "?".
  void tell_unprintable();
  // The remarks as typed, kept for the couple they were typed for.
  void save_remarks_draft();
  // The remarks box shows the chosen couple's remarks. Those typed before
  // both charts were chosen go with the couple then made, unless it has its own.
  void show_couple_remarks();

  WindowContext& context_;
  MatchmakingTab& tab_;
  BirthChartsTab& charts_;
  std::optional<MatchResult> current_;
  std::optional<BirthChart> boy_chart_;  // of current_, with the node of the setting
  std::optional<BirthChart> girl_chart_;
  std::vector<char32_t> unprintable_;       // of the report just written
  QTimer* remarks_timer_ = nullptr;         // a pause in typing saves the draft
  std::string remarks_boy_, remarks_girl_;  // the chart files of the remarks shown
  // Last: destroyed first, a print tool still running is let go of.
  std::unique_ptr<PrintJob> print_job_;
};

}  // namespace orvanel
