/*
 * Builds the matchmaking tab and runs a match from it. The Browse buttons store one chart path per
 * person, and match() loads both files, keeps the result in current_ and fills the table and the
 * summary from it. Saving and printing stay disabled until a match has succeeded. Button clicks go
 * through guarded(), together with the name of the action. The labels' colours hang on dynamic
 * properties, so each change of one is followed by a repolish.
 */
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "app/orvanel_app.h"
#include "app/qt_platform.h"
#include "app/styles.h"
#include "chart/chart_file.h"

namespace orvanel {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Applies a changed dynamic property to the style sheet.
void repolish(QWidget* widget) {
  // Qt matches property selectors when a widget is polished, so setProperty alone would leave the
  // old look in place.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

// The names become the "band" property of the summary label, so they must agree with the style
// sheet's selectors.
const char* band_name(ScoreBand band) {
  switch (band) {
    case ScoreBand::HIGH:
      return "high";
    case ScoreBand::MIDDLE:
      return "middle";
    case ScoreBand::LOW:
      return "low";
  }
  // Reached only by a value outside the three enumerators. Leaving out a default case lets a
  // compiler warn when a new band has no name.
  return "low";
}

// Hands back two widgets through its reference parameters besides the frame it returns: the label,
// which the caller keeps to show the file name, and the button, which it still has to connect.
QGroupBox* side_frame(const QString& caption, const QString& side, QLabel*& label,
                      QPushButton*& browse) {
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
  row->addLayout(browse_box);
  label = new QLabel(QStringLiteral("No file selected"));
  // Set from the start so the style sheet can tell an empty side from a filled one;
  // choose_side_file() turns it to true.
  label->setProperty("chosen", false);
  row->addSpacing(5);
  // The stretch gives the label all the width the button leaves.
  row->addWidget(label, 1);
  row->addSpacing(5);
  return frame;
}

}  // namespace

// Must run before select_file() or match(), which use the widgets created here without checking
// them. The page layout is installed on tab_match_, so that widget has to exist already and comes
// to own everything added.
void OrvanelApp::build_matchmaking_tab() {
  auto* page = new QVBoxLayout(tab_match_);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(0);

  // File row.
  auto* files = new QHBoxLayout;
  files->setSpacing(0);
  // Needed only for the connections at the end, so they are locals and not members.
  QPushButton* boy_browse = nullptr;
  QPushButton* girl_browse = nullptr;
  QGroupBox* boy_frame = side_frame(QStringLiteral(" Boy's Horoscope (JHD) "),
                                    QStringLiteral("boy"), lbl1_, boy_browse);
  lbl1_->setObjectName(QStringLiteral("lbl1"));
  QGroupBox* girl_frame = side_frame(QStringLiteral(" Girl's Horoscope (JHD) "),
                                     QStringLiteral("girl"), lbl2_, girl_browse);
  lbl2_->setObjectName(QStringLiteral("lbl2"));
  files->addWidget(boy_frame, 1);
  files->addSpacing(10);
  files->addWidget(girl_frame, 1);
  page->addLayout(files);
  page->addSpacing(5);

  // Button row.
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 5, 0, 5);
  buttons->setSpacing(10);
  auto* calculate = new QPushButton(QStringLiteral("Calculate Professional Match"));
  calculate->setObjectName(QStringLiteral("calculate_btn"));
  calculate->setProperty(STYLE_PROPERTY, "Action");
  export_btn_ = new QPushButton(QStringLiteral("Save as PDF"));
  export_btn_->setObjectName(QStringLiteral("export_btn"));
  // There is nothing to save yet; match() enables this and the print button.
  export_btn_->setEnabled(false);
  print_btn_ = new QPushButton(QStringLiteral("Print Directly"));
  print_btn_->setObjectName(QStringLiteral("print_btn"));
  print_btn_->setEnabled(false);
  buttons->addSpacing(5);
  buttons->addWidget(calculate);
  buttons->addWidget(export_btn_);
  buttons->addWidget(print_btn_);
  buttons->addStretch(1);
  page->addLayout(buttons);

