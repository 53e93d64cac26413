#include "app/orvanel_app.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLockFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/common/credit_label.h"
#include "app/common/settings.h"
#include "app/common/styles.h"
#include "app/library/index_actions.h"
#include "app/library/index_worker.h"
#include "app/ranking/rank_worker.h"
#include "app/wedding_dates/wedding_dates_worker.h"
#include "base/error.h"
#include "base/numbers.h"
#include "base/system_path.h"
#include "base/text.h"
#include "chart/dasha.h"
#include "drawing/birth_chart_view.h"
#include "index/setting_keys.h"
#include "match/match_rules.h"
#include "report/sections/match_report.h"

namespace orvanel {

namespace {

// What the settings stored in the index are, as the user knows them.
struct StoredSetting {
  const char* key;
  const char* meaning;
};
constexpr StoredSetting STORED_SETTINGS[] = {
    {DEFAULT_FOLDER_KEY, "the default folder"},
    {USE_DEFAULT_FOLDER_KEY, "whether indexing uses the default folder"},
    {JHORA_PATH_KEY, "the Jagannatha Hora path"},
    {REPORT_LETTERHEAD_KEY, "the report letterhead"},
    {CHART_STYLE_KEY, "the chart style"},
    {NODE_TYPE_KEY, "the node taken for Rahu"},
    {REPORT_CHARTS_KEY, "whether reports include the birth charts"},
    {REPORT_DOSHA_EXCEPTIONS_KEY, "whether reports list the dosha exceptions"},
    {KOOTA_TABLES_KEY, "the Nadi and Rajju tables chosen"},
    {MATCHING_TRADITION_KEY, "whether the Poruthams are shown"},
    {PORUTHAM_DINA_KEY, "the Porutham rules chosen"},
    {TARA_COUNT_KEY, "the counts chosen where traditions differ"},
    {DASHA_YEAR_DAYS_KEY, "the dasha settings"},
    {REPORT_DASHA_KEY, "whether reports include the dasha"},
    {REPORT_SIGNATURE_LINE_KEY, "whether reports end with a signature line"},
    {"sunrise", "the wedding-date rules"},
    {LAST_FOLDER_KEY, "the folder the file dialogs open in"},
    {NEW_CHART_FOLDER_KEY, "the folder new charts are written to"},
    {REMARKS_DRAFT_KEY, "the remarks typed for a report"},
};

}  // namespace

QList<QKeySequence> quit_shortcuts(QList<QKeySequence> platform_keys) {
  // Where the platform's Quit is Ctrl+Q already (X11, GNOME, KDE), a second
  // Ctrl+Q on the same action makes the key ambiguous and it does nothing.
  const QKeySequence ctrl_q(Qt::CTRL | Qt::Key_Q);
  if (!platform_keys.contains(ctrl_q)) platform_keys.push_back(ctrl_q);
  return platform_keys;
}

QSize first_window_size(const QSize& room, const QSize& least) {
  // A title bar and borders the window manager adds.
  const QSize frame(16, 40);
  return QSize(1150, 850).boundedTo(room - frame).expandedTo(least);
}

QString empty_year_range(const SearchFilters& filters) {
  const std::optional<std::int64_t> from =
      parse_whole_number(trim_unicode_space(filters.year_from));
  const std::optional<std::int64_t> to = parse_whole_number(trim_unicode_space(filters.year_to));
  if (!from || !to || *from <= *to) return {};
  return QStringLiteral("Year From %1 is after Year To %2, so no year lies between them.")
      .arg(*from)
      .arg(*to);
}

std::string lost_settings_text() {
  std::string text;
  const std::size_t count = std::size(STORED_SETTINGS);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += i + 1 == count ? " and " : ", ";
    text += STORED_SETTINGS[i].meaning;
  }
  return text;
}

