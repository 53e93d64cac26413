/*
 * Lays out the wedding dates page and shows a search's state and result on it. Clicks leave the
 * page as signals, and the caller answers with search_started(), show_progress() and then either
 * show_dates() or search_stopped(). The last result stays in dates_ with its site_, and the
 * table's rows follow the order of dates_->days, so a row number leads straight to its day.
 * show_reasons() fills the side panel from that shared state whenever the selection or the check
 * box changes.
 */
#include "app/wedding_dates/wedding_dates_tab.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "app/common/styles.h"
#include "chart/dasha.h"
#include "chart/tables.h"
#include "muhurta/muhurta_text.h"

namespace orvanel {

namespace {

using namespace muhurta;

// Created without a parent; the layout it is added to hands it to the page. The object name is how
// a button can be found from outside.
QPushButton* button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// The chrono month and day convert to unsigned and not directly to int, hence the double casts.
QDate qdate_of(std::chrono::year_month_day date) {
  return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())));
}

std::chrono::year_month_day date_of(const QDate& date) {
  return std::chrono::year{date.year()} / std::chrono::month{static_cast<unsigned>(date.month())} /
         std::chrono::day{static_cast<unsigned>(date.day())};
}

// Lists what is not GOOD and joins it with "; ", so a day with two weaker checks gets two remarks.
// The text "all checks good" appears when nothing was collected.
QString remarks_of(const WeddingDay& day) {
  QStringList remarks;
  for (const PersonCheck& check : day.checks) {
    if (check.status == CheckStatus::GOOD) continue;
    remarks << text_of(check.person + "'s " + check.rule + " " +
                       std::string(check_status_name(check.status)));
  }
  for (const TimeWindow& window : day.windows) {
    if (window.abhijit) {
      // One flagged window is enough for the remark; the break keeps a second such window from
      // repeating it.
      remarks << QStringLiteral("Abhijit only");
      break;
    }
  }
  return remarks.isEmpty() ? QStringLiteral("all checks good") : remarks.join(QStringLiteral("; "));
}

// The element at sunrise, when it ends, and the one after: the table's short form.
QString first_and_next(const Site& site, const DayPanchanga& day,
                       const std::vector<ElementSpan>& spans,
                       const std::function<std::string(int)>& name) {
  // Needs at least one span, the one running at sunrise. With a single span the text ends after
  // the time; with three, the third is left out here and can be read in the side panel.
  std::string text = name(spans[0].index) + " to " + local_clock_text(site, spans[0].end, day.date);
  if (spans.size() > 1) text += ", then " + name(spans[1].index);
  return text_of(text);
}

}  // namespace

