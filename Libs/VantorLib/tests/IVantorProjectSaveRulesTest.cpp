// What a project saves always opens again as it was saved: every limit of the project file's reader
// holds in the model, the file name is kept whole, text that the reader would take for another code
// page is refused by the setters, a file the user may not write is left alone, and computed images
// are found by identifier however the list changes.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FileSystemCases.h"
#include "Pictal/IGfxDrawTarget.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorTarvelAcqSettings.h"
#include "VantorLib/VantorText.h"
#include "VantorLibFixtures.h"
#include "VantorPrjFixtures.h"
#include "VantorProjectFixtures.h"
#include "Win32/Win32File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::AddComputed;
using Testing::AddSource;
using Testing::Layer;
using Testing::LayersOf;
using Testing::Bytes;
using Testing::MakeProject;
using Testing::ProjectPtr;
using Testing::ReadBytes;
using Testing::SourceAt;
using Testing::TPrjTempDir;

using VectorsRef = Testing::TRef<IVantorVectors>;
using LayersRef = Testing::TRef<IVantorLayers>;
using VectorRef = Testing::TRef<IVantorVector>;

VectorsRef VectorsOf(IVantorImage& image) {
  IVantorVectors* vectors = nullptr;
  EXPECT_EQ(image.GetVectors(&vectors), kOk);
  return VectorsRef::Adopt(vectors);
}

VectorRef NewVector(IVantorVectors& vectors, int32_t kind) {
  const VantorVectorKind k{kind, 0};
  IVantorVector* made = nullptr;
  EXPECT_EQ(vectors.NewVector(&k, &made, nullptr, nullptr), kOk);
  return VectorRef::Adopt(made);
}

uint32_t LayerCount(IVantorProject& project) {
  const auto layers = LayersOf(*VectorsOf(*SourceAt(project, 0)));
  uint32_t count = 0;
  layers->GetCount(&count);
  return count;
}

uint32_t SourceCount(IVantorProject& project) {
  uint32_t count = 0;
  project.GetSourceImageCount(&count);
  return count;
}

uint32_t ComputedCount(IVantorProject& project) {
  uint32_t count = 0;
  SourceAt(project, 0)->GetComputedImageCount(&count);
  return count;
}

// The one hatch of the first source image.
uint32_t BoundaryCount(IVantorProject& project) {
  const auto vectors = VectorsOf(*SourceAt(project, 0));
  IVantorVector* held = nullptr;
  uint32_t count = 0;
  for (uint32_t i = 0; vectors->GetVectorByIndex(i, &held) == kOk; ++i) {
    const VectorRef vector = VectorRef::Adopt(held);
    if (auto* hatch = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(vector.get())) {
      hatch->GetPathVectorCount(&count);
      return count;
    }
  }
  return 0;
}

// One limit the reader enforces and how to build up to it through the public interfaces.
struct TLimitCase {
  const char* name;
  uint32_t limit;
  // Adds the n-th item (1-based) to the project; answers the model's code.
  std::function<int32_t(IVantorProjectImp&, uint32_t)> add;
  std::function<uint32_t(IVantorProject&)> count;
};

// A project built up to the limit saves and opens again with all of it; one more is refused by the
// model with kFailed and nothing changes.
void CheckLimit(const TLimitCase& c) {
  SCOPED_TRACE(c.name);
  TPrjTempDir dir;
  const std::string path = dir.File("limits.vpr");
  ProjectPtr project = MakeProject();
  if (std::string(c.name) != "SourceImages") AddSource(*project);
  for (uint32_t n = 1; n <= c.limit; ++n) ASSERT_EQ(c.add(*project, n), kOk) << n;
  EXPECT_EQ(c.add(*project, c.limit + 1), kFailed);
  EXPECT_EQ(c.count(*project), c.limit);
  ASSERT_EQ(project->SaveToFile(path.c_str(), 0x30000), kOk);
  ProjectPtr reopened = MakeProject();
  uint32_t version = 0;
  ASSERT_EQ(reopened->LoadFromFile(path.c_str(), &version), kOk);
  EXPECT_EQ(c.count(*reopened), c.limit);
  EXPECT_EQ(c.add(*reopened, c.limit + 1), kFailed);
}