OrvanelApp::OrvanelApp(QMainWindow& root, Dialogs& dialogs, SystemHandoff& system,
                       ChartLoader load_chart)
    : root_(&root), dialogs_(dialogs), system_(system), load_chart_(std::move(load_chart)) {
  root_->setWindowTitle(QStringLiteral("Orvanel"));
  root_->resize(1150, 850);
  QPalette palette = root_->palette();
  palette.setColor(QPalette::Window, QColor(WINDOW_BACKGROUND));
  root_->setPalette(palette);

  // A database that can't be opened ends the start-up: the caller sees the error.
  database_path_ = absolute_path(DB_NAME);
  database_.emplace(open_index_database(database_path_));
  create_db_tables(*database_);
  // Held while the window is open, so that a second window on this index
  // knows; kept with the system's temporary files, not beside the index.
  const QByteArray index_key =
      QCryptographicHash::hash(QByteArray::fromStdString(database_path_), QCryptographicHash::Sha1)
          .toHex()
          .left(16);
  window_lock_ =
      std::make_unique<QLockFile>(QDir::tempPath() + QStringLiteral("/orvanel-") +
                                  QString::fromLatin1(index_key) + QStringLiteral(".lock"));
  window_lock_->setStaleLockTime(0);
  another_window_ = !window_lock_->tryLock(0);
  own_index_progress_ = std::make_unique<QtIndexProgress>(root_);
  index_progress_ = own_index_progress_.get();

  setup_styles();
  create_widgets();
  if (another_window_) {
    dialogs_.show_info(
        "Orvanel",
        "Another Orvanel window has this index open (" + database_path_ +
            ").\nBoth can search it; while one indexes, the other's searches show the charts "
            "as they were before, and say so.");
  }
}

OrvanelApp::~OrvanelApp() {
  // Typed since the last pause: saved as the window goes.
  if (remarks_timer_ && remarks_timer_->isActive()) {
    guarded("Astrologer's Remarks", [this] { save_remarks_draft(); });
  }
}

void OrvanelApp::remember_folder(const std::string& path, bool is_folder) {
  const std::filesystem::path chosen = filesystem_path(absolute_path(path));
  const std::string folder = utf8_path(is_folder ? chosen : chosen.parent_path());
  dialogs_.start_in(folder);
  write_setting(*database_, LAST_FOLDER_KEY, folder);
}

namespace {

std::string remarks_key(const std::string& boy_file, const std::string& girl_file) {
  if (boy_file.empty() && girl_file.empty()) return REMARKS_DRAFT_KEY;
  return std::string(REMARKS_DRAFT_KEY) + ":" + std::to_string(boy_file.size()) + ":" + boy_file +
         girl_file;
}

}  // namespace

void OrvanelApp::save_remarks_draft() {
  remarks_timer_->stop();
  write_setting(*database_, remarks_key(remarks_boy_, remarks_girl_),
                matchmaking_tab_->remarks_as_typed());
}

void OrvanelApp::show_couple_remarks() {
  const std::string& boy = matchmaking_tab_->chart_file(Side::BOY);
  const std::string& girl = matchmaking_tab_->chart_file(Side::GIRL);
  if (boy == remarks_boy_ && girl == remarks_girl_) return;
  if (remarks_timer_->isActive()) save_remarks_draft();
  const bool was_half_chosen = remarks_boy_.empty() || remarks_girl_.empty();
  const std::string old_key = remarks_key(remarks_boy_, remarks_girl_);
  const std::optional<std::string> stored = read_setting(*database_, remarks_key(boy, girl));
  remarks_boy_ = boy;
  remarks_girl_ = girl;
  if (stored) {
    matchmaking_tab_->set_remarks(*stored);
  } else if (was_half_chosen && !matchmaking_tab_->remarks_as_typed().empty()) {
    // Moved, not copied: they must not come back for the next couple too.
    save_remarks_draft();
    write_setting(*database_, old_key, std::string());
  } else {
    matchmaking_tab_->set_remarks(std::string());
  }
}

