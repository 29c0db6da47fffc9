#include "SrcToolRig.h"

#include "RctfdFormRig.h"
#include "RctfdToolFixtures.h"

#include <cmath>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "shell/TScrollPaintBox.h"

namespace VantorTesting {

using Fundal::kOk;
using Fundal::T_POINT2D;

bool TSrcToolForm::ExecuteCmd(uint16_t cmdId) {
  commands.push_back(cmdId);
  if (cmdId == Vantor::kCmdUnselectAll) DoCmd_UnselectAll();
  return true;
}

void TSrcToolForm::InvalidateCmdStates(bool now) {
  ++invalidations;
  TSourceImageForm::InvalidateCmdStates(now);
}

TSrcToolRig::TSrcToolRig(bool programOwner) {
  VantorLib::Testing::AddSource(*project, "photo.jpg", 400, 300);
  source = VantorLib::Testing::SourceAt(*project, 0);
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  EXPECT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
  uint32_t id = 0;
  source->GetID(&id);
  form = new TSrcToolForm(raster, id, project.get());
  owner = dynamic_cast<Vantor::ISrcImgFormToolsImp*>(form->ToolOwner());
  if (programOwner) {
    EXPECT_NE(owner, nullptr) << "the program's owner is the default";
  }
  if (owner != nullptr) owner->SetShiftProbe([this] { return shift; });
  area = Vantor::Testing::ShowInMdiArea(form);
}

TSrcToolRig::~TSrcToolRig() { area.reset(); }

Gestra::ITool* TSrcToolRig::Tool(const char* name) const { return OwnedTool(*owner, name); }

std::string TSrcToolRig::ActiveName() const { return OwnedToolName(*owner, &Gestra::IToolManager::GetActiveTool); }

int32_t TSrcToolRig::Phase(const char* name) const {
  int32_t phase = -1;
  Tool(name)->GetPhase(&phase);
  return phase;
}

QWidget* TSrcToolRig::View() const { return form->PaintBox()->viewport(); }

QPoint TSrcToolRig::PixelOf(const T_POINT2D& p) const {
  const T_POINT2D at = form->WindowPointAt(p);
  return {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
}

T_POINT2D TSrcToolRig::ImageAt(const QPoint& pixel) const {
  T_POINT2D image{};
  form->ClientToImage(pixel.x(), pixel.y(), &image);
  return image;
}

void TSrcToolRig::MoveTo(const T_POINT2D& p) {
  const QPoint at = PixelOf(p);
  QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(View(), &move);
}

void TSrcToolRig::Click(const T_POINT2D& p) {
  const QPoint at = PixelOf(p);
  MoveTo(p);
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, at);
}

void TSrcToolRig::Drag(const T_POINT2D& from, const T_POINT2D& to) {
  const QPoint a = PixelOf(from), b = PixelOf(to);
  MoveTo(from);
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, a);
  for (const QPoint& at : {(a + b) / 2, b}) {
    QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
  }
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, b);
}

void TSrcToolRig::Pick(const T_POINT2D& p) {
  ASSERT_EQ(owner->SelectToolByName("_select"), kOk);
  Click(p);
}

} // namespace VantorTesting
