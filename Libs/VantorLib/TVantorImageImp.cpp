/*
 * Implements the operations photos and computed images share, working directly on the image part
 * of a record that the object points to but does not own. Each of these operations tests that link
 * first and answers kFailed once it is cut. Setters of the thumbnail, file name, image info and
 * file origin finish through SetModified and return its result. Object and record point at each
 * other, so whichever goes first must cut the link: ForgetRecord when the object dies, Detach when
 * the record is freed. The free functions at the end start from a plain IVantorImage and find the
 * implementation behind it.
 */
#include "VantorLib/TVantorImageImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Pixora/IBaseImage.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;

template <class Iface, class Record>
void TVantorImageImp<Iface, Record>::ForgetRecord() {
  // The back link is cleared while the record is still reachable; otherwise it would point at a
  // destroyed object.
  if (record_ != nullptr) record_->imageObject = nullptr;
  record_ = nullptr;
}

// Unlike ForgetRecord, this leaves imageObject alone, because the record's memory is already gone.
// The null pointer also makes the destructor's later ForgetRecord do nothing.
template <class Iface, class Record>
void TVantorImageImp<Iface, Record>::Detach() {
  record_ = nullptr;
  SetOwner(nullptr);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::GetThumbnail(Pixora::IBaseImage** image) {
  if (record_ == nullptr) return kFailed;
  return Fundal::HandOutHeld(record_->image.thumbnail, image);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::SetThumbnail(Pixora::IBaseImage* image) {
  if (record_ == nullptr) return kFailed;
  Fundal::ReplaceHeld(record_->image.thumbnail, image);
  return SetModified(1);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::GetID(uint32_t* id) {
  if (record_ == nullptr) return kFailed;
  // Tested after the record, so a detached object answers kFailed even for a null id.
  if (id == nullptr) return kInvalidArg;
  *id = record_->image.id;
  return kOk;
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::GetFileName(char* buffer, uint32_t* length) {
  if (record_ == nullptr) return kFailed;
  return GiveText(FieldText(record_->image.fileName), buffer, length);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::SetFileName(const char* name) {
  if (record_ == nullptr) return kFailed;
  // Checked before the field is written, so a refused name leaves the old one in place and the
  // modified state unchanged.
  if (name == nullptr || !IsUtf8(name)) return kInvalidArg;
  FillField(record_->image.fileName, name);
  return SetModified(1);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::GetImageInfo(VantorImageInfo* info) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(info)) return kInvalidArg;
  Fundal::DSStructInit(info);
  Fundal::DSStructCopy(info, &record_->image.info);
  return kOk;
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::SetImageInfo(const VantorImageInfo* info) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(info)) return kInvalidArg;
  // All four texts are checked before anything is copied: a bad author after three good texts
  // still leaves the stored info whole.
  for (const std::string_view text : {FieldText(info->code), FieldText(info->subject),
                                      FieldText(info->description), FieldText(info->author)})
    if (!IsUtf8(text)) return kInvalidArg;
  Fundal::DSStructCopy(&record_->image.info, info);
  return SetModified(1);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::GetAppRuntimeOnlyInfo(VantorImageAppRuntimeInfo* info) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(info)) return kInvalidArg;
  Fundal::DSStructInit(info);
  Fundal::DSStructCopy(info, &record_->image.runtimeInfo);
  return kOk;
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::SetAppRuntimeOnlyInfo(const VantorImageAppRuntimeInfo* info) {
  if (record_ == nullptr) return kFailed;
  if (ShortRecord(info)) return kInvalidArg;
  // Run-time info does not go through SetModified, so changing it alone does not mark the image as
  // modified.
  Fundal::DSStructCopy(&record_->image.runtimeInfo, info);
  return kOk;
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::GetVectors(IVantorVectors** vectors) {
  if (record_ == nullptr) return kFailed;
  return Fundal::HandOutHeld<IVantorVectors>(record_->image.vectors, vectors);
}

template <class Iface, class Record>
int32_t TVantorImageImp<Iface, Record>::SetFileOrigin(TFileOrigin origin) {
  if (record_ == nullptr) return kFailed;
  // Setting the origin it already has succeeds without marking the image as modified.
  if (record_->image.fileOrigin == origin) return kOk;
  record_->image.fileOrigin = origin;
  return SetModified(1);
}

// The member bodies are visible only here, so another pair of interface and record needs its own
// line.
template class TVantorImageImp<IVantorSrcImage, VS_SRCIMAGE>;
template class TVantorImageImp<IVantorCmpImage, VS_CMPIMAGE>;

// A null image and a failed call, as on a detached object, both give an empty string.
std::string FileNameOfImage(IVantorImage* image) {
  char name[256] = {};
  if (image == nullptr || image->GetFileName(name, nullptr) != Fundal::kOk) return {};
  return name;
}

namespace {

// Calls `fn` with the implementation behind `image`, a photo's or a computed image's; `otherwise` for
// null or an object of neither kind.
template <class Fn, class Answer>
Answer WithImageImp(IVantorImage* image, Fn fn, Answer otherwise) {
  // Iface is a virtual base, so static_cast could not go down from it. A null image fails both
  // casts and ends at `otherwise`.
  if (auto* source = dynamic_cast<TVantorImageImp<IVantorSrcImage, VS_SRCIMAGE>*>(image)) return fn(*source);
  if (auto* computed = dynamic_cast<TVantorImageImp<IVantorCmpImage, VS_CMPIMAGE>*>(image))
    return fn(*computed);
  return otherwise;
}

}  // namespace

TFileOrigin FileOriginOf(IVantorImage* image) {
  return WithImageImp(
      image, [](const auto& imp) { return imp.FileOrigin(); }, TFileOrigin::kFound);
}

int32_t SetFileOrigin(IVantorImage* image, TFileOrigin origin) {
  // Tested here because WithImageImp would answer kFailed for null, the same as for an object of
  // neither kind.
  if (image == nullptr) return kInvalidArg;
  return WithImageImp(
      image, [origin](auto& imp) { return imp.SetFileOrigin(origin); }, kFailed);
}

}  // namespace VantorLib
