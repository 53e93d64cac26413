/*
 * Builds the Matchmaking page and keeps what it shows in step with the chosen charts. The
 * constructor assembles the page from one builder per row, which also fill the widget pointers
 * that the setters use later. User actions leave as signals; files, dialogs and matching are left
 * to the receiver. The central state is whether the table still belongs to the chosen couple:
 * show_result sets it, choose_chart_file withdraws it, and together with the printing flag it
 * decides which report buttons work. Rule warnings must be set before show_result, which draws
 * them.
 */
#include "app/matchmaking/matchmaking_tab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/styles.h"
#include "base/text.h"
#include "chart/chart_file.h"

namespace orvanel {

namespace {

// fromStdString decodes UTF-8, so texts handed to this tab must be in that encoding.
QString q(const std::string& text) { return QString::fromStdString(text); }

// Applies a changed dynamic property to the style sheet.
void repolish(QWidget* widget) {
  // Qt matches property selectors when a widget is polished, so setProperty alone leaves the old
  // look on a widget already shown. Unpolishing and polishing makes the style sheet match again.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

// The names are values of the "band" property that the style sheet can select on; renaming one
// here without the sheet loses its look.
const char* band_name(ScoreBand band) {
  switch (band) {
    case ScoreBand::HIGH:
      return "high";
    case ScoreBand::MIDDLE:
      return "middle";
    case ScoreBand::LOW:
      return "low";
  }
  // Reached only by a value outside the enumerators. With no default in the switch, compilers that
  // check enums can point at a band added later.
  return "low";
}

// The label and both buttons are handed back through the reference parameters. Their object names
// come from side: "boy" gives boy_frame, boy_browse and boy_new_chart. The frame is returned
// without a parent and gets one from the layout the caller puts it in.
QGroupBox* side_frame(const QString& caption, const QString& side, QLabel*& label,
                      QPushButton*& browse, QPushButton*& new_chart) {
  auto* frame = new QGroupBox(caption);
  frame->setObjectName(side + QStringLiteral("_frame"));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  browse = new QPushButton(QStringLiteral("Browse"));
  browse->setObjectName(side + QStringLiteral("_browse"));
  auto* browse_box = new QHBoxLayout;
  browse_box->setContentsMargins(10, 8, 10, 8);
  browse_box->addWidget(browse);
  new_chart = new QPushButton(QStringLiteral("New Chart..."));
  new_chart->setObjectName(side + QStringLiteral("_new_chart"));
  browse_box->addSpacing(5);
  browse_box->addWidget(new_chart);
  // The buttons were added while browse_box belonged to no widget; joining the row makes them
  // children of the frame, which then owns them.
  row->addLayout(browse_box);
  label = new QLabel(QStringLiteral("No file selected"));
  // Plain text, so that a file name with "<" or "&" in it is shown as it is and not read as
  // markup.
  label->setTextFormat(Qt::PlainText);
  // A long file name must not widen the window; its tooltip has it whole.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // choose_chart_file turns this to true. No repolish is needed here, since the label has not been
  // polished yet.
  label->setProperty("chosen", false);
  row->addSpacing(5);
  row->addWidget(label, 1);
  row->addSpacing(5);
  return frame;
}

}  // namespace

MatchmakingTab::MatchmakingTab(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("tab_match"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);
  page->addLayout(file_row());
  page->addSpacing(5);
  page->addLayout(button_row());
  page->addSpacing(5);
  // The only row with a stretch factor, so spare height goes to the result table.
  page->addWidget(result_frame(), 1);
  page->addSpacing(4);
  page->addWidget(summary_label());
  page->addSpacing(4);
  page->addLayout(notes_row());
  page->addSpacing(2);
}

QLayout* MatchmakingTab::file_row() {
  auto* files = new QHBoxLayout;
  files->setSpacing(0);
  // Index 0 is the boy and 1 the girl, in both arrays; the loop below relies on it to pair each
  // button with its side.
  QPushButton* browse[2] = {};
  QPushButton* new_chart[2] = {};
  QGroupBox* boy_frame =
      side_frame(QStringLiteral(" Boy's Horoscope (JHD) "), QStringLiteral("boy"), boy_file_label_,
                 browse[0], new_chart[0]);
  boy_file_label_->setObjectName(QStringLiteral("lbl1"));
  QGroupBox* girl_frame =
      side_frame(QStringLiteral(" Girl's Horoscope (JHD) "), QStringLiteral("girl"),
                 girl_file_label_, browse[1], new_chart[1]);
  girl_file_label_->setObjectName(QStringLiteral("lbl2"));
  files->addWidget(boy_frame, 1);
  files->addSpacing(10);
  files->addWidget(girl_frame, 1);
  for (const Side side : {Side::BOY, Side::GIRL}) {
    const int i = side == Side::BOY ? 0 : 1;
    // side is captured by value because the loop variable is gone when a click comes. The signal
    // carries it, so one signal serves both frames.
    connect(browse[i], &QPushButton::clicked, this, [this, side] { emit browse_clicked(side); });
    connect(new_chart[i], &QPushButton::clicked, this,
            [this, side] { emit new_chart_clicked(side); });
  }
  return files;
}

QLayout* MatchmakingTab::button_row() {
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 5, 0, 5);
  buttons->setSpacing(10);
  // Object names go through Latin-1 and captions through UTF-8, so a caption may hold other
  // scripts but a name should stay ASCII.
  const auto button = [](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  QPushButton* calculate = button("calculate_btn", "Calculate Professional Match");
  calculate->setProperty(STYLE_PROPERTY, "Action");
  save_pdf_button_ = button("export_btn", "Save as PDF");
  // Save and print start disabled, as there is no result to report; show_result enables them.
  save_pdf_button_->setEnabled(false);
  print_button_ = button("print_btn", "Print Directly");
  print_button_->setEnabled(false);
  include_charts_box_ = new QCheckBox(QStringLiteral("Include birth charts"));
  include_charts_box_->setObjectName(QStringLiteral("include_charts"));
  letterhead_button_ = button("letterhead_btn", "Report Letterhead...");
  QPushButton* settings_button = button("settings_btn", "Settings...");
  buttons->addSpacing(5);
  buttons->addWidget(calculate);
  buttons->addWidget(save_pdf_button_);
  buttons->addWidget(print_button_);
  buttons->addWidget(include_charts_box_);
  buttons->addWidget(letterhead_button_);
  buttons->addWidget(settings_button);
  buttons->addStretch(1);
  connect(calculate, &QPushButton::clicked, this, &MatchmakingTab::calculate_clicked);
  connect(save_pdf_button_, &QPushButton::clicked, this, &MatchmakingTab::save_pdf_clicked);
  connect(print_button_, &QPushButton::clicked, this, &MatchmakingTab::print_clicked);
  // toggled also fires when code changes the box, not only on a click, which is why
  // set_include_birth_charts blocks it.
  connect(include_charts_box_, &QCheckBox::toggled, this,
          &MatchmakingTab::include_birth_charts_toggled);
  connect(letterhead_button_, &QPushButton::clicked, this, &MatchmakingTab::letterhead_clicked);
  connect(settings_button, &QPushButton::clicked, this, &MatchmakingTab::settings_clicked);
  return buttons;
}

QWidget* MatchmakingTab::result_frame() {
  auto* frame = new QGroupBox(QStringLiteral(" Detailed Astrological Assessment "));
  frame->setObjectName(QStringLiteral("result_frame"));
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(5, 5, 5, 5);
  box->setSpacing(3);
  // Whose result the table shows, since the chosen files may since have changed.
  result_couple_ = new QLabel;
  result_couple_->setObjectName(QStringLiteral("result_couple"));
  result_couple_->setTextFormat(Qt::PlainText);
  result_couple_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The label is empty until the first result. With its fixed vertical policy it would take less
  // than a line then, and the table would move when the names appear.
  result_couple_->setMinimumHeight(result_couple_->fontMetrics().height());
  box->addWidget(result_couple_);
  // Said whenever the scores use other tables than the classical ones.
  tables_notice_ = new QLabel;
  tables_notice_->setObjectName(QStringLiteral("tables_notice"));
  tables_notice_->setTextFormat(Qt::PlainText);
  // A hidden widget takes no room in the layout, so the table gains the height while there is
  // nothing to say.
  tables_notice_->setVisible(false);
  box->addWidget(tables_notice_);
  // The counting rules that differ from the defaults, as the report says them.
  rules_notice_ = new QLabel;
  rules_notice_->setObjectName(QStringLiteral("rules_notice"));
  rules_notice_->setTextFormat(Qt::PlainText);
  rules_notice_->setWordWrap(true);
  rules_notice_->setVisible(false);
  box->addWidget(rules_notice_);
  result_table_ = new QTreeWidget;
  result_table_->setObjectName(QStringLiteral("tree"));
  result_table_->setColumnCount(3);
  result_table_->setHeaderLabels({QStringLiteral("Analysis Parameter"),
                                  QStringLiteral("Score / Value"),
                                  QStringLiteral("Details & Interpretation")});
  // The rows form a flat list: banners and scores are all top-level items, so the branch marks,
  // expanding and indentation of a tree are switched off.
  result_table_->setRootIsDecorated(false);
  result_table_->setItemsExpandable(false);
  result_table_->setIndentation(0);
  result_table_->setSelectionMode(QAbstractItemView::NoSelection);
  result_table_->setFocusPolicy(Qt::NoFocus);
  // Qt then takes the height of the first row for all of them, which saves measuring each one; a
  // cell text of several lines would not get more room.
  result_table_->setUniformRowHeights(true);
  result_table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  result_table_->setColumnWidth(0, 220);
  result_table_->setColumnWidth(1, 150);
  result_table_->setColumnWidth(2, 450);
  box->addWidget(result_table_);
  return frame;
}

QWidget* MatchmakingTab::summary_label() {
  summary_label_ = new QLabel;
  summary_label_->setObjectName(QStringLiteral("summary_lbl"));
  summary_label_->setTextFormat(Qt::PlainText);
  // Empty until there is a result. Later values are "high", "middle" or "low" from band_name, or
  // "stale" once the result is withdrawn.
  summary_label_->setProperty("band", QString());
  return summary_label_;
}

QLayout* MatchmakingTab::notes_row() {
  auto* remarks_frame =
      new QGroupBox(QStringLiteral(" Astrologer's Remarks / Recommendations (Optional) "));
  remarks_frame->setObjectName(QStringLiteral("remarks_frame"));
  auto* remarks_layout = new QVBoxLayout(remarks_frame);
  remarks_layout->setContentsMargins(5, 5, 5, 5);
  remarks_box_ = new QPlainTextEdit;
  remarks_box_->setObjectName(QStringLiteral("notes_text"));
  remarks_box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  remarks_box_->setWordWrapMode(QTextOption::WordWrap);
  remarks_box_->setTabChangesFocus(true);  // Tab moves on; the remarks need no tabs
  // Applies the style sheet now, since the height below is worked out from the font; unpolished,
  // the box would still report the default one.
  remarks_box_->ensurePolished();
  const int lines = 3;
  // Three lines plus the frame and document margin at top and bottom, and 2 pixels to spare. With
  // a line spacing of 16, a frame of 1 and a margin of 4 that is 48 + 2 + 8 + 2 = 60.
  remarks_box_->setFixedHeight(
      remarks_box_->fontMetrics().lineSpacing() * lines + 2 * remarks_box_->frameWidth() +
      2 * static_cast<int>(remarks_box_->document()->documentMargin()) + 2);
  remarks_layout->addWidget(remarks_box_);
  connect(remarks_box_, &QPlainTextEdit::textChanged, this, &MatchmakingTab::remarks_changed);

  // What may lift each dosha found: listed, never scored. Beside the remarks,
  // as high as they are, so that the result table takes the height left.
  auto* doshas_frame = new QGroupBox(QStringLiteral(" Dosha Exceptions "));
  doshas_frame->setObjectName(QStringLiteral("dosha_exceptions_frame"));
  auto* doshas_layout = new QVBoxLayout(doshas_frame);
  doshas_layout->setContentsMargins(5, 5, 5, 5);
  dosha_exceptions_ = new QPlainTextEdit;
  dosha_exceptions_->setObjectName(QStringLiteral("dosha_exceptions"));
  dosha_exceptions_->setReadOnly(true);
  dosha_exceptions_->setTabChangesFocus(true);
  // setFixedHeight has already resized the remarks box, so height() is right before any layout has
  // run. The remarks box must therefore be built first.
  dosha_exceptions_->setFixedHeight(remarks_box_->height());
  doshas_layout->addWidget(dosha_exceptions_);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(doshas_frame, 1);
  row->addWidget(remarks_frame, 1);
  return row;
}

// Empty until a chart is chosen. The reference is to the member itself, so its text changes with
// the next choice for that side.
const std::string& MatchmakingTab::chart_file(Side side) const {
  return side == Side::BOY ? boy_file_ : girl_file_;
}

void MatchmakingTab::choose_chart_file(Side side, const std::string& path) {
  QLabel* label = side == Side::BOY ? boy_file_label_ : girl_file_label_;
  std::string& chosen = side == Side::BOY ? boy_file_ : girl_file_;
  // Compared before the path is overwritten. Choosing the same file again keeps the couple and its
  // remarks, but still withdraws the result below, as the chart must be read anew to count.
  const bool changed = chosen != path;
  chosen = path;
  // Emitted only after the new path is stored, because the receiver asks chart_file() for the
  // couple.
  if (changed) emit couple_changed();
  label->setText(QString::fromStdString(file_name_of(path)));
  label->setToolTip(plain_tooltip(QString::fromStdString(path)));
  label->setProperty("chosen", true);
  repolish(label);

  // Nothing to withdraw before the first result, nor when it was withdrawn already: choosing a boy
  // and then a girl after a match emits result_withdrawn once.
  if (!result_is_current_) return;
  // The table is now another couple's than the chosen one: no report of it.
  result_is_current_ = false;
  // The table itself stays filled. A print still running may end later, but set_printing checks
  // result_is_current_ and so does not turn the print button back on.
  save_pdf_button_->setEnabled(false);
  print_button_->setEnabled(false);
  summary_label_->setText(
      QStringLiteral("Out of date: the table shows the couple named above it.\n"
                     "Calculate to match the charts now chosen."));
  summary_label_->setProperty("band", QStringLiteral("stale"));
  repolish(summary_label_);
  // Sent last, when the flag, the buttons and the summary agree, so a receiver that asks the tab
  // finds the new state.
  emit result_withdrawn();
  emit report_state_changed();
}

void MatchmakingTab::set_rule_warnings(const std::vector<std::string>& warnings) {
  // Only stores the texts; the notice on the page changes with the next show_result.
  rule_warnings_.clear();
  for (const std::string& warning : warnings) rule_warnings_ << q(warning);
}

void MatchmakingTab::show_result(const MatchResult& result, const std::vector<DoshaFinding>& doshas,
                                 const std::vector<GridRow>& more_rows) {
  result_table_->clear();
  QFont category_font(QStringLiteral("Helvetica"), 10, QFont::Bold);
  // A copy, so that the extra rows can follow the result's own without changing it. Both kinds
  // then go through the same loop.
  std::vector<GridRow> rows = result.grid_data;
  rows.insert(rows.end(), more_rows.begin(), more_rows.end());
  for (const GridRow& row : rows) {
    // Naming the tree as parent appends the item at once. That matters for the banner:
    // setFirstColumnSpanned does nothing on an item that is in no tree.
    auto* item = new QTreeWidgetItem(result_table_);
    item->setTextAlignment(1, Qt::AlignCenter);
    if (row.is_category()) {
      item->setText(0, QStringLiteral("==== ") + q(row.category) + QStringLiteral(" ===="));
      item->setData(0, Qt::UserRole, QStringLiteral("category"));
      for (int column = 0; column < 3; ++column) {
        item->setBackground(column, QColor(CATEGORY_BACKGROUND));
        item->setForeground(column, QColor(HEADING_TEXT));
        item->setFont(column, category_font);
      }
      // The banner is wider than the first column; let it run across the row.
      item->setFirstColumnSpanned(true);
    } else {
      item->setText(0, q(row.parameter));
      item->setText(1, q(row.value));
      item->setText(2, q(row.interpretation));
    }
  }

  QStringList dosha_lines;
  for (const DoshaFinding& finding : doshas) {
    const std::vector<std::string> lines = dosha_finding_lines(finding);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The first line of a finding stands at the margin and its others are indented by four
      // spaces, so a finding of three lines reads as one heading with two entries.
      dosha_lines << (i == 0 ? q(lines[i]) : QStringLiteral("    ") + q(lines[i]));
    }
  }
  dosha_exceptions_->setPlainText(dosha_lines.isEmpty() ? QStringLiteral("No dosha found.")
                                                        : dosha_lines.join(QLatin1Char('\n')));

