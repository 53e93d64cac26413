/*
 * Runs the matchmaking job between the Matchmaking tab, the Birth Charts tab, the settings
 * database and the dialogs. Signals from the tabs arrive in connect_tabs and lead to the methods
 * below. match() fills current_, which the display, report and print methods then read, so these
 * need a result first; export and printing also ask the tab whether that result still belongs to
 * the chosen couple. Report options come from the stored settings when a report is written, while
 * the matching rules come from the result itself. Remarks follow a path of their own: a timer
 * saves them under a key made from the two chart files.
 */
#include "app/matchmaking/match_controller.h"

#include <QDir>
#include <QString>
#include <QTemporaryFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/birth_charts/birth_charts_tab.h"
#include "app/common/qt_platform.h"
#include "app/common/settings.h"
#include "app/matchmaking/matchmaking_tab.h"
#include "base/error.h"
#include "base/system_path.h"
#include "chart/dasha.h"
#include "drawing/birth_chart_view.h"
#include "index/setting_keys.h"
#include "match/match_rules.h"
#include "report/sections/match_report.h"

namespace orvanel {

namespace {

// "ज (U+091C)"; a code point the message box may not show either gets its
// number, and broken text its meaning.
std::string describe_character(char32_t c) {
  // "U+", at most eight hex digits and the terminating zero take 11 bytes, so 16 hold any
  // char32_t. %04X pads short values but does not cut long ones: 0x41 gives U+0041, 0x1F600 gives
  // U+1F600.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c == 0xFFFD) return std::string(code) + " (bytes that are not text, or a control character)";
  return "\u201C" + QString::fromUcs4(&c, 1).toStdString() + "\u201D (" + code + ")";
}

// The length of the boy's path keeps couples apart that would join to the same text: "a" with "bc"
// ends in ":1:abc", "ab" with "c" in ":2:abc". With only a girl chosen the key has ":0:" before
// her path.
std::string remarks_key(const std::string& boy_file, const std::string& girl_file) {
  if (boy_file.empty() && girl_file.empty()) return REMARKS_DRAFT_KEY;
  return std::string(REMARKS_DRAFT_KEY) + ":" + std::to_string(boy_file.size()) + ":" + boy_file +
         girl_file;
}

}  // namespace

// The replacement works byte by byte, which leaves UTF-8 names whole, since the bytes of a
// multibyte character are all above the ASCII range. A person name "A/B" comes out as "A_B".
std::string report_file_name(const std::string& boy_file, const std::string& girl_file) {
  std::string name =
      report_person_name(boy_file) + " & " + report_person_name(girl_file) + " - Match Report.pdf";
  // Names from one system may hold what another's file names can't.
  for (char& c : name) {
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

MatchController::MatchController(WindowContext& context, MatchmakingTab& tab,
                                 BirthChartsTab& charts)
    : context_(context), tab_(tab), charts_(charts) {
  // Only a stored "1" ticks the box; a setting that was never written reads as nullopt and leaves
  // it off.
  tab_.set_include_birth_charts(read_setting(context_.database, REPORT_CHARTS_KEY) ==
                                std::optional<std::string>("1"));
  // remarks_boy_ and remarks_girl_ are still empty here, and remarks_key turns two empty paths
  // into this same bare key, so the text shown is the one a later save writes back.
  tab_.set_remarks(read_setting(context_.database, REMARKS_DRAFT_KEY).value_or(""));
  connect_tabs();
}

// An active timer means text not yet saved. The timer is a child of this object and is deleted by
// ~QObject after this body, so it can still be asked here. The tab and the database must outlive
// the controller, as the save reads one and writes the other.
MatchController::~MatchController() {
  if (remarks_timer_ && remarks_timer_->isActive()) {
    context_.guarded("Astrologer's Remarks", [this] { save_remarks_draft(); });
  }
}

void MatchController::save_remarks_draft() {
  // Stopped first because callers also come here before the timeout; left running, it would save
  // once more, perhaps after the couple has changed.
  remarks_timer_->stop();
  // The key uses the couple whose remarks are in the box, not the files now chosen on the tab:
  // show_couple_remarks calls this when the tab has already moved on. The text is stored
  // untrimmed, so it comes back as typed.
  write_setting(context_.database, remarks_key(remarks_boy_, remarks_girl_),
                tab_.remarks_as_typed());
}

void MatchController::show_couple_remarks() {
  const std::string& boy = tab_.chart_file(Side::BOY);
  const std::string& girl = tab_.chart_file(Side::GIRL);
  if (boy == remarks_boy_ && girl == remarks_girl_) return;
  // Text still waiting for the timer belongs to the old couple, so it must be saved before
  // remarks_boy_ and remarks_girl_ change below. The old key and the half-chosen state are taken
  // before that change for the same reason.
  if (remarks_timer_->isActive()) save_remarks_draft();
  const bool was_half_chosen = remarks_boy_.empty() || remarks_girl_.empty();
  const std::string old_key = remarks_key(remarks_boy_, remarks_girl_);
  const std::optional<std::string> stored = read_setting(context_.database, remarks_key(boy, girl));
  remarks_boy_ = boy;
  remarks_girl_ = girl;
  if (stored) {
    // Remarks already stored for the new couple win over whatever is in the box; the old text
    // stays under the old key.
    tab_.set_remarks(*stored);
  } else if (was_half_chosen && !tab_.remarks_as_typed().empty()) {
    // Moved, not copied: they must not come back for the next couple too.
    save_remarks_draft();
    // Example: text typed with no chart chosen sits under the bare key. Choosing boy "a" moves it
    // to ":1:a", and choosing girl "b" moves it on to ":1:ab", emptying the key before each time.
    // The new key is written first, so if that write throws, the old text is still stored.
    write_setting(context_.database, old_key, std::string());
  } else {
    // The previous couple was complete, or nothing had been typed: the new couple starts with an
    // empty box.
    tab_.set_remarks(std::string());
  }
}

void MatchController::connect_tabs() {
  MatchmakingTab* tab = &tab_;
  connect(tab, &MatchmakingTab::browse_clicked, this,
          [this](Side side) { context_.guarded("Browse", [this, side] { select_file(side); }); });
  connect(tab, &MatchmakingTab::calculate_clicked, this,
          [this] { context_.guarded("Calculate Professional Match", [this] { match(); }); });
  connect(tab, &MatchmakingTab::save_pdf_clicked, this,
          [this] { context_.guarded("Save as PDF", [this] { export_pdf(); }); });
  connect(tab, &MatchmakingTab::print_clicked, this,
          [this] { context_.guarded("Print Directly", [this] { print_directly(); }); });
  connect(tab, &MatchmakingTab::include_birth_charts_toggled, this, [this](bool include) {
    context_.guarded("Include birth charts",
                     [this, include] { set_include_birth_charts(include); });
  });
  connect(tab, &MatchmakingTab::letterhead_clicked, this,
          [this] { context_.guarded("Report Letterhead", [this] { edit_letterhead(); }); });
  connect(tab, &MatchmakingTab::settings_clicked, this,
          [this] { context_.guarded("Settings", [this] { edit_settings(); }); });
  // Only the Birth Charts tab is told; current_ is kept, so edit_settings can still work on the
  // withdrawn result. Export and print ask result_is_current() instead.
  connect(tab, &MatchmakingTab::result_withdrawn, this, [this] { charts_.mark_out_of_date(); });
  remarks_timer_ = new QTimer(this);
  // Each change restarts the single-shot timer, so one save follows 800 ms after the last change:
  // changes at 0, 300 and 700 ms give one write at 1500 ms.
  remarks_timer_->setSingleShot(true);
  remarks_timer_->setInterval(800);
  connect(remarks_timer_, &QTimer::timeout, this,
          [this] { context_.guarded("Astrologer's Remarks", [this] { save_remarks_draft(); }); });
  // QTimer::start is overloaded; the cast picks the form without arguments, which keeps the
  // interval set above.
  connect(tab, &MatchmakingTab::remarks_changed, remarks_timer_,
          static_cast<void (QTimer::*)()>(&QTimer::start));
  // The tab emits this after it has stored the new path, so show_couple_remarks reads the new
  // couple from chart_file().
  connect(tab, &MatchmakingTab::couple_changed, this,
          [this] { context_.guarded("Astrologer's Remarks", [this] { show_couple_remarks(); }); });
  connect(&charts_, &BirthChartsTab::chart_style_changed, this, [this](drawing::ChartStyle style) {
    context_.guarded("Chart style", [this, style] { set_chart_style(style); });
  });
}

// Needs current_ to be set. The tradition is that of the result, not of the stored settings; under
// NORTH the Porutham rows stay empty and the table gets none.
void MatchController::show_current_result() {
  const MatchRules& rules = current_->rules();
  std::vector<GridRow> porutham;
  if (rules.tradition != MatchingTradition::NORTH) {
    porutham = porutham_rows(current_->reading.porutham, rules.porutham);
  }
  tab_.show_result(*current_, current_->reading.doshas, porutham);
}

void MatchController::edit_settings() {
  const WindowSettings current = read_window_settings(context_.database);
  const std::optional<WindowSettings> chosen = context_.dialogs.edit_settings(current);
  // A cancelled dialog or an unchanged choice ends here, with nothing written and the rule
  // warnings kept.
  if (!chosen || *chosen == current) return;
  write_window_settings(context_.database, *chosen);
  // show_result builds its notice from this list, so the list must be emptied before the table is
  // drawn again below.
  tab_.set_rule_warnings({});
  // The result was read with the old settings: read its charts again, and
  // show it when it is still the chosen couple's.
  if (current_) {
    // Works from the charts held in current_, without load_chart. The call has returned before the
    // assignment replaces the old result, so its arguments may come from there.
    current_ = match_charts(current_->boy, current_->girl, chosen->rules, today());
    if (tab_.result_is_current()) show_current_result();
  }
  // Of the rules, only these two lead to a refresh of the dashas on the Birth Charts tab. It is
  // done for a withdrawn result too, unlike the table above.
  if (current_ && (chosen->rules.dasha_year_days != current.rules.dasha_year_days ||
                   chosen->rules.dasha_sandhi_months != current.rules.dasha_sandhi_months)) {
    show_dashas();
  }
}

void MatchController::select_file(Side side) {
  auto path = context_.dialogs.open_file(
      "Select " + std::string(side == Side::BOY ? "Boy's" : "Girl's") + " Horoscope",
      {"JHD files", "*.jhd"});
  if (!path) return;
  context_.remember_folder(*path);
  // This may set off more than a new label: the tab reports a changed couple, which swaps the
  // remarks, and withdraws a result that was current.
  tab_.choose_chart_file(side, *path);
}

void MatchController::match() {
  const std::string& boy_file = tab_.chart_file(Side::BOY);
  const std::string& girl_file = tab_.chart_file(Side::GIRL);
  if (boy_file.empty() || girl_file.empty()) {
    context_.dialogs.show_warning("Missing Data", "Please select JHD files for both individuals.");
    return;
  }
  // Built in a local, so that a chart that can't be read or matched leaves current_, the table and
  // the warnings as they were.
  MatchResult result;
  try {
    // The boy's file is read first, so its error is the one shown.
    PersonChart boy = context_.load_chart(boy_file);
    const WindowSettings settings = read_window_settings(context_.database);
    // Only the girl's chart is loaded inside the call. C++ does not fix the order in which
    // arguments are evaluated, so with both loads here hers could be read first.
    result = match_charts(std::move(boy), context_.load_chart(girl_file), settings.rules, today());
    std::vector<std::string> warnings;
    for (const RuleSetting& unknown : settings.unknown_rules) {
      warnings.push_back(unknown_rule_text(unknown));
    }
    tab_.set_rule_warnings(warnings);
  } catch (const std::exception& e) {
    context_.dialogs.show_error("Processing Error",
                                std::string("An error occurred while calculating:\n") + e.what());
    return;
  }
  current_ = std::move(result);
  show_current_result();
  show_birth_charts();
}

void MatchController::show_birth_charts() {
  // Cleared first, so that a failure below can't leave the former couple's charts for the report.
  // If only the girl's chart fails, the boy's is set and hers empty, and report_charts, which
  // needs both, returns none.
  boy_chart_.reset();
  girl_chart_.reset();
  const NodeType node =
      node_type_named(read_setting(context_.database, NODE_TYPE_KEY).value_or(std::string()));
  boy_chart_ = birth_chart_of(current_->boy, node);
  girl_chart_ = birth_chart_of(current_->girl, node);
  charts_.show_charts(*boy_chart_, report_person_name(current_->boy.file), *girl_chart_,
                      report_person_name(current_->girl.file));
  show_dashas();
}

void MatchController::show_dashas() {
  charts_.show_dashas(dashas_as_of_today(), current_->rules().dasha_sandhi_months);
}

const CoupleDasha& MatchController::dashas_as_of_today() {
  // The reading is cached in current_ and marked with its day: a result matched before midnight
  // and printed after it is read once more. The returned reference points into current_ and ends
  // with it. current_ must be set.
  const std::chrono::year_month_day day = today();
  std::optional<CoupleDasha>& dasha = current_->reading.dasha;
  if (!dasha || dasha->as_of != day) {
    dasha = read_couple_dasha(current_->boy, current_->girl, current_->rules(), day);
  }
  return *dasha;
}

// Static, as the controller is built on a BirthChartsTab that exists already. A name
// chart_style_named does not know gives SOUTH_INDIAN.
drawing::ChartStyle MatchController::saved_chart_style(Database& database) {
  const std::string name = read_setting(database, CHART_STYLE_KEY).value_or(std::string());
  return drawing::chart_style_named(name).value_or(drawing::ChartStyle::SOUTH_INDIAN);
}

void MatchController::set_chart_style(drawing::ChartStyle style) {
  write_setting(context_.database, CHART_STYLE_KEY, std::string(drawing::chart_style_name(style)));
}

void MatchController::set_include_birth_charts(bool include) {
  // The constructor compares with "1", so the two places must keep the same spelling.
  write_setting(context_.database, REPORT_CHARTS_KEY, include ? "1" : "0");
}

std::optional<BirthChartsSection> MatchController::report_charts() const {
  if (!tab_.include_birth_charts() || !boy_chart_ || !girl_chart_) return std::nullopt;
  const drawing::ChartStyle style = charts_.chart_style();
  return BirthChartsSection{style, *boy_chart_, *girl_chart_};
}

void MatchController::write_report(const std::string& path) {
  ReportOptions options;
  options.letterhead = read_setting(context_.database, REPORT_LETTERHEAD_KEY).value_or("");
  std::vector<char32_t> unprintable;
  // Collected in a local and moved to unprintable_ only once the report is written; if
  // generate_pdf_report throws, the member keeps what it held.
  options.unprintable = &unprintable;
  options.charts = report_charts();
  const WindowSettings settings = read_window_settings(context_.database);
  options.dosha_exceptions = settings.report_dosha_exceptions;
  // The Poruthams as the result on show was read: its rules, not the stored ones.
  options.porutham = current_->rules().tradition != MatchingTradition::NORTH;
  if (settings.report_dasha) {
    // Called for its effect, not its value: it brings current_->reading.dasha up to today before
    // the whole result goes to generate_pdf_report.
    dashas_as_of_today();
    options.dasha = true;
  }
  options.node_type =
      node_type_named(read_setting(context_.database, NODE_TYPE_KEY).value_or(std::string()));
  options.signature_line = settings.report_signature_line;
  generate_pdf_report(*current_, tab_.remarks(), path, options);
  unprintable_ = std::move(unprintable);
}

void MatchController::tell_unprintable() {
  if (unprintable_.empty()) return;
  std::string text =
      "No installed font has these characters, so the report shows \"?\" in their place:";
  for (const char32_t c : unprintable_) text += "\n" + describe_character(c);
  // Emptied before the box opens, so that nothing run while it is open can tell the same
  // characters again.
  unprintable_.clear();
  context_.dialogs.show_warning("Characters Not Printed", text);
}

void MatchController::edit_letterhead() {
  const std::string current = read_setting(context_.database, REPORT_LETTERHEAD_KEY).value_or("");
  const auto edited = context_.dialogs.edit_text(
      "Report Letterhead",
      "Printed above the title of every report: your name (in bold), then address, phone, "
      "email, registration, one per line. Leave it empty for none.",
      current);
  // An emptied text differs from a cancelled dialog: it is stored and removes the letterhead.
  // write_report reads the setting each time, so a change holds from the next report on.
  if (!edited || *edited == current) return;
  write_setting(context_.database, REPORT_LETTERHEAD_KEY, *edited);
}

void MatchController::export_pdf() {
  // A result withdrawn by a newly chosen chart is another couple's.
  if (!current_ || !tab_.result_is_current()) return;
  try {
    const std::optional<std::string> chosen =
        context_.choose_save_file("Save Professional Report", {"PDF files", "*.pdf"}, ".pdf",
                                  report_file_name(current_->boy.file, current_->girl.file));
    if (!chosen) return;
    const std::string& path = *chosen;
    write_report(path);
    // Remembered only after the report has been written, so a folder where writing failed is not
    // kept.
    context_.remember_folder(path);
    const std::string absolute = absolute_path(path);
    bool viewed = true;
    // Has its own try because the report is already on disk: a missing viewer must not reach the
    // outer handler, which would call it a failed export.
    try {
      context_.system.open_in_viewer(absolute);
    } catch (const std::exception&) {
      viewed = false;
    }
    // One box: the report is saved, and whether a viewer shows it.
    if (viewed) {
      context_.dialogs.show_info("Success", "Professional PDF Report saved:\n" + absolute);
    } else {
      context_.dialogs.show_warning(
          "No PDF Viewer",
          "No PDF viewer could be opened for the report. It is saved as:\n" + absolute);
    }
    tell_unprintable();
  } catch (const std::exception& e) {
    context_.dialogs.show_error("Export Error", std::string("PDF generation failed:\n") + e.what());
  }
}

void MatchController::print_directly() {
  if (!current_ || !tab_.result_is_current() || tab_.printing()) return;
  std::string path;
  try {
    {
      // Qt replaces the X's with characters that make the name unique and keeps the .pdf ending.
      // The inner block closes and destroys the file object before write_report opens the same
      // path by name.
      QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvanel_report_XXXXXX.pdf"));
      file.setAutoRemove(false);  // removed once the printer has it
      if (!file.open()) {
        throw Error("Could not create a temporary file: " + file.errorString().toStdString());
      }
      // Set only once the file exists; an empty path in the handler below therefore means there is
      // nothing to remove.
      path = path_to_std(file.fileName());
      file.close();
    }
    write_report(path);
  } catch (const std::exception& e) {
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove(filesystem_path(path), ignored);  // nothing will read it
    context_.dialogs.show_error("Print Error",
                                std::string("Failed to print the document:\n") + e.what());
    return;
  }
  // The print tool runs on its own; the window answers meanwhile.
  tab_.set_printing(true);
  // A finished job is held until the next print, since print_ended runs from its callback and does
  // not destroy it there. The callback keeps its own copy of path, because the local one ends with
  // this method.
  print_job_.reset();
  print_job_ = context_.system.print_file(path, [this, path](const PrintOutcome& outcome) {
    context_.guarded("Print Directly", [&] { print_ended(path, outcome); });
  });
}

void MatchController::print_ended(const std::string& path, const PrintOutcome& outcome) {
  // Comes before either outcome is told, so the button works again after a failure as well. The
  // tab enables it only if the result is still current.
  tab_.set_printing(false);
  // Once the tool has taken its copy the file is of no more use; the
  // Windows shell reads it after we return, so it stays there.
  std::error_code ignored;
  // A failed print leaves no reader for the file, so it is removed then too. The error_code form
  // keeps a failed removal from throwing.
  if (!outcome.failure.empty() || outcome.handoff == PrintHandoff::TAKEN) {
    std::filesystem::remove(filesystem_path(path), ignored);
  }
  if (!outcome.failure.empty()) {
    // The report never reached paper, so its replaced characters are dropped rather than told with
    // a later one.
    unprintable_.clear();
    context_.dialogs.show_error("Print Error", "Failed to print the document:\n" + outcome.failure);
    return;
  }
  context_.dialogs.show_info("Print Job Sent", "The report has been sent to your default printer.");
  tell_unprintable();
}

}  // namespace orvanel
