#pragma once

#include <QColor>
#include <QString>

#include "match/comprehensive_match.h"

// The one application style sheet, laid over the Fusion style.
namespace orvanel {

// Dynamic property that marks an accent button: setProperty(STYLE_PROPERTY, "Action").
inline constexpr const char* STYLE_PROPERTY = "orvanelStyle";

// The window's colours, each named once; the style sheet and the code that
// colours items itself use these.
inline constexpr const char* WINDOW_BACKGROUND = "#F5F6FA";
inline constexpr const char* HEADING_TEXT = "#2C3E50";  // captions, headings, category rows
inline constexpr const char* BODY_TEXT = "#2F3640";
inline constexpr const char* MUTED_TEXT = "#7F8FA6";  // nothing chosen yet, out of date
inline constexpr const char* FRAME_BORDER = "#C8CCD4";
inline constexpr const char* HEADING_BACKGROUND = "#BDC3C7";
inline constexpr const char* HEADING_BORDER = "#A9AFB3";
inline constexpr const char* CATEGORY_BACKGROUND = "#DCDDE1";
inline constexpr const char* FOCUS_RING = "#1B6FC2";

QString application_style_sheet();

// On Windows, the face the sheet's "Helvetica" and the window's own text are
// drawn in: the system's sans-serif UI font, or the Noto Sans shipped beside
// the program where that is missing (under Wine without its fonts, which
// would fall back to a serif face), with Segoe UI Emoji or the shipped Noto
// Sans Symbols2 for symbols such as the search tab's magnifier. Elsewhere
// fontconfig already maps "Helvetica" to a sans-serif face: nothing to do.
// Called as the window is made, after its style is set, and again once it
// is made: the menu bar takes the system's menu font meanwhile.
void use_platform_fonts();

// A final score's band in the colour the Matchmaking tab's summary shows it.
QColor band_colour(ScoreBand band);

// Buttons, check boxes and tab captions read "&" as a keyboard mnemonic; these
// captions mean the character itself.
inline QString literal_caption(const char* utf8) {
  return QString::fromUtf8(utf8).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A tooltip that shows `text` exactly as it stands: Qt would read a tooltip
// that looks like markup ("<u>Ravi<i>.jhd") as markup.
inline QString plain_tooltip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace orvanel