  const std::string_view notice = koota_tables_notice(result.tables);
  tables_notice_->setText(q(std::string(notice)));
  tables_notice_->setVisible(!notice.empty());
  // Works on a copy, so that prepending does not pile up in rule_warnings_ over several results.
  // The rules line comes before the warnings: one such line and two warnings give three lines, and
  // with none of them the label is hidden.
  QStringList rules = rule_warnings_;
  if (const std::string line = rules_line(result.rules()); !line.empty()) rules.prepend(q(line));
  rules_notice_->setText(rules.join(QLatin1Char('\n')));
  rules_notice_->setVisible(!rules.isEmpty());

  summary_label_->setText(q(summary_line(result.final_score, result.assessment)));
  // The property has to be set before repolish, which is what makes the style sheet look at it.
  // This also replaces the "stale" left by a withdrawn result.
  summary_label_->setProperty("band",
                              QString::fromLatin1(band_name(score_band(result.final_score))));
  repolish(summary_label_);

  // Taken from the result, not from the chosen paths, so the line stays true after another chart
  // has been chosen.
  result_couple_->setText(QStringLiteral("Boy: ") + q(file_name_of(result.boy.file)) +
                          QStringLiteral("     Girl: ") + q(file_name_of(result.girl.file)));

  result_is_current_ = true;
  save_pdf_button_->setEnabled(true);
  // A new result may arrive while an earlier report is still printing; the button then waits for
  // set_printing(false).
  print_button_->setEnabled(!printing_);
  emit report_state_changed();
}

void MatchmakingTab::set_printing(bool printing) {
  printing_ = printing;
  print_button_->setText(printing ? QStringLiteral("Printing...")
                                  : QStringLiteral("Print Directly"));
  // The same rule as in show_result and choose_chart_file: printing needs a current result and no
  // print under way. Saving as PDF is not held up by a print.
  print_button_->setEnabled(!printing && result_is_current_);
  emit report_state_changed();
}

bool MatchmakingTab::include_birth_charts() const { return include_charts_box_->isChecked(); }

void MatchmakingTab::set_include_birth_charts(bool include) {
  // Without the blocker, setChecked would emit toggled and a connected receiver would write back
  // the value it had just read. The block ends with the scope.
  const QSignalBlocker quiet(include_charts_box_);  // showing the setting is not a change
  include_charts_box_->setChecked(include);
}

// Keeps leading and trailing space, so a saved draft returns just as it was; remarks() is the
// trimmed form for the report.
std::string MatchmakingTab::remarks_as_typed() const {
  return remarks_box_->toPlainText().toStdString();
}

void MatchmakingTab::set_remarks(const std::string& text) {
  // A textChanged from here would start the save timer for text that was only loaded.
  const QSignalBlocker quiet(remarks_box_);  // showing the draft is not typing
  // setPlainText also clears the undo history, so undo can't bring one couple's remarks into the
  // box of the next.
  remarks_box_->setPlainText(QString::fromStdString(text));
}

std::string MatchmakingTab::remarks() const {
  // Remarks of nothing but white space come out empty, the same as none.
  return std::string(trim_unicode_space(remarks_box_->toPlainText().toStdString()));
}

}  // namespace orvanel
