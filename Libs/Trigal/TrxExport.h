// The value classes of this library are defined inline in their headers, so every user compiles
// its own copy; the library exports one copy as well. Marking their members "used" while the
// library itself is built makes the compiler emit every member there, even unused ones.
#pragma once

#if defined(TRIGAL_BUILDING)
#define TRX_EXPORTED_INLINE [[gnu::used]]
#else
#define TRX_EXPORTED_INLINE
#endif