  // Result table.
  auto* result_frame = new QGroupBox(QStringLiteral(" Detailed Astrological Assessment "));
  result_frame->setObjectName(QStringLiteral("result_frame"));
  auto* result_box = new QVBoxLayout(result_frame);
  result_box->setContentsMargins(5, 5, 5, 5);
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("tree"));
  tree_->setColumnCount(3);
  tree_->setHeaderLabels({QStringLiteral("Analysis Parameter"), QStringLiteral("Score / Value"),
                          QStringLiteral("Details & Interpretation")});
  // These settings make the tree look like a flat table: no expand arrows, no folding and no
  // indent.
  tree_->setRootIsDecorated(false);
  tree_->setItemsExpandable(false);
  tree_->setIndentation(0);
  tree_->setSelectionMode(QAbstractItemView::NoSelection);
  tree_->setFocusPolicy(Qt::NoFocus);
  // Lets the view measure one row and use its height for all, which holds only while no row needs
  // more height than the others.
  tree_->setUniformRowHeights(true);
  tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tree_->setColumnWidth(0, 220);
  tree_->setColumnWidth(1, 150);
  tree_->setColumnWidth(2, 450);
  result_box->addWidget(tree_);
  page->addSpacing(5);
  // The only stretch on the page, so the table takes all extra height when the window grows.
  page->addWidget(result_frame, 1);
  page->addSpacing(5);

  // Summary.
  summary_lbl_ = new QLabel;
  summary_lbl_->setObjectName(QStringLiteral("summary_lbl"));
  summary_lbl_->setProperty("band", QString());
  page->addSpacing(2);
  page->addWidget(summary_lbl_);
  page->addSpacing(2);

  // Remarks.
  auto* remarks_frame =
      new QGroupBox(QStringLiteral(" Astrologer's Remarks / Recommendations (Optional) "));
  remarks_frame->setObjectName(QStringLiteral("remarks_frame"));
  auto* remarks_box = new QVBoxLayout(remarks_frame);
  remarks_box->setContentsMargins(5, 5, 5, 5);
  notes_text_ = new QPlainTextEdit;
  notes_text_->setObjectName(QStringLiteral("notes_text"));
  notes_text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  notes_text_->setWordWrapMode(QTextOption::WordWrap);
  // Applies the style sheet now, because the height below is worked out from the final font and
  // frame.
  notes_text_->ensurePolished();
  const int lines = 3;
  // Room for three lines plus the frame and the document margin, each counted at top and bottom,
  // and 2 spare pixels. With a line spacing of 16, a frame of 1 and a margin of 4 that is 48 + 2 +
  // 8 + 2 = 60.
  notes_text_->setFixedHeight(notes_text_->fontMetrics().lineSpacing() * lines +
                              2 * notes_text_->frameWidth() +
                              2 * static_cast<int>(notes_text_->document()->documentMargin()) + 2);
  remarks_box->addWidget(notes_text_);
  page->addSpacing(2);
  page->addWidget(remarks_frame);
  page->addSpacing(2);

  connect(boy_browse, &QPushButton::clicked, this,
          [this] { guarded("select_file", [this] { select_file("boy"); }); });
  connect(girl_browse, &QPushButton::clicked, this,
          [this] { guarded("select_file", [this] { select_file("girl"); }); });
  connect(calculate, &QPushButton::clicked, this,
          [this] { guarded("match", [this] { match(); }); });
  connect(export_btn_, &QPushButton::clicked, this,
          [this] { guarded("export_pdf", [this] { export_pdf(); }); });
  connect(print_btn_, &QPushButton::clicked, this,
          [this] { guarded("print_directly", [this] { print_directly(); }); });
}

// Only the exact word "boy" means the boy; any other text is taken as the girl, here and in
// choose_side_file().
void OrvanelApp::select_file(const std::string& gender) {
  auto path = dialogs_.open_file(
      "Select " + std::string(gender == "boy" ? "Boy's" : "Girl's") + " Horoscope",
      {"JHD files", "*.jhd"});
  // No path means nothing was picked, and the earlier choice stays as it was.
  if (!path) return;
  choose_side_file(gender, *path);
}

// Stores the full path but shows only the file name. The chart isn't read here, so a bad file
// comes to light only in match().
void OrvanelApp::choose_side_file(const std::string& gender, const std::string& path) {
  QLabel* label = gender == "boy" ? lbl1_ : lbl2_;
  (gender == "boy" ? file1_ : file2_) = path;
  label->setText(QString::fromStdString(file_name_of(path)));
  label->setProperty("chosen", true);
  repolish(label);
}

// Works in two stages: everything that may fail is done on a local result first, and the window
// changes only afterwards. After an error the previous table, summary and current_ are still there
// and still belong together.
void OrvanelApp::match() {
  if (file1_.empty() || file2_.empty()) {
    dialogs_.show_warning("Missing Data", "Please select JHD files for both individuals.");
    return;
  }
  MatchResult result;
  try {
    // The boy's chart is loaded in a statement of its own, so if both files are bad his error is
    // the one shown. The order of the arguments below also tells match_charts who is who.
    PersonChart boy = load_chart_(file1_);
    result = match_charts(std::move(boy), load_chart_(file2_));
  } catch (const std::exception& e) {
    dialogs_.show_error("Processing Error",
                        std::string("An error occurred while calculating:\n") + e.what());
    return;
  }
  current_ = std::move(result);

  tree_->clear();
  QFont category_font(QStringLiteral("Helvetica"), 10, QFont::Bold);
  for (const GridRow& row : current_->grid_data) {
    // Creating the item with tree_ as parent adds it at once. That matters for the spanning below,
    // which has no effect on an item outside a tree.
    auto* item = new QTreeWidgetItem(tree_);
    item->setTextAlignment(1, Qt::AlignCenter);
    if (row.is_category()) {
      // A category named "Koota" would read "==== Koota ====".
      item->setText(0, QStringLiteral("==== ") + q(row.category) + QStringLiteral(" ===="));
      item->setData(0, Qt::UserRole, QStringLiteral("category"));
      for (int column = 0; column < 3; ++column) {
        item->setBackground(column, QColor(CATEGORY_BACKGROUND));
        item->setForeground(column, QColor(CATEGORY_TEXT));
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

  summary_lbl_->setText(q(summary_line(current_->final_score, current_->assessment)));
  // Taken from the same score as the text above, so the colour and the number can't disagree.
  summary_lbl_->setProperty("band",
                            QString::fromLatin1(band_name(score_band(current_->final_score))));
  repolish(summary_lbl_);

  export_btn_->setEnabled(true);
  print_btn_->setEnabled(true);
}

// Spaces and line breaks at both ends are dropped, so a box with only blanks counts as no remarks.
// Line breaks inside the text stay, while those from word wrapping are not part of it.
std::string OrvanelApp::remarks() const {
  return notes_text_->toPlainText().trimmed().toStdString();
}

}  // namespace orvanel
