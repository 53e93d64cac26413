/*
 * Supplies the application's look: a style sheet with its named colours filled in, the fonts that
 * stand in for its Helvetica on Windows, and the score band colours as QColor values. The sheet is
 * kept as text with @names, which application_style_sheet replaces from a table. Many rules pick
 * widgets by object name or by a property such as band or chosen, so renaming one of those drops
 * its style without an error. On Windows use_platform_fonts needs the QApplication to exist, since
 * it reads and sets that object's fonts.
 */
#include "app/common/styles.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace orvanel {

namespace {

// These three feed both the sheet's @high, @middle and @low and band_colour, so a change here
// keeps the two in step.
constexpr const char* HIGH_BAND = "#27AE60";
constexpr const char* MIDDLE_BAND = "#E67E22";
constexpr const char* LOW_BAND = "#C0392B";

struct NamedColour {
  const char* name;  // as written in the sheet below
  const char* value;
};

// Each @name used in the sheet needs an entry here: an unlisted one would stay in the text, where
// Qt cannot read it as a colour. The order of entries does not matter, as they are sorted before
// use.
constexpr NamedColour SHEET_COLOURS[] = {
    {"@window", WINDOW_BACKGROUND},
    {"@heading_text", HEADING_TEXT},
    {"@body_text", BODY_TEXT},
    {"@muted_text", MUTED_TEXT},
    {"@frame_border", FRAME_BORDER},
    {"@heading_background", HEADING_BACKGROUND},
    {"@heading_border", HEADING_BORDER},
    {"@category_background", CATEGORY_BACKGROUND},
    {"@focus", FOCUS_RING},
    {"@action_hover", "#44BD32"},
    {"@action_border", "#3DAE2B"},
    {"@action", "#4CD137"},
    {"@disabled_background", "#D5D9DE"},
    {"@disabled_text", "#8A939C"},
    {"@tab", "#DCDFE6"},
    {"@credit", "#f0f0f0"},
    {"@high", HIGH_BAND},
    {"@middle", MIDDLE_BAND},
    {"@low", LOW_BAND},
};

// ".QFrame" matches plain frames only, not labels or views derived from QFrame.
// Every control that takes the keyboard shows it with a ring in @focus.
constexpr const char* SHEET = R"css(
QMainWindow, QWidget#central { background-color: @window; }
.QFrame { background-color: @window; }

QGroupBox {
  background-color: @window;
  font: bold 10pt "Helvetica";
  border: 1px solid @frame_border;
  border-radius: 3px;
  margin-top: 1.4ex;
  padding-top: 1.2ex;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 8px;
  padding: 0 2px;
  background-color: @window;
  color: @heading_text;
}

QPushButton {
  font: 9pt "Helvetica";
  background-color: #FFFFFF;
  color: @body_text;
  border: 2px solid @frame_border;
  border-radius: 3px;
  padding: 3px 10px;
}
QPushButton:hover { background-color: #EEF1F5; }
QPushButton:pressed { background-color: @category_background; }
QPushButton:focus { border-color: @focus; }
QPushButton:disabled {
  background-color: @disabled_background;
  color: @disabled_text;
  border-color: @disabled_background;
}
QPushButton[orvanelStyle="Action"] {
  font: bold 10pt "Helvetica";
  background-color: @action;
  color: white;
  padding: 4px;
  border: 2px solid @action_border;
  border-radius: 2px;
}
QPushButton[orvanelStyle="Action"]:focus { border-color: @focus; }
QPushButton[orvanelStyle="Action"]:hover { background-color: @action_hover; }
QPushButton[orvanelStyle="Action"]:pressed { background-color: @action_hover; }
QPushButton[orvanelStyle="Action"]:disabled {
  background-color: @disabled_background;
  color: @disabled_text;
  border-color: @disabled_background;
}

QLineEdit, QComboBox, QPlainTextEdit, QAbstractItemView {
  border: 2px solid @frame_border;
  border-radius: 2px;
}
QLineEdit, QComboBox { padding: 1px 3px; background-color: #FFFFFF; }
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus, QAbstractItemView:focus {
  border-color: @focus;
}
/* A drop-down's entries are drawn as menu items: without colours of their own
   the current and hovered ones came out blank. */
QComboBox QAbstractItemView {
  background-color: #FFFFFF;
  color: @body_text;
  selection-background-color: @category_background;
  selection-color: @heading_text;
  outline: 0;
}
QComboBox QAbstractItemView::item { padding: 2px 4px; color: @body_text; }
QComboBox QAbstractItemView::item:selected,
QComboBox QAbstractItemView::item:hover {
  background-color: @category_background;
  color: @heading_text;
}
QCheckBox { border: 2px solid transparent; border-radius: 2px; padding: 1px 3px; }
QCheckBox:focus { border-color: @focus; }

QTreeWidget#tree { font: 9pt "Helvetica"; }
QTreeWidget#tree::item { height: 25px; }
QTreeWidget#tree QHeaderView::section {
  font: bold 10pt "Helvetica";
  background-color: @heading_background;
  color: @heading_text;
  padding: 3px 4px;
  border: none;
  border-right: 1px solid @heading_border;
  border-bottom: 1px solid @heading_border;
}

QTabBar::tab {
  font: bold 10pt "Helvetica";
  padding: 5px 10px;
  background-color: @tab;
  color: @heading_text;
  border: 1px solid @frame_border;
  border-bottom: none;
  border-top-left-radius: 3px;
  border-top-right-radius: 3px;
  margin-right: 2px;
}
QTabBar::tab:selected { background-color: @window; }
QTabBar:focus { border-bottom: 2px solid @focus; }
QTabWidget::pane { border: 1px solid @frame_border; background-color: @window; }

QFrame#credit_strip {
  background-color: @credit;
  border: 2px outset @credit;
}
QLabel#attribution_label {
  font-size: 10pt;
  text-decoration: underline;
  color: blue;
  background-color: @credit;
  padding: 5px 0;
}
QLabel#attribution_label[hovered="true"] { color: darkblue; }

