#pragma once

// libharu's handle types, declared as its own headers declare them, so that
// report's headers and the code above them need not include hpdf.h: only
// report's sources do (and check these against it).
struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

namespace orvanel::haru {

using Doc = _HPDF_Doc_Rec*;
using Dict = _HPDF_Dict_Rec*;  // a page, a font, a form
using Status = unsigned long;
using Real = float;

}  // namespace orvanel::haru
