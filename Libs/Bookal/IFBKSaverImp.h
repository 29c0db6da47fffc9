// The saver. Each Execute fills a fresh working copy of the sections it writes (the DoSetup steps)
// and writes them in file order (the DoWrite steps) through a TFBKOutput, which replaces the target
// only when all went well.
#pragma once

#include "Bookal/IFBKSaver.h"
#include "Bookal/TFBKBasicDataInfo.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Streamel/TFileName.h"

#include <cstdint>
#include <memory>

namespace Bookal {

class TFBKOutput;

// The date written into the Pregeo type 0 record.
struct TFBKDate {
  uint16_t day, month, year;
};
using TFBKClock = TFBKDate (*)();

class IFBKSaverImp : public virtual IFBKSaver, public virtual Fundal::IStdInterfaceImp {
public:
  IFBKSaverImp();

  int32_t SetFileName(const char* name) override;
  int32_t GetFileName(char* buffer, int32_t* length) override;
  int32_t GetFileVersionRange(uint32_t* lowest, uint32_t* highest) override;
  int32_t SetDataSource(IFBKDataSource* source) override;
  int32_t GetDataSource(IFBKDataSource** out) override;
  int32_t Execute() override;
  ~IFBKSaverImp() override;

  // Where the date of writing comes from; null: the local date of the system clock.
  void SetClock(TFBKClock clock);

protected:
  // -- Steps in file order; each answers a result code, kInvalidArg for a null output ------------------
  int32_t DoWriteUpdateFileHeader(TFBKOutput* out);
  int32_t DoWriteUpdateFieldbookHeader(TFBKOutput* out);
  int32_t DoWriteUpdateProjectNotes(TFBKOutput* out);
  int32_t DoSetupLayerTable();
  int32_t DoSetupPrefsPart1();
  int32_t DoSetupPrefsPart2();
  int32_t DoSetupPrefsPart3();
  int32_t DoSetupIntrErrors();
  int32_t DoWritePrefsPart1(TFBKOutput* out);
  int32_t DoWriteLayerTable(TFBKOutput* out);
  int32_t DoWritePrefsPart2(TFBKOutput* out);
  int32_t DoWritePrefsPart3(TFBKOutput* out);
  int32_t DoWriteInstrErrors(TFBKOutput* out);
  int32_t DoSetupPregeoPregeoType0();
  int32_t DoWritePregeoPregeoType0(TFBKOutput* out);
  int32_t DoSetupPregeoType9();
  int32_t DoWritePregeoType9(TFBKOutput* out);
  int32_t DoSetupFldBkSchemaSettings();
  int32_t DoWriteFldBkSchemaSettings(TFBKOutput* out);
  int32_t DoWritePointTable(TFBKOutput* out);
  int32_t DoWriteStationTable(TFBKOutput* out);
  int32_t DoWriteReadingsTable(TFBKOutput* out);
  int32_t DoSetupEntityTableHeader();
  int32_t DoWriteEntityTableHeader(TFBKOutput* out);
  int32_t DoWriteEntityHeadersTable(TFBKOutput* out);
  int32_t DoWriteEntityVertexTable(TFBKOutput* out);
  int32_t DoSetupPregeoRowTableHdr();
  int32_t DoWritePregeoRowTableHdr(TFBKOutput* out);
  int32_t DoWritePregeoRowTable(TFBKOutput* out);
  int32_t DoSetupTINHeader();
  int32_t DoWriteTINHeader(TFBKOutput* out);
  int32_t DoWriteTIN(TFBKOutput* out);
  int32_t DoWritePtLnSymbols(TFBKOutput* out);
  int32_t DoWriteWorkTimer(TFBKOutput* out);
  int32_t DoSetupDefGraphSettings();
  int32_t DoWriteDefGraphSettings(TFBKOutput* out);
  int32_t DoSetupFontTable();
  int32_t DoWriteFontTable(TFBKOutput* out);
  int32_t DoSetupColorTable();
  int32_t DoWriteColorTable(TFBKOutput* out);
  int32_t DoSetupIsoCvParams();
  int32_t DoWriteIsoCvParams(TFBKOutput* out);
  int32_t DoSetupTabletSettings();
  int32_t DoWriteTabletSettings(TFBKOutput* out);
  int32_t DoSetupListsConfig();
  int32_t DoWriteListsConfig(TFBKOutput* out);
  int32_t DoSetupCADWndSettings();
  int32_t DoWriteCADWndSettings(TFBKOutput* out);

private:
  // Execute's work once the source is known.
  int32_t Save();
  int32_t WriteSteps(TFBKOutput* out);
  // The entity's header and data as the file stores them; `first` is its first vertex number.
  int32_t MakeEntityHeader(uint32_t index, uint32_t first, FBKCADENTITYHEADER& header);
  // The colour code an entity writes for "no colour of its own" or its own code.
  uint8_t EntityColour(int32_t colour) const;

  Streamel::TFileName fileName_;
  Fundal::TRefPtr<IFBKDataSource> source_;
  TFBKClock clock_ = nullptr;
  // The working copy of the sections, made for one Execute.
  std::unique_ptr<TFBKBasicDataInfo> work_;
};

} // namespace Bookal