// Each limit the reader enforces: a project built up to it through the public interfaces saves and
// opens again with all of it; one more is refused by the model with kFailed and nothing changes.
// (Used to be: the model took the 1,025th layer and the 2,001st image, the save answered 0 and the
// load then answered 2 and emptied the project.) The list of computed images has its own test
// below; a list of 5,000,000 vectors (a 2.8 GB file) is not built by any test.
TEST(IVantorProjectSaveToFile, EveryLimitOfTheReaderHoldsInTheModelAndWhatIsSavedOpens) {
  VantorVectorUniqueID_Dymmy lineId = 0;
  const TLimitCase cases[] = {
      {"LayersOfOneTable", PrjFormat::kMaxLayers,
       [](IVantorProjectImp& project, uint32_t n) {
         if (n == 1) return kOk;  // every table starts with its layer "0"
         const VantorLayerSettings layer = Layer(("L" + std::to_string(n)).c_str());
         return LayersOf(*VectorsOf(*SourceAt(project, 0)))->AddLayer(&layer, nullptr);
       },
       &LayerCount},
      {"SourceImages", PrjFormat::kMaxSrcImages,
       [](IVantorProjectImp& project, uint32_t) {
         const Pixora::IIL_IMGINFO info = Testing::ImgInfo("photo.jpg");
         uint32_t id = 0;
         return project.AddSourceImage(&info, &id);
       },
       &SourceCount},
      {"BoundaryVectorsOfAHatch", PrjFormat::kMaxHatchBoundaries,
       [&lineId](IVantorProjectImp& project, uint32_t n) {
         const auto vectors = VectorsOf(*SourceAt(project, 0));
         if (n == 1) {
           const VectorRef line = NewVector(*vectors, kVectorLine);
           for (const T_POINT2D p : {T_POINT2D{0, 0}, T_POINT2D{4, 3}}) {
             const VantorVectorVertex v = Testing::Vertex(p, Testing::WorldOf(p));
             line->AddVtx(&v, nullptr);
           }
           line->GetUniqueID(&lineId);
           NewVector(*vectors, kVectorHatch);
         }
         IVantorVector* held = nullptr;
         vectors->GetVectorByIndex(1, &held);
         const VectorRef hatch = VectorRef::Adopt(held);
         return Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(hatch.get())
             ->AddPathVector(lineId, 0, nullptr);
       },
       &BoundaryCount},
  };
  for (const TLimitCase& c : cases) CheckLimit(c);
}

// The list of computed images takes its 100,000 as the others take theirs. Every computed image's
// record has the room of the largest kind (37 KB), so the two projects of this check hold 7.4 GB and
// it takes minutes even in Release: it runs only when asked for
// (--gtest_also_run_disabled_tests --gtest_filter='*TheComputedImagesLimit*').
TEST(IVantorProjectSaveToFile, DISABLED_TheComputedImagesLimitHoldsInTheModelAndWhatIsSavedOpens) {
  CheckLimit({"ComputedImages", PrjFormat::kMaxCmpImages,
              [](IVantorProjectImp& project, uint32_t) {
                const Pixora::IIL_IMGINFO info = Testing::ImgInfo("m.jpg");
                uint32_t id = 0;
                return SourceAt(project, 0)->AddComputedImage(kCmpKindMosaic, &info, &id);
              },
              &ComputedCount});
}

