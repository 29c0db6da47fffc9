// The project. Beyond IVantorProject it offers the image objects and the project file's writer and
// reader (not callers) the operations on its records below: making and freeing image records, the
// computed images (all sources share one list, in order of creation) and the identifier counters.
// A computed image is addressed by (source identifier, computed identifier) or by (source
// identifier, position among that source's computed images).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IBaseImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/TCmpImageIndex.h"

namespace VantorLib {

class IVantorCmpImage;

class IVantorProjectImp : public virtual IVantorProject, public virtual Fundal::IStdDataInterfaceImp {
 public:
  using Node = Contara::TPtrListNodeType_Dummy;

  static const char* const ImpClassID;  // "IVantorProjectImp": answered with this object
  static const char* const ClassID;     // "IVantorProject": answered with its IVantorProject interface

  // An empty project over `expert` (a reference is held; the file writer and reader take thumbnails
  // and image information from it). When its lists cannot be made (out of memory) the project stays
  // without them: counts are 0, source-image lookups answer kFailed, ClearProject, adding and the
  // computed-image operations kOutOfMemory.
  explicit IVantorProjectImp(Pixora::IImgIOExpert* expert);
  ~IVantorProjectImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t ClearProject() override;
  int32_t GetDefRctfISearchParms(VantorRctfISearchParms* parms) override;
  int32_t GetRctfISearchParms(VantorRctfISearchParms* parms) override;
  int32_t SetRctfISearchParms(const VantorRctfISearchParms* parms) override;
  int32_t GetSourceImageCount(uint32_t* count) override;
  int32_t GetSourceImageID(uint32_t index, uint32_t* id) override;
  int32_t GetSourceImageIndex(uint32_t id, uint32_t* index) override;
  int32_t GetSourceImage(uint32_t index, IVantorSrcImage** image) override;
  int32_t GetSourceImageByID(uint32_t id, IVantorSrcImage** image) override;
  int32_t AddSourceImage(const Pixora::IIL_IMGINFO* info, uint32_t* id) override;
  int32_t RemoveSourceImage(uint32_t index, int32_t deleteFiles) override;
  int32_t RemoveSourceImageByID(uint32_t id, int32_t deleteFiles) override;
  int32_t LoadFromFile(const char* path, uint32_t* version) override;
  int32_t SaveToFile(const char* path, uint32_t headerValue) override;
  int32_t GetFileName(char* buffer, uint32_t* length) override;
  int32_t ExportVectorsToImgFile(uint32_t srcImageId, uint32_t cmpImageId, Pixora::IImgIOExpert* expert,
                                 Pixora::IBaseImage* image, const char* path, uint32_t headerValue) override;
  int32_t LoadFromImgFileWithVectors(const char* path, uint32_t* version) override;

