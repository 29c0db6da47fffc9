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
};

class ICHImageCrop2 final : public TTableCmdHandler<ICHImageCrop2, kImageCrop2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

}  // namespace Handrex
