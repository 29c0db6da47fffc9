/*
 * Turns the list of figures a save left out into the text of one box. ReportSaveOmissions takes
 * the list from the project and hands it to SaveOmissionsText, which has LineOf write a line for
 * each omission; LineOf looks up the image and the layer in the project as it is at that moment,
 * so the box must be made while the project is open. An image or layer that can't be found doesn't
 * stop the report.
 */
#include "dialogs/SaveOmissions.h"

#include <algorithm>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorImage.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVectors.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/VectorExport.h"
#include "shell/DataTables.h"

namespace Vantor {

namespace {

using VantorLib::IVantorProjectImp;
using ProjectFormText::Msg;

constexpr uint32_t kMsgHeading = 22502, kMsgVectorLine = 22503, kMsgRecordLine = 22504, kMsgRemedy = 22505;
constexpr uint32_t kMsgControlPoint = 22506, kMsgKnownMeasure = 22507, kMsgComputedMeasure = 22508,
                   kMsgVanishingLine = 22509;
constexpr uint32_t kMsgMore = 7052;  // "... and %d more."

// The image of the project that holds the omission (its source image for kNoCmpImageID); empty when gone.
Fundal::TRefPtr<VantorLib::IVantorImage> ImageOf(VantorLib::IVantorProject& project, uint32_t srcId, uint32_t cmpId) {
  VantorLib::IVantorSrcImage* source = nullptr;
  if (project.GetSourceImageByID(srcId, &source) != Fundal::kOk || source == nullptr) return {};
  // The getter handed over a reference; adopting it gives it back on each way out below.
  const auto heldSource = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
  // Made without Adopt, since heldSource still owns the reference from the getter and gives it up
  // on return.
  if (cmpId == IVantorProjectImp::kNoCmpImageID) return Fundal::TRefPtr<VantorLib::IVantorImage>(source);
  VantorLib::IVantorCmpImage* computed = nullptr;
  if (source->GetComputedImageByID(cmpId, &computed) != Fundal::kOk || computed == nullptr) return {};
  return Fundal::TRefPtr<VantorLib::IVantorImage>::Adopt(computed);
}

std::string LayerOf(VantorLib::IVantorImage* image, uint32_t index) {
  VantorLib::IVantorVectors* vectors = nullptr;
  if (image == nullptr || image->GetVectors(&vectors) != Fundal::kOk || vectors == nullptr) return "?";
  const auto heldVectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  VantorLib::IVantorLayers* layers = nullptr;
  if (vectors->GetLayers(&layers) != Fundal::kOk || layers == nullptr) return "?";
  // The adopted layers live until the end of this full expression, so they are still held while
  // the name is read.
  return LayerNameOf(Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(layers).get(), index);
}

// Called only for omissions that are not vectors; a part not listed here is told as a control
// point.
uint32_t RecordKindMessage(uint32_t part) {
  switch (part) {
  case IVantorProjectImp::kOmittedKnownMeasure: return kMsgKnownMeasure;
  case IVantorProjectImp::kOmittedComputedMeasure: return kMsgComputedMeasure;
  case IVantorProjectImp::kOmittedVanishingLine: return kMsgVanishingLine;
  default: return kMsgControlPoint;
  }
}

std::string LineOf(VantorLib::IVantorProject& project, const IVantorProjectImp::TSaveOmission& omission) {
  // May be empty when the image is gone from the project; the line is still written, and LayerOf
  // then answers "?".
  const Fundal::TRefPtr<VantorLib::IVantorImage> image = ImageOf(project, omission.srcImageId, omission.cmpImageId);
  const std::string file = VantorLib::FileNameOfImage(image.get());
  if (omission.part != IVantorProjectImp::kOmittedVector)
    return Msg(kMsgRecordLine, {file, Msg(RecordKindMessage(omission.part)), std::string(omission.code),
                                omission.first.x, omission.first.y});
  const VantorLib::VantorVectorKind kind{omission.vectorKind, omission.vectorSubKind};
  return Msg(kMsgVectorLine,
             {file, VectorTypeName(kind), LayerOf(image.get(), omission.layer), omission.first.x, omission.first.y});
}

} // namespace

TSaveOmissionsText SaveOmissionsText(VantorLib::IVantorProject& project,
                                     const std::vector<IVantorProjectImp::TSaveOmission>& omissions) {
  TSaveOmissionsText out;
  // Both texts stay empty, which ReportSaveOmissions reads as nothing to tell.
  if (omissions.empty()) return out;
  // Appended piece by piece: a literal added to a string is a false -Wrestrict alarm of g++ 12 in Release.
  const auto addLine = [](std::string& to, const std::string& line) {
    // The break goes before a line, not after it, so the details begin without an empty line and
    // neither text ends with one.
    if (!to.empty()) to += '\n';
    to += line;
  };
  out.text = Msg(kMsgHeading);
  // One pass fills both texts. With 13 omissions the box lists the first 10 and says 3 more, while
  // the details hold all 13; with exactly 10 there is no line for more.
  for (std::size_t i = 0; i < omissions.size(); ++i) {
    const std::string line = LineOf(project, omissions[i]);
    if (i < kSaveOmissionsListed) addLine(out.text, line);
    addLine(out.details, line);
  }
  if (omissions.size() > kSaveOmissionsListed)
    addLine(out.text, Msg(kMsgMore, {static_cast<int>(omissions.size() - kSaveOmissionsListed)}));
  // With the break addLine puts in, this leaves an empty line before the remedy.
  out.text += '\n';
  addLine(out.text, Msg(kMsgRemedy));
  return out;
}

void ReportSaveOmissions(VantorLib::IVantorProject& project) {
  // The omissions are kept by the project's implementation class, reached through its class id; a
  // project that doesn't yield one is passed over.
  auto* imp = static_cast<IVantorProjectImp*>(project.CastTo(&IVantorProjectImp::ImpClassID));
  if (imp == nullptr) return;
  const TSaveOmissionsText told = SaveOmissionsText(project, imp->TakeSaveOmissions());
  if (!told.text.empty()) ProjectFormText::BoxWithDetails(told.text, told.details, Win32::MB_OK | Win32::MB_ICONWARNING);
}

} // namespace Vantor