WeddingDatesTab::WeddingDatesTab(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_wedding_dates"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(6);

  auto* search_frame = new QGroupBox(QStringLiteral(" Wedding Dates for the Couple "));
  search_frame->setObjectName(QStringLiteral("wedding_search_frame"));
  auto* search_box = new QVBoxLayout(search_frame);
  search_box->setContentsMargins(10, 8, 10, 8);
  couple_label_ = new QLabel;
  couple_label_->setObjectName(QStringLiteral("wedding_couple"));
  couple_label_->setTextFormat(Qt::PlainText);
  // Ignoring the width hint keeps a long file name from forcing the whole window wider. The
  // minimum height, text height plus 4 pixels, holds the line open whatever the text is.
  couple_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  couple_label_->setMinimumHeight(couple_label_->fontMetrics().height() + 4);
  search_box->addWidget(couple_label_);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  place_ = new QLineEdit;
  place_->setObjectName(QStringLiteral("wedding_place"));
  place_->setPlaceholderText(QStringLiteral("City, Country (from the atlas)"));
  from_ = new QDateEdit;
  from_->setObjectName(QStringLiteral("wedding_from"));
  to_ = new QDateEdit;
  to_->setObjectName(QStringLiteral("wedding_to"));
  for (QDateEdit* edit : {from_, to_}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
  }
  const QDate today = QDate::currentDate();
  from_->setDate(today);
  // The proposed range is one year from today; set_range() or the user can replace it.
  to_->setDate(today.addYears(1));
  find_button_ = button("wedding_find_btn", QStringLiteral("Find Wedding Dates"));
  find_button_->setProperty(STYLE_PROPERTY, "Action");
  row->addWidget(new QLabel(QStringLiteral("Place:")));
  row->addWidget(place_, 2);
  row->addWidget(new QLabel(QStringLiteral("From:")));
  row->addWidget(from_);
  row->addWidget(new QLabel(QStringLiteral("To:")));
  row->addWidget(to_);
  row->addWidget(find_button_);
  search_box->addLayout(row);
  page->addWidget(search_frame);

  auto* progress_row = new QHBoxLayout;
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("wedding_progress"));
  QSizePolicy keep_place = progress_->sizePolicy();
  // A hidden widget normally gives up its space. Retaining it keeps the table from jumping each
  // time a search starts or ends and the bar appears or goes.
  keep_place.setRetainSizeWhenHidden(true);
  progress_->setSizePolicy(keep_place);
  progress_->hide();
  cancel_button_ = button("wedding_cancel_btn", QStringLiteral("Cancel"));
  cancel_button_->setEnabled(false);
  progress_row->addWidget(progress_, 1);
  progress_row->addWidget(cancel_button_);
  page->addLayout(progress_row);
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("wedding_status"));
  status_->setTextFormat(Qt::PlainText);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The status line starts out empty, so its height is reserved here as for the couple's label.
  status_->setMinimumHeight(status_->fontMetrics().height() + 4);
  page->addWidget(status_);

  auto* splitter = new QSplitter(Qt::Horizontal);
  // Six columns, matching the headers below and the cells array in show_dates(); the three have to
  // change together, as do the column numbers used there for the widths.
  table_ = new QTableWidget(0, 6);
  table_->setObjectName(QStringLiteral("wedding_table"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Day"), QStringLiteral("Weekday"),
                                     QStringLiteral("Tithi"), QStringLiteral("Nakshatra"),
                                     QStringLiteral("Windows"), QStringLiteral("Remarks")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The Windows cell puts each time window on its own line, and long remarks wrap, so rows can be
  // several lines high.
  table_->setWordWrap(true);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  splitter->addWidget(table_);
  auto* side = new QWidget;
  auto* side_box = new QVBoxLayout(side);
  side_box->setContentsMargins(0, 0, 0, 0);
  rejected_box_ = new QCheckBox(QStringLiteral("List the rejected days with their reasons"));
  rejected_box_->setObjectName(QStringLiteral("wedding_rejected_box"));
  reasons_ = new QPlainTextEdit;
  reasons_->setObjectName(QStringLiteral("wedding_reasons"));
  reasons_->setReadOnly(true);
  side_box->addWidget(rejected_box_);
  side_box->addWidget(reasons_, 1);
  splitter->addWidget(side);
  // Extra width is shared two to one between the table and the side panel: of 300 spare pixels the
  // table takes 200.
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 1);
  page->addWidget(splitter, 1);

  auto* actions = new QHBoxLayout;
  pdf_button_ = button("wedding_pdf_btn", QStringLiteral("Save as PDF"));
  // There is nothing to print yet; search_stopped() enables it once dates_ is set.
  pdf_button_->setEnabled(false);
  actions->addStretch(1);
  actions->addWidget(pdf_button_);
  page->addLayout(actions);

  // Gives the label its "not chosen" text from the start, before any couple is known.
  show_couple(QString(), QString());
  connect(find_button_, &QPushButton::clicked, this, &WeddingDatesTab::find_clicked);
  connect(cancel_button_, &QPushButton::clicked, this, &WeddingDatesTab::cancel_clicked);
  connect(pdf_button_, &QPushButton::clicked, this, &WeddingDatesTab::save_pdf_clicked);
  // Selection and check box both lead to the same slot, which works out from the current state
  // what to show, so the order of the two does not matter.
  connect(table_, &QTableWidget::itemSelectionChanged, this, &WeddingDatesTab::show_reasons);
  connect(rejected_box_, &QCheckBox::toggled, this, &WeddingDatesTab::show_reasons);
}

