#pragma once

#include <QLocale>
#include <QString>

// Numbers as the window shows them: grouped the way the user's locale groups
// digits ("336,917" in English, "336.917" in German), unlike the report and
// the command line, which write them the same everywhere.
namespace orvanel {

inline QString count_text(long long count) { return QLocale().toString(count); }

}  // namespace orvanel