std::unique_ptr<OrvanelApp> OrvanelApp::start(QMainWindow& root, Dialogs& dialogs,
                                              SystemHandoff& system, ChartLoader load_chart) {
  const auto cannot_start = [&](const std::string& text) {
    std::cerr << "orvanel: " << text << '\n';
    dialogs.show_error("Orvanel", "Orvanel could not start:\n" + text);
  };
  bool set_aside = false;
  for (;;) {
    try {
      auto app = std::make_unique<OrvanelApp>(root, dialogs, system, load_chart);
      return app;
    } catch (const DamagedDatabase& e) {
      if (set_aside) {
        cannot_start(e.what());
        return nullptr;
      }
      // The index is derived from the chart files: a new one loses only the
      // settings, and the damaged file is kept for whoever wants it.
      const std::string question =
          std::string("The index database ") + DB_NAME + " is damaged or is not a database:\n" +
          e.what() +
          "\n\nOrvanel can move it aside, keeping it under a name that says it is damaged "
          "and when, and start a new, empty index. Your charts are then indexed again from "
          "their folders. Every setting stored in it is lost and must be made again: " +
          lost_settings_text() + ".\n\nMove it aside and start a new index?";
      if (!dialogs.ask_yes_no("Damaged Index Database", question, DefaultAnswer::YES)) {
        std::cerr << "orvanel: " << e.what() << '\n';
        return nullptr;
      }
      try {
        const std::string kept = set_aside_damaged_database(DB_NAME);
        dialogs.show_info("Damaged Index Database", "The damaged index database was kept as:\n" +
                                                        absolute_path(kept) +
                                                        "\n\nA new, empty index has been started.");
      } catch (const std::exception& moved) {
        cannot_start(moved.what());
        return nullptr;
      }
      set_aside = true;
    } catch (const std::exception& e) {
      cannot_start(e.what());
      return nullptr;
    }
  }
}

void OrvanelApp::setup_styles() {
  // A flat style that looks the same on every system; the style sheet sets
  // the colours and fonts on top of it.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  // After the style, which brings the system's own fonts back.
  use_platform_fonts();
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
    guarded("Open Web Page", [this] { system_.open_url(ORVANEL_CREDIT_URL); });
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
  search_tab_ = new SearchTab(use_default_folder_setting());
  add_page(matchmaking_tab_, literal_caption(" \u2665  Matchmaking Studio "));
  add_page(search_tab_, literal_caption(" \U0001F50D  JHD Database & Search "));
  ranking_tab_ = new PartnerRankingTab;
  add_page(ranking_tab_, literal_caption(" Partner Ranking "));
  birth_charts_tab_ = new BirthChartsTab(saved_chart_style());
  add_page(birth_charts_tab_, literal_caption(" Birth Charts "));
  wedding_tab_ = new WeddingDatesTab;
  add_page(wedding_tab_, literal_caption(" Wedding Dates "));

  matchmaking_tab_->set_include_birth_charts(read_setting(*database_, REPORT_CHARTS_KEY) ==
                                             std::optional<std::string>("1"));
  matchmaking_tab_->set_remarks(read_setting(*database_, REMARKS_DRAFT_KEY).value_or(""));
  if (auto folder = read_setting(*database_, LAST_FOLDER_KEY)) dialogs_.start_in(*folder);
  root_->setCentralWidget(central);

  // Enter and Return press a focused button, as Space does: outside a dialog
  // Qt leaves them to the dialog's default button.
  for (QPushButton* button : root_->findChildren<QPushButton*>()) button->setAutoDefault(true);

  connect_matchmaking_tab();
  connect_search_tab();
  connect_partner_ranking_tab();
  connect_birth_charts_tab();
  connect_wedding_dates_tab();
  create_menus();
  show_default_folder();
  show_pool();
  set_minimum_window_size();
}

