#pragma once

#include <string>
#include <string_view>

// File names are the bytes the file system holds, UTF-8 on this system; the texts of the forms
// and the records are one byte a character, Latin-1. A name shown in a form's text, such as a
// title or a group label proposed from it, goes through this conversion; a name shown in a
// message goes in as it is, since message texts are UTF-8.

// The name's characters as Latin-1: "?" for each character beyond Latin-1 and for each byte
// that is not part of a UTF-8 character.
std::string textOfFileName(std::string_view fileName);

// The text as printable ASCII, which every print queue and printer keeps as it is: "_" for each
// control character, each character beyond ASCII (its whole UTF-8 sequence) and each byte that
// is not part of a UTF-8 character.
std::string printableAscii(std::string_view text);
