// The ten operations every image object offers (IVantorImage), over the VS_IMAGEBASE part of its
// record: the base of the source-image and computed-image implementations. `Record` is VS_SRCIMAGE or
// VS_CMPIMAGE; the record links back to the object through its `imageObject` until the object is
// destroyed or detached.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/VantorProjectRecords.h"

namespace VantorLib {

class IVantorVectors;

template <class Iface, class Record>
class TVantorImageImp : public virtual Iface, public virtual Fundal::IStdDataInterfaceImp {
 public:
  int32_t GetThumbnail(Pixora::IBaseImage** image) override;
  int32_t SetThumbnail(Pixora::IBaseImage* image) override;
  int32_t GetID(uint32_t* id) override;
  int32_t GetFileName(char* buffer, uint32_t* length) override;
  int32_t SetFileName(const char* name) override;
  int32_t GetImageInfo(VantorImageInfo* info) override;
  int32_t SetImageInfo(const VantorImageInfo* info) override;
  int32_t GetAppRuntimeOnlyInfo(VantorImageAppRuntimeInfo* info) override;
  int32_t SetAppRuntimeOnlyInfo(const VantorImageAppRuntimeInfo* info) override;
  int32_t GetVectors(IVantorVectors** vectors) override;

  // The project freed the record: the object no longer reaches it or the project, and every
  // operation answers kFailed.
  void Detach();

  // The record's origin of its file (FileOriginOf, SetFileOrigin); kFound once detached.
  TFileOrigin FileOrigin() const {
    return record_ == nullptr ? TFileOrigin::kFound : record_->image.fileOrigin;
  }
  int32_t SetFileOrigin(TFileOrigin origin);

 protected:
  explicit TVantorImageImp(Record* record) : record_(record) {}
  ~TVantorImageImp() override { ForgetRecord(); }

  // The record, null once detached.
  Record* ImageRecord() const { return record_; }
  // Unlinks the record from the object (its `imageObject` cleared).
  void ForgetRecord();

 private:
  Record* record_;
};

}  // namespace VantorLib