void OrvanelApp::create_menus() {
  QMenuBar* bar = root_->menuBar();
  bar->setObjectName(QStringLiteral("menu_bar"));
  const auto add = [this](QMenu* menu, const char* name, const QString& text,
                          const QKeySequence& keys, const char* title, auto run) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, title, run] { guarded(title, run); });
    return action;
  };
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  // As the search tab's New Chart: for neither side.
  add(file, "action_new_chart", QStringLiteral("&New Chart..."), QKeySequence::New, "New Chart",
      [this] { new_chart(std::nullopt); });
  add(file, "action_index_folder", QStringLiteral("&Index Folder..."), {}, "Index Charts",
      [this] { index_folder(false); });
  file->addSeparator();
  QAction* save = add(file, "action_save_pdf", QStringLiteral("&Save as PDF..."),
                      QKeySequence::Save, "Save as PDF", [this] { export_pdf(); });
  QAction* print = add(file, "action_print", QStringLiteral("&Print..."), QKeySequence::Print,
                       "Print Directly", [this] { print_directly(); });
  file->addSeparator();
  // Windows has no standard key for Quit; Ctrl+Q is what people expect.
  QAction* quit = add(file, "action_quit", QStringLiteral("&Quit"), QKeySequence(), "Quit",
                      [this] { root_->close(); });
  quit->setShortcuts(quit_shortcuts(QKeySequence::keyBindings(QKeySequence::Quit)));
  quit->setMenuRole(QAction::QuitRole);
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  QAction* settings =
      add(edit, "action_settings", QStringLiteral("&Settings..."),
          QKeySequence(QKeySequence::Preferences), "Settings", [this] { edit_settings(); });
  settings->setMenuRole(QAction::PreferencesRole);
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  QAction* about = add(help, "action_about", QStringLiteral("&About Orvanel"),
                       QKeySequence(Qt::Key_F1), "About Orvanel", [this] { show_about(); });
  about->setMenuRole(QAction::AboutRole);

  // As the buttons: only a current result makes a report, one print at a time.
  const auto follow = [this, save, print] {
    save->setEnabled(matchmaking_tab_->result_is_current());
    print->setEnabled(matchmaking_tab_->result_is_current() && !matchmaking_tab_->printing());
  };
  connect(matchmaking_tab_, &MatchmakingTab::report_state_changed, this, follow);
  follow();
}

void OrvanelApp::show_about() {
  dialogs_.show_info(
      "About Orvanel",
      std::string("Orvanel ") + ORVANEL_VERSION +
          "\nVedic matchmaking and chart library.\n\n"
          "Licence: GNU Affero General Public License, version 3 or later "
          "(AGPL-3.0-or-later). Orvanel comes with no warranty.\n\n"
          "Planetary positions are computed with the Swiss Ephemeris, Copyright (C) "
          "1997-2022 Astrodienst AG, Switzerland, used under the GNU Affero General Public "
          "License, version 3.");
}

