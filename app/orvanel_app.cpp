#include "app/orvanel_app.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPalette>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/credit_label.h"
#include "app/index_actions.h"
#include "app/index_worker.h"
#include "app/styles.h"
#include "base/error.h"
#include "drawing/birth_chart_view.h"
#include "report/match_report.h"

namespace orvanel {

OrvanelApp::OrvanelApp(QMainWindow& root, Dialogs& dialogs, SystemHandoff& system,
                       ChartLoader load_chart)
    : root_(&root), dialogs_(dialogs), system_(system), load_chart_(std::move(load_chart)) {
  root_->setWindowTitle(QStringLiteral("Orvanel"));
  root_->resize(1150, 850);
  QPalette palette = root_->palette();
  palette.setColor(QPalette::Window, QColor(WINDOW_BACKGROUND));
  root_->setPalette(palette);

  // A database that can't be opened ends the start-up: the caller sees the error.
  database_path_ = std::filesystem::absolute(DB_NAME).string();
  database_.emplace(open_index_database(database_path_));
  create_db_tables(*database_);
  own_index_progress_ = std::make_unique<QtIndexProgress>(root_);
  index_progress_ = own_index_progress_.get();

  setup_styles();
  create_widgets();
}

OrvanelApp::~OrvanelApp() = default;

void OrvanelApp::setup_styles() {
  // A flat style that looks the same on every system; the style sheet sets
  // the colours and fonts on top of it.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  qApp->setStyleSheet(application_style_sheet());
}

void OrvanelApp::create_widgets() {
  auto* central = new QWidget;
  central->setObjectName(QStringLiteral("central"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* strip = new QFrame;
  strip->setObjectName(QStringLiteral("credit_strip"));
  auto* strip_layout = new QHBoxLayout(strip);
  strip_layout->setContentsMargins(0, 0, 0, 0);
  attribution_label_ = new CreditLabel(QStringLiteral(ORVANEL_CREDIT_TEXT), [this] {
    guarded("open_credit_link", [this] { system_.open_url(ORVANEL_CREDIT_URL); });
  });
  strip_layout->addWidget(attribution_label_, 0, Qt::AlignCenter);
  layout->addWidget(strip);

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("notebook"));
  auto* tabs_box = new QVBoxLayout;
  tabs_box->setContentsMargins(10, 10, 10, 10);
  tabs_box->addWidget(tabs_);
  layout->addLayout(tabs_box, 1);

  matchmaking_tab_ = new MatchmakingTab;
  search_tab_ = new SearchTab(read_setting(*database_, DEFAULT_FOLDER_KEY).has_value());
  tabs_->addTab(matchmaking_tab_, literal_caption(" \u2665  Matchmaking Studio "));
  tabs_->addTab(search_tab_, literal_caption(" \U0001F50D  JHD Database & Search "));

  matchmaking_tab_->set_include_birth_charts(read_setting(*database_, REPORT_CHARTS_KEY) ==
                                             std::optional<std::string>("1"));
  root_->setCentralWidget(central);

  connect_matchmaking_tab();
  connect_search_tab();
}

void OrvanelApp::connect_matchmaking_tab() {
  MatchmakingTab* tab = matchmaking_tab_;
  connect(tab, &MatchmakingTab::browse_clicked, this,
          [this](Side side) { guarded("select_file", [this, side] { select_file(side); }); });
  connect(tab, &MatchmakingTab::calculate_clicked, this,
          [this] { guarded("match", [this] { match(); }); });
  connect(tab, &MatchmakingTab::save_pdf_clicked, this,
          [this] { guarded("export_pdf", [this] { export_pdf(); }); });
  connect(tab, &MatchmakingTab::print_clicked, this,
          [this] { guarded("print_directly", [this] { print_directly(); }); });
  connect(tab, &MatchmakingTab::include_birth_charts_toggled, this, [this](bool include) {
    guarded("set_include_birth_charts", [this, include] { set_include_birth_charts(include); });
  });
}

void OrvanelApp::connect_birth_charts_tab() {
  connect(birth_charts_tab_, &BirthChartsTab::chart_style_changed, this,
          [this](drawing::ChartStyle style) {
            guarded("set_chart_style", [this, style] { set_chart_style(style); });
          });
}

void OrvanelApp::connect_search_tab() {
  SearchTab* tab = search_tab_;
  connect(tab, &SearchTab::index_clicked, this,
          [this] { guarded("index_folder", [this] { index_folder(false); }); });
  connect(tab, &SearchTab::rebuild_clicked, this,
          [this] { guarded("rebuild_index", [this] { rebuild_index(); }); });
  connect(tab, &SearchTab::jhora_path_clicked, this,
          [this] { guarded("set_jhora_path", [this] { set_jhora_path(); }); });
  connect(tab, &SearchTab::search_clicked, this,
          [this] { guarded("search", [this] { search(); }); });
  connect(tab, &SearchTab::selection_changed, this,
          [this] { guarded("show_note", [this] { show_note(); }); });
  connect(tab, &SearchTab::open_chart_requested, this,
          [this] { guarded("open_chart", [this] { open_chart(); }); });
  connect(tab, &SearchTab::set_as_boy_clicked, this,
          [this] { guarded("load_as_boy", [this] { load_as_boy(); }); });
  connect(tab, &SearchTab::set_as_girl_clicked, this,
          [this] { guarded("load_as_girl", [this] { load_as_girl(); }); });
}

void OrvanelApp::select_file(Side side) {
  auto path = dialogs_.open_file(
      "Select " + std::string(side == Side::BOY ? "Boy's" : "Girl's") + " Horoscope",
      {"JHD files", "*.jhd"});
  if (!path) return;
  matchmaking_tab_->choose_chart_file(side, *path);
}

void OrvanelApp::match() {
  const std::string& boy_file = matchmaking_tab_->chart_file(Side::BOY);
  const std::string& girl_file = matchmaking_tab_->chart_file(Side::GIRL);
  if (boy_file.empty() || girl_file.empty()) {
    dialogs_.show_warning("Missing Data", "Please select JHD files for both individuals.");
    return;
  }
  MatchResult result;
  try {
    // The boy's file is read first, so its error is the one shown.
    PersonChart boy = load_chart_(boy_file);
    result = match_charts(std::move(boy), load_chart_(girl_file));
  } catch (const std::exception& e) {
    dialogs_.show_error("Processing Error",
                        std::string("An error occurred while calculating:\n") + e.what());
    return;
  }
  current_ = std::move(result);
  matchmaking_tab_->show_result(*current_);
  show_birth_charts();
}

void OrvanelApp::show_birth_charts() {
  boy_chart_.reset();
  girl_chart_.reset();
  const NodeType node =
      node_type_named(read_setting(*database_, NODE_TYPE_KEY).value_or(std::string()));
  boy_chart_ = birth_chart_of(current_->boy, node);
  girl_chart_ = birth_chart_of(current_->girl, node);
  if (!birth_charts_tab_) {
    birth_charts_tab_ = new BirthChartsTab(saved_chart_style());
    tabs_->addTab(birth_charts_tab_, literal_caption(" Birth Charts "));
    connect_birth_charts_tab();
  }
  birth_charts_tab_->show_charts(*boy_chart_, report_person_name(current_->boy.file), *girl_chart_,
                                 report_person_name(current_->girl.file));
}

drawing::ChartStyle OrvanelApp::saved_chart_style() {
  const std::string name = read_setting(*database_, CHART_STYLE_KEY).value_or(std::string());
  return drawing::chart_style_named(name).value_or(drawing::ChartStyle::SOUTH_INDIAN);
}

void OrvanelApp::set_chart_style(drawing::ChartStyle style) {
  write_setting(*database_, CHART_STYLE_KEY, std::string(drawing::chart_style_name(style)));
}

void OrvanelApp::set_include_birth_charts(bool include) {
  write_setting(*database_, REPORT_CHARTS_KEY, include ? "1" : "0");
}

std::optional<BirthChartsSection> OrvanelApp::report_charts() const {
  if (!matchmaking_tab_->include_birth_charts() || !boy_chart_ || !girl_chart_) return std::nullopt;
  const drawing::ChartStyle style =
      birth_charts_tab_ ? birth_charts_tab_->chart_style() : drawing::ChartStyle::SOUTH_INDIAN;
  return BirthChartsSection{style, *boy_chart_, *girl_chart_};
}

void OrvanelApp::load_selected_as(Side side) {
  auto path = search_tab_->selected_path();
  if (!path) return;
  matchmaking_tab_->choose_chart_file(side, *path);
  tabs_->setCurrentWidget(matchmaking_tab_);
}

void OrvanelApp::load_as_boy() { load_selected_as(Side::BOY); }

void OrvanelApp::load_as_girl() { load_selected_as(Side::GIRL); }

void OrvanelApp::rebuild_index() {
  if (indexing()) return;
  if (confirm_rebuild(dialogs_)) index_folder(true);
}

void OrvanelApp::index_folder(bool rebuild) {
  if (indexing()) return;
  const std::optional<std::string> folder =
      choose_index_folder(*database_, dialogs_, search_tab_->use_default_folder());
  if (!folder) return;
  index_run_ =
      std::make_unique<IndexRun>(database_path_, *folder, rebuild, *index_progress_,
                                 [this](const IndexOutcome& outcome) { index_ended(outcome); });
  // Everything on the search tab reads or writes the index.
  search_tab_->setEnabled(false);
}

void OrvanelApp::index_ended(const IndexOutcome& outcome) {
  // Called from the run itself: it goes once that call has returned.
  index_run_.release()->deleteLater();
  search_tab_->setEnabled(true);
  switch (outcome.kind) {
    case IndexOutcome::DONE:
      show_index_report(dialogs_, outcome.counts);
      break;
    case IndexOutcome::CANCELLED:
      break;  // the user asked for it: the index is as it was
    case IndexOutcome::IN_USE:
      dialogs_.show_error("Indexing", outcome.message);
      break;
    case IndexOutcome::FAILED:
      // As for any action that does not handle a failure itself.
      std::cerr << "orvanel: index_folder failed: " << outcome.message << '\n';
      break;
  }
}

void OrvanelApp::search() {
  search_tab_->clear_results();
  std::vector<SearchRow> rows;
  try {
    rows = orvanel::search(*database_, search_tab_->filters());
  } catch (const Error&) {
    return;  // an unusable filter leaves an empty list, without a message
  }
  search_tab_->show_results(std::move(rows));
}

void OrvanelApp::show_note() {
  auto path = search_tab_->selected_path();
  if (!path) return;
  search_tab_->show_note(lookup_note(*database_, *path));
}

void OrvanelApp::set_jhora_path() {
  auto path = dialogs_.open_file("Select jhora.exe", {"Executables", "*.exe"});
  if (!path) return;
  write_setting(*database_, JHORA_PATH_KEY, *path);
  dialogs_.show_info("Saved", "Jagannatha Hora path saved successfully.");
}

std::optional<std::string> OrvanelApp::get_jhora_path() {
  return read_setting(*database_, JHORA_PATH_KEY);
}

void OrvanelApp::open_chart() {
  auto chart = search_tab_->selected_path();
  if (!chart) return;
  auto program = get_jhora_path();
  if (!program) {
    dialogs_.show_error("Configuration Error",
                        "Please set Jagannatha Hora EXE path first using the top button.");
    return;
  }
  std::error_code ignored;
  if (std::filesystem::exists(*chart, ignored)) {
    try {
      system_.start_program(*program, {*chart});
    } catch (const ToolMissing& e) {
      dialogs_.show_error("Open in JHora", e.what());
    }
  } else {
    dialogs_.show_error("File Error", "Chart file not found. It may have been moved or deleted.");
  }
}

void OrvanelApp::guarded(const char* action, const std::function<void()>& run) noexcept {
  try {
    run();
  } catch (const std::exception& e) {
    std::cerr << "orvanel: " << action << " failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "orvanel: " << action << " failed with an unknown error\n";
  }
}

}  // namespace orvanel
