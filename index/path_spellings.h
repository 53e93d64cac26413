#pragma once

#include "index/database.h"

namespace orvanel {

// Rows that name one chart file by several spellings ("tree/a.jhd",
// "./tree/a.jhd", "/home/a/tree/a.jhd"; on Windows "C:/…\a.jhd" beside
// "C:\…\a.jhd"), as earlier versions stored a folder as it was typed, become
// one row under the canonical spelling (canonical_chart_path: the folder's
// canonical_path and the name): a row with
// another spelling is renamed when that spelling has no row yet, and removed
// with its note and cached chart when it has. Rows whose folder is gone stay
// as they are, for the pass over their folder to remove. Nothing is
// committed here.
void merge_path_spellings(Database& db);

}  // namespace orvanel