void OrvanelApp::add_page(QWidget* page, const QString& caption) {
  auto* area = new QScrollArea;
  area->setObjectName(page->objectName() + QStringLiteral("_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(
      Qt::NoFocus);  // a Tab stop that shows nothing; the page's controls scroll it
  area->setWidget(page);
  // The tab's own background shows through, as it does without the area.
  area->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  tabs_->addTab(area, caption);
}

void OrvanelApp::show_page(QWidget* page) {
  for (int i = 0; i < tabs_->count(); ++i) {
    auto* area = qobject_cast<QScrollArea*>(tabs_->widget(i));
    if (area && area->widget() == page) tabs_->setCurrentIndex(i);
  }
}

void OrvanelApp::set_minimum_window_size() {
  // The scroll areas would let the window shrink to almost nothing; the
  // least size is the one at which every page fits whole, found by letting
  // each area ask for its page's least size once.
  std::vector<QScrollArea*> areas;
  for (int i = 0; i < tabs_->count(); ++i) {
    if (auto* area = qobject_cast<QScrollArea*>(tabs_->widget(i))) areas.push_back(area);
  }
  for (QScrollArea* area : areas) area->setMinimumSize(area->widget()->minimumSizeHint());
  root_->centralWidget()->layout()->activate();
  const QSize least = root_->minimumSizeHint();
  for (QScrollArea* area : areas) area->setMinimumSize(0, 0);
  // Never more than a 1280 by 720 screen holds: a page that needs more scrolls.
  root_->setMinimumSize(least.boundedTo(SMALLEST_SCREEN_ROOM));
  if (const QScreen* screen = root_->screen()) {
    root_->resize(first_window_size(screen->availableGeometry().size(), root_->minimumSize()));
  }
}

void OrvanelApp::connect_matchmaking_tab() {
  MatchmakingTab* tab = matchmaking_tab_;
  connect(tab, &MatchmakingTab::browse_clicked, this,
          [this](Side side) { guarded("Browse", [this, side] { select_file(side); }); });
  connect(tab, &MatchmakingTab::new_chart_clicked, this,
          [this](Side side) { guarded("New Chart", [this, side] { new_chart(side); }); });
  connect(tab, &MatchmakingTab::calculate_clicked, this,
          [this] { guarded("Calculate Professional Match", [this] { match(); }); });
  connect(tab, &MatchmakingTab::save_pdf_clicked, this,
          [this] { guarded("Save as PDF", [this] { export_pdf(); }); });
  connect(tab, &MatchmakingTab::print_clicked, this,
          [this] { guarded("Print Directly", [this] { print_directly(); }); });
  connect(tab, &MatchmakingTab::include_birth_charts_toggled, this, [this](bool include) {
    guarded("Include birth charts", [this, include] { set_include_birth_charts(include); });
  });
  connect(tab, &MatchmakingTab::letterhead_clicked, this,
          [this] { guarded("Report Letterhead", [this] { edit_letterhead(); }); });
  connect(tab, &MatchmakingTab::settings_clicked, this,
          [this] { guarded("Settings", [this] { edit_settings(); }); });
  connect(tab, &MatchmakingTab::result_withdrawn, this,
          [this] { birth_charts_tab_->mark_out_of_date(); });
  remarks_timer_ = new QTimer(this);
  remarks_timer_->setSingleShot(true);
  remarks_timer_->setInterval(800);
  connect(remarks_timer_, &QTimer::timeout, this,
          [this] { guarded("Astrologer's Remarks", [this] { save_remarks_draft(); }); });
  connect(tab, &MatchmakingTab::remarks_changed, remarks_timer_,
          static_cast<void (QTimer::*)()>(&QTimer::start));
  connect(tab, &MatchmakingTab::couple_changed, this,
          [this] { guarded("Astrologer's Remarks", [this] { show_couple_remarks(); }); });
}

void OrvanelApp::show_current_result() {
  const MatchRules& rules = current_->rules();
  std::vector<GridRow> porutham;
  if (rules.tradition != MatchingTradition::NORTH) {
    porutham = porutham_rows(current_->reading.porutham, rules.porutham);
  }
  matchmaking_tab_->show_result(*current_, current_->reading.doshas, porutham);
}

void OrvanelApp::edit_settings() {
  const WindowSettings current = read_window_settings(*database_);
  const std::optional<WindowSettings> chosen = dialogs_.edit_settings(current);
  if (!chosen || *chosen == current) return;
  write_window_settings(*database_, *chosen);
  matchmaking_tab_->set_rule_warnings({});
  // A result on show was scored with the old settings: score its charts again.
  if (current_ && matchmaking_tab_->result_is_current()) {
    current_ = match_charts(current_->boy, current_->girl, chosen->rules);
    show_current_result();
  }
  if (current_ && birth_charts_tab_ &&
      (chosen->rules.dasha_year_days != current.rules.dasha_year_days ||
       chosen->rules.dasha_sandhi_months != current.rules.dasha_sandhi_months)) {
    show_dashas();
  }
}

void OrvanelApp::connect_birth_charts_tab() {
  connect(birth_charts_tab_, &BirthChartsTab::chart_style_changed, this,
          [this](drawing::ChartStyle style) {
            guarded("Chart style", [this, style] { set_chart_style(style); });
          });
}

void OrvanelApp::connect_search_tab() {
  SearchTab* tab = search_tab_;
  connect(tab, &SearchTab::index_clicked, this,
          [this] { guarded("Index Charts", [this] { index_folder(false); }); });
  connect(tab, &SearchTab::new_chart_clicked, this,
          [this] { guarded("New Chart", [this] { new_chart(std::nullopt); }); });
  connect(tab, &SearchTab::import_clicked, this,
          [this] { guarded("Import Birth Details", [this] { import_birth_details(); }); });
  connect(tab, &SearchTab::use_default_folder_toggled, this, [this](bool use) {
    guarded("Remember/Use Default Folder", [this, use] { set_use_default_folder(use); });
  });
  connect(tab, &SearchTab::rebuild_clicked, this,
          [this] { guarded("Rebuild Index", [this] { rebuild_index(); }); });
  connect(tab, &SearchTab::jhora_path_clicked, this,
          [this] { guarded("Set JHora EXE Path", [this] { set_jhora_path(); }); });
  connect(tab, &SearchTab::search_clicked, this,
          [this] { guarded("Search Database", [this] { search(); }); });
  connect(tab, &SearchTab::selection_changed, this,
          [this] { guarded("Attached Notes Preview", [this] { show_note(); }); });
  connect(tab, &SearchTab::open_chart_requested, this,
          [this] { guarded("Open in JHora", [this] { open_chart(); }); });
  connect(tab, &SearchTab::set_as_boy_clicked, this,
          [this] { guarded("Set as Boy", [this] { load_as_boy(); }); });
  connect(tab, &SearchTab::set_as_girl_clicked, this,
          [this] { guarded("Set as Girl", [this] { load_as_girl(); }); });
}

void OrvanelApp::select_file(Side side) {
  auto path = dialogs_.open_file(
      "Select " + std::string(side == Side::BOY ? "Boy's" : "Girl's") + " Horoscope",
      {"JHD files", "*.jhd"});
  if (!path) return;
  remember_folder(*path);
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
    const WindowSettings settings = read_window_settings(*database_);
    result = match_charts(std::move(boy), load_chart_(girl_file), settings.rules);
    std::vector<std::string> warnings;
    for (const RuleSetting& unknown : settings.unknown_rules) {
      warnings.push_back(unknown_rule_text(unknown));
    }
    matchmaking_tab_->set_rule_warnings(warnings);
  } catch (const std::exception& e) {
    dialogs_.show_error("Processing Error",
                        std::string("An error occurred while calculating:\n") + e.what());
    return;
  }
  current_ = std::move(result);
  show_current_result();
  show_birth_charts();
}