QLabel#lbl1, QLabel#lbl2 {
  font: 9pt "Helvetica";
  color: @muted_text;
  background-color: @window;
}
QLabel#lbl1[chosen="true"], QLabel#lbl2[chosen="true"] { color: @body_text; }

QLabel#summary_lbl { font: bold 12pt "Helvetica"; background-color: @window; }
QLabel#summary_lbl[band="high"] { color: @high; }
QLabel#summary_lbl[band="middle"] { color: @middle; }
QLabel#summary_lbl[band="low"] { color: @low; }
QLabel#summary_lbl[band="stale"] { color: @muted_text; }
QLabel#result_couple { font: bold 9pt "Helvetica"; color: @heading_text; }
QLabel#charts_hint { font: 10pt "Helvetica"; color: @muted_text; }

QLabel#search_status { font: 9pt "Helvetica"; color: @body_text; }
QLabel#search_status[failed="true"] { color: @low; }

QPlainTextEdit#notes_text { font: 10pt "Helvetica"; }
QLabel#results_caption { font: bold 9pt "Helvetica"; }
QTableView#results { font: 10pt "Helvetica"; }
QTableView#results QHeaderView::section {
  font: bold 9pt "Helvetica";
  background-color: #BDC3C7;
  color: #2C3E50;
  padding: 3px 4px;
  border: none;
  border-right: 1px solid #A9AFB3;
  border-bottom: 1px solid #A9AFB3;
}

QTableView#rank_table { font: 9pt "Helvetica"; }
QTableView#rank_table QHeaderView::section {
  font: bold 9pt "Helvetica";
  background-color: @heading_background;
  color: @heading_text;
  padding: 3px 4px;
  border: none;
  border-right: 1px solid @heading_border;
  border-bottom: 1px solid @heading_border;
}
QLabel#rank_chosen, QLabel#rank_pool, QLabel#rank_status { font: 9pt "Helvetica"; color: @body_text; }
QPlainTextEdit#rank_failed { font: 9pt "Helvetica"; }
)css";

}  // namespace