void WeddingDatesTab::show_couple(const QString& boy, const QString& girl) {
  const QString none = QStringLiteral("not chosen on the Matchmaking tab");
  couple_label_->setText(QStringLiteral("Boy: ") + (boy.isEmpty() ? none : boy) +
                         QStringLiteral("   \u00B7   Girl: ") + (girl.isEmpty() ? none : girl));
}

// Trimming makes a place of blanks come out empty, so that the caller's check for a missing place
// catches it.
std::string WeddingDatesTab::place() const { return place_->text().trimmed().toStdString(); }
std::chrono::year_month_day WeddingDatesTab::from() const { return date_of(from_->date()); }
std::chrono::year_month_day WeddingDatesTab::to() const { return date_of(to_->date()); }

void WeddingDatesTab::set_range(std::chrono::year_month_day from, std::chrono::year_month_day to) {
  from_->setDate(qdate_of(from));
  to_->setDate(qdate_of(to));
}

void WeddingDatesTab::set_place(const QString& place) { place_->setText(place); }

// Find and Cancel are opposites, so one of them is enabled at a time. The PDF button is just
// switched off here: whether it comes back depends on there being dates, which search_stopped()
// decides.
void WeddingDatesTab::set_running(bool running) {
  find_button_->setEnabled(!running);
  cancel_button_->setEnabled(running);
  progress_->setVisible(running);
  if (running) pdf_button_->setEnabled(false);
}

void WeddingDatesTab::search_started() {
  set_running(true);
  // A range of 0 to 0 makes the bar a busy indicator until the first report brings the real total.
  progress_->setRange(0, 0);
  status_->setText(QStringLiteral("Looking at each day ..."));
}

void WeddingDatesTab::show_progress(int done, int total) {
  progress_->setRange(0, total);
  progress_->setValue(done);
  status_->setText(QStringLiteral("%1 of %2 days looked at").arg(done).arg(total));
}

void WeddingDatesTab::search_stopped(const QString& status) {
  set_running(false);
  status_->setText(status);
  // After a cancelled or failed search the earlier dates are still in dates_ and in the table, so
  // they can be printed again. If no search has ever succeeded, the button stays off.
  pdf_button_->setEnabled(dates_ != nullptr);
}