void OrvanelApp::show_birth_charts() {
  boy_chart_.reset();
  girl_chart_.reset();
  const NodeType node =
      node_type_named(read_setting(*database_, NODE_TYPE_KEY).value_or(std::string()));
  boy_chart_ = birth_chart_of(current_->boy, node);
  girl_chart_ = birth_chart_of(current_->girl, node);
  birth_charts_tab_->show_charts(*boy_chart_, report_person_name(current_->boy.file), *girl_chart_,
                                 report_person_name(current_->girl.file));
  show_dashas();
}

void OrvanelApp::show_dashas() {
  const WindowSettings settings = read_window_settings(*database_);
  const VimshottariDasha boy = vimshottari_dasha(current_->boy, settings.rules.dasha_year_days);
  const VimshottariDasha girl = vimshottari_dasha(current_->girl, settings.rules.dasha_year_days);
  const std::chrono::year_month_day day = today();
  birth_charts_tab_->show_dashas(boy, girl,
                                 dasha_sandhi(boy, girl, day, settings.rules.dasha_sandhi_months),
                                 day, settings.rules.dasha_sandhi_months);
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
  const drawing::ChartStyle style = birth_charts_tab_->chart_style();
  return BirthChartsSection{style, *boy_chart_, *girl_chart_};
}

void OrvanelApp::load_selected_as(Side side) {
  auto path = search_tab_->selected_path();
  if (!path) return;
  matchmaking_tab_->choose_chart_file(side, *path);
  show_page(matchmaking_tab_);
}

