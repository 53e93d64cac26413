#pragma once

#include <cstddef>
#include <string>

#include "report/pdf/haru_types.h"

namespace orvanel {

// A PDF document of pages to draw on, for tools and benchmarks that draw
// through PdfChartSurface or script::PdfTextPainter. Any failure libharu
// reports ends the call with orvanel::Error.
class PdfDocument {
 public:
  explicit PdfDocument(bool compress = true);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  haru::Doc handle() const { return doc_; }
  // A new A4 page, upright.
  haru::Dict add_a4_page();
  // The document as it would be saved.
  std::string bytes();
  void save(const std::string& path);

 private:
  haru::Doc doc_;
};

}  // namespace orvanel
