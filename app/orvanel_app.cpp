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
#include "app/styles.h"
#include "base/error.h"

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
  database_.emplace(open_index_database(DB_NAME));
  create_db_tables(*database_);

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
  connect(tab, &MatchmakingTab::letterhead_clicked, this,
          [this] { guarded("edit_letterhead", [this] { edit_letterhead(); }); });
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
  orvanel::rebuild_index(*database_, dialogs_, search_tab_->use_default_folder());
}

void OrvanelApp::index_folder(bool rebuild) {
  orvanel::index_folder(*database_, dialogs_, search_tab_->use_default_folder(), rebuild);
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
    system_.start_program(*program, {*chart});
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
