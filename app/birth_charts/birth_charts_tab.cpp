/*
 * Builds and fills a tab with two matching panels, one for the boy and one for the girl, each
 * holding a picture pair, a positions table and a dasha tree. The constructor creates the widgets
 * through person_panel, which stores their pointers in boy_ and girl_; the show methods write into
 * those same widgets later. Charts and dashas arrive in separate calls, show_charts and
 * show_dashas, and neither refreshes the other's part. The chosen style is kept in style_, handed
 * to the pictures with new charts, and changed by use_style, which also emits the signal.
 */
#include "app/birth_charts/birth_charts_tab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/birth_charts/qt_chart_surface.h"
#include "drawing/birth_chart_view.h"

namespace orvanel {

namespace {

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The pictures scale with the room they get; below this they would no longer
// be readable at the window's smallest size.
constexpr int SMALLEST_PICTURE = 170;
// Pixels between the two pictures, taken off the width or the height before it is halved.
constexpr double PICTURE_GAP = 12;

// Periods carry Julian days; the dasha they belong to is needed to turn one into a calendar date.
QString date_text(const VimshottariDasha& dasha, double julian_day) {
  return QString::fromStdString(format_date(dasha_date(dasha, julian_day)));
}

// One row per period, its sub-periods below it down to `levels` more; the
// running period of each level bold and opened.
// `innermost` receives the deepest running row.
void add_periods(QTreeWidgetItem* parent, QTreeWidget* tree, const VimshottariDasha& dasha,
                 const DashaPeriods& periods, int levels, const std::vector<DashaPeriod>& running,
                 QTreeWidgetItem*& innermost) {
  // Rows are built depth first. Called with levels = 2, the mahadashas get 2, their antardashas 1
  // and the pratyantardashas 0, where the recursion stops.
  for (const DashaPeriod& period : periods) {
    // The item's constructor hangs it in the tree or under its parent, which then owns it. A null
    // parent means a top-level row.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, q(dasha_lord_name(period.lord)));
    item->setText(1, date_text(dasha, period.start));
    item->setText(2, date_text(dasha, period.end));
    // The running periods are found by value, so their order in the vector does not matter, and an
    // empty vector leaves the rows plain.
    const bool runs = std::find(running.begin(), running.end(), period) != running.end();
    if (runs) {
      // Set before the recursion below, so that a running sub-period overwrites it and the deepest
      // one remains. If no row runs, the caller's null stays.
      innermost = item;
      QFont bold = item->font(0);
      bold.setBold(true);
      for (int c = 0; c < 3; ++c) item->setFont(c, bold);
    }
    if (levels > 0)
      add_periods(item, tree, dasha, sub_periods(period), levels - 1, running, innermost);
    // A row of the last level has nothing below it to open.
    if (runs && levels > 0) item->setExpanded(true);
  }
}

// A wrapped label whose height does not follow its width: otherwise the
// scrolled page is laid out at its preferred height for the width, taller
// than a 720-pixel screen, not at its least. Room for `lines` lines is kept.
class WrappedLines : public QLabel {
 public:
  explicit WrappedLines(int lines) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    // Measured with the font the label has when it is built. With a line spacing of 15 pixels,
    // three lines keep 3 * 15 + 2 = 47 pixels.
    setMinimumHeight(lines * fontMetrics().lineSpacing() + 2);
  }
  bool hasHeightForWidth() const override { return false; }
};

}  // namespace