// Builds the sheet afresh on each call and only returns it; applying it is left to the caller.
QString application_style_sheet() {
  QString sheet = QString::fromUtf8(SHEET);
  // Longest names first, so that no name is taken for the start of a longer one.
  std::vector<NamedColour> colours(std::begin(SHEET_COLOURS), std::end(SHEET_COLOURS));
  // Taken first, @action (7 characters) would turn @action_hover into #4CD137_hover. Sorted,
  // @action_border (14) and @action_hover (13) are gone before its turn. Different names of equal
  // length may come in either order, as neither can be the start of the other.
  std::sort(colours.begin(), colours.end(), [](const NamedColour& a, const NamedColour& b) {
    return std::string_view(a.name).size() > std::string_view(b.name).size();
  });
  for (const NamedColour& colour : colours) {
    // Replaces every occurrence as plain text. A colour value must not contain an @name itself, or
    // a later turn of the loop could replace part of it.
    sheet.replace(QLatin1String(colour.name), QLatin1String(colour.value));
  }
  return sheet;
}

// Does nothing except on Windows; elsewhere the sheet's Helvetica is left to the system's own font
// matching.
void use_platform_fonts() {
#ifdef Q_OS_WIN
  // The static initialiser runs once, so a second call does not register the font files again. It
  // has to come before the families are listed, or a Noto Sans added from the fonts folder would
  // not count as installed.
  static const bool added = [] {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
    for (const char* file :
         {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSansSymbols2-Regular.ttf"}) {
      QFontDatabase::addApplicationFont(folder + QLatin1String(file));
    }
    return true;
  }();
  (void)added;
  const QStringList installed = QFontDatabase::families();
  const QStringList wanted = {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
                              QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans")};
  // The first installed face in the list wins, the system's own before the others. If that one is
  // not found but Segoe UI is, face becomes Segoe UI; if none is found it stays Noto Sans.
  QString face = QStringLiteral("Noto Sans");
  for (const QString& family : wanted) {
    if (installed.contains(family, Qt::CaseInsensitive)) {
      face = family;
      break;
    }
  }
  // Qt looks for a character in these families in turn, so text is drawn in face, and signs it
  // lacks can come from the emoji and symbol fonts.
  const QStringList faces = {face, QStringLiteral("Segoe UI Emoji"),
                             QStringLiteral("Noto Sans Symbols2")};
  // The sheet's font rules name Helvetica, and a font from a style sheet overrides the one set on
  // the application, so setFont alone would not bring these faces to the widgets it styles.
  QFont::insertSubstitutions(QStringLiteral("Helvetica"), faces);
  // Starts from the current font, so that its size and weight stay and only the families change.
  QFont font = QApplication::font();
  font.setFamilies(faces);
  QApplication::setFont(font);
  // The classes the Windows theme gives fonts of their own, at their sizes.
  for (const char* owner : {"QMenuBar", "QMenu", "QMessageBox", "QToolTip", "QTipLabel",
                            "QStatusBar", "QHeaderView", "QAbstractItemView", "QDockWidget"}) {
    // A font set for a class wins over the application font in widgets that inherit the class, so
    // the entry for QAbstractItemView also covers tree and table views.
    QFont own = QApplication::font(owner);
    own.setFamilies(faces);
    QApplication::setFont(own, owner);
  }
#endif
}

QColor band_colour(ScoreBand band) {
  // As QLabel#summary_lbl's bands in the sheet.
  switch (band) {
    case ScoreBand::HIGH:
      return QColor(QLatin1String(HIGH_BAND));
    case ScoreBand::MIDDLE:
      return QColor(QLatin1String(MIDDLE_BAND));
    // LOW leaves the switch for the final return, which also gives a value outside the enumerators
    // a valid colour. With no default label, a compiler that warns about unhandled enumerators can
    // point out a newly added band.
    case ScoreBand::LOW:
      break;
  }
  return QColor(QLatin1String(LOW_BAND));
}

}  // namespace orvanel
