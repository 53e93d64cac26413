/*
 * Builds a frame that shows two people's chart pairs and position tables, with a combo box for the
 * drawing style. The constructor creates the box and one panel per person; show_charts later fills
 * both panels through show_person, and each view keeps its pictures so that it can repaint on its
 * own. A style choice goes from the box through use_style to both views and then out as a signal.
 * The panels must exist before show_person or use_style runs, because both follow the pointers
 * that person_panel sets.
 */
#include "app/birth_charts_tab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/qt_chart_surface.h"
#include "drawing/birth_chart_view.h"

namespace orvanel {

namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The pictures scale with the room they get; below this they would no longer
// be readable at the window's smallest size.
constexpr int SMALLEST_PICTURE = 150;
constexpr double PICTURE_GAP = 12;

}  // namespace

// A person's Rasi and Navamsa side by side, drawn by the shared chart routine.
class ChartPairView : public QWidget {
 public:
  ChartPairView() {
    setObjectName(QStringLiteral("chart_pictures"));
    // Room for two smallest pictures and the gap between them: 2 * 150 + 12 = 312 wide and 150
    // high.
    setMinimumSize(2 * SMALLEST_PICTURE + static_cast<int>(PICTURE_GAP), SMALLEST_PICTURE);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  // The pictures and the style arrive together, so the first paint already uses the tab's current
  // style. update() only queues a repaint; the drawing itself happens in paintEvent.
  void show_pictures(drawing::ChartPicture rasi, drawing::ChartPicture navamsa,
                     drawing::ChartStyle style) {
    rasi_ = std::move(rasi);
    navamsa_ = std::move(navamsa);
    style_ = style;
    shown_ = true;
    update();
  }

  // Before the first show_pictures this only remembers the style, since paintEvent draws nothing
  // until then.
  void set_style(drawing::ChartStyle style) {
    style_ = style;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Until pictures have been given, the two members are default-built and not meant to be drawn.
    if (!shown_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QtChartSurface surface(painter, font());
    drawing::ChartLook look;
    look.smallest_text = 8;
    look.thinnest_line = 1;
    // Both pictures get the same width. In a widget 412 wide each gets (412 - 12) / 2 = 200, and
    // the second starts at 212.
    const double width = (this->width() - PICTURE_GAP) / 2;
    drawing::draw_chart(surface, {0, 0, width, static_cast<double>(height())}, rasi_, style_, look);
    drawing::draw_chart(surface, {width + PICTURE_GAP, 0, width, static_cast<double>(height())},
                        navamsa_, style_, look);
  }

 private:
  drawing::ChartPicture rasi_;
  drawing::ChartPicture navamsa_;
  drawing::ChartStyle style_ = drawing::ChartStyle::SOUTH_INDIAN;
  bool shown_ = false;
};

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
  // Each item carries its enum value as data, so the change handler does not depend on the order
  // of the items. The setCurrentIndex call below does: South must stay at 0 and North at 1.
  style_box_->addItem(QStringLiteral("South Indian"),
                      static_cast<int>(drawing::ChartStyle::SOUTH_INDIAN));
  style_box_->addItem(QStringLiteral("North Indian"),
                      static_cast<int>(drawing::ChartStyle::NORTH_INDIAN));
  // Done before the signal is connected, so choosing the starting style does not run the handler.
  style_box_->setCurrentIndex(style_ == drawing::ChartStyle::NORTH_INDIAN ? 1 : 0);
  switch_label->setBuddy(style_box_);
  switch_row->addWidget(switch_label);
  switch_row->addWidget(style_box_);
  switch_row->addStretch(1);
  page->addLayout(switch_row);

  auto* people = new QHBoxLayout;
  people->setSpacing(10);
  people->addWidget(person_panel(QStringLiteral("boy"), boy_), 1);
  people->addWidget(person_panel(QStringLiteral("girl"), girl_), 1);
  page->addLayout(people, 1);

  connect(style_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
    use_style(static_cast<drawing::ChartStyle>(style_box_->itemData(index).toInt()));
  });
}

// Creates one person's widgets and stores their addresses in `person`. Those pointers do not own
// anything: the layout hands the widgets to the group box, which deletes them. `side` also forms
// the object names by which the widgets can be found, such as "boy_positions".
QWidget* BirthChartsTab::person_panel(const QString& side, Person& person) {
  auto* frame = new QGroupBox(side == QStringLiteral("boy") ? QStringLiteral(" Boy ")
                                                            : QStringLiteral(" Girl "));
  frame->setObjectName(side + QStringLiteral("_charts"));
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(6, 6, 6, 6);
  box->setSpacing(6);
  person.pictures = new ChartPairView;
  // Replaces the name set in the view's own constructor, so that the two sides can be told apart.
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
  person.table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  person.table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QHeaderView* columns = person.table->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::ResizeToContents);
  columns->setSectionResizeMode(3, QHeaderView::Stretch);  // the nakshatra names are the longest
  columns->setMinimumSectionSize(10);
  // One line per row, all ten rows shown: only the pictures give way in a small window.
  QHeaderView* rows = person.table->verticalHeader();
  // The fixed height computed below holds only while no row can change its own height.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(person.table->fontMetrics().height() + 6);
  person.table->setRowCount(static_cast<int>(CHART_BODY_COUNT));
  // Header, rows and the frame at top and bottom. With a header of 24, ten rows of 20 and a frame
  // of 1 this gives 24 + 200 + 2 = 226, so no scroll bar is needed.
  person.table->setFixedHeight(columns->sizeHint().height() +
                               static_cast<int>(CHART_BODY_COUNT) * rows->defaultSectionSize() +
                               2 * person.table->frameWidth());
  // Only the pictures have a stretch factor, so spare height goes to them.
  box->addWidget(person.pictures, 1);
  box->addWidget(person.table);
  return frame;
}

// Pictures and table are made from the same chart in one call, so they cannot show different
// people.
void BirthChartsTab::show_person(Person& person, const BirthChart& chart, const std::string& name) {
  person.pictures->show_pictures(
      drawing::birth_chart_picture(chart, drawing::Division::RASI, name),
      drawing::birth_chart_picture(chart, drawing::Division::NAVAMSA, name), style_);
  const std::vector<drawing::PositionRow> rows = drawing::position_rows(chart);
  person.table->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // The table takes ownership of the new item and deletes the one it replaces, so repeated
      // calls do not pile up cells.
      person.table->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    }
  }
}

void BirthChartsTab::show_charts(const BirthChart& boy, const std::string& boy_name,
                                 const BirthChart& girl, const std::string& girl_name) {
  show_person(boy_, boy, boy_name);
  show_person(girl_, girl, girl_name);
}

void BirthChartsTab::use_style(drawing::ChartStyle style) {
  // Choosing the style already in use neither repaints nor emits the signal.
  if (style == style_) return;
  // Stored before the signal goes out, so a slot that asks chart_style() gets the new value.
  style_ = style;
  boy_.pictures->set_style(style);
  girl_.pictures->set_style(style);
  emit chart_style_changed(style);
}

}  // namespace orvanel