void OrvanelApp::load_as_boy() { load_selected_as(Side::BOY); }

void OrvanelApp::load_as_girl() { load_selected_as(Side::GIRL); }

bool OrvanelApp::use_default_folder_setting() {
  const std::optional<std::string> kept = read_setting(*database_, USE_DEFAULT_FOLDER_KEY);
  if (kept) return *kept == "1";
  // Before the box's state was kept, it was ticked whenever a folder was stored.
  return read_setting(*database_, DEFAULT_FOLDER_KEY).has_value();
}

void OrvanelApp::set_use_default_folder(bool use) {
  write_setting(*database_, USE_DEFAULT_FOLDER_KEY, use ? "1" : "0");
  show_default_folder();
}

void OrvanelApp::show_default_folder() {
  const std::optional<std::string> folder = read_setting(*database_, DEFAULT_FOLDER_KEY);
  search_tab_->show_default_folder(
      folder, search_tab_->use_default_folder() && default_folder_exists(*database_));
}

void OrvanelApp::rebuild_index() {
  if (indexing()) return;
  const std::optional<std::string> folder =
      search_tab_->use_default_folder() && default_folder_exists(*database_)
          ? read_setting(*database_, DEFAULT_FOLDER_KEY)
          : std::nullopt;
  if (confirm_rebuild(dialogs_, count_charts(*database_), folder)) index_folder(true);
}

void OrvanelApp::index_folder(bool rebuild) {
  if (indexing()) return;
  const std::optional<std::string> folder =
      choose_index_folder(*database_, dialogs_, search_tab_->use_default_folder());
  show_default_folder();  // a folder chosen with the box ticked is the default now
  if (!folder) return;
  // Stored once the pass is over: another window may hold the index's lock.
  dialogs_.start_in(*folder);
  index_run_ =
      std::make_unique<IndexRun>(database_path_, *folder, rebuild, *index_progress_,
                                 [this, rebuild, folder = *folder](const IndexOutcome& outcome) {
                                   index_ended(outcome, rebuild);
                                   if (outcome.kind != IndexOutcome::DONE) return;
                                   guarded("Index Charts", [&] { remember_folder(folder, true); });
                                 });
  // Everything on the search tab reads or writes the index.
  search_tab_->setEnabled(false);
}

void OrvanelApp::index_ended(const IndexOutcome& outcome, bool rebuild) {
  // Called from the run itself: it goes once that call has returned.
  index_run_.release()->deleteLater();
  search_tab_->setEnabled(true);
  switch (outcome.kind) {
    case IndexOutcome::DONE:
      // The old list and preview show charts of the index that is gone.
      if (rebuild) clear_search_results();
      // The search listed is run again, so that its rows and count are the index's now.
      if (listed_search_) list_again();
      show_pool();
      show_index_report(dialogs_, outcome.counts);
      break;
    case IndexOutcome::CANCELLED:
      // Nothing of the pass is kept; a rebuild's clearing is taken back too.
      dialogs_.show_info(rebuild ? "Rebuild Index" : "Index Charts",
                         rebuild ? "The rebuild was cancelled: the index was left as it was."
                                 : "Indexing was cancelled: the index was left as it was.");
      break;
    case IndexOutcome::IN_USE:
      dialogs_.show_error("Indexing", outcome.message);
      break;
    case IndexOutcome::FAILED:
      // As for any action that does not handle a failure itself.
      std::cerr << "orvanel: indexing failed: " << outcome.message << '\n';
      dialogs_.show_error(rebuild ? "Rebuild Index" : "Index Charts", outcome.message);
      break;
  }
}

