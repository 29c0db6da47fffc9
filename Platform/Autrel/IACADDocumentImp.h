// The document object (see IACADDocument.h). Besides the interface it offers the drawing it holds,
// read only, to the file writers and to checks.
#pragma once

#include <memory>

#include "Autrel/IACADDocument.h"
#include "Fundal/IStdInterfaceImp.h"

namespace Autrel {

struct TACADDocState;
struct TACADDrawing;
class TACADLayerTableObj;
class TACADModelSpaceObj;
class TACADTextStyleTableObj;

class IACADDocumentImp : public IACADDocument, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IACADDocumentImp();
  ~IACADDocumentImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t InitNew(int32_t kind) override;
  int32_t SaveAs(const char* fileName, int32_t format, int32_t version) override;
  int32_t GetLayerTable(IACADLayerTable** table) override;
  int32_t GetModelSpace(IACADModelSpace** modelSpace) override;
  int32_t GetTextStyleTable(IACADTextStyleTable** table) override;

  // The drawing built so far; null before InitNew.
  const TACADDrawing* Drawing() const;

private:
  // Detaches the table objects and drops the document's holds on them.
  void DropObjects();

  std::unique_ptr<TACADDocState> state_;
  TACADLayerTableObj* layerTable_ = nullptr;
  TACADTextStyleTableObj* styleTable_ = nullptr;
  TACADModelSpaceObj* modelSpace_ = nullptr;
};

} // namespace Autrel
