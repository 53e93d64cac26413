#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Inside Orvanel a path is UTF-8. These are its crossings into what takes a
// path in another form: std::filesystem (UTF-16 on Windows) and C libraries
// that open files by narrow names through fopen (the Swiss Ephemeris,
// fontconfig). std::filesystem::path(std::string) and path::string() read
// and write the ANSI code page on Windows; they are never used for a path.
namespace orvanel {

// The std::filesystem::path of a UTF-8 path. On Windows a name with a lone
// surrogate, as the file layer writes it, comes back as that name; other
// bytes that are no UTF-8 become one character each, never an exception.
std::filesystem::path filesystem_path(std::string_view utf8);

// The UTF-8 text of a std::filesystem::path.
std::string utf8_path(const std::filesystem::path& path);

// The absolute form of a UTF-8 path (from the working folder), in UTF-8.
std::string absolute_path(std::string_view utf8);

// The name of an existing file or folder as a C library's fopen() takes it:
// on POSIX the path itself; on Windows the path in the ANSI code page (UTF-8
// when the program runs with UTF-8 as its code page) or, when that code page
// can't spell it, its short 8.3 form. Empty when neither reaches it.
std::string narrow_system_path(const std::string& utf8);

// A path such a library gives back (a font file fontconfig found), in UTF-8.
std::string utf8_from_narrow_system_path(std::string_view narrow);

}  // namespace orvanel
