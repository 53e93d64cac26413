#include "app/orvanel_app.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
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
#include <QVBoxLayout>
#include <exception>
#include <iostream>
#include <vector>

#include "app/common/credit_label.h"
#include "app/common/styles.h"
#include "app/library/import_dialog.h"
#include "app/library/new_chart_dialog.h"
#include "base/error.h"
#include "base/system_path.h"
#include "index/setting_keys.h"
#include "match/match_rules.h"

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
  context_.emplace(WindowContext{dialogs_,
                                 system_,
                                 *database_,
                                 database_path_,
                                 load_chart_,
                                 [this](QWidget* page) { show_page(page); },
                                 {},
                                 {}});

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

// Defined here because the header only forward-declares IndexRun, RankWorker and IndexProgress,
// and a unique_ptr needs the complete type to delete its object.
OrvanelApp::~OrvanelApp() = default;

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
  search_tab_ = new SearchTab(LibraryController::use_default_folder_setting(*database_));
  add_page(matchmaking_tab_, literal_caption(" \u2665  Matchmaking Studio "));
  add_page(search_tab_, literal_caption(" \U0001F50D  JHD Database & Search "));
  ranking_tab_ = new PartnerRankingTab;
  add_page(ranking_tab_, literal_caption(" Partner Ranking "));
  birth_charts_tab_ = new BirthChartsTab(MatchController::saved_chart_style(*database_));
  add_page(birth_charts_tab_, literal_caption(" Birth Charts "));
  wedding_tab_ = new WeddingDatesTab;
  add_page(wedding_tab_, literal_caption(" Wedding Dates "));

  if (auto folder = read_setting(*database_, LAST_FOLDER_KEY)) dialogs_.start_in(*folder);
  root_->setCentralWidget(central);

  // Enter and Return press a focused button, as Space does: outside a dialog
  // Qt leaves them to the dialog's default button.
  for (QPushButton* button : root_->findChildren<QPushButton*>()) button->setAutoDefault(true);

  create_controllers();
  create_menus();
  set_minimum_window_size();
}

void OrvanelApp::create_controllers() {
  match_ = std::make_unique<MatchController>(*context_, *matchmaking_tab_, *birth_charts_tab_);
  library_ =
      std::make_unique<LibraryController>(*context_, *root_, *search_tab_, *matchmaking_tab_);
  library_->run_new_chart_dialog = [this](NewChartDialog& dialog) {
    return run_new_chart_dialog ? run_new_chart_dialog(dialog) : dialog.exec();
  };
  library_->run_import_dialog = [this](ImportDialog& dialog) {
    return run_import_dialog ? run_import_dialog(dialog) : dialog.exec();
  };
  library_->results_listed = [this](const std::optional<SearchFilters>& filters,
                                    std::size_t charts) {
    ranking_->set_listed_search(
        filters ? std::optional(RankingController::ListedSearch{*filters, charts}) : std::nullopt);
  };
  library_->index_changed = [this] { ranking_->show_pool(); };
  connect(matchmaking_tab_, &MatchmakingTab::new_chart_clicked, this,
          [this](Side side) { guarded("New Chart", [this, side] { library_->new_chart(side); }); });
  ranking_ = std::make_unique<RankingController>(*context_, *ranking_tab_, *matchmaking_tab_,
                                                 *search_tab_);
  ranking_->match_pair = [this](const std::string& chosen, Side side, const std::string& partner) {
    matchmaking_tab_->choose_chart_file(side, chosen);
    matchmaking_tab_->choose_chart_file(side == Side::BOY ? Side::GIRL : Side::BOY, partner);
    show_page(matchmaking_tab_);
    match_->match();
  };
  wedding_dates_ =
      std::make_unique<WeddingDatesController>(*context_, *wedding_tab_, *matchmaking_tab_);
  // The couple is the Matchmaking tab's, whenever the tab is looked at.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { wedding_dates_->show_couple(); });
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
      [this] { library_->new_chart(std::nullopt); });
  add(file, "action_index_folder", QStringLiteral("&Index Folder..."), {}, "Index Charts",
      [this] { library_->index_folder(false); });
  file->addSeparator();
  QAction* save = add(file, "action_save_pdf", QStringLiteral("&Save as PDF..."),
                      QKeySequence::Save, "Save as PDF", [this] { match_->export_pdf(); });
  QAction* print = add(file, "action_print", QStringLiteral("&Print..."), QKeySequence::Print,
                       "Print Directly", [this] { match_->print_directly(); });
  file->addSeparator();
  // Windows has no standard key for Quit; Ctrl+Q is what people expect.
  QAction* quit = add(file, "action_quit", QStringLiteral("&Quit"), QKeySequence(), "Quit",
                      [this] { root_->close(); });
  quit->setShortcuts(quit_shortcuts(QKeySequence::keyBindings(QKeySequence::Quit)));
  quit->setMenuRole(QAction::QuitRole);
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  QAction* settings =
      add(edit, "action_settings", QStringLiteral("&Settings..."),
          QKeySequence(QKeySequence::Preferences), "Settings", [this] { match_->edit_settings(); });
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

// The tabs hold scroll areas, not pages, so the page is found by looking inside each area. The
// Matchmaking page was added first, for example, so it is found at i = 0 and tab 0 becomes
// current. A page that is in no area changes nothing.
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

void OrvanelApp::guarded(const char* title, const std::function<void()>& run) noexcept {
  context_->guarded(title, run);
}

}  // namespace orvanel