// The project used to keep its name in 256 bytes: a longer name was cut, and the next File > Save
// wrote another file; the streams then refused paths of 260 bytes and more, which Linux takes. Every
// path the system takes is saved, kept and reopened whole; a longer one is refused before anything is
// written, and a load of it leaves the project as it was.
TEST(IVantorProjectSaveToFile, TheWholeNameIsKeptOrRefusedBeforeAnythingIsWritten) {
  TPrjTempDir dir;
  const std::string folder = dir.File("");
  ProjectPtr project = MakeProject();
  AddSource(*project);
  const auto nameOf = [](IVantorProject& p) {
    std::vector<char> name(kPrjFileNameRoom, 'x');
    uint32_t size = 0;
    EXPECT_EQ(p.GetFileName(name.data(), &size), kOk);
    EXPECT_EQ(std::strlen(name.data()), size);
    return std::string(name.data(), size);
  };
  std::string last;
  for (const size_t total : {size_t{255}, size_t{256}, size_t{259}, size_t{260}, size_t{1000},
                             size_t{kPrjFileNameRoom - 1}}) {
    SCOPED_TRACE(total);
    const std::string path = Fundal::Testing::MakeNestedPath(folder, total);
    ASSERT_EQ(path.size(), total);
    ASSERT_EQ(project->SaveToFile(path.c_str(), 0x30000), kOk);
    EXPECT_EQ(nameOf(*project), path);
    ProjectPtr reopened = MakeProject();
    ASSERT_EQ(reopened->LoadFromFile(path.c_str(), nullptr), kOk);
    EXPECT_EQ(nameOf(*reopened), path);
    // File > Save writes where the project came from.
    const Bytes saved = ReadBytes(path);
    ASSERT_EQ(reopened->SaveToFile(nameOf(*reopened).c_str(), 0x30000), kOk);
    EXPECT_EQ(ReadBytes(path), saved);
    last = path;
  }
  for (const size_t total : {size_t{kPrjFileNameRoom}, size_t{kPrjFileNameRoom + 300}}) {
    SCOPED_TRACE(total);
    const std::string refused = folder + "refused" + std::to_string(total) + "/";
    ASSERT_TRUE(std::filesystem::create_directory(refused));
    const std::string tooLong = Fundal::Testing::MakeNestedPath(refused, total);
    EXPECT_EQ(project->SaveToFile(tooLong.c_str(), 0x30000), kInvalidArg);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(refused))
      EXPECT_TRUE(entry.is_directory()) << "written: " << entry.path().filename();
    EXPECT_EQ(project->LoadFromFile(tooLong.c_str(), nullptr), kInvalidArg);
    EXPECT_EQ(nameOf(*project), last);  // the last saved name stays, and the project too
    uint32_t count = 0;
    project->GetSourceImageCount(&count);
    EXPECT_EQ(count, 1u);
  }
}

// The safe save renamed its temporary file over the target, which needs only the folder's
// permission: a project file the user had made read-only was replaced with answer 0. A file the user
// may write in a folder the user may not write cannot be saved either; that refusal left the last
// error at "success", so the program's box could not name the cause.
TEST(IVantorProjectSaveToFile, AFileTheUserMayNotWriteIsLeftAsItWas) {
  struct Case {
    const char* name;
    mode_t folderMode, fileMode;
    uint32_t cause;
  };
  const Case cases[] = {{"ProtectedFile", 0777, 0444, Win32::ERROR_ACCESS_DENIED},
                        {"ProtectedFolder", 0555, 0666, Win32::ERROR_CANNOT_MAKE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPrjTempDir dir;
    const std::string folder = dir.File("");
    const std::string path = dir.File("protected.vpr");
    ProjectPtr project = MakeProject();
    AddSource(*project);
    ASSERT_EQ(project->SaveToFile(path.c_str(), 0x30000), kOk);
    const Bytes old = ReadBytes(path);
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    std::string reason;
    const int32_t answer = Fundal::Testing::AsOrdinaryUser(
        [&] {
          ProjectPtr other = MakeProject();
          AddSource(*other, "another.jpg");
          AddSource(*other, "third.jpg");
          if (other->SaveToFile(path.c_str(), 0x30000) != kFailed) return 1;
          return Win32::GetLastError() == c.cause ? 0 : 2;  // the cause, as the program's save box reads it
        },
        &reason);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    if (answer == -1) GTEST_SKIP() << "cannot save as an ordinary user: " << reason;
    EXPECT_EQ(answer, 0) << (answer == 1 ? "saved" : "another cause");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.EntryCount(), 1u);  // no temporary file stays
  }
}

// A list element with its size word, no identifier and `text` as its code.
template <class Record>
Record Coded(const char* text) {
  Record record{};
  record.size = sizeof record;
  record.id = 0xFFFFFFFF;
  FillField(record.code, text);
  return record;
}

// One text setter of the model: answers its code for `text`.
struct TTextSetter {
  std::string name;
  std::function<int32_t(const char*)> set;
};

// The two setters of a coded list of `image`: adding an element with the text as its code, and setting
// its first element again with it. The list gets that first element here.
template <class Image, class Record>
void AddListSetters(std::vector<TTextSetter>& setters, const std::string& name, Image& image,
                    int32_t (Image::*add)(Record*, uint32_t*), int32_t (Image::*get)(uint32_t, Record*),
                    int32_t (Image::*set)(uint32_t, const Record*)) {
  Record first = Coded<Record>("first");
  ASSERT_EQ((image.*add)(&first, nullptr), kOk);
  setters.push_back({name + "Code", [&image, add](const char* text) {
                       Record record = Coded<Record>(text);
                       return (image.*add)(&record, nullptr);
                     }});
  setters.push_back({"Changed" + name + "Code", [&image, get, set](const char* text) {
                       Record record{};
                       record.size = sizeof record;
                       EXPECT_EQ((image.*get)(0, &record), kOk);
                       FillField(record.code, text);
                       return (image.*set)(0, &record);
                     }});
}