  // -- Project state ---------------------------------------------------------------------------------
  // Counters at 1, no file name, the default search parameters, not modified (the images stay:
  // ClearProject frees them first). Without its lists: kOutOfMemory, the rest done.
  int32_t InitNewProject();
  Pixora::IImgIOExpert* Expert() const { return expert_; }
  // The encoded bytes (image I/O `format`) a thumbnail was read from, kept so that a save writes a
  // thumbnail nobody changed back as it was read: encoding it again would lose a little at every
  // save, and a reopened project would never save the same bytes twice. The project holds a
  // reference on `image` while it keeps them (until ClearProject). False when memory runs out
  // (nothing is kept then; the load answers kOutOfMemory).
  bool KeepThumbnailBytes(Pixora::IBaseImage* image, uint32_t format, std::span<const uint8_t> bytes);
  // The bytes kept for `image` in `format` while the image is unmodified; null otherwise.
  const std::vector<uint8_t>* KeptThumbnailBytes(Pixora::IBaseImage* image, uint32_t format) const;
  // A part of an image that the project file held with numbers the model cannot use (files of earlier
  // versions saved them): the reader leaves that part out, keeps the image and notes it. cmpImageId
  // kNoCmpImageID: a part of the source image itself.
  struct TLoadOmission {
    uint32_t srcImageId, cmpImageId;
    uint32_t part;    // kOmitted... below
    int32_t reason;   // kRotoTrans... of VantorRotoTransJudge.h
    char code[64];    // the record's code; empty for the image's own parts
    int32_t vectorKind, vectorSubKind;  // kOmittedVector: the vector's kind and sub-kind
    // kOmittedGeoreference for a map that is not the drawing's (kRotoTransFiguresElsewhere,
    // kRotoTransControlPointsElsewhere, kRotoTransMeasuresElsewhere): how far it puts the pixels from
    // their world points, or the known lengths from their lengths, metres.
    double distance;
    // kOmittedSearchParms: the kSearch... fields restored; kOmittedOrientation and kReset...Numbers: the
    // kReset... numbers reset (VantorUsableNumbers.h). kRotoTransControlPoints-
    // Elsewhere, kRotoTransMeasuresElsewhere: how far the map the points or measures fix puts them (their
    // survey's own farthest), metres, as `survey`; negative where the points fix no map: minus how far
    // apart their X, Y lie.
    uint32_t fields = 0;
    double survey = 0.0;
  };
  static constexpr uint32_t kNoCmpImageID = 0xFFFFFFFF;
  static constexpr uint32_t kOmittedGeoreference = 1;  // the roto-translation: the image is not georeferenced
  // Those of omega, phi, kappa, focal distance and the corners that failed (`fields`) are 0, the rest of
  // the orientation kept (reason kRotoTransNotFinite for a number that is not finite,
  // kRotoTransOutOfRange for one past kMaxWorldCoordinate).
  static constexpr uint32_t kOmittedOrientation = 2;
  // A record whose geometry holds a number that is not finite or lies past kMaxWorldCoordinate (reason
  // kRotoTransBadInput; see VantorUsableNumbers.h): it is not read, and the next save writes the project
  // without it. Control points of source and rectified images alike.
  static constexpr uint32_t kOmittedControlPoint = 3;
  static constexpr uint32_t kOmittedKnownMeasure = 4;
  static constexpr uint32_t kOmittedComputedMeasure = 5;
  static constexpr uint32_t kOmittedVanishingLine = 6;
  static constexpr uint32_t kOmittedVector = 7;
  // The image's optical axis or taking distances: those that fail are reset (RestoreImageNumbers).
  static constexpr uint32_t kOmittedImageNumbers = 8;
  // An associative hatch (code and kind noted) whose boundary names a figure its drawing does not hold
  // (deleted, or left out as above): those names are dropped and the hatch is no longer associative; it
  // keeps its paths, so it stays where it is drawn.
  static constexpr uint32_t kOmittedHatchLink = 9;
  // Settings whose numbers fail are given their defaults (RestoreSearchParms, RestoreLayerNumbers,
  // RestoreTarvelNumbers): the project's search parameters (both identifiers kNoCmpImageID), a layer
  // of an image (its name as the code), the acquisition settings of a rectified image (a profile's
  // name as the code, one note a profile).
  static constexpr uint32_t kOmittedSearchParms = 10;
  static constexpr uint32_t kOmittedLayerNumbers = 11;
  static constexpr uint32_t kOmittedAcquisitionNumbers = 12;
  // The file ends inside its thumbnails (a copy cut short): the records before them were read whole;
  // the thumbnails not read are the program's to make again from the images (one note, the project's:
  // both identifiers kNoCmpImageID).
  static constexpr uint32_t kOmittedThumbnails = 13;
  // A control point, vanishing line or vector kept whole but for its numbers that do not fix its geometry
  // and failed (`fields`: kReset... of VantorUsableNumbers.h), which got their defaults; code (and a
  // vector's kind) noted.
  static constexpr uint32_t kResetControlPointNumbers = 14;
  static constexpr uint32_t kResetVanishingLineNumbers = 15;
  static constexpr uint32_t kResetVectorNumbers = 16;
  // The file ends inside its end record (or where it is due), after every record and thumbnail was read
  // whole: nothing is lost (one note, the project's).
  static constexpr uint32_t kEndRecordCut = 17;
  // False when memory runs out (nothing noted; the load answers kOutOfMemory).
  bool NoteLoadOmission(const TLoadOmission& omission);
  // What the loads since the last call left out, in file order; the list is emptied (also by
  // ClearProject).
  std::vector<TLoadOmission> TakeLoadOmissions() { return std::exchange(loadOmissions_, {}); }
  // A record the last save left out of the file (SaveToFile answered kPrjSavedLeavingOut): one holding a
  // number the file cannot hold (UsableRecord, UsableVectorFields, UsableVertex), which the model keeps.
  // `first` is a vector's first vertex's world point as stored (0, 0 without one), a record's first image
  // point; `layer` a vector's layer index.
  struct TSaveOmission : TLoadOmission {
    uint32_t layer;
    Fundal::T_POINT2D first;
  };
  // What the last save left out, in file order; the list is emptied.
  std::vector<TSaveOmission> TakeSaveOmissions() { return std::exchange(saveOmissions_, {}); }
  uint32_t NextSrcImageID() const { return nextSrcImageId_; }
  uint32_t NextCmpImageID() const { return nextCmpImageId_; }
  // The reader restores the counters.
  void SetNextSrcImageID(uint32_t id) { nextSrcImageId_ = id; }
  void SetNextCmpImageID(uint32_t id) { nextCmpImageId_ = id; }
  // The lists of record pointers (null when they could not be made).
  Contara::IPtrList* SrcImages() const { return srcImages_.get(); }
  Contara::IPtrList* CmpImages() const { return cmpImages_.get(); }

