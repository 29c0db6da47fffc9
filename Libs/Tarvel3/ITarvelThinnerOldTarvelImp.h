// The iterative four-pass thinner (algorithm type 0). Each round runs a north pass over the rows from
// the bottom up, then south, west and east passes from the top down; a pass removes every foreground
// pixel whose neighbourhood passes that pass's deletion test, and removals take effect at once. A row
// is marked finished (and skipped from then on) after a round in which neither it nor its two
// neighbouring rows lost a pixel. The run ends after a round without removals; then one-pixel gaps
// between two foreground neighbours that face each other are filled.
//
// ITarvelThinnerImp makes one per run; it can also be made with `new` and used on its own. The
// deletion tests take a PSW (see ITarvelBWImage.h) with the neighbour bits present whether or not the
// centre is set, and hold only for a foreground centre.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Tarvel3/ITarvelBWImage.h"
#include "Tarvel3/ITarvelThinner.h"
#include "Tarvel3/TImageHold.h"

namespace Tarvel3 {

class TBWBits;

class ITarvelThinnerOldTarvelImp : public virtual Fundal::IStdInterfaceImp {
public:
  ITarvelThinnerOldTarvelImp();
  ~ITarvelThinnerOldTarvelImp() override;

  // As ITarvelThinner's.
  int32_t GetBitmap(ITarvelBWImage** out);
  int32_t SetBitmap(ITarvelBWImage* image);
  // Run, then FillConnectionGaps when the run was not stopped. kFailed without an image or DIB; kNo
  // when the callback stopped the run; kOutOfMemory when the row states cannot be allocated.
  int32_t Execute(TTarvelProgressProc progress, void* user);

  // -- The steps of Execute ------------------------------------------------------------------
  // The thinning rounds. The callback gets the share of finished rows before each round and after
  // every tenth row a pass works on. Answers as Execute.
  int32_t Run(TTarvelProgressProc progress, void* user);
  // Makes foreground every background pixel whose only two foreground neighbours are N and S, W and E,
  // NW and SE, SW and NE, E and SW, E and NW, W and NE, or W and SE; rows from the top, each from the
  // left, pixels filled earlier counting for later ones. kFailed without an image or DIB.
  int32_t FillConnectionGaps();
  // The image's GetPSWEx; kFailed without an image.
  int32_t GetPSW8(int32_t x, int32_t y, uint16_t* out);
  // NW, N, NE clear with S, SE set; or N, NE, E clear with W, S set.
  static bool CutCheckNorth8(uint16_t psw);
  // SW, S, SE clear with NW, N set; or W, SW, S clear with N, E set.
  static bool CutCheckSouth8(uint16_t psw);
  // W, SW, NW clear with E, NE set; or W, NW, N clear with E, S set.
  static bool CutCheckWest8(uint16_t psw);
  // E, SE, NE clear with W, SW set; or E, SE, S clear with W, N set.
  static bool CutCheckEast8(uint16_t psw);

private:
  static int32_t RunOn(TBWBits& bits, TTarvelProgressProc progress, void* user);
  static void FillGapsOn(TBWBits& bits);

  TImageHold image_;
};

} // namespace Tarvel3
