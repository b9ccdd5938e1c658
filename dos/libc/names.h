// Which names DOS takes as they are: the 8.3 rule every file function checks before a name reaches DOS,
// which would otherwise shorten a long part or take a '*' or '?' into the file's name.
#pragma once

// The rule in words, for a message after a name's refusal (errno ENOTDOSNAME).
constexpr char NOT_DOS_NAME_TEXT[] =
    "not a DOS file name (each part: at most 8 letters, digits or !#$%&'()-@^_`{}~, then a dot and at most 3)";

// Whether every part of `name` (an optional drive "X:", then parts between '\' or '/') is "." or "..",
// empty (a root, a doubled or a last separator), or 1 to 8 of DOS's name characters with at most one dot
// and at most 3 of them after it; DOS's name characters are letters, digits, !#$%&'()-@^_`{}~ and the
// bytes from 128 up.
bool dos_name_fits(const char* name);
