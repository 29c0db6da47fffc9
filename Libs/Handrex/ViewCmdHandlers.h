// The handlers of the view commands: zoom in, zoom out and zoom window for the source-image window
// (image coordinates, ids from 1000) and for the rectified-image window (real or logic coordinates,
// ids from 2000: both windows register the commands under one definition), and pan for both. They
// follow the pattern with no departure but these: the source-image zoom out numbers its one step 0,
// so it takes typed points already before its tool's first phase change; pan matches typed lines and
// then ignores them (the pan is given with the mouse).
#pragma once

#include "Handrex/TTableCmdHandler.h"

namespace Handrex {

extern const TCmdPatternTable kZoomInTable;
extern const TCmdPatternTable kZoomOutTable;
extern const TCmdPatternTable kZoomWndTable;
extern const TCmdPatternTable kZoomIn2Table;
extern const TCmdPatternTable kZoomWnd2Table;
extern const TCmdPatternTable kPanTable;

class ICHZoomIn final : public TTableCmdHandler<ICHZoomIn, kZoomInTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHZoomOut final : public TTableCmdHandler<ICHZoomOut, kZoomOutTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHZoomWnd final : public TTableCmdHandler<ICHZoomWnd, kZoomWndTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHZoomIn2 final : public TTableCmdHandler<ICHZoomIn2, kZoomIn2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHZoomOut2 final : public TTableCmdHandler<ICHZoomOut2, kZoomIn2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHZoomWnd2 final : public TTableCmdHandler<ICHZoomWnd2, kZoomWnd2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHPan final : public TTableCmdHandler<ICHPan, kPanTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

}  // namespace Handrex
