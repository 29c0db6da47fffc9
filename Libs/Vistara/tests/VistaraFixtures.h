// Builders shared by the Vistara tests: recording scripts, a display list that counts its holds and
// releases, replay parameters, dumps read back as bytes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Vistara/IDisplayListImp.h"

namespace Vistara::Testing {

// The box of a group that holds nothing.
inline constexpr Fundal::T_IRECT2D kEmpty = {2147483647, 2147483647, -2147483647, -2147483647};

// Test groups are keyed by small numbers standing for objects.
inline const void* Obj(uintptr_t n) { return reinterpret_cast<const void*>(n); }
// A complete op info whose key is Obj(key), its other fields zero.
TVistaraOpInfo GroupInfo(uintptr_t key);
// "Arial", height -12, flags 0.
DLFontDef TestFont();

// Runs a recording script on `list`: commands separated by ';', numbers decimal unless said:
//   group K | group K sel | end K      BeginGroup (selected) / EndGroup, key Obj(K), K hexadecimal
//   color N | width N | style N        PenColor / PenWidth / PenStyle (N may be negative)
//   up | down | move X,Y               PenUp / PenDown / MoveTo
//   seg X1,Y1,X2,Y2                    up, move, down, move: a segment as the program records it
//   hatch P,F,S,A                      BeginHatch with pattern id P (hexadecimal), fill F, scale S, angle A
//   vtx PATH,V1,V2,X,Y | endhatch      HatchVertex / EndHatch
//   text X,Y,WORD                      Text2P with TestFont
//   delete K | clear                   DeleteGroup of the first group keyed Obj(K) / Clear
// Answers the first answer that is not kOk (and stops there), else kOk. An unknown command fails the
// test.
int32_t Record(IDisplayList& list, std::string_view script);

// Holds and releases per key object, kept outside the list so that they outlive it.
struct THoldCounts {
  std::map<const void*, int> holds;
  std::map<const void*, int> releases;
  // Every key held as often as released.
  bool Balanced() const;
};

// A display list as the program derives it: it counts each group's hold and release by key, and
// clears its lists in its own destructor so that those releases reach it.
class TCountingList : public IDisplayListImp {
public:
  explicit TCountingList(THoldCounts& counts, Stripel::IHatchRegistry* registry = nullptr)
      : IDisplayListImp(registry), counts_(counts) {}
  ~TCountingList() override { ClearAllLists(); }

  // OnHoldGroup counts its hold and then answers `failAnswer` for these keys, as a hold that took its
  // reference and refused the group; the one release owed undoes it.
  std::set<const void*> failingHolds;
  int32_t failAnswer = 2;

  int32_t OnHoldGroup(const TVistaraOpInfo* info) override;
  int32_t OnReleaseGroup(const TVistaraOpInfo* info) override;

private:
  THoldCounts& counts_;
};

// Replay parameters for `renderer`: the clip given (by default the whole plane), no offsets, hatch
// scale 1, all groups.
TVistaraExecuteParms ExecParms(IDisplayListRender* renderer,
                               Fundal::T_RECT2D clip = {-1e9, -1e9, 1e9, 1e9});

// A fresh folder in the temporary folder, removed with its files at the end of the scope.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  std::string File(const char* name) const;

private:
  std::string path_;
};

// The groups GetGroupRefsByClipRectAndPt answers (none for kNo; any other failure fails the test).
std::vector<TVistaraOpInfo> PickGroups(IDisplayList& list, const Fundal::T_IRECT2D* rect = nullptr,
                                       const Fundal::T_IPOINT2D* point = nullptr, int32_t tolerance = 0);
// The key objects of the groups, in order.
std::vector<const void*> KeysOf(const std::vector<TVistaraOpInfo>& groups);

std::string ReadFileBytes(const std::string& path);
// The list's dump, as bytes; the dump must answer kOk.
std::string DumpBytes(IDisplayList& list);
// Lines joined with CR LF, each line ended by one: the dump's form of them.
std::string CrLf(std::initializer_list<const char*> lines);

} // namespace Vistara::Testing