void OrvanelApp::search() {
  clear_search_results();
  SearchFilters filters = search_tab_->filters();
  std::vector<ChartListing> charts;
  // Another window's pass shows in this one's index only once it ends.
  const bool updated_elsewhere = !indexing() && index_being_updated(*database_);
  const QString as_of =
      QStringLiteral("Another Orvanel window is updating the index: results as of ") +
      QFileInfo(QString::fromStdString(database_path_))
          .lastModified()
          .toString(QStringLiteral("HH:mm")) +
      QLatin1Char('.');
  try {
    charts = list_charts(*database_, filters);
  } catch (const SearchError& failure) {
    // An unusable filter leaves an empty table, and the status line says why.
    search_tab_->show_search_failure(failure);
    return;
  } catch (const Error&) {
    if (!updated_elsewhere) throw;
    search_tab_->add_status_note(
        QStringLiteral("Another Orvanel window is updating the index: search again when it has "
                       "finished."));
    return;
  }
  const QString why_none = empty_year_range(filters);
  listed_search_ = ListedSearch{std::move(filters), charts.size()};
  search_tab_->show_results(std::move(charts), why_none);
  if (updated_elsewhere) search_tab_->add_status_note(as_of);
  show_pool();
}

void OrvanelApp::list_again() {
  ListedSearch listed = std::move(*listed_search_);
  clear_search_results();
  std::vector<ChartListing> charts;
  try {
    charts = list_charts(*database_, listed.filters);
  } catch (const SearchError& failure) {
    search_tab_->show_search_failure(failure);
    return;
  }
  listed.charts = charts.size();
  listed_search_ = std::move(listed);
  search_tab_->show_results(std::move(charts));
  show_pool();
}

void OrvanelApp::show_note() {
  auto path = search_tab_->selected_path();
  if (!path) return;
  std::optional<std::string> note = lookup_note(*database_, *path);
  if (note && note_cut_short(*database_, *path)) {
    // First, where it is seen: the text goes on for a megabyte.
    note->insert(0, "Only the first 1 MiB of this note is indexed.\n\n");
  }
  search_tab_->show_note(note);
}

std::optional<std::string> not_a_program(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    return path + " is not a program file.";
  }
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() == 4 && (extension[1] | 0x20) == 'e' && (extension[2] | 0x20) == 'x' &&
      (extension[3] | 0x20) == 'e') {
    // A Windows program begins with "MZ", here and under Wine alike.
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    if (!in.read(magic, 2) || magic[0] != 'M' || magic[1] != 'Z') {
      return path + " is not a Windows program: it does not begin as one.";
    }
    return std::nullopt;
  }
#ifdef _WIN32
  return path + " is not a program: Windows runs .exe files.";
#else
  const auto exec = std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                    std::filesystem::perms::others_exec;
  if ((status.permissions() & exec) == std::filesystem::perms::none) {
    return path + " is not a program: it may not be run.";
  }
  return std::nullopt;
#endif
}

void OrvanelApp::set_jhora_path() {
  auto path = dialogs_.open_file("Select jhora.exe", {"Executables", "*.exe"});
  if (!path) return;
  if (const std::optional<std::string> problem = not_a_program(*path)) {
    dialogs_.show_error("Set JHora EXE Path", *problem + "\nThe path is not saved.");
    return;
  }
  remember_folder(*path);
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
  if (std::filesystem::exists(filesystem_path(*chart), ignored)) {
    if (const std::optional<std::string> problem = not_a_program(*program)) {
      dialogs_.show_error("Open in JHora",
                          *problem + "\nChoose the program again with Set JHora EXE Path.");
      return;
    }
    try {
      system_.start_program(*program, {*chart});
    } catch (const std::exception& e) {
      // The launch's own words: no program started, and nothing else would say so.
      dialogs_.show_error("Open in JHora", e.what());
    }
  } else {
    dialogs_.show_error("File Error", "Chart file not found. It may have been moved or deleted.");
  }
}

void OrvanelApp::guarded(const char* title, const std::function<void()>& run) noexcept {
  std::string text;
  try {
    run();
    return;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "An unexpected error ended this action.";
  }
  std::cerr << "orvanel: " << title << ": " << text << '\n';
  try {
    dialogs_.show_error(title, text);
  } catch (...) {
    // Nothing is left to tell the user with; the window goes on.
  }
}

}  // namespace orvanel
