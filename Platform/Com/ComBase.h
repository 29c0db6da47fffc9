// The COM base: result values, IUnknown and the task allocator, standing in for the system's COM on
// Linux. COM objects are not objects of the base object model: they count their own references,
// start at 1 and delete themselves at the last Release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Com {

using HRESULT = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

using IID = Fundal::GUID;

class IUnknown {
public:
  // *out receives the interface asked for with a reference added, or null.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  // Answer the new count.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  // Objects are destroyed by their last Release, never through an interface pointer.
  ~IUnknown() = default;
};

// The COM task allocator: memory that crosses a COM boundary (a STATSTG name). Null when memory runs
// out or the allocation test hook says so; CoTaskMemFree accepts null.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* block);

} // namespace Com