  // -- The project block of an exported image ------------------------------------------------------------
  // Appends the block of the source image and (0xFFFFFFFF: no) computed image to the existing file and
  // the 40-byte trailer after it. kInvalidArg for a null path or images the project does not have; the
  // stream's and the writer's answers (the file then keeps what was appended).
  // LoadDataFromFile adds the block the file's trailer points to (`version`: the header value, preset
  // to 0xFFFFFFFF): kFailed without a valid trailer (nothing read); else the loader's answer.
  int32_t AppendDataToFile(uint32_t srcImageId, uint32_t cmpImageId, const char* path, uint32_t headerValue);
  int32_t LoadDataFromFile(const char* path, uint32_t* version);

  // -- Image records ---------------------------------------------------------------------------------
  // A new record with its vector collection (owner: this project) and, for a source image, its two
  // lists; for kind kCmpKindRectified also its three lists, code-table layers, the default
  // acquisition settings and the background colours {0xFFFFFF}. Identifier 0, not listed. A kind
  // other than kCmpKindRectified or kCmpKindMosaic: kInvalidArg; kOutOfMemory with nothing left.
  // *record is null on failure.
  int32_t AllocVS_SRCIMAGE(VS_SRCIMAGE** record);
  int32_t AllocVS_CMPIMAGE(uint32_t kind, VS_CMPIMAGE** record);
  // Free everything the record owns (a source record its computed images first, keeping their
  // files); a held image object is detached. `deleteFile` non-zero also deletes the computed image's
  // file. Null: kOk.
  int32_t FreeVS_SRCIMAGE(VS_SRCIMAGE* record);
  static int32_t FreeVS_CMPIMAGE(VS_CMPIMAGE* record, int32_t deleteFile);
  // `deleteFile` where the record's file is the project's own (FileOwnership), else 0.
  int32_t DeletesFileOf(const VS_CMPIMAGE& record, int32_t deleteFile) const;

  // An identifier not in the list: kInvalidArg. `node` is optional. Null record: kInvalidArg.
  int32_t GetSrcImageRecByID(uint32_t id, VS_SRCIMAGE** record, Node** node);
  int32_t GetCmpImageRecByID(uint32_t srcImageId, uint32_t cmpImageId, VS_CMPIMAGE** record, Node** node);
  // The index-th computed record of the source in list order. Absent: kInvalidArg.
  int32_t GetCmpImageRecByIDAndIndex(uint32_t srcImageId, uint32_t index, VS_CMPIMAGE** record, Node** node);