// A person's Rasi and Navamsa side by side, drawn by the shared chart routine.
class ChartPairView : public QWidget {
 public:
  ChartPairView() {
    // person_panel replaces this name with one for its side, so that the two views can be told
    // apart.
    setObjectName(QStringLiteral("chart_pictures"));
    setMinimumSize(SMALLEST_PICTURE, SMALLEST_PICTURE);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  // Takes over both pictures and keeps them, so that a resize or a change of style can redraw
  // without asking for the charts again.
  void show_pictures(drawing::ChartPicture rasi, drawing::ChartPicture navamsa,
                     drawing::ChartStyle style) {
    rasi_ = std::move(rasi);
    navamsa_ = std::move(navamsa);
    style_ = style;
    shown_ = true;
    update();
  }

  // May come before there are pictures: the style is then just kept, and paintEvent still draws
  // nothing.
  void set_style(drawing::ChartStyle style) {
    style_ = style;
    update();
  }

 protected:
  // Draws from the stored pictures alone and lays them out anew for the present size. Before the
  // first show_pictures the widget stays empty.
  void paintEvent(QPaintEvent*) override {
    if (!shown_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Declared after the painter, so it goes first and can restore the painter's state while the
    // painter still exists.
    QtChartSurface surface(painter, font());
    drawing::ChartLook look;
    look.smallest_text = 9;  // pixels: smaller labels can't be read
    look.thinnest_line = 1;
    // Side by side or one above the other, whichever draws them larger.
    const double w = width();
    const double h = height();
    // Each figure is the side of the largest square that fits one half. At 600 by 400, beside is
    // min(294, 400) = 294 and above is min(600, 194) = 194, so they stand side by side. At 300 by
    // 500 it is 144 against 244, and they are stacked. A tie goes to side by side.
    const double beside = std::min((w - PICTURE_GAP) / 2, h);
    const double above = std::min(w, (h - PICTURE_GAP) / 2);
    if (beside >= above) {
      const double half = (w - PICTURE_GAP) / 2;
      drawing::draw_chart(surface, {0, 0, half, h}, rasi_, style_, look);
      drawing::draw_chart(surface, {half + PICTURE_GAP, 0, half, h}, navamsa_, style_, look);
    } else {
      const double half = (h - PICTURE_GAP) / 2;
      drawing::draw_chart(surface, {0, 0, w, half}, rasi_, style_, look);
      drawing::draw_chart(surface, {0, half + PICTURE_GAP, w, half}, navamsa_, style_, look);
    }
  }

 private:
  drawing::ChartPicture rasi_;
  drawing::ChartPicture navamsa_;
  drawing::ChartStyle style_ = drawing::ChartStyle::SOUTH_INDIAN;
  // Tells whether the two pictures above were ever filled.
  bool shown_ = false;
};

// Lays out the style switch, the hint, the two panels and the sandhi text from top to bottom.
// Widgets are created without a parent and get one when their layout joins the page, which then
// makes this frame their owner.
BirthChartsTab::BirthChartsTab(drawing::ChartStyle style, QWidget* parent)
    : QFrame(parent), style_(style) {
  setObjectName(QStringLiteral("tab_charts"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(8);

  auto* switch_row = new QHBoxLayout;
  auto* switch_label = new QLabel(QStringLiteral("Chart style:"));
  style_box_ = new QComboBox;
  style_box_->setObjectName(QStringLiteral("chart_style"));
  style_box_->addItem(QStringLiteral("South Indian"),
                      static_cast<int>(drawing::ChartStyle::SOUTH_INDIAN));
  style_box_->addItem(QStringLiteral("North Indian"),
                      static_cast<int>(drawing::ChartStyle::NORTH_INDIAN));
  // The index follows the order of the two addItem calls above, so a change of that order must be
  // made here too. The handler below reads the item's data instead and does not depend on it.
  style_box_->setCurrentIndex(style_ == drawing::ChartStyle::NORTH_INDIAN ? 1 : 0);
  switch_label->setBuddy(style_box_);
  switch_row->addWidget(switch_label);
  switch_row->addWidget(style_box_);
  switch_row->addStretch(1);
  page->addLayout(switch_row);
  hint_ = new QLabel;
  hint_->setObjectName(QStringLiteral("charts_hint"));
  hint_->setTextFormat(Qt::PlainText);
  // A long couple's names must not widen the window.
  hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  hint_->setText(
      QStringLiteral("Choose the boy's and the girl's charts on the Matchmaking tab and press "
                     "Calculate to see their charts here."));
  page->addWidget(hint_);

  auto* people = new QHBoxLayout;
  people->setSpacing(10);
  people->addWidget(person_panel(QStringLiteral("boy"), boy_), 1);
  people->addWidget(person_panel(QStringLiteral("girl"), girl_), 1);
  // The panels carry the page's only stretch, so spare height goes to them and not to the text
  // lines.
  page->addLayout(people, 1);

  sandhi_ = new WrappedLines(3);
  sandhi_->setObjectName(QStringLiteral("dasha_sandhi"));
  sandhi_->setTextFormat(Qt::PlainText);
  page->addWidget(sandhi_);

  // Connected last on purpose. Adding the first item to an empty box already changes its index
  // from -1 to 0; with a North Indian start, an earlier connection would have called use_style for
  // South Indian while the pictures were still null pointers.
  connect(style_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
    use_style(static_cast<drawing::ChartStyle>(style_box_->itemData(index).toInt()));
  });
}

// Creates one side's widgets and stores them in `person`, which must happen before any show method
// uses them. The side also prefixes the object names, as in boy_positions, by which the widgets
// can be looked up. The caller places the returned frame in a layout.
QWidget* BirthChartsTab::person_panel(const QString& side, Person& person) {
  auto* frame = new QGroupBox(side == QStringLiteral("boy") ? QStringLiteral(" Boy ")
                                                            : QStringLiteral(" Girl "));
  frame->setObjectName(side + QStringLiteral("_charts"));
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(6, 6, 6, 6);
  box->setSpacing(6);
  person.pictures = new ChartPairView;
  person.pictures->setObjectName(side + QStringLiteral("_pictures"));
  person.table = new QTableWidget(0, static_cast<int>(drawing::POSITION_COLUMNS));
  person.table->setObjectName(side + QStringLiteral("_positions"));
  QStringList headings;
  for (std::string_view heading : drawing::POSITION_HEADINGS) headings << q(heading);
  person.table->setHorizontalHeaderLabels(headings);
  person.table->verticalHeader()->hide();
  person.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  person.table->setSelectionMode(QAbstractItemView::NoSelection);
  person.table->setFocusPolicy(Qt::NoFocus);
  person.table->setWordWrap(false);
  // A narrow window scrolls the columns rather than cutting a name short.
  person.table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QHeaderView* columns = person.table->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::ResizeToContents);
  columns->setStretchLastSection(true);
  // The style's own minimum could hold a short column wider than its contents.
  columns->setMinimumSectionSize(10);
  // One line per row, all ten rows shown where there is room; a low window
  // scrolls them, four at a time, so that the page fits a 720-pixel screen.
  QHeaderView* rows = person.table->verticalHeader();
  // The vertical header is hidden but still sets the row heights. Fixed rows make the default size
  // the true height, which table_height relies on.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(person.table->fontMetrics().height() + 6);
  // The empty rows are there before a calculation, so the table has its usual look from the start.
  person.table->setRowCount(static_cast<int>(CHART_BODY_COUNT));
  person.table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Height of the table with `shown_rows` rows in view. It reads the row size, so it must come
  // after setDefaultSectionSize; the horizontal bar always counts because it is always on. With
  // rows of 20 pixels, the 4-row minimum and the 10-row maximum lie 120 pixels apart.
  const auto table_height = [&](int shown_rows) {
    return columns->sizeHint().height() + shown_rows * rows->defaultSectionSize() +
           person.table->horizontalScrollBar()->sizeHint().height() +
           2 * person.table->frameWidth() + 4;
  };
  person.table->setMinimumHeight(table_height(4));
  person.table->setMaximumHeight(table_height(static_cast<int>(CHART_BODY_COUNT)));
  person.dasha_now = new WrappedLines(2);
  person.dasha_now->setObjectName(side + QStringLiteral("_dasha_now"));
  person.dasha_now->setTextFormat(Qt::PlainText);
  person.dasha = new QTreeWidget;
  person.dasha->setObjectName(side + QStringLiteral("_dasha"));
  person.dasha->setColumnCount(3);
  person.dasha->setHeaderLabels(
      {QStringLiteral("Vimshottari dasha"), QStringLiteral("Start"), QStringLiteral("End")});
  person.dasha->setEditTriggers(QAbstractItemView::NoEditTriggers);
  person.dasha->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  person.dasha->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  person.dasha->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // A tree's header stretches its last column by default, which would compete with the name column
  // for the spare width.
  person.dasha->header()->setStretchLastSection(false);
  // The positions and the dasha share one place below the pictures, so that
  // the pictures keep their room.
  auto* details = new QTabWidget;
  details->setObjectName(side + QStringLiteral("_details"));
  details->addTab(person.table, QStringLiteral("Positions"));
  details->addTab(person.dasha, QStringLiteral("Dasha"));
  const int tab_bar = details->tabBar()->sizeHint().height() + 4;
  // The limits of the table are passed on to the tab widget with the tab bar added; the dasha tree
  // shares the page area and so gets the same height.
  details->setMinimumHeight(person.table->minimumHeight() + tab_bar);
  details->setMaximumHeight(person.table->maximumHeight() + tab_bar);
  // Spare height is shared 2 to 1 between pictures and details, until the details reach their
  // maximum.
  box->addWidget(person.pictures, 2);
  box->addWidget(details, 1);
  box->addWidget(person.dasha_now);
  return frame;
}

// Fills one panel from a chart. The pictures receive the current style_ here, which is how a style
// given to the constructor reaches them.
void BirthChartsTab::show_person(Person& person, const BirthChart& chart, const std::string& name) {
  person.pictures->show_pictures(
      drawing::birth_chart_picture(chart, drawing::Division::RASI, name),
      drawing::birth_chart_picture(chart, drawing::Division::NAVAMSA, name), style_);
  const std::vector<drawing::PositionRow> rows = drawing::position_rows(chart);
  // The rows must exist before setItem can place a cell in them.
  person.table->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // The table owns its items and deletes the one that a new item replaces, so repeated
      // calculations do not pile up cells.
      person.table->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    }
  }
}

