// The one hatch registry of the process, with the pattern-file handler registered in it, filled from
// the hatch folder ExeDir + "Support/Hatches/". Its registry file (an INI file) names the categories:
//   [Categories] Count=n, 1=<name> ... n=<name> (a missing name is "DEFAULT")
//   [Files]      1=<pattern file relative to the hatch folder> ...
// Category i gets the first 200 definitions of its pattern file, each with the category's name
// (at most 63 bytes) and number i. A missing or unreadable file leaves its categories empty. Drawings
// and display lists get this pointer; it lives from start-up to the main window's destruction.
#pragma once

#include <cstdint>

namespace Stripel {
class IHatchRegistry;
}

namespace Vantor {

inline constexpr uint32_t kHatchDefsPerCategory = 200;
// A registry file counts at most this many categories: a damaged Count cannot keep start-up busy.
inline constexpr int32_t kMaxHatchCategories = 1000;

// The registry, null outside BuildHatchRegistry .. FreeHatchRegistry. Held by the program.
extern Stripel::IHatchRegistry* AppHatchRegistry;

// Makes AppHatchRegistry from "PatRegistry.ini", or with its extension replaced by
// `languageExtension` when that is neither null nor empty (".ITA": PatRegistry.ITA). A definition the
// registry refuses is freed. Needs AppGlobals; AppHatchRegistry must be null.
void BuildHatchRegistry(const char* languageExtension);
// Unregisters the handler (which frees every definition) and frees the registry; AppHatchRegistry
// becomes null. Nothing to do when it is null.
void FreeHatchRegistry();

} // namespace Vantor
