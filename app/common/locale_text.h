#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

// Numbers as the window shows them: grouped the way the user's locale groups
// digits ("336,917" in English, "336.917" in German), unlike the report and
// the command line, which write them the same everywhere.
namespace orvanel {

inline QString count_text(long long count) { return QLocale().toString(count); }

// Names in the user's alphabet: letter case aside, "Chart 2" before "Chart 10".
// The C locale has no alphabet of its own (its sort keys compare code units,
// capitals first), so there the names sort as in English.
inline QCollator name_collator() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  return collator;
}

}  // namespace orvanel
