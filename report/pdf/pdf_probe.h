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
  std::vector<PdfWord> words;  // page by page, in poppler's own order of text blocks
  std::string raw_text;        // in the order the file draws it, words joined by spaces
  std::vector<PdfFont> fonts;
  std::string title;
  std::string creator;
  std::string author;
  std::string subject;
  std::string keywords;
  std::string permanent_id;  // the trailer's file identifier, its two halves as bytes
  std::string update_id;

  // Positions of every run of consecutive words that reads `phrase`.
  std::vector<const PdfWord*> find(const std::string& phrase) const {
    const std::vector<std::string> wanted = split_words(phrase);
    std::vector<const PdfWord*> found;
    for (std::size_t i = 0; !wanted.empty() && i + wanted.size() <= words.size(); ++i) {
      bool match = true;
      for (std::size_t k = 0; k < wanted.size() && match; ++k)
        match = words[i + k].text == wanted[k];
      if (match) found.push_back(&words[i]);
    }
    return found;
  }

  static std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
  }
};

// Words separated by single spaces.
inline std::string join_words(const std::string& text) {
  std::string out;
  for (const auto& word : PdfProbe::split_words(text)) out += (out.empty() ? "" : " ") + word;
  return out;
}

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
  probe.author = utf8(doc->get_author());
  probe.subject = utf8(doc->get_subject());
  probe.keywords = utf8(doc->get_keywords());
  doc->get_pdf_id(&probe.permanent_id, &probe.update_id);
  for (const auto& font : doc->fonts()) probe.fonts.push_back({font.name(), font.is_embedded()});
  for (int i = 0; i < probe.pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (i == 0) {
      probe.page_width = page->page_rect().width();
      probe.page_height = page->page_rect().height();
    }
    const std::string raw =
        join_words(utf8(page->text(page->page_rect(), poppler::page::raw_order_layout)));
    probe.raw_text += (probe.raw_text.empty() || raw.empty() ? "" : " ") + raw;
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
