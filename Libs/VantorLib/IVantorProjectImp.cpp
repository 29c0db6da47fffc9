/*
 * Keeps a project of source photographs and the images computed from them, as two lists of plain
 * records that hand out image objects on request. A record is allocated complete, given an
 * identifier by AppendImage and listed; a computed record is also entered in an index by source
 * and computed identifier, and list and index have to change together. Loading and saving go
 * through separate loader and saver objects that work on this project, either on a project file or
 * on a block appended to an image file and found through a trailer at its end. Clearing frees
 * sources before computed images, because freeing a source frees its computed images, and resets
 * the counters, file name, search parameters and modified mark last. When memory runs out, calls
 * answer a code, and half-built records are freed before returning.
 */
#include "VantorLib/IVantorProjectImp.h"

#include <new>

#include "Contara/IPtrListImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorMosaicImageImp.h"
#include "VantorLib/IVantorProjectLoaderImp.h"
#include "VantorLib/IVantorProjectSaverImp.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImageImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/ProjectFileOwner.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjRecords.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorRectificationVerdict.h"
#include "VantorLib/VantorText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <utility>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Node = IVantorProjectImp::Node;

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The focal window covers today's photographs in their own units, where a pixel is 0.0254 / dpi
// metres: 24 to 300 mm in 35-mm terms on frames of up to 50 million pixels at 72 dpi (300 mm on a 16:9
// frame of 9428 pixels is 27.7 m), and the short lenses of small frames scanned at thousands of dpi.
VantorRctfISearchParms MakeDefaultSearchParms() {
  // Angles are stored in radians: the 10 degree step becomes about 0.1745 and the 60 degree ranges
  // about 1.0472. Value initialisation zeroes whatever is not set below, and size is filled in
  // because these records carry their own length.
  VantorRctfISearchParms p{};
  p.size = sizeof p;
  p.cycles = 0;
  p.focalMin = 0.001;
  p.focalMax = 30.0;
  p.reserved = 29.999;
  p.focalStep = 0.1;
  p.focalTol = 1e-5;
  p.angleTol = 1e-5;
  p.angleStep = 10 * kDegree;
  p.omegaRange = p.fiRange = p.kappaRange = 60 * kDegree;
  p.windowFactor = 1.4;
  p.stepDivisor = 1.5;
  return p;
}

// Image information with nothing known yet.
VantorImageInfo UnsetImageInfo(uint32_t kindMark) {
  VantorImageInfo info{};
  info.size = sizeof info;
  info.year = info.month = info.day = kImageDateUnset;
  info.hour = info.minute = info.second = kImageTimeUnset;
  info.focalDist = info.objDist = -1.0;
  info.kindMark = kindMark;
  return info;
}

// The mark also decides the file's origin: AllocVS_SRCIMAGE passes 1 and gets kFound,
// AllocVS_CMPIMAGE passes 0 and gets kMade. DeletesFileOf later hands that origin to
// FileOwnership, so a wrong mark here could change which image files get deleted.
void InitImageBase(VS_IMAGEBASE& image, uint32_t kindMark) {
  image.info = UnsetImageInfo(kindMark);
  image.runtimeInfo.size = sizeof image.runtimeInfo;
  image.fileOrigin = kindMark == 1 ? TFileOrigin::kFound : TFileOrigin::kMade;
}

// Drops a counted data object the record held, after cutting its owner link.
template <class T>
void DropOwned(T*& object) {
  // Null is skipped because this also runs on records whose allocation stopped halfway, and on
  // mosaic records, for which the lists of rectified images are not made.
  if (object == nullptr) return;
  object->SetOwner(nullptr);
  // The exchange empties the field before the free call starts, so nothing reached from that call
  // can find the old pointer in the record.
  Fundal::StdClassFree(std::exchange(object, nullptr));
}

void FreeImageBase(VS_IMAGEBASE& image) {
  Fundal::ReplaceHeld<Pixora::IBaseImage>(image.thumbnail, nullptr);
  DropOwned(image.vectors);
}

// An image object is built over a record and may still be in a caller's hands when the record
// goes. Detaching tells it so; the object itself is not freed here.
template <class Object>
void DetachObject(Object*& object) {
  if (object != nullptr) object->Detach();
  object = nullptr;
}

// Frees what the source record owns besides its computed images, and the record.
void DeleteSrcRecord(VS_SRCIMAGE* record) {
  // The object is detached first, while the record and what it owns still exist. Computed images
  // are left alone here; FreeVS_SRCIMAGE is the variant that frees them too.
  DetachObject(record->imageObject);
  FreeImageBase(record->image);
  DropOwned(record->cadenti);
  DropOwned(record->gcPoints);
  delete record;
}

// The kinds accepted here must match the branches of AllocVS_CMPIMAGE and NeedCmpImageObject. A
// kind added only here would get a record without lists of its own, and its image object would be
// refused with kFailed.
bool IsComputedKind(uint32_t kind) { return kind == kCmpKindRectified || kind == kCmpKindMosaic; }

// Room for one more image under the project file's limit `most`.
bool HasRoom(Contara::IPtrList& list, uint32_t most) {
  // The comparison is strict, so with a limit of N an add passes while N - 1 images are listed and
  // is refused at N.
  uint32_t count = 0;
  list.GetCount(&count);
  return count < most;
}