void BirthChartsTab::show_charts(const BirthChart& boy, const std::string& boy_name,
                                 const BirthChart& girl, const std::string& girl_name) {
  show_person(boy_, boy, boy_name);
  show_person(girl_, girl, girl_name);
  // Kept apart from the hint, so that mark_out_of_date can name the couple again later.
  couple_ = q(boy_name) + QStringLiteral(" and ") + q(girl_name);
  hint_->setText(QStringLiteral("The charts of ") + couple_ + QLatin1Char('.'));
}

void BirthChartsTab::show_person_dasha(Person& person, const VimshottariDasha& dasha,
                                       std::chrono::year_month_day today) {
  // Empty when no period covers today. Then only the balance line is written, no row is bold and
  // the tree is not scrolled.
  const std::optional<CurrentDasha> now = dasha_on(dasha, today);
  std::string text = "Balance at birth: " + std::string(dasha_lord_name(dasha.birth_lord())) + " " +
                     format_dasha_years(dasha.balance_years, dasha.year_days);
  std::vector<DashaPeriod> running;
  if (now) {
    text += "\nToday (" + format_date(today) + "): mahadasha " +
            std::string(dasha_lord_name(now->mahadasha.lord)) + ", antardasha " +
            std::string(dasha_lord_name(now->antardasha.lord)) + " (to " +
            format_date(dasha_date(dasha, now->antardasha.end)) + ")";
    // The third period is not named in the text above; it shows only as the innermost bold row of
    // the tree.
    running = {now->mahadasha, now->antardasha, now->pratyantardasha};
  }
  person.dasha_now->setText(QString::fromStdString(text));
  // Deletes the old rows, so a pointer to one of them must not be kept across calls.
  person.dasha->clear();
  QTreeWidgetItem* innermost = nullptr;
  add_periods(nullptr, person.dasha, dasha, dasha.mahadashas, 2, running, innermost);
  if (!innermost) return;
  // The current item also carries the row over to the delayed call below. That call asks the tree
  // for it again instead of capturing the pointer, which a second show_dashas could have deleted
  // by then. With the tree as the timer's context, nothing runs once the tree is gone.
  person.dasha->setCurrentItem(innermost);
  // Once the tree has its size, so that the running period shows in its middle.
  QTimer::singleShot(0, person.dasha, [tree = person.dasha] {
    if (QTreeWidgetItem* item = tree->currentItem())
      tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
  });
}

