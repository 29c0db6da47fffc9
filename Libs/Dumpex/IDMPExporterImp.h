// The Arc+ DMP exporter: writes the project's entity list as DMP text.
//
// The whole file is built in memory first and then replaces the named file through a temporary file
// beside it, so a failed export leaves an earlier file of that name as it was. The writer steps are
// public so that a caller can write records into a text of its own; each answers a result code and
// throws nothing but std::bad_alloc, which Execute turns into kOutOfMemory.
//
// Entity numbers start at 4 and advance by one per top-level entity, also for the entities that
// write no record (vertices, codes without a record); an extruded polygon takes three numbers
// (bottom face, top face, solid).
#pragma once

#include <cstdint>

#include "Dumpex/IExporterImp.h"
#include "Toolra/TCrLfText.h"

namespace Dumpex {

class IDMPExporterImp : public virtual IExporterImp {
public:
  static const char* const ClassID; // "IDMPExporter"

  IDMPExporterImp();

  // With its own ClassID: the exporter object itself (IDMPExporterImp*).
  void* CastTo(Fundal::ClassIdRef classId) override;
  // kFailed, no file touched, for an empty file name or no project. Otherwise writes the file: a
  // failure of the model (an entity that cannot be fetched) answers its code and kOutOfMemory a text
  // that cannot be built, both without touching the file; kFailed when the file cannot be written
  // (the older file stays).
  int32_t Execute() override;
  ~IDMPExporterImp() override;

  // -- Writer steps ----------------------------------------------------------------
  // Header, the records of the project's entity list and the end line. The code of GetEntities, of
  // the first failing record, or kOk.
  int32_t InternalExecute(Toolra::TCrLfText& out);
  // The four header lines. kOk.
  int32_t WriteFileHeader(Toolra::TCrLfText& out);
  // The records of `list` in order, numbered from 4. Stops at the first entity that cannot be
  // fetched and answers that code.
  int32_t WriteEntities(Toolra::TCrLfText& out, IEntityList* list);
  // The record of the entity at `node` numbered *counter, chosen by its type code (none for
  // vertices, 0, 5 and codes above 8). An extruded polygon advances *counter by 2.
  int32_t WriteOneEntity(Toolra::TCrLfText& out, IEntityList* list, EntityListNodeType_Dummy* node,
                         uint32_t* counter);
  // One record numbered *counter. kInvalidArg (nothing written) when the entity is not of the kind.
  int32_t WriteEntityLine(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter);
  int32_t WriteEntityText(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter);
  int32_t WriteEntityArc(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter);
  // With a forced Z (may be null) every point's Z is replaced by it.
  int32_t WriteEntityPolygon(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter, const double* forcedZ);
  // Bottom face *counter, top face *counter + 1, solid *counter + 2; *counter ends 2 higher.
  int32_t WriteEntityExtrudedPolygon(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter);
  // The end line. kOk.
  int32_t WriteFileFooter(Toolra::TCrLfText& out);
};

} // namespace Dumpex
