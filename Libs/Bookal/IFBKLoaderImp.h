// The loader. Each Execute decodes the small sections of the file into a TFBKBasicDataInfo made empty
// for it, locates the large tables without reading them, hands a data source over the open file and the
// block to the handler, and then detaches that source. Nothing of one run's file survives into the next;
// the block's memory stays with the loader (133 KB, which fresh for every run would cost more than
// reading a small book).
#pragma once

#include "Bookal/IFBKLoader.h"
#include "Bookal/TFBKBasicDataInfo.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Streamel/TFileName.h"

#include <cstdint>
#include <memory>

namespace Streamel {
class IFIOIStream;
}

namespace Bookal {

class TFBKInput;

class IFBKLoaderImp : public virtual IFBKLoader, public virtual Fundal::IStdInterfaceImp {
public:
  IFBKLoaderImp();

  int32_t SetFileName(const char* name) override;
  int32_t GetFileName(char* buffer, int32_t* length) override;
  int32_t SetDataHandler(IFBKDataHandler* handler) override;
  int32_t GetDataHandler(IFBKDataHandler** out) override;
  int32_t GetScaler(IFBKScaler** out) override;
  int32_t SetScaler(IFBKScaler* scaler) override;
  int32_t Execute() override;
  ~IFBKLoaderImp() override;

  // Reads the other-window data of class `className` (any case) at the stream's position into the next
  // free other-window record of the block. Only "DRWPRF" of files from 1029 is read; the other known
  // classes and any unknown name answer kFailed, and so do a full table of records, more entries than
  // the entry area holds, and data cut short. Not used by Execute.
  int32_t DoProcessOtherWndData(Streamel::IFIOIStream* stream, TFBKBasicDataInfo* block, const char* className);

protected:
  // -- Section readers, in file order ------------------------------------------------------------------
  int32_t DoProcessFileHeader(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessFieldbookHeader(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessProjectNotes(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPrefsPart1(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessLayerTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPrefsPart2(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPrefsPart3(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessInstrumentErrors(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPregeoType0(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPregeoType9(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessFldBkSchemaSettings(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPointTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessStationTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessReadingsTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessEntityTableHeader(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessEntityHeadersTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessEntityVertexTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPregeoRowTableHdr(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPregeoRowTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessTINHeader(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessTIN(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessPtLnSymbols(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessWorkTimer(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessDefGraphSettings(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessFontTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessColorTable(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessIsoCvParams(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessTabletSettings(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessListsConfig(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessCADWndSettings(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessRotSettings(TFBKInput& in, TFBKBasicDataInfo& block);
  int32_t DoProcessBmpRecV1054(TFBKInput& in, TFBKBasicDataInfo& block);
  // One georeferencing record of the file's version into `georef`.
  int32_t DoProcessRTTRSLSettings(TFBKInput& in, TFBKBasicDataInfo& block, FBKRTTRSLSETTINGS_V1059& georef);
  int32_t DoProcessClassData_DrwPrf(TFBKInput& in, TFBKBasicDataInfo& block);

private:
  // Execute's work once the handler is known.
  int32_t Load();
  // Every section in file order; stops at the first failing one.
  int32_t ReadSections(TFBKInput& in, TFBKBasicDataInfo& block);
  // Records the position of a table of `count` records of `recordSize` bytes and moves past it.
  int32_t SkipTable(TFBKInput& in, uint64_t count, uint32_t recordSize, int64_t* position);
  // Wraps the stream and the block in a data source for the handler; answers the handler's answer.
  int32_t HandOver(Streamel::IFIOIStream* stream, const TFBKBasicDataInfo& block);

  Streamel::TFileName fileName_;
  Fundal::TRefPtr<IFBKDataHandler> handler_;
  Fundal::TRefPtr<IFBKScaler> scaler_;
  // Made by the first run that gets the memory; emptied at the start of every run.
  std::unique_ptr<TFBKBasicDataInfo> block_;
};

} // namespace Bookal
