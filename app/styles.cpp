/*
 * Holds the application's look as one constant style sheet, and gives three of its score colours
 * again as QColor values. The sheet finds widgets by class, by object name and by dynamic
 * properties such as band, chosen, hovered and failed, so the code that builds the windows must
 * set exactly these names and values. Neither function keeps state, so they can be called in any
 * order. They share the band colours only as repeated literals: a colour changed in one has to be
 * changed in the other.
 */
#include "app/styles.h"

namespace orvanel {

// Qt tests a [property="value"] selector when it polishes a widget, so after such a property
// changes at run time the widget must be unpolished and polished again before the new rule shows.
// A name that matches no widget raises no error, its rule just has no effect.
QString application_style_sheet() {
  // ".QFrame" matches plain frames only, not labels or views derived from QFrame.
  return QStringLiteral(R"css(
QMainWindow, QWidget#central { background-color: #F5F6FA; }
.QFrame { background-color: #F5F6FA; }

QGroupBox {
  background-color: #F5F6FA;
  font: bold 10pt "Helvetica";
  border: 1px solid #C8CCD4;
  border-radius: 3px;
  margin-top: 1.4ex;
  padding-top: 1.2ex;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 8px;
  padding: 0 2px;
  background-color: #F5F6FA;
  color: #2C3E50;
}

QPushButton { font: 9pt "Helvetica"; }
QPushButton[orvanelStyle="Action"] {
  font: bold 10pt "Helvetica";
  background-color: #4CD137;
  color: white;
  padding: 4px;
  border: 2px solid #3DAE2B;
  border-radius: 2px;
}
QPushButton[orvanelStyle="Action"]:focus { border-color: #1B4F72; }
QPushButton[orvanelStyle="Action"]:hover { background-color: #44BD32; }
QPushButton[orvanelStyle="Action"]:pressed { background-color: #44BD32; }

QTreeWidget#tree { font: 9pt "Helvetica"; }
QTreeWidget#tree::item { height: 25px; }
QTreeWidget#tree QHeaderView::section {
  font: bold 10pt "Helvetica";
  background-color: #BDC3C7;
  color: #2C3E50;
  padding: 3px 4px;
  border: none;
  border-right: 1px solid #A9AFB3;
  border-bottom: 1px solid #A9AFB3;
}

QTabBar::tab {
  font: bold 10pt "Helvetica";
  padding: 5px 10px;
  background-color: #DCDFE6;
  color: #2C3E50;
  border: 1px solid #C8CCD4;
  border-bottom: none;
  border-top-left-radius: 3px;
  border-top-right-radius: 3px;
  margin-right: 2px;
}
QTabBar::tab:selected { background-color: #F5F6FA; }
QTabWidget::pane { border: 1px solid #C8CCD4; background-color: #F5F6FA; }

QFrame#credit_strip {
  background-color: #f0f0f0;
  border: 2px outset #f0f0f0;
}
QLabel#attribution_label {
  font-size: 10pt;
  text-decoration: underline;
  color: blue;
  background-color: #f0f0f0;
  padding: 5px 0;
}
QLabel#attribution_label[hovered="true"] { color: darkblue; }

QLabel#lbl1, QLabel#lbl2 {
  font: 9pt "Helvetica";
  color: #7F8FA6;
  background-color: #F5F6FA;
}
QLabel#lbl1[chosen="true"], QLabel#lbl2[chosen="true"] { color: #2F3640; }

QLabel#summary_lbl { font: bold 12pt "Helvetica"; background-color: #F5F6FA; }
QLabel#summary_lbl[band="high"] { color: #27AE60; }
QLabel#summary_lbl[band="middle"] { color: #E67E22; }
QLabel#summary_lbl[band="low"] { color: #C0392B; }
QLabel#summary_lbl[band="stale"] { color: #7F8FA6; }
QLabel#result_couple { font: bold 9pt "Helvetica"; color: #2C3E50; }

QLabel#search_status { font: 9pt "Helvetica"; color: #2F3640; }
QLabel#search_status[failed="true"] { color: #C0392B; }

QPlainTextEdit#notes_text { font: 10pt "Helvetica"; }
QLabel#results_caption { font: bold 9pt "Helvetica"; }
QListWidget#results { font: 10pt "Helvetica"; }

QTreeWidget#rank_table { font: 9pt "Helvetica"; }
QTreeWidget#rank_table QHeaderView::section {
  font: bold 9pt "Helvetica";
  background-color: #BDC3C7;
  color: #2C3E50;
  padding: 3px 4px;
  border: none;
  border-right: 1px solid #A9AFB3;
  border-bottom: 1px solid #A9AFB3;
}
QLabel#rank_chosen, QLabel#rank_pool, QLabel#rank_status { font: 9pt "Helvetica"; color: #2F3640; }
QPlainTextEdit#rank_failed { font: 9pt "Helvetica"; }
)css");
}

// Covers the three bands of a score; the sheet's fourth, "stale", has no case here.
QColor band_colour(ScoreBand band) {
  // As QLabel#summary_lbl's bands above.
  switch (band) {
    // The bytes 0x27, 0xAE, 0x60 are the pairs of #27AE60, the sheet's colour for band="high".
    case ScoreBand::HIGH:
      return QColor(0x27, 0xAE, 0x60);
    case ScoreBand::MIDDLE:
      return QColor(0xE6, 0x7E, 0x22);
    // LOW leaves the switch for the return below it, so the function ends in a value on every
    // path.
    case ScoreBand::LOW:
      break;
  }
  return QColor(0xC0, 0x39, 0x2B);
}

}  // namespace orvanel