  // -- Computed images (without the list: kOutOfMemory) --------------------------------------------
  int32_t GetCmpImageCount(uint32_t srcImageId, uint32_t* count);
  // VPRJ_BADIMGID on failure; absent: kInvalidArg.
  int32_t GetCmpImageID(uint32_t srcImageId, uint32_t index, uint32_t* id);
  // Among the source's computed images (`wholeList` 0) or in the whole list. Absent: kInvalidArg.
  int32_t GetCmpImageIndex(uint32_t srcImageId, uint32_t cmpImageId, int32_t wholeList, uint32_t* index);
  // The image object by the reference rule (IVantorProject.h). Absent: kInvalidArg; kOutOfMemory.
  int32_t GetCmpImage(uint32_t srcImageId, uint32_t index, IVantorCmpImage** image);
  int32_t GetCmpImageByID(uint32_t srcImageId, uint32_t cmpImageId, IVantorCmpImage** image);
  // As AddSourceImage, with `kind` (see AllocVS_CMPIMAGE). The source is not looked up. At the
  // project file's limit of computed images: kFailed.
  int32_t AddCmpImage(uint32_t srcImageId, uint32_t kind, const Pixora::IIL_IMGINFO* info, uint32_t* id);
  // Appends a record the project file's reader made, keeping its identifiers; the project then owns
  // it. The list's failure or kOutOfMemory leave the record the caller's.
  int32_t ListCmpImage(VS_CMPIMAGE* record);
  // Frees every computed image of the source; marks modified when there was one. kOk.
  int32_t FreeCmpImagesBySrcImgID(uint32_t srcImageId, int32_t deleteFiles);
  // Frees the index-th computed image of the source. Absent: kInvalidArg. Marks modified.
  int32_t FreeCmpImageByIDAndIndex(uint32_t srcImageId, uint32_t index, int32_t deleteFile);

 private:
  static void SrcImageLstClearProc(void* record, Node* node, void* project);
  static void CmpImageLstClearProc(void* record, Node* node, void* project);
  // The image record's vector collection, with its default layer, owned by this project.
  int32_t NewImageVectors(VS_IMAGEBASE& image);
  // The object over the record: made when there is none (no reference added), else a reference added.
  int32_t NeedSrcImageObject(VS_SRCIMAGE& record, IVantorSrcImage** image);
  int32_t NeedCmpImageObject(VS_CMPIMAGE& record, IVantorCmpImage** image);
  // Takes the next identifier from `counter`, appends the record (freeing it on failure, with the
  // identifier given back) and marks modified. `id` gets the identifier, VPRJ_BADIMGID on failure.
  template <class Record, class List, class Free>
  int32_t AppendImage(List&& list, uint32_t& counter, Record* record, const Pixora::IIL_IMGINFO& info,
                      uint32_t* id, Free&& free);
  // Out of the list and the index; the caller frees the record.
  void UnlistCmpImage(VS_CMPIMAGE& record, Node* node);
  // fn(record, node, position among the source's computed images) for the source's computed records
  // in list order until it answers true; answers whether it did.
  template <class Fn>
  bool FindCmpImage(uint32_t srcImageId, Fn&& fn);

  struct TKeptThumbnail {
    Fundal::TRefPtr<Pixora::IBaseImage> image;
    uint32_t format;
    std::vector<uint8_t> bytes;
  };

  Pixora::IImgIOExpert* expert_;
  std::vector<TKeptThumbnail> keptThumbnails_;
  std::vector<TLoadOmission> loadOmissions_;
  std::vector<TSaveOmission> saveOmissions_;
  uint32_t nextSrcImageId_ = 1;
  uint32_t nextCmpImageId_ = 1;
  std::string fileName_;
  VantorRctfISearchParms searchParms_;
  Fundal::TOwnedPtr<Contara::IPtrList> srcImages_;
  Fundal::TOwnedPtr<Contara::IPtrList> cmpImages_;
  TCmpImageIndex cmpImageIndex_;
};

}  // namespace VantorLib
