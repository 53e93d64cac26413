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
#include <iostream>

#include "app/credit_label.h"
#include "app/styles.h"
#include "index/chart_index.h"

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
  conn_.emplace(open_index_database(DB_NAME));
  create_db_tables(*conn_);

  setup_styles();
  create_widgets();
}

OrvanelApp::~OrvanelApp() = default;

void OrvanelApp::setup_styles() {
  // Fusion is Qt's counterpart of the flat, themeable "clam" look.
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

  notebook_ = new QTabWidget;
  notebook_->setObjectName(QStringLiteral("notebook"));
  auto* notebook_box = new QVBoxLayout;
  notebook_box->setContentsMargins(10, 10, 10, 10);
  notebook_box->addWidget(notebook_);
  layout->addLayout(notebook_box, 1);

  auto* match_page = new QFrame;
  match_page->setObjectName(QStringLiteral("tab_match"));
  auto* search_page = new QFrame;
  search_page->setObjectName(QStringLiteral("tab_search"));
  tab_match_ = match_page;
  tab_search_ = search_page;
  notebook_->addTab(tab_match_, literal_caption(" \u2665  Matchmaking Studio "));
  notebook_->addTab(tab_search_, literal_caption(" \U0001F50D  JHD Database & Search "));

  root_->setCentralWidget(central);

  build_matchmaking_tab();
  build_search_tab();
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
