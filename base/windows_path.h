#pragma once

#include <optional>
#include <string>
#include <string_view>

// The rules of Windows paths that the file layer applies at the system
// boundary. Plain functions on text, so they are tested on every system.
namespace orvanel::windows_path {

// UTF-8 to UTF-16. A lone surrogate written in three bytes (as to_utf8 writes
// it) is taken back, so every name read from a listing converts back to the
// same name; any other ill-formed input gives nothing.
std::optional<std::u16string> to_utf16(std::string_view utf8);

// UTF-16 to UTF-8. A surrogate without its partner, which Windows allows in a
// file name, is written like any other code point in three bytes, the way a
// file name that is not UTF-8 keeps its bytes on Linux.
std::string to_utf8(std::u16string_view utf16);

// Whether a path is absolute on its own: "C:\..." with either separator, a
// network path "\\server\share", or one already in "\\?\" or "\\.\" form.
bool is_absolute(std::u16string_view path);

// The "\\?\" form of a path, which reaches names longer than 260 characters
// and takes device names such as CON literally. Either separator is read,
// "." and ".." are resolved by name (the "\\?\" form does not), and doubled
// separators are dropped; names are otherwise kept exactly. A relative path
// is taken from `current_folder` (another drive's "X:name" from its root).
// A path already in "\\?\" or "\\.\" form is left alone.
std::u16string long_form(std::u16string_view path, std::u16string_view current_folder);

// Whether Windows reads a file name as a device: CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9 (also with the digits ¹ ² ³), CONIN$ and CONOUT$, in any
// case, alone or before an extension or a colon, with trailing spaces.
bool is_reserved_device_name(std::string_view file_name);

}  // namespace orvanel::windows_path
