#pragma once

#include <vector>

#include "report/layout/drawing.h"
#include "report/layout/page_layout.h"
#include "report/layout/text_metrics.h"

namespace orvanel::layout {

// Pours the blocks down pages, as drawing operations for a backend; always
// at least one page. Throws orvanel::Error when one table row is taller than
// a whole page.
std::vector<PageContent> layout_pages(const std::vector<Block>& blocks, const PageSetup& setup,
                                      const TextMetrics& metrics);

}  // namespace orvanel::layout
