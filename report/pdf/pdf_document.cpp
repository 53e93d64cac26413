/*
 * Wraps one libharu document from creation to saved file, turning the library's failure statuses
 * into Error. Pages are added to the shared handle, then serialised in memory, and saving hands
 * those bytes to replace_file.
 */
#include "report/pdf/pdf_document.h"

#include <hpdf.h>

#include <type_traits>

#include "base/error.h"
#include "base/file_system.h"

namespace orvanel {

// Handles cross between the two sets of names without casts, so a mismatch must stop the build.
static_assert(std::is_same_v<haru::Doc, HPDF_Doc> && std::is_same_v<haru::Dict, HPDF_Page> &&
              std::is_same_v<haru::Dict, HPDF_Font> && std::is_same_v<haru::Dict, HPDF_XObject> &&
              std::is_same_v<haru::Status, HPDF_STATUS> && std::is_same_v<haru::Real, HPDF_REAL>);

PdfDocument::PdfDocument(bool compress) : doc_(HPDF_New(nullptr, nullptr)) {
  if (doc_ == nullptr) throw Error("libharu did not start");
  if (HPDF_SetCompressionMode(doc_, compress ? HPDF_COMP_ALL : HPDF_COMP_NONE) != HPDF_OK) {
    // A throwing constructor never reaches the destructor, so the document is freed here.
    HPDF_Free(doc_);
    throw Error("libharu refused the compression mode");
  }
}

PdfDocument::~PdfDocument() { HPDF_Free(doc_); }

haru::Dict PdfDocument::add_a4_page() {
  HPDF_Page page = HPDF_AddPage(doc_);
  if (page == nullptr ||
      HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT) != HPDF_OK) {
    throw Error("libharu could not add a page");
  }
  return page;
}

std::string PdfDocument::bytes() {
  // Must come first: it fills the in-memory stream that the size and read calls below use.
  if (HPDF_SaveToStream(doc_) != HPDF_OK) throw Error("libharu could not save the document");
  std::string out(HPDF_GetStreamSize(doc_), '\0');
  auto size = static_cast<HPDF_UINT32>(out.size());
  // An error status is tolerated when the full count arrived; size returns the bytes actually
  // read.
  if (HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size) != HPDF_OK &&
      size != out.size()) {
    throw Error("libharu could not give the document's bytes");
  }
  out.resize(size);
  return out;
}

// Through the file layer: libharu's own saving opens a narrow name.
void PdfDocument::save(const std::string& path) { replace_file(path, bytes()); }

}  // namespace orvanel
