// The handlers of the photogrammetric input commands: vanishing lines (one class for both, registered
// twice), optical axis, control point, known and queried measure, and the crop rectangle of a source
// and of a rectified image. All but the rectified-image crop work in image coordinates: what they
// mark lies on the image itself, whatever georeferencing the window has. Ids from 1000; the
// rectified-image crop shares the crop's definition and takes its ids from 2000.
//
// Departure: the optical axis's A places the axis at the image centre: the owner context's
// "ImageWidth" and "ImageHeight" (100 each when it does not know them) give (w / 2, h / 2, 0); message
// 1002 is printed with its first "%s" filled with the centre written "%0.3f,%0.3f" (the centre alone
// without the message), and the centre is clicked with flag 1.
//
// A photo cut from a larger one has its axis at the original's centre, which is not its own. Where the
// owner context knows the original's size ("FrameWidth" and "FrameHeight": the frame the photo's camera
// wrote, where it is larger than the photo), O (Original) asks where the photo's top left corner lay in
// the original (step 2, message 1003, its "%s" the original's width x height; I goes back): the typed
// column and row c, r give the original's centre (W / 2 - c, h - (H / 2 - r)), y counted up from the
// photo's lower edge; message 1004 says it as 1002 says the centre, and it is clicked. Without that size,
// O prints message 1005 and prompts again.
#pragma once

#include "Handrex/TTableCmdHandler.h"

namespace Handrex {

extern const TCmdPatternTable kTwoImagePointTable;
extern const TCmdPatternTable kKPointTable;
extern const TCmdPatternTable kOptAxisTable;
extern const TCmdPatternTable kImageCrop2Table;

class ICHCadente final : public TTableCmdHandler<ICHCadente, kTwoImagePointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHKMeasure final : public TTableCmdHandler<ICHKMeasure, kTwoImagePointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHCMeasure final : public TTableCmdHandler<ICHCMeasure, kTwoImagePointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHImageCrop final : public TTableCmdHandler<ICHImageCrop, kTwoImagePointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHKPoint final : public TTableCmdHandler<ICHKPoint, kKPointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHOptAxis final : public TTableCmdHandler<ICHOptAxis, kOptAxisTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
  // The original's size, "W x H", in the prompt of step 2.
  bool PromptDefault(Ordonna::TApplyPromptDefExtra& extra) override;

 private:
  struct TSize {
    uint32_t width, height;
  };
  // The owner context's two values, `unknown` for each it does not know.
  TSize Query(const char* widthKey, const char* heightKey, uint32_t unknown) const;
  // Says message `message` filled with the point and clicks it in image coordinates.
  void ClickCentre(uint32_t message, double x, double y);
};

class ICHImageCrop2 final : public TTableCmdHandler<ICHImageCrop2, kImageCrop2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

}  // namespace Handrex
