/*
 * Builds the benchmark drawing through the document's interfaces and saves it. SaveBenchDrawing
 * makes a document and passes it to AddBenchDrawing, which adds the layer and then calls AddOne
 * once per index. The index alone decides an entity's kind, place and colour, so equal counts give
 * equal drawings. Result codes are passed along by hand: each step runs only while the answer is
 * kOk, and the first failure is returned.
 */
#include "BenchDrawing.h"

#include <charconv>

#include "Autrel/IACADDocumentImp.h"
#include "Autrel/IACADEntity.h"
#include "Autrel/IACADModelSpace.h"
#include "Autrel/IACADTables.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"

namespace Autrel::Bench {

namespace {

using Fundal::kOk;
using Fundal::T_POINT3D;

// T is deduced from the argument, so callers need not name the interface.
template <class T>
Fundal::TRefPtr<T> Adopt(T* object) {
  return Fundal::TRefPtr<T>::Adopt(object);
}

// Layer, colour and (except for texts and points) line type, as an exporter sets them.
int32_t Settings(IACADEntity* entity, uint32_t i, bool lineType) {
  // Index 1 has to be "Vectors", which is why AddBenchDrawing adds that layer before the first
  // entity.
  int32_t answer = entity->SetLayerIndex(1);
  // Runs from 1 to 255 and starts over: i = 254 gives 255, i = 255 gives 1. It never reaches 0 or
  // 256, which mean by block and by layer.
  if (answer == kOk) answer = entity->SetColorIndex(static_cast<int16_t>(1 + i % 255));
  if (answer == kOk && lineType) answer = entity->SetLineTypeName("CONTINUOUS");
  return answer;
}

// T cannot be deduced from the callable, so each caller names it. `held` is filled even after a
// failure; callers check the answer before using it.
template <class T, class Add>
int32_t AddEntity(uint32_t i, bool lineType, Add add, Fundal::TRefPtr<T>* held = nullptr) {
  T* raw = nullptr;
  int32_t answer = add(&raw);
  auto entity = Adopt(raw);
  if (answer == kOk) answer = Settings(entity.get(), i, lineType);
  if (held != nullptr) *held = std::move(entity);
  return answer;
}

// AddVertex and AddSeqEnd are not told which polyline they belong to, so the order of the calls
// has to say it: polyline, corners, end. For i = 9 the corners are (9, 0), (10, 0), (10, 1) and
// (9, 1).
int32_t AddPolyline(IACADModelSpace& ms, uint32_t i) {
  const double x = i;
  Fundal::TRefPtr<IACADPolyline> polyline;
  int32_t answer = AddEntity<IACADPolyline>(i, true, [&](IACADPolyline** out) { return ms.AddPolyline(-1, 0, out); },
                                            &polyline);
  if (answer == kOk) answer = polyline->SetClosed(1);
  if (answer == kOk) answer = polyline->SetStartWidth(0.1);
  if (answer == kOk) answer = polyline->SetEndWidth(0.1);
  const T_POINT3D corners[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
  for (const T_POINT3D& corner : corners) {
    if (answer == kOk)
      answer = AddEntity<IACADVertex>(i, true, [&](IACADVertex** out) { return ms.AddVertex(&corner, out); });
  }
  if (answer == kOk)
    answer = AddEntity<IACADEntity>(i, true, [&](IACADEntity** out) { return ms.AddSeqEnd(out); });
  return answer;
}

int32_t AddText(IACADModelSpace& ms, uint32_t i) {
  Fundal::TRefPtr<IACADText> text;
  int32_t answer = AddEntity<IACADText>(i, false, [&](IACADText** out) { return ms.AddText(out); }, &text);
  const T_POINT3D insertion{static_cast<double>(i), 2.0 * i, 0};
  // to_chars writes no terminator, so one is stored at the end it returns. Five characters, at
  // most ten digits and the terminator take 16 of the 32 bytes.
  char value[32] = "Text ";
  *std::to_chars(value + 5, value + sizeof value - 1, i).ptr = '\0';
  if (answer == kOk) answer = text->SetInsertionPoint(&insertion);
  if (answer == kOk) answer = text->SetHeight(2.5);
  if (answer == kOk) answer = text->SetRotation(0.5);
  if (answer == kOk) answer = text->SetTextString(value);
  return answer;
}

// A polyline counts as one entity here, although it adds four vertices and an end as well.
int32_t AddOne(IACADModelSpace& ms, uint32_t i) {
  const double x = i;
  switch (i % 6) {
  case 0: {
    const T_POINT3D a{x, 0.5 * x, 0}, b{x + 1.25, 0.5 * x + 2.5, 0};
    return AddEntity<IACADEntity>(i, true, [&](IACADEntity** out) { return ms.AddLine(&a, &b, out); });
  }
  case 1: {
    const T_POINT3D centre{x, -0.25 * x, 0};
    return AddEntity<IACADEntity>(i, true, [&](IACADEntity** out) {
      // Seven radii from 1.0 to 4.0: i = 1 gives 1.5 and i = 13 gives 4.0.
      return ms.AddCircle(&centre, 1.0 + (i % 7) * 0.5, out);
    });
  }
  case 2: {
    const T_POINT3D centre{x, x, 0};
    return AddEntity<IACADEntity>(i, true, [&](IACADEntity** out) { return ms.AddArc(&centre, 2.5, 0.25, 2.5, out); });
  }
  case 3: return AddPolyline(ms, i);
  case 4: return AddText(ms, i);
  default: {
    const T_POINT3D point{0.125 * x, -x, 1.5};
    return AddEntity<IACADEntity>(i, false, [&](IACADEntity** out) { return ms.AddPoint(&point, out); });
  }
  }
}

} // namespace

int32_t AddBenchDrawing(IACADDocument& document, uint32_t count) {
  IACADLayerTable* rawLayers = nullptr;
  int32_t answer = document.GetLayerTable(&rawLayers);
  const auto layers = Adopt(rawLayers);
  if (answer == kOk) answer = layers->AddLayer("Vectors", nullptr);
  IACADModelSpace* rawModelSpace = nullptr;
  if (answer == kOk) answer = document.GetModelSpace(&rawModelSpace);
  const auto modelSpace = Adopt(rawModelSpace);
  // A failure above leaves the loop without a pass, so modelSpace is only used once it was
  // obtained.
  for (uint32_t i = 0; i < count && answer == kOk; ++i) answer = AddOne(*modelSpace.get(), i);
  return answer;
}

// Building and saving both happen in this call, so a caller that times it measures the two
// together.
int32_t SaveBenchDrawing(uint32_t count, const char* fileName, int32_t format) {
  Fundal::TOwnedPtr<IACADDocumentImp> document(new IACADDocumentImp());
  int32_t answer = document->InitNew(kACADNewDrawing);
  if (answer == kOk) answer = AddBenchDrawing(*document, count);
  if (answer == kOk) answer = document->SaveAs(fileName, format, kACADRelease2000);
  return answer;
}

} // namespace Autrel::Bench
