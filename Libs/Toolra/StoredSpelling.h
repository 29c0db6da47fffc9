// Which file a name reaches, as the file system resolves it. On a disk that folds case (FAT: a card or a
// USB stick, as photos come) "SITE.VPJ" opens the file stored as "site.vpj", and a file system through
// FUSE may give each spelling an inode number of its own, so neither the spelling nor the inode number
// tells one file from another there: the folder's own entry for the name does.
#pragma once

#include <string>
#include <string_view>

namespace Toolra {

// The text with each letter folded to its small form (ASCII, and the Latin, Greek and Cyrillic capitals
// of UTF-8), as code points; a byte that is no UTF-8 stands for itself, above every code point.
std::u32string CaseFolded(std::string_view text);

// Whether the two texts are equal once folded (CaseFolded).
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// `path` (absolute) with every part that the file system finds spelled as its folder stores it: the
// entry spelled alike where the folder has one, else its one entry equal but for case (the entry a
// folding disk opened). The parts from the first one not found on are kept as given, and so is a part
// whose folder cannot be listed or holds more than one entry equal to it but for case.
std::string StoredSpelling(const std::string& path);

// Whether two absolute paths, links resolved, reach one place: equal, or equal but for case where their
// stored spellings are equal. Lists folders only for paths equal but for case.
bool SameStoredPath(const std::string& a, const std::string& b);

} // namespace Toolra