void WeddingDatesTab::show_dates(std::shared_ptr<const WeddingDates> dates, const Site& site,
                                 const QString& status) {
  // Dates and site are replaced before the table is touched, because changing its rows can alter
  // the selection and so call show_reasons(), which must then find the new data and not the old.
  dates_ = std::move(dates);
  site_ = site;
  table_->clearContents();
  table_->setRowCount(static_cast<int>(dates_->days.size()));
  int row = 0;
  for (const WeddingDay& day : dates_->days) {
    const DayPanchanga& p = day.panchanga;
    QStringList windows;
    for (const TimeWindow& window : day.windows)
      windows << text_of(window_text(site, window, p.date));
    // In the order of the table's headers. Clock times are written relative to p.date, the day of
    // the row, at the place of the search.
    const QString cells[] = {
        text_of(format_date(p.date)),
        text_of(std::string(WEEKDAY_NAMES[static_cast<std::size_t>(p.weekday)])),
        first_and_next(site, p, p.tithis, [](int t) { return tithi_name(t); }),
        first_and_next(site, p, p.nakshatras,
                       [](int n) { return std::string(nakshatra_row(n).name); }),
        windows.join(QLatin1Char('\n')),
        remarks_of(day)};
    for (int column = 0; column < 6; ++column) {
      // The table takes ownership of the item and deletes it when the cell is cleared or replaced.
      table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    ++row;
  }
  // The order counts: columns are fitted first, then Tithi, Nakshatra and Remarks are capped, and
  // the row heights come last since wrapping depends on the final widths. A column fitted to 260
  // pixels drops to 190, one of 120 stays.
  table_->resizeColumnsToContents();
  for (int column : {2, 3, 5}) {
    table_->setColumnWidth(column, std::min(table_->columnWidth(column), 190));
  }
  table_->resizeRowsToContents();
  // Called after dates_ is set, so the PDF button is enabled, even for a result in which no day
  // passes.
  search_stopped(status);
  if (!dates_->days.empty()) table_->selectRow(0);
  // Selecting a row may already have filled the panel, but with no passing days, or a selection
  // that did not change, no signal comes; the direct call covers both.
  show_reasons();
}

// Chooses between an empty panel before the first result, the list of rejected days, a hint when
// no day is selected, and the full account of the selected day.
void WeddingDatesTab::show_reasons() {
  if (!dates_ || !site_) {
    reasons_->clear();
    return;
  }
  QString text;
  // The ticked box takes precedence over the selection, which is kept, so unticking brings the
  // selected day's account back.
  if (rejected_box_->isChecked()) {
    for (const RejectedDay& day : dates_->rejected) {
      text += text_of(format_date(day.date) + "  " + day.reason) + QLatin1Char('\n');
    }
    reasons_->setPlainText(text);
    return;
  }
  const int row = table_->currentRow();
  // No current row gives -1. The upper bound matters while the table is being refilled, when an
  // old row number may lie past the end of a shorter new result.
  if (row < 0 || row >= static_cast<int>(dates_->days.size())) {
    reasons_->setPlainText(dates_->days.empty()
                               ? QStringLiteral("No day of the range passes. Tick the box above "
                                                "for each day's reason.")
                               : QString());
    return;
  }
  const WeddingDay& day = dates_->days[static_cast<std::size_t>(row)];
  const DayPanchanga& p = day.panchanga;
  const Site& site = *site_;
  text += text_of(format_date(p.date) + " " +
                  std::string(WEEKDAY_NAMES[static_cast<std::size_t>(p.weekday)])) +
          QLatin1Char('\n');
  text += text_of("Sunrise " + local_clock_text(site, p.sunrise, p.date) + ", sunset " +
                  local_clock_text(site, p.sunset, p.date)) +
          QLatin1Char('\n');
  text += text_of("Tithi: " + tithi_text(site, p)) + QLatin1Char('\n');
  text += text_of("Nakshatra: " + nakshatra_text(site, p)) + QLatin1Char('\n');
  text += text_of("Yoga: " + yoga_text(site, p)) + QLatin1Char('\n');
  text += text_of("Karana: " + karana_text(site, p)) + QLatin1Char('\n');
  // front() takes the first of the day's Sun signs and needs the list to be non-empty; a later
  // change of sign within the day is not mentioned.
  text += text_of("Lunar month: " + lunar_month_name(p.lunar_month) + "; the Sun in " +
                  sign_name_of(p.sun_signs.front().index)) +
          QLatin1Char('\n');
  text += text_of("Rahu kalam " + period_text(site, p.rahu_kalam, p.date) + ", Yamaganda " +
                  period_text(site, p.yamaganda, p.date) + ", Gulika " +
                  period_text(site, p.gulika, p.date)) +
          QStringLiteral("\n\n");
  for (const TimeWindow& window : day.windows) {
    text += text_of("Window " + window_text(site, window, p.date)) + QLatin1Char('\n');
    // The two leading spaces set the passes off below the window they belong to.
    for (const std::string& pass : window.passes) text += text_of("  " + pass) + QLatin1Char('\n');
  }
  text += QLatin1Char('\n');
  // Lists the good checks as well, with their details, where the table's Remarks column leaves
  // them out.
  for (const PersonCheck& check : day.checks) {
    text += text_of(check.person + " " + check.rule + ": " +
                    std::string(check_status_name(check.status)) + ", " + check.detail) +
            QLatin1Char('\n');
  }
  reasons_->setPlainText(text);
}

}  // namespace orvanel
