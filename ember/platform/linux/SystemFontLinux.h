// Finds the font file for a system-font name through fontconfig.
#pragma once

#include <string>

namespace ember::system_font {

// `fontName` is a font file path or a font name. A path to an existing file
// is returned as it is. Otherwise the last path component without extension
// names the font, matched against family, full and PostScript names and font
// file names, without regard to case. With no match: the default sans font.
// Empty when the system has no font at all.
std::string findFontFile(const std::string& fontName);

// The file of the default sans font (empty when there is none).
std::string defaultFontFile();

} // namespace ember::system_font