// Fills both dasha trees, then writes the couple's changes as one sentence and the explanation on
// a new line. The explanation follows even when no changes coincide.
void BirthChartsTab::show_dashas(const CoupleDasha& dasha, int sandhi_months) {
  const VimshottariDasha& boy = dasha.boy;
  const VimshottariDasha& girl = dasha.girl;
  const std::vector<DashaSandhi>& sandhi = dasha.sandhi;
  show_person_dasha(boy_, boy, dasha.as_of);
  show_person_dasha(girl_, girl, dasha.as_of);
  std::string text = "Coinciding mahadasha changes (dasha sandhi): ";
  if (sandhi.empty())
    text += "none in the " + std::to_string(SANDHI_HORIZON_YEARS) + " years from today.";
  for (std::size_t i = 0; i < sandhi.size(); ++i) {
    const DashaSandhi& pair = sandhi[i];
    // Pairs are joined by semicolons: two of them read "boy ..., girl ...; boy ..., girl ...".
    // Each date is worked out with that person's own dasha.
    text += (i > 0 ? "; " : "") + std::string("boy ") +
            format_date(dasha_date(boy, pair.boy.when)) + " " +
            std::string(dasha_lord_name(pair.boy.from)) + " to " +
            std::string(dasha_lord_name(pair.boy.to)) + ", girl " +
            format_date(dasha_date(girl, pair.girl.when)) + " " +
            std::string(dasha_lord_name(pair.girl.from)) + " to " +
            std::string(dasha_lord_name(pair.girl.to));
  }
  if (!sandhi.empty()) text += ".";
  text += "\n" + dasha_sandhi_explanation(sandhi_months);
  sandhi_->setText(QString::fromStdString(text));
}
void BirthChartsTab::mark_out_of_date() {
  // No charts have been shown yet, so the opening instruction stays. Otherwise the line is built
  // from couple_ and not from the old hint, and repeated calls give the same text. Pictures and
  // tables are left standing.
  if (couple_.isEmpty()) return;
  hint_->setText(QStringLiteral("Out of date: these are the charts of ") + couple_ +
                 QStringLiteral(". Calculate to see the charts now chosen."));
}

QString BirthChartsTab::hint() const { return hint_->text(); }

void BirthChartsTab::use_style(drawing::ChartStyle style) {
  // Choosing the present style again neither repaints nor emits the signal.
  if (style == style_) return;
  // Stored before the signal goes out, so that a receiver asking chart_style() gets the new value.
  style_ = style;
  boy_.pictures->set_style(style);
  girl_.pictures->set_style(style);
  emit chart_style_changed(style);
}

}  // namespace orvanel