// The setters used to take any bytes; the reader takes a field that is not UTF-8 for Windows-1252
// text of the older files, so "Caf\xE9" came back as "Café" and bytes such as "\xC3(" as other
// characters. The code-table layers and the acquisition settings were the last to take them.
TEST(VantorTextSetters, TextThatIsNotUtf8AnswersInvalidArgAndChangesNothing) {
  ProjectPtr project = MakeProject();
  AddSource(*project);
  const auto source = SourceAt(*project, 0);
  const auto rectified = Testing::ComputedByID(*source, AddComputed(*source, kCmpKindRectified));
  auto& image = *Fundal::CastTo<IVantorRectifiedImage, IVantorRectifiedImageImp>(rectified.get());
  IVantorVectors* held = nullptr;
  ASSERT_EQ(source->GetVectors(&held), kOk);
  const VectorsRef vectors = VectorsRef::Adopt(held);
  const VectorRef text = NewVector(*vectors, kVectorText);
  const VectorRef hatch = NewVector(*vectors, kVectorHatch);
  ITolvexLayers* tolvexHeld = nullptr;
  ASSERT_EQ(image.GetTolvexLayers(&tolvexHeld), kOk);
  const auto tolvex = Testing::TRef<ITolvexLayers>::Adopt(tolvexHeld);
  const auto withInfo = [&](const std::function<void(VantorImageInfo&)>& put) {
    VantorImageInfo info{};
    info.size = sizeof info;
    source->GetImageInfo(&info);
    put(info);
    return source->SetImageInfo(&info);
  };
  const auto withLayers = [&](const std::function<void(TolvexLayerEntry&)>& put) {
    TolvexLayerCollection collection{};
    collection.size = sizeof collection;
    tolvex->GetLayerCollection(&collection);
    put(collection.layers[6]);
    return tolvex->SetLayerCollection(&collection);
  };
  const auto withProfile = [&](const char* t) {
    VantorTarvelAcqSettings settings{};
    settings.size = sizeof settings;
    image.TarvelGetAcqSettings(&settings);
    FillField(settings.profiles[4].name, t);
    return image.TarvelSetAcqSettings(&settings);
  };
  const auto layerWith = [&](const char* name, const char* lineStyle) {
    VantorLayerSettings layer = Layer(name);
    FillField(layer.lineStyle, lineStyle);
    return layer;
  };
  std::vector<TTextSetter> cases = {
      {"ImageFileName", [&](const char* t) { return source->SetFileName(t); }},
      {"ImageCode", [&](const char* t) { return withInfo([t](VantorImageInfo& i) { FillField(i.code, t); }); }},
      {"ImageSubject", [&](const char* t) { return withInfo([t](VantorImageInfo& i) { FillField(i.subject, t); }); }},
      {"ImageDescription",
       [&](const char* t) { return withInfo([t](VantorImageInfo& i) { FillField(i.description, t); }); }},
      {"ImageAuthor", [&](const char* t) { return withInfo([t](VantorImageInfo& i) { FillField(i.author, t); }); }},
      {"NewSourceImage",
       [&](const char* t) {
         const Pixora::IIL_IMGINFO info = Testing::ImgInfo(t);
         uint32_t id = 0;
         return project->AddSourceImage(&info, &id);
       }},
      {"NewComputedImage",
       [&](const char* t) {
         const Pixora::IIL_IMGINFO info = Testing::ImgInfo(t);
         uint32_t id = 0;
         return source->AddComputedImage(kCmpKindMosaic, &info, &id);
       }},
      {"LayerName",
       [&](const char* t) {
         const VantorLayerSettings layer = layerWith(t, "");
         return LayersOf(*vectors)->AddLayer(&layer, nullptr);
       }},
      {"LayerLineStyle",
       [&](const char* t) {
         const VantorLayerSettings layer = layerWith("styled", t);
         return LayersOf(*vectors)->AddLayer(&layer, nullptr);
       }},
      {"ChangedLayerName",
       [&](const char* t) {
         const VantorLayerSettings layer = layerWith(t, "");
         return LayersOf(*vectors)->SetLayer(0, &layer);
       }},
      {"VectorText", [&](const char* t) { return text->SetText(t); }},
      {"VectorCode", [&](const char* t) { return text->SetCode(t); }},
      {"LineStyle", [&](const char* t) { return text->SetLineStyleName(t); }},
      {"FontFace",
       [&](const char* t) {
         Pictal::GfxDrawTargetText2PFontSettings font{};
         font.size = sizeof font;
         font.height = 25;
         FillField(font.faceName, t);
         return text->SetFontSettings(&font);
       }},
      {"HatchPattern",
       [&](const char* t) {
         return Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(hatch.get())->SetHatchName(t);
       }},
      {"CodeTableLayerName", [&](const char* t) { return withLayers([t](TolvexLayerEntry& e) { FillField(e.name, t); }); }},
      {"CodeTableLayerCode", [&](const char* t) { return withLayers([t](TolvexLayerEntry& e) { FillField(e.code, t); }); }},
      {"CodeTableLayerShortText",
       [&](const char* t) { return withLayers([t](TolvexLayerEntry& e) { FillField(e.shortText, t); }); }},
      {"AcquisitionProfileName", withProfile},
  };
  AddListSetters(cases, "Segment", *source, &IVantorSrcImage::AddCadente, &IVantorSrcImage::GetCadente,
                 &IVantorSrcImage::SetCadente);
  AddListSetters(cases, "SourcePoint", *source, &IVantorSrcImage::AddGCPoint, &IVantorSrcImage::GetGCPoint,
                 &IVantorSrcImage::SetGCPoint);
  AddListSetters(cases, "RectifiedPoint", image, &IVantorRectifiedImage::AddGCPoint,
                 &IVantorRectifiedImage::GetGCPoint, &IVantorRectifiedImage::SetGCPoint);
  AddListSetters(cases, "KnownMeasure", image, &IVantorRectifiedImage::AddKnownMeasure,
                 &IVantorRectifiedImage::GetKnownMeasure, &IVantorRectifiedImage::SetKnownMeasure);
  AddListSetters(cases, "ComputedMeasure", image, &IVantorRectifiedImage::AddComputedMeasure,
                 &IVantorRectifiedImage::GetComputedMeasure, &IVantorRectifiedImage::SetComputedMeasure);
  for (const TTextSetter& c : cases) {
    SCOPED_TRACE(c.name);
    project->SetModified(0);
    for (const char* bad : {"Caf\xE9", "\xC3(", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
      EXPECT_EQ(c.set(bad), kInvalidArg);
    EXPECT_FALSE(Testing::Modified(*project));
    EXPECT_EQ(c.set("\xC3\xA8 \xE2\x82\xAC"), kOk);  // "è €", short enough for every field
  }
  // What the setters took comes back unchanged.
  TPrjTempDir dir;
  const std::string path = dir.File("texts.vpr");
  ASSERT_EQ(project->SaveToFile(path.c_str(), 0x30000), kOk);
  ProjectPtr reopened = MakeProject();
  ASSERT_EQ(reopened->LoadFromFile(path.c_str(), nullptr), kOk);
  const char* const kept = "\xC3\xA8 \xE2\x82\xAC";
  char name[260] = {};
  ASSERT_EQ(SourceAt(*reopened, 0)->GetFileName(name, nullptr), kOk);
  EXPECT_STREQ(name, kept);
  uint32_t count = 0;
  reopened->GetSourceImageCount(&count);
  EXPECT_EQ(count, 2u);
  VS_CMPIMAGE* record = nullptr;
  ASSERT_EQ(reopened->GetCmpImageRecByID(1, 1, &record, nullptr), kOk);
  TolvexLayerCollection collection{};
  collection.size = sizeof collection;
  ASSERT_EQ(record->tolvexLayers->GetLayerCollection(&collection), kOk);
  EXPECT_STREQ(collection.layers[6].name, kept);
  EXPECT_STREQ(collection.layers[6].code, kept);
  EXPECT_STREQ(collection.layers[6].shortText, kept);
  EXPECT_STREQ(record->tarvel.profiles[4].name, kept);
}

// Settings past the project file's limits (33 profiles, 65 pairs in a profile) were kept, and the
// project saved with them (answer 0) could not be opened again (answer 2). What the setter takes opens
// again as it was.
TEST(IVantorRectifiedImageTarvelSetAcqSettings, SettingsPastTheFileLimitsAreRefused) {
  Testing::TRectifiedRig rig;
  struct Case {
    const char* name;
    uint32_t profiles, pairs;
    int32_t code;
  };
  const Case cases[] = {{"AllProfilesAllPairs", 32, 64, kOk},
                        {"OneProfileTooMany", 33, 0, kInvalidArg},
                        {"OnePairTooMany", 32, 65, kInvalidArg},
                        {"NoProfile", 0, 0, kOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VantorTarvelAcqSettings settings = DefaultTarvelAcqSettings();
    settings.profileCount = c.profiles;
    for (uint32_t p = 0; p < std::min(c.profiles, kTarvelMaxProfiles); ++p) {
      VantorTarvelProfile& profile = settings.profiles[p];
      profile = {};
      std::snprintf(profile.name, sizeof profile.name, "profile %u", p);
      profile.paramCount = std::min(c.pairs, kTarvelMaxParams);
      for (uint32_t k = 0; k < profile.paramCount; ++k) profile.params[k] = {k * 3, p + k / 64.0};
    }
    if (c.pairs > kTarvelMaxParams) settings.profiles[c.profiles - 1].paramCount = c.pairs;
    rig.project->SetModified(0);
    ASSERT_EQ(rig.rectified->TarvelSetAcqSettings(&settings), c.code);
    if (c.code != kOk) {
      EXPECT_FALSE(Testing::Modified(*rig.project));
      continue;
    }
    TPrjTempDir dir;
    const std::string path = dir.File("tarvel.vpr");
    ASSERT_EQ(rig.project->SaveToFile(path.c_str(), 0x30000), kOk);
    ProjectPtr reopened = MakeProject();
    ASSERT_EQ(reopened->LoadFromFile(path.c_str(), nullptr), kOk);
    VS_CMPIMAGE* record = nullptr;
    ASSERT_EQ(reopened->GetCmpImageRecByID(1, 1, &record, nullptr), kOk);
    EXPECT_EQ(std::memcmp(&record->tarvel, &settings, sizeof settings), 0);
  }
}

// Computed images are found through an index by (source, computed identifier): after removals, in
// two sources whose computed images share identifiers (a file may give them so), and after a reload.
TEST(IVantorProjectGetCmpImageByID, TheIndexFollowsAddsRemovalsAndLoads) {
  ProjectPtr project = MakeProject();
  AddSource(*project, "a.jpg");
  AddSource(*project, "b.jpg");
  const auto a = SourceAt(*project, 0);
  const auto b = SourceAt(*project, 1);
  std::vector<uint32_t> ofA;
  for (int i = 0; i < 5; ++i) ofA.push_back(AddComputed(*a, i % 2 ? kCmpKindMosaic : kCmpKindRectified));
  const uint32_t ofB = AddComputed(*b, kCmpKindRectified);
  ASSERT_EQ(a->RemoveComputedImageByID(ofA[2], 0), kOk);
  ASSERT_EQ(a->RemoveComputedImage(0, 0), kOk);
  const auto found = [&](IVantorSrcImage& source, uint32_t id) {
    IVantorCmpImage* image = nullptr;
    const int32_t answer = source.GetComputedImageByID(id, &image);
    if (image != nullptr) image->Release();
    return answer;
  };
  for (const uint32_t id : {ofA[1], ofA[3], ofA[4]}) EXPECT_EQ(found(*a, id), kOk) << id;
  for (const uint32_t id : {ofA[0], ofA[2], ofB}) EXPECT_EQ(found(*a, id), kInvalidArg) << id;
  EXPECT_EQ(found(*b, ofB), kOk);
  EXPECT_EQ(found(*b, ofA[1]), kInvalidArg);
  TPrjTempDir dir;
  const std::string path = dir.File("index.vpr");
  ASSERT_EQ(project->SaveToFile(path.c_str(), 0x30000), kOk);
  ProjectPtr reopened = MakeProject();
  ASSERT_EQ(reopened->LoadFromFile(path.c_str(), nullptr), kOk);
  const auto ra = SourceAt(*reopened, 0);
  for (const uint32_t id : {ofA[1], ofA[3], ofA[4]}) EXPECT_EQ(found(*ra, id), kOk) << id;
  EXPECT_EQ(found(*ra, ofA[0]), kInvalidArg);
  ASSERT_EQ(reopened->RemoveSourceImage(0, 0), kOk);
  EXPECT_EQ(found(*SourceAt(*reopened, 0), ofB), kOk);
  ASSERT_EQ(reopened->ClearProject(), kOk);
  IVantorCmpImage* none = nullptr;
  EXPECT_EQ(reopened->GetCmpImageByID(1, ofA[1], &none), kInvalidArg);
}

}  // namespace
}  // namespace VantorLib