// The project keeps its file name whole: a name cut to fit would have the next save write elsewhere.
// A bare or relative name is made absolute: its folder is where the project's new files go, and a bare
// name has none. The name stays the file the system opened: ".." after a link leads to the folder above
// the link's target, which taking the name apart as text ("link/../site.vpj" as "site.vpj") would not,
// so a name holding ".." gets the folder the system resolves; others lose only "." and doubled '/'.
int32_t KeepFileName(std::string& kept, const char* path) {
  try {
    namespace fs = std::filesystem;
    // The overloads taking an error code are used so that a name the system refuses does not
    // throw; only running out of memory reaches the handler below.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    kept = path;
    // A name the system would not take whole stays as given.
    if (!error && !kept.empty()) {
      // With /data/jobs as the working folder, "site.vpj" becomes "/data/jobs/site.vpj" and
      // "a/./b//site.vpj" becomes "/data/jobs/a/b/site.vpj". This textual form is replaced below
      // when the name holds "..".
      fs::path whole = absolute.lexically_normal();
      if (std::find(absolute.begin(), absolute.end(), "..") != absolute.end()) {
        // Only the folder is resolved through links, and the last component is put back as given.
        // If the file itself is a link, the project therefore keeps the link's name and not its
        // target's. The weak form also accepts folders that do not exist yet.
        const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
        if (!error) whole = folder / absolute.filename();
      }
      // The error is tested again because resolving the folder may have set it. A name that grows
      // to kPrjFileNameRoom bytes or more when made absolute is not cut; the given spelling stays.
      if (!error && whole.native().size() < kPrjFileNameRoom) kept = whole.native();
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// The source of an image record of the list.
template <class Record>
Record* RecordOf(Contara::IPtrList& list, Node* node) {
  // The lists hold untyped pointers, so the cast is right only if the caller names VS_SRCIMAGE for
  // srcImages_ and VS_CMPIMAGE for cmpImages_. Nothing checks this at run time.
  void* record = nullptr;
  list.GetDataEx(node, &record);
  return static_cast<Record*>(record);
}

}  // namespace

// The record is built once, at the first call, and shared by reference afterwards. Callers copy
// from it, so changing a project's parameters does not touch the defaults.
const VantorRctfISearchParms& DefaultRctfISearchParms() {
  static const VantorRctfISearchParms defaults = MakeDefaultSearchParms();
  return defaults;
}

const char* const IVantorProjectImp::ImpClassID = "IVantorProjectImp";
const char* const IVantorProjectImp::ClassID = "IVantorProject";

// A constructor cannot answer a code, so a list that could not be made stays null and the result
// of InitNewProject is dropped. That is why the methods below test the lists before using them.
IVantorProjectImp::IVantorProjectImp(Pixora::IImgIOExpert* expert)
    : expert_(expert), searchParms_(DefaultRctfISearchParms()) {
  if (expert_ != nullptr) expert_->AddRef();
  Toolra::TMakeAllocSafe guard;
  srcImages_.reset(Toolra::NewNoThrow<Contara::IPtrListImp>());
  // The project is passed along because freeing a source record also walks the computed list,
  // which SrcImageLstClearProc can reach only through this pointer.
  if (srcImages_ != nullptr) srcImages_->SetClearProc(&SrcImageLstClearProc, this);
  cmpImages_.reset(Toolra::NewNoThrow<Contara::IPtrListImp>());
  if (cmpImages_ != nullptr) cmpImages_->SetClearProc(&CmpImageLstClearProc, this);
  InitNewProject();
}

IVantorProjectImp::~IVantorProjectImp() {
  // The records are freed while both lists still exist, since freeing a source searches cmpImages_
  // for its computed images. Resetting the lists first would take that list away too early.
  ClearProject();
  srcImages_.reset();
  cmpImages_.reset();
  if (expert_ != nullptr) expert_->Release();
}

void* IVantorProjectImp::CastTo(Fundal::ClassIdRef classId) {
  // Class identifiers are compared by the address of the static member and not by their text, so
  // an equal string stored elsewhere does not match.
  if (classId == &ImpClassID) return this;
  // The cast matters because the result is an untyped pointer: with virtual bases the
  // IVantorProject part may lie at another address than the object itself.
  if (classId == &ClassID) return static_cast<IVantorProject*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Project state -------------------------------------------------------------------------------------

int32_t IVantorProjectImp::ClearProject() {
  // Each source record frees its computed images first.
  if (srcImages_ != nullptr) srcImages_->Clear(1);
  // What is left are computed images whose source is not listed; AddCmpImage and ListCmpImage
  // accept such records without looking the source up.
  if (cmpImages_ != nullptr) cmpImages_->Clear(1);
  // Clearing the list frees those records without passing through UnlistCmpImage, so the index has
  // to be emptied separately or it would keep nodes that no longer exist.
  cmpImageIndex_.Clear();
  keptThumbnails_.clear();
  loadOmissions_.clear();
  // This comes last because freeing computed images marks the project modified, and InitNewProject
  // takes that mark away again.
  return InitNewProject();
}

bool IVantorProjectImp::NoteLoadOmission(const TLoadOmission& omission) {
  try {
    loadOmissions_.push_back(omission);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool IVantorProjectImp::KeepThumbnailBytes(Pixora::IBaseImage* image, uint32_t format,
                                           std::span<const uint8_t> bytes) {
  if (image == nullptr) return false;
  try {
    // The reference held here also keeps the lookup by address sound: while the entry exists, no
    // other image can be created at the same address and be given these bytes.
    keptThumbnails_.push_back({Fundal::TRefPtr<Pixora::IBaseImage>(image), format, {bytes.begin(), bytes.end()}});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The answer points into keptThumbnails_, so it is good only until the next KeepThumbnailBytes,
// which may move the entries, or ClearProject, which drops them. If an image was kept twice in one
// format, the earlier entry is found.
const std::vector<uint8_t>* IVantorProjectImp::KeptThumbnailBytes(Pixora::IBaseImage* image, uint32_t format) const {
  if (image == nullptr) return nullptr;
  // An image that cannot tell whether it changed is encoded again.
  auto* data = static_cast<Fundal::IStdDataInterface*>(image->CastTo(&Fundal::IStdDataInterfaceImp::ClassID));
  // CheckModified answers kOk for an image that was changed, so kOk is the case in which the kept
  // bytes no longer fit it.
  if (data == nullptr || data->CheckModified() == kOk) return nullptr;
  for (const TKeptThumbnail& kept : keptThumbnails_)
    if (kept.image.get() == image && kept.format == format) return &kept.bytes;
  return nullptr;
}

int32_t IVantorProjectImp::InitNewProject() {
  fileName_.clear();
  searchParms_ = DefaultRctfISearchParms();
  // The test stands after the two resets above, so a project without lists still loses its old
  // name and parameters before the failure is answered.
  if (srcImages_ == nullptr || cmpImages_ == nullptr) return kOutOfMemory;
  nextSrcImageId_ = nextCmpImageId_ = 1;
  return SetModified(0);
}

// -- Search parameters ---------------------------------------------------------------------------------

int32_t IVantorProjectImp::GetDefRctfISearchParms(VantorRctfISearchParms* parms) {
  // The record is checked before anything is written, so a refused one comes back as the caller
  // passed it.
  if (ShortRecord(parms)) return kInvalidArg;
  Fundal::DSStructInit(parms);
  Fundal::DSStructCopy(parms, &DefaultRctfISearchParms());
  return kOk;
}

int32_t IVantorProjectImp::GetRctfISearchParms(VantorRctfISearchParms* parms) {
  if (ShortRecord(parms)) return kInvalidArg;
  Fundal::DSStructInit(parms);
  Fundal::DSStructCopy(parms, &searchParms_);
  return kOk;
}

int32_t IVantorProjectImp::SetRctfISearchParms(const VantorRctfISearchParms* parms) {
  // Null means back to the defaults and is not an error, unlike in the two getters. Both branches
  // mark the project modified, even if the values turn out the same as before.
  if (parms == nullptr) {
    searchParms_ = DefaultRctfISearchParms();
  } else {
    if (ShortRecord(parms)) return kInvalidArg;
    Fundal::DSStructCopy(&searchParms_, parms);
  }
  return SetModified(1);
}

// -- Source images -------------------------------------------------------------------------------------

int32_t IVantorProjectImp::GetSourceImageCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = 0;
  // A project without its list counts as empty here and answers kOk, while looking up a source by
  // index or identifier answers kFailed.
  return srcImages_ != nullptr ? srcImages_->GetCount(count) : kOk;
}

int32_t IVantorProjectImp::GetSourceImageID(uint32_t index, uint32_t* id) {
  if (id == nullptr) return kInvalidArg;
  *id = VPRJ_BADIMGID;
  if (srcImages_ == nullptr) return kFailed;
  void* record = nullptr;
  if (const int32_t answer = srcImages_->GetData(index, &record); answer != kOk) return answer;
  *id = static_cast<VS_SRCIMAGE*>(record)->image.id;
  return kOk;
}

// Position and identifier drift apart once a source is removed, because identifiers are not handed
// out again: with sources 1, 2 and 3 and the second one removed, identifier 3 is found at index 1.
// The search walks the list from its start.
int32_t IVantorProjectImp::GetSourceImageIndex(uint32_t id, uint32_t* index) {
  if (index == nullptr) return kInvalidArg;
  *index = VPRJ_BADIMGID;
  if (srcImages_ == nullptr) return kFailed;
  uint32_t at = 0;
  Node* node = nullptr;
  for (srcImages_->GetFirst(&node); node != nullptr; srcImages_->GetNext(node, &node), ++at) {
    if (RecordOf<VS_SRCIMAGE>(*srcImages_, node)->image.id != id) continue;
    *index = at;
    return kOk;
  }
  return kInvalidArg;
}

int32_t IVantorProjectImp::GetSourceImage(uint32_t index, IVantorSrcImage** image) {
  if (image == nullptr) return kInvalidArg;
  *image = nullptr;
  if (srcImages_ == nullptr) return kFailed;
  void* record = nullptr;
  if (const int32_t answer = srcImages_->GetData(index, &record); answer != kOk) return answer;
  return NeedSrcImageObject(*static_cast<VS_SRCIMAGE*>(record), image);
}

int32_t IVantorProjectImp::GetSourceImageByID(uint32_t id, IVantorSrcImage** image) {
  if (image == nullptr) return kInvalidArg;
  *image = nullptr;
  VS_SRCIMAGE* record = nullptr;
  if (srcImages_ == nullptr || GetSrcImageRecByID(id, &record, nullptr) != kOk) return kFailed;
  return NeedSrcImageObject(*record, image);
}

int32_t IVantorProjectImp::AddSourceImage(const Pixora::IIL_IMGINFO* info, uint32_t* id) {
  // The answer is preset before the arguments are tested, so a caller whose request is refused
  // finds VPRJ_BADIMGID and not an old value.
  SetIfGiven(id, VPRJ_BADIMGID);
  // The order of the tests counts: the file name is read only after ShortRecord has accepted the
  // record that holds it.
  if (ShortRecord(info) || id == nullptr || !IsUtf8(FieldText(info->fileName))) return kInvalidArg;
  if (srcImages_ == nullptr) return kOutOfMemory;
  if (!HasRoom(*srcImages_, PrjFormat::kMaxSrcImages)) return kFailed;
  VS_SRCIMAGE* record = nullptr;
  if (const int32_t answer = AllocVS_SRCIMAGE(&record); answer != kOk) return answer;
  // The optical axis starts at the middle of the image: a 4000 by 3000 picture gets (2000, 1500).
  record->opticalAxis = {info->width * 0.5, info->height * 0.5};
  return AppendImage([&](VS_SRCIMAGE* made) { return srcImages_->Append(made, nullptr); }, nextSrcImageId_,
                     record, *info, id, &DeleteSrcRecord);
}

int32_t IVantorProjectImp::RemoveSourceImage(uint32_t index, int32_t deleteFiles) {
  if (srcImages_ == nullptr || cmpImages_ == nullptr) return kFailed;
  Node* node = nullptr;
  if (const int32_t answer = srcImages_->Get(index, &node); answer != kOk) return answer;
  // The computed images are freed here, with the caller's deleteFiles, before the source goes. The
  // clear procedure run by RemoveNode would free them as well, but it passes 0 and would leave
  // their files on disk.
  FreeCmpImagesBySrcImgID(RecordOf<VS_SRCIMAGE>(*srcImages_, node)->image.id, deleteFiles);
  srcImages_->RemoveNode(node, 1);
  return SetModified(1);
}

int32_t IVantorProjectImp::RemoveSourceImageByID(uint32_t id, int32_t deleteFiles) {
  uint32_t index = 0;
  if (const int32_t answer = GetSourceImageIndex(id, &index); answer != kOk) return answer;
  return RemoveSourceImage(index, deleteFiles);
}

// -- Project file ----------------------------------------------------------------------------------------

int32_t IVantorProjectImp::LoadFromFile(const char* path, uint32_t* version) {
  SetIfGiven(version, VPRJ_BADIMGID);
  // A name no file can have must not cost the project it would replace.
  if (path == nullptr || strnlen(path, kPrjFileNameRoom) >= kPrjFileNameRoom) return kInvalidArg;
  // The name is copied first: memory running out after the load would leave a loaded project behind a
  // failed answer.
  std::string name;
  if (const int32_t answer = KeepFileName(name, path); answer != kOk) return answer;
  // From here on the old project is gone, so the checks that can refuse a name come before this
  // line. A failure further down leaves an empty project and not the previous one.
  if (const int32_t answer = ClearProject(); answer != kOk) return answer;
  Fundal::TOwnedPtr<IVantorProjectLoaderImp> loader;
  {
    Toolra::TMakeAllocSafe guard;
    loader.reset(Toolra::NewNoThrow<IVantorProjectLoaderImp>());
  }
  if (loader == nullptr) return kOutOfMemory;
  loader->SetProject(this);
  int32_t answer = loader->SetFileName(path);
  if (answer == kOk) {
    const VantorPrjLoadParms parms{sizeof parms, 0, nullptr, 0};
    answer = loader->Load(&parms, version);
  }
  // The loader works on this project through a plain pointer, so it is let go before the project
  // is cleared or renamed below.
  loader.reset();
  if (answer != kOk) {
    ClearProject();
    return answer;
  }
  // Swapping strings cannot fail, so once the load has succeeded nothing can turn the answer into
  // an error.
  fileName_.swap(name);
  return kOk;
}

int32_t IVantorProjectImp::SaveToFile(const char* path, uint32_t headerValue) {
  if (path == nullptr) return kInvalidArg;
  Fundal::TOwnedPtr<IVantorProjectSaverImp> saver;
  {
    Toolra::TMakeAllocSafe guard;
    saver.reset(Toolra::NewNoThrow<IVantorProjectSaverImp>());
  }
  if (saver == nullptr) return kOutOfMemory;
  saver->SetProject(this);
  if (const int32_t answer = saver->SetFileName(path); answer != kOk) return answer;
  // Without the selection flag and with both identifiers at VPRJ_BADIMGID the whole project is
  // written; AppendDataToFile uses the same saver for a single image.
  const VantorPrjSaveParms parms{sizeof parms, headerValue, 0, VPRJ_BADIMGID, VPRJ_BADIMGID, nullptr};
  const int32_t saved = saver->Save(&parms);
  // The omissions are taken before the result is tested, so the list describes this save even when
  // it failed, and nothing from an earlier save remains in it.
  saveOmissions_ = saver->TakeOmissions();
  if (saved != kOk) return saved;
  // The project takes the new name as soon as the file is written, also when records were left
  // out. Only a complete save goes on to clear the modified mark.
  if (const int32_t answer = KeepFileName(fileName_, path); answer != kOk) return answer;
  // The file lacks what was left out: the project keeps its changes until a save takes them whole.
  if (!saveOmissions_.empty()) return kPrjSavedLeavingOut;
  return SetModified(0);
}

int32_t IVantorProjectImp::GetFileName(char* buffer, uint32_t* length) {
  return GiveText(fileName_, buffer, length);
}

int32_t IVantorProjectImp::ExportVectorsToImgFile(uint32_t srcImageId, uint32_t cmpImageId,
                                                  Pixora::IImgIOExpert* expert, Pixora::IBaseImage* image,
                                                  const char* path, uint32_t headerValue) {
  if (expert == nullptr || image == nullptr || path == nullptr) return kInvalidArg;
  Pixora::IImgSaver* held = nullptr;
  if (const int32_t answer = expert->GetImgSaver(&held); answer != kOk) return answer;
  // Adopt takes over the reference GetImgSaver handed out, so it is released on every return
  // below.
  const auto saver = Fundal::TRefPtr<Pixora::IImgSaver>::Adopt(held);
  // The picture has to be written first, since the project block is appended to a file that must
  // already exist. If appending fails, the picture stays on disk.
  if (const int32_t answer = saver->SaveImageFile(PrjFormat::kFormatJpeg, path, image); answer != kOk) return answer;
  return AppendDataToFile(srcImageId, cmpImageId, path, headerValue);
}

int32_t IVantorProjectImp::LoadFromImgFileWithVectors(const char* path, uint32_t* version) {
  SetIfGiven(version, VPRJ_BADIMGID);
  if (path == nullptr) return kInvalidArg;
  // Clearing first makes this a replacement of the project, because LoadDataFromFile only adds to
  // what is there. The image's path is not kept as the project's file name, so the project stays
  // unnamed afterwards.
  if (const int32_t answer = ClearProject(); answer != kOk) return answer;
  const int32_t answer = LoadDataFromFile(path, version);
  if (answer != kOk) ClearProject();
  return answer;
}

int32_t IVantorProjectImp::AppendDataToFile(uint32_t srcImageId, uint32_t cmpImageId, const char* path,
                                            uint32_t headerValue) {
  if (path == nullptr) return kInvalidArg;
  // The stream is declared before the saver so that on an early return the saver, which writes
  // through it, is destroyed first.
  Fundal::TOwnedPtr<Streamel::IFIOOStreamImp> stream;
  Fundal::TOwnedPtr<IVantorProjectSaverImp> saver;
  {
    Toolra::TMakeAllocSafe guard;
    stream.reset(Toolra::NewNoThrow<Streamel::IFIOOStreamImp>());
    saver.reset(Toolra::NewNoThrow<IVantorProjectSaverImp>());
  }
  if (stream == nullptr || saver == nullptr) return kOutOfMemory;
  if (const int32_t answer = stream->SetFileName(path); answer != kOk) return answer;
  if (const int32_t answer = stream->Open(Streamel::kFIOOpenExisting); answer != kOk) return answer;
  // The size before and after saving marks out the block. For a picture of 1000 bytes and a file
  // of 5000 bytes after the save, start is 1000, the length in the trailer is 4000, and the
  // 40-byte trailer brings the file to 5040 bytes.
  uint32_t start = 0, end = 0;
  if (const int32_t answer = stream->GetSize(&start); answer != kOk) return answer;
  saver->SetProject(this);
  const VantorPrjSaveParms parms{sizeof parms,   headerValue, kPrjSaveSelection | kPrjSaveAppend,
                                 srcImageId,      cmpImageId,  stream.get()};
  const int32_t saved = saver->Save(&parms);
  saver.reset();
  if (saved != kOk) return saved;
  if (const int32_t answer = stream->GetSize(&end); answer != kOk) return answer;
  uint8_t trailer[PrjFormat::kTrailerSize];
  PrjFormat::PutTrailer(trailer, start, end - start);
  // The position the saver leaves behind is not relied on: the trailer must be the last thing in
  // the file, because the reader looks for it by counting back from the end.
  if (const int32_t answer = stream->SeekAbs(end); answer != kOk) return answer;
  if (const int32_t answer = stream->Write(trailer, sizeof trailer); answer != kOk) return answer;
  // The result of closing is passed on, so a failure that shows up only at that point still
  // reaches the caller.
  return stream->Close();
}

int32_t IVantorProjectImp::LoadDataFromFile(const char* path, uint32_t* version) {
  SetIfGiven(version, VPRJ_BADIMGID);
  if (path == nullptr) return kInvalidArg;
  Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream;
  Fundal::TOwnedPtr<IVantorProjectLoaderImp> loader;
  {
    Toolra::TMakeAllocSafe guard;
    stream.reset(Toolra::NewNoThrow<Streamel::IFIOIStreamImp>());
    loader.reset(Toolra::NewNoThrow<IVantorProjectLoaderImp>());
  }
  if (stream == nullptr || loader == nullptr) return kOutOfMemory;
  if (const int32_t answer = stream->SetFileName(path); answer != kOk) return answer;
  if (const int32_t answer = stream->Open(0); answer != kOk) return answer;
  uint32_t size = 0, got = 0, start = 0;
  if (const int32_t answer = stream->GetSize(&size); answer != kOk) return answer;
  uint8_t trailer[PrjFormat::kTrailerSize];
  // The sizes are unsigned, so this test has to precede the subtraction below: a file of 10 bytes
  // would otherwise give a seek position of 4294967266.
  if (size < sizeof trailer) return Fundal::BadData();
  // In a file of 5040 bytes the trailer is read at 5000. GetTrailer then gives the start of the
  // block, 1000 in the example of AppendDataToFile, and the loader begins reading there.
  if (const int32_t answer = stream->SeekAbs(size - uint32_t(sizeof trailer)); answer != kOk) return answer;
  if (stream->Read(trailer, sizeof trailer, &got) != kOk || got != sizeof trailer) return Fundal::BadData();
  if (!PrjFormat::GetTrailer(trailer, size, &start)) return Fundal::BadData();
  loader->SetProject(this);
  const VantorPrjLoadParms parms{sizeof parms, kPrjLoadFromStream, stream.get(), start};
  return loader->Load(&parms, version);
}

// -- Image records ----------------------------------------------------------------------------------------

int32_t IVantorProjectImp::NewImageVectors(VS_IMAGEBASE& image) {
  IVantorVectorsImp* vectors = Toolra::NewNoThrow<IVantorVectorsImp>();
  if (vectors == nullptr) return kOutOfMemory;
  // A collection that could not make its layer table lives without one; an image's must have it.
  IVantorLayers* layers = nullptr;
  if (vectors->GetLayers(&layers) != kOk) {
    Fundal::StdClassFree(vectors);
    return kOutOfMemory;
  }
  // GetLayers was called only to learn whether the table exists, so the reference it handed out is
  // given back at once.
  layers->Release();
  vectors->SetOwner(this);
  // The record gets the collection only when it is complete; on failure it has already been freed
  // here, and the caller's clean-up does not meet it again.
  image.vectors = vectors;
  return kOk;
}

int32_t IVantorProjectImp::AllocVS_SRCIMAGE(VS_SRCIMAGE** record) {
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  Toolra::TMakeAllocSafe guard;
  VS_SRCIMAGE* made = Toolra::NewNoThrow<VS_SRCIMAGE>();
  if (made == nullptr) return kOutOfMemory;
  InitImageBase(made->image, 1);
  made->nextCadenteId = made->nextGCPointId = 1;
  made->cadenti = TVantorModelList<VantorSrcCadente>::NewList();
  made->gcPoints = TVantorModelList<VantorSrcGCPoint>::NewList();
  if (made->cadenti == nullptr || made->gcPoints == nullptr || NewImageVectors(made->image) != kOk) {
    // DeleteSrcRecord is used and not FreeVS_SRCIMAGE, because the identifier is still 0 and the
    // latter would go on to free listed computed images whose source identifier is 0.
    DeleteSrcRecord(made);
    return kOutOfMemory;
  }
  *record = made;
  return kOk;
}

int32_t IVantorProjectImp::AllocVS_CMPIMAGE(uint32_t kind, VS_CMPIMAGE** record) {
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  if (!IsComputedKind(kind)) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  VS_CMPIMAGE* made = Toolra::NewNoThrow<VS_CMPIMAGE>();
  if (made == nullptr) return kOutOfMemory;
  InitImageBase(made->image, 0);
  made->kind = kind;
  bool complete = true;
  if (kind == kCmpKindRectified) {
    made->nextGCPointId = made->nextKnownMeasureId = made->nextComputedMeasureId = 1;
    made->gcPoints = TVantorModelList<VantorRctfdGCPoint>::NewList();
    made->knownMeasures = TVantorModelList<VantorRctfdMeasure>::NewList();
    made->computedMeasures = TVantorModelList<VantorRctfdMeasure>::NewList();
    made->tolvexLayers = Toolra::NewNoThrow<ITolvexLayersImp>();
    made->tarvel = DefaultTarvelAcqSettings();
    made->bkColors = Toolra::NewNoThrow<Contara::IPtrListImp>();
    // The parts are made first and judged together, so one failure path is enough: FreeVS_CMPIMAGE
    // skips those that are null. The colour 0xFFFFFF is stored in the list as the pointer value
    // itself, so there is no memory behind it to free.
    complete = made->gcPoints != nullptr && made->knownMeasures != nullptr &&
               made->computedMeasures != nullptr && made->tolvexLayers != nullptr &&
               made->bkColors != nullptr &&
               made->bkColors->Append(reinterpret_cast<void*>(uintptr_t{0xFFFFFF}), nullptr) == kOk;
    if (made->tolvexLayers != nullptr) made->tolvexLayers->SetOwner(this);
    if (made->bkColors != nullptr) made->bkColors->SetOwner(this);
  }
  // The vectors are tried only if everything before succeeded. A mosaic skips the block above, so
  // for it this is the only part that can fail after the record.
  if (!complete || NewImageVectors(made->image) != kOk) {
    FreeVS_CMPIMAGE(made, 0);
    return kOutOfMemory;
  }
  *record = made;
  return kOk;
}

int32_t IVantorProjectImp::FreeVS_SRCIMAGE(VS_SRCIMAGE* record) {
  if (record == nullptr) return kOk;
  FreeCmpImagesBySrcImgID(record->image.id, 0);
  DeleteSrcRecord(record);
  return kOk;
}

// The record is not taken out of the list or the index, which the caller must have done or be
// doing. Nor is ownership of the file judged: a non-zero deleteFile removes it, so callers pass
// the answer of DeletesFileOf or 0.
int32_t IVantorProjectImp::FreeVS_CMPIMAGE(VS_CMPIMAGE* record, int32_t deleteFile) {
  if (record == nullptr) return kOk;
  // The file goes first, because its name is stored in the record that is freed below.
  if (deleteFile != 0 && record->image.fileName[0] != '\0') std::remove(record->image.fileName);
  DetachObject(record->imageObject);
  DropOwned(record->gcPoints);
  DropOwned(record->knownMeasures);
  DropOwned(record->computedMeasures);
  DropOwned(record->rotoTrans);
  DropOwned(record->bkColors);
  FreeImageBase(record->image);
  DropOwned(record->tolvexLayers);
  delete record->verdict;
  delete record;
  return kOk;
}

void IVantorProjectImp::SrcImageLstClearProc(void* record, Node*, void* project) {
  static_cast<IVantorProjectImp*>(project)->FreeVS_SRCIMAGE(static_cast<VS_SRCIMAGE*>(record));
}

void IVantorProjectImp::CmpImageLstClearProc(void* record, Node*, void*) {
  // The zero keeps image files on disk: clearing or closing a project frees memory only.
  FreeVS_CMPIMAGE(static_cast<VS_CMPIMAGE*>(record), 0);
}

template <class Record, class List, class Free>
int32_t IVantorProjectImp::AppendImage(List&& list, uint32_t& counter, Record* record,
                                       const Pixora::IIL_IMGINFO& info, uint32_t* id, Free&& free) {
  if (counter == VPRJ_BADIMGID) {  // every identifier was handed out
    free(record);
    return kFailed;
  }
  // The identifier has to be in the record before it is listed, because ListCmpImage enters it in
  // the index under that number. With the counter at 7 the record gets 7 and the counter moves to
  // 8; if listing fails, the counter returns to 7 and the number is free for the next image.
  record->image.id = counter++;
  FillField(record->image.fileName, FieldText(info.fileName));
  if (const int32_t answer = list(record); answer != kOk) {
    --counter;
    free(record);
    return answer;
  }
  *id = record->image.id;
  return SetModified(1);
}

int32_t IVantorProjectImp::GetSrcImageRecByID(uint32_t id, VS_SRCIMAGE** record, Node** node) {
  SetIfGiven(node, static_cast<Node*>(nullptr));
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  uint32_t index = 0;
  if (const int32_t answer = GetSourceImageIndex(id, &index); answer != kOk) return answer;
  Node* found = nullptr;
  srcImages_->Get(index, &found);
  *record = RecordOf<VS_SRCIMAGE>(*srcImages_, found);
  SetIfGiven(node, found);
  return kOk;
}

int32_t IVantorProjectImp::NeedSrcImageObject(VS_SRCIMAGE& record, IVantorSrcImage** image) {
  if (record.imageObject != nullptr) {
    record.imageObject->AddRef();
    *image = record.imageObject;
    return kOk;
  }
  Toolra::TMakeAllocSafe guard;
  IVantorSrcImageImp* object = Toolra::NewNoThrow<IVantorSrcImageImp>(this, &record);
  if (object == nullptr) return kOutOfMemory;
  // A new object goes to the caller with the reference it was created with, while the branch above
  // adds one to an object already in use. Either way the caller ends up with one reference to
  // release.
  object->SetOwner(this);
  *image = object;
  return kOk;
}

// -- Computed images ------------------------------------------------------------------------------------

template <class Fn>
bool IVantorProjectImp::FindCmpImage(uint32_t srcImageId, Fn&& fn) {
  uint32_t position = 0;
  Node* node = nullptr;
  for (cmpImages_->GetFirst(&node); node != nullptr; cmpImages_->GetNext(node, &node)) {
    VS_CMPIMAGE* record = RecordOf<VS_CMPIMAGE>(*cmpImages_, node);
    if (record->srcImageId != srcImageId) continue;
    if (fn(*record, node, position++)) return true;
  }
  return false;
}

int32_t IVantorProjectImp::GetCmpImageRecByIDAndIndex(uint32_t srcImageId, uint32_t index,
                                                      VS_CMPIMAGE** record, Node** node) {
  SetIfGiven(node, static_cast<Node*>(nullptr));
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  if (cmpImages_ == nullptr) return kOutOfMemory;
  const bool found = FindCmpImage(srcImageId, [&](VS_CMPIMAGE& r, Node* at, uint32_t position) {
    if (position != index) return false;
    *record = &r;
    SetIfGiven(node, at);
    return true;
  });
  return found ? kOk : kInvalidArg;
}

int32_t IVantorProjectImp::GetCmpImageRecByID(uint32_t srcImageId, uint32_t cmpImageId, VS_CMPIMAGE** record,
                                              Node** node) {
  SetIfGiven(node, static_cast<Node*>(nullptr));
  if (record == nullptr) return kInvalidArg;
  *record = nullptr;
  if (cmpImages_ == nullptr) return kOutOfMemory;
  // The index gives the node without walking the list. This works only while each listed record is
  // also indexed, which ListCmpImage and UnlistCmpImage see to.
  Node* found = cmpImageIndex_.Find(srcImageId, cmpImageId);
  if (found == nullptr) return kInvalidArg;
  *record = RecordOf<VS_CMPIMAGE>(*cmpImages_, found);
  SetIfGiven(node, found);
  return kOk;
}

int32_t IVantorProjectImp::GetCmpImageCount(uint32_t srcImageId, uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = 0;
  if (cmpImages_ == nullptr) return kOutOfMemory;
  // The function answers false each time so that the walk goes to the end; the result of
  // FindCmpImage says nothing here and is dropped.
  FindCmpImage(srcImageId, [&](VS_CMPIMAGE&, Node*, uint32_t) {
    ++*count;
    return false;
  });
  return kOk;
}

int32_t IVantorProjectImp::GetCmpImageID(uint32_t srcImageId, uint32_t index, uint32_t* id) {
  if (id == nullptr) return kInvalidArg;
  *id = VPRJ_BADIMGID;
  VS_CMPIMAGE* record = nullptr;
  if (const int32_t answer = GetCmpImageRecByIDAndIndex(srcImageId, index, &record, nullptr); answer != kOk)
    return answer;
  *id = record->image.id;
  return kOk;
}

int32_t IVantorProjectImp::GetCmpImageIndex(uint32_t srcImageId, uint32_t cmpImageId, int32_t wholeList,
                                            uint32_t* index) {
  if (index == nullptr) return kInvalidArg;
  *index = VPRJ_BADIMGID;
  if (cmpImages_ == nullptr) return kOutOfMemory;
  // Two counts run side by side: at moves with every node, also those skipped by continue, and
  // ofSource only with the source's own images. For images 1, 2 and 3 of sources 1, 2 and 1, image
  // 3 is at 2 in the whole list and at 1 within its source.
  uint32_t at = 0, ofSource = 0;
  Node* node = nullptr;
  for (cmpImages_->GetFirst(&node); node != nullptr; cmpImages_->GetNext(node, &node), ++at) {
    const VS_CMPIMAGE* record = RecordOf<VS_CMPIMAGE>(*cmpImages_, node);
    if (record->srcImageId != srcImageId) continue;
    if (record->image.id == cmpImageId) {
      *index = wholeList != 0 ? at : ofSource;
      return kOk;
    }
    ++ofSource;
  }
  return kInvalidArg;
}

int32_t IVantorProjectImp::GetCmpImage(uint32_t srcImageId, uint32_t index, IVantorCmpImage** image) {
  if (image == nullptr) return kInvalidArg;
  *image = nullptr;
  VS_CMPIMAGE* record = nullptr;
  if (const int32_t answer = GetCmpImageRecByIDAndIndex(srcImageId, index, &record, nullptr); answer != kOk)
    return answer;
  return NeedCmpImageObject(*record, image);
}

int32_t IVantorProjectImp::GetCmpImageByID(uint32_t srcImageId, uint32_t cmpImageId,
                                           IVantorCmpImage** image) {
  if (image == nullptr) return kInvalidArg;
  *image = nullptr;
  VS_CMPIMAGE* record = nullptr;
  if (const int32_t answer = GetCmpImageRecByID(srcImageId, cmpImageId, &record, nullptr); answer != kOk)
    return answer;
  return NeedCmpImageObject(*record, image);
}

int32_t IVantorProjectImp::NeedCmpImageObject(VS_CMPIMAGE& record, IVantorCmpImage** image) {
  if (record.imageObject != nullptr) {
    record.imageObject->AddRef();
    *image = record.imageObject;
    return kOk;
  }
  Toolra::TMakeAllocSafe guard;
  IVantorCmpImageImp* object = nullptr;
  if (record.kind == kCmpKindRectified) {
    object = Toolra::NewNoThrow<IVantorRectifiedImageImp>(&record);
  } else if (record.kind == kCmpKindMosaic) {
    object = Toolra::NewNoThrow<IVantorMosaicImageImp>(&record);
  } else {
    // A record of another kind has no image object; AllocVS_CMPIMAGE refuses such kinds.
    return kFailed;
  }
  if (object == nullptr) return kOutOfMemory;
  object->SetOwner(this);
  *image = object;
  return kOk;
}

int32_t IVantorProjectImp::AddCmpImage(uint32_t srcImageId, uint32_t kind, const Pixora::IIL_IMGINFO* info,
                                       uint32_t* id) {
  SetIfGiven(id, VPRJ_BADIMGID);
  // Everything about the request is checked before the record is made, so a refusal has nothing to
  // free and uses up no identifier.
  if (ShortRecord(info) || id == nullptr || !IsComputedKind(kind) || !IsUtf8(FieldText(info->fileName)))
    return kInvalidArg;
  if (cmpImages_ == nullptr) return kOutOfMemory;
  if (!HasRoom(*cmpImages_, PrjFormat::kMaxCmpImages)) return kFailed;
  VS_CMPIMAGE* record = nullptr;
  if (const int32_t answer = AllocVS_CMPIMAGE(kind, &record); answer != kOk) return answer;
  record->srcImageId = srcImageId;
  // Unlike a source, the record goes through ListCmpImage, so that list and index get it in one
  // step.
  return AppendImage([&](VS_CMPIMAGE* made) { return ListCmpImage(made); }, nextCmpImageId_, record, *info,
                     id, [](VS_CMPIMAGE* made) { FreeVS_CMPIMAGE(made, 0); });
}

int32_t IVantorProjectImp::ListCmpImage(VS_CMPIMAGE* record) {
  if (cmpImages_ == nullptr) return kOutOfMemory;
  Node* node = nullptr;
  if (const int32_t answer = cmpImages_->Append(record, &node); answer != kOk) return answer;
  if (!cmpImageIndex_.Add(record->srcImageId, record->image.id, node)) {
    // The node is taken out with 0 so that the clear procedure does not free the record: on
    // failure it still belongs to the caller, and AppendImage frees it itself.
    cmpImages_->RemoveNode(node, 0);
    return kOutOfMemory;
  }
  return kOk;
}

void IVantorProjectImp::UnlistCmpImage(VS_CMPIMAGE& record, Node* node) {
  // The index entry goes first, while the node it names still exists. The 0 passed below leaves
  // the record alive for the caller, which still needs its file name.
  cmpImageIndex_.Remove(record.srcImageId, record.image.id, node);
  cmpImages_->RemoveNode(node, 0);
}

int32_t IVantorProjectImp::FreeCmpImagesBySrcImgID(uint32_t srcImageId, int32_t deleteFiles) {
  if (cmpImages_ == nullptr) return kOk;
  bool freed = false;
  Node* node = nullptr;
  cmpImages_->GetFirst(&node);
  while (node != nullptr) {
    Node* next = nullptr;
    // The next node is fetched before the current one is removed, since a removed node can no
    // longer lead on.
    cmpImages_->GetNext(node, &next);
    VS_CMPIMAGE* record = RecordOf<VS_CMPIMAGE>(*cmpImages_, node);
    if (record->srcImageId == srcImageId) {
      UnlistCmpImage(*record, node);
      // DeletesFileOf is evaluated before the call begins, so it still reads a living record. It
      // is asked for each image, so one call may delete some files and keep others.
      FreeVS_CMPIMAGE(record, DeletesFileOf(*record, deleteFiles));
      freed = true;
    }
    node = next;
  }
  // A source without computed images leaves the modified mark as it was.
  return freed ? SetModified(1) : kOk;
}

int32_t IVantorProjectImp::FreeCmpImageByIDAndIndex(uint32_t srcImageId, uint32_t index, int32_t deleteFile) {
  VS_CMPIMAGE* record = nullptr;
  Node* node = nullptr;
  if (const int32_t answer = GetCmpImageRecByIDAndIndex(srcImageId, index, &record, &node); answer != kOk)
    return answer;
  UnlistCmpImage(*record, node);
  FreeVS_CMPIMAGE(record, DeletesFileOf(*record, deleteFile));
  return SetModified(1);
}

int32_t IVantorProjectImp::DeletesFileOf(const VS_CMPIMAGE& record, int32_t deleteFile) const {
  // A file elsewhere is not the project's to delete (a copied project folder names its original's
  // files), nor one it did not make, nor one that a variant saved beside it names too.
  if (deleteFile == 0) return 0;
  // The decision rests on the image's name, the project's own file name and the origin set when
  // the record was made. Only kProject lets the file be deleted; any other owner keeps it, even
  // though the caller asked for deletion.
  const TFileOwner owner =
      FileOwnership(record.image.fileName, fileName_.c_str(), record.image.fileOrigin).owner;
  return owner == TFileOwner::kProject ? 1 : 0;
}

}  // namespace VantorLib
