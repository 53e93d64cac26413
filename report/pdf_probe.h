#pragma once

// Test helper: reads a written PDF back with poppler, so the tests check the
// file a viewer sees rather than our own idea of it.

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-font.h>
#include <poppler/cpp/poppler-page.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanel::testing {

struct PdfWord {
  std::string text;  // UTF-8
  int page = 0;
  double left = 0;  // poppler's coordinates: y grows downwards from the page top
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct PdfFont {
  std::string name;
  bool embedded = false;
};

struct PdfProbe {
  int pages = 0;
  double page_width = 0;
  double page_height = 0;
  std::vector<PdfWord> words;  // page by page, in poppler's reading order
  std::vector<PdfFont> fonts;
  std::string title;
  std::string creator;

  // The words joined by single spaces, page after page.
  std::string text() const {
    std::string out;
    for (const auto& w : words) {
      if (!out.empty()) out += ' ';
      out += w.text;
    }
    return out;
  }
};

inline std::string utf8(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

inline PdfProbe probe_pdf_bytes(const std::string& bytes) {
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) throw std::runtime_error("poppler can't read the PDF");
  PdfProbe probe;
  probe.pages = doc->pages();
  probe.title = utf8(doc->get_title());
  probe.creator = utf8(doc->get_creator());
  for (const auto& font : doc->fonts()) probe.fonts.push_back({font.name(), font.is_embedded()});
  for (int i = 0; i < probe.pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (i == 0) {
      probe.page_width = page->page_rect().width();
      probe.page_height = page->page_rect().height();
    }
    for (const auto& box : page->text_list()) {
      const auto r = box.bbox();
      probe.words.push_back({utf8(box.text()), i, r.left(), r.top(), r.right(), r.bottom()});
    }
  }
  return probe;
}

inline PdfProbe probe_pdf_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("can't open " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return probe_pdf_bytes(bytes.str());
}

}  // namespace orvanel::testing
