/*
 * Checks the DMP exporter by its output: projects are built through the entity interfaces,
 * exported to a file, and the bytes compared whole with hand-written files or line by line at
 * fixed offsets. Other tests cover the failure answers of Execute, the writing steps called on
 * their own, and the name and project handling of the exporter base. The offsets are sums of
 * record lengths, so a record that gains or loses a line shifts the expected place of everything
 * after it.
 */
#include "Dumpex/IDMPExporterImp.h"

#include "Dumpex/IEntityArc.h"
#include "Dumpex/IEntityExtrudedPolygon.h"
#include "Dumpex/IEntityImp.h"
#include "Dumpex/IEntityLine.h"
#include "Dumpex/IEntityPolygon.h"
#include "Dumpex/IEntityText.h"
#include "DumpexFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Vcl/tests/TempFolder.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;

using TExporterPtr = Fundal::TOwnedPtr<IDMPExporterImp>;

// -- Builders of the projects the hand-written files describe (tests/data/README.md) -----------

void AddExtrudedTriangle(IEntityList& list, bool solid) {
  IEntity* entity = AddNew(list, kEntityExtrudedPolygon);
  auto* prism = As<IEntityExtrudedPolygon>(entity);
  entity->SetLayer(6);
  // The points lie at z = 9 while the base is set to 2.5 below, so the two heights cannot be
  // confused in the written file.
  for (const T_POINT3D& p : {T_POINT3D{0, 0, 9}, T_POINT3D{4, 0, 9}, T_POINT3D{0, 3, 9}})
    prism->AddVertexPt(&p);
  prism->SetBaseZ(2.5);
  prism->SetHeight(0.5);
  // The solid case leaves the flag alone, so its file depends on the value a new prism starts
  // with.
  if (!solid) prism->SetSolidFlag(0);
}

void AddTriangle(IEntityList& list, bool closed) {
  IEntity* entity = AddNew(list, kEntityPolygon);
  auto* polygon = As<IEntityPolygon>(entity);
  // The order matters: the style is set before the points are added, so that the vertices can take
  // it over, while the colour set after them no longer reaches them.
  entity->SetLineType(2);
  entity->SetColor(3);
  entity->SetLineWidth(4);
  for (const T_POINT3D& p : {T_POINT3D{0, 0, 1.25}, T_POINT3D{10, 0, 1.25}, T_POINT3D{0, 10, -1.25}}) {
    polygon->AddVertexPt(&p);
  }
  entity->SetColor(9); // reaches no vertex, and a polygon record has no colour of its own
  entity->SetLayer(2);
  polygon->MakeClosed(closed ? 1 : 0);
}

IEntityText* AddText(IEntityList& list) { return As<IEntityText>(AddNew(list, kEntityText)); }

// Pairs a hand-written file with the steps that fill an empty list to match it. A new case needs
// both, because GoldenBytes fails the test when the file reads as empty.
struct GoldenCase {
  const char* file;
  std::function<void(IEntityList&)> build;
};

const GoldenCase kGoldenCases[] = {
    {"empty-project.dmp", [](IEntityList&) {}},
    {"default-line.dmp", [](IEntityList& l) { AddNew(l, kEntityLine); }},
    {"vertex-then-line.dmp",
     [](IEntityList& l) {
       // The vertex writes no record but uses up number 4, so the line is written as entity 5.
       AddNew(l, kEntityVertex);
       AddNew(l, kEntityLine);
     }},
    {"extruded-solid-then-line.dmp",
     [](IEntityList& l) {
       // The prism takes the numbers 4, 5 and 6, which leaves 7 for the line.
       AddExtrudedTriangle(l, /*solid=*/true);
       AddNew(l, kEntityLine);
     }},
    {"extruded-not-solid.dmp", [](IEntityList& l) { AddExtrudedTriangle(l, /*solid=*/false); }},
    {"closed-triangle.dmp", [](IEntityList& l) { AddTriangle(l, /*closed=*/true); }},
    {"open-triangle.dmp", [](IEntityList& l) { AddTriangle(l, /*closed=*/false); }},
    {"default-arc.dmp", [](IEntityList& l) { AddNew(l, kEntityArc); }},
    {"text-hello.dmp",
     [](IEntityList& l) {
       IEntityText* text = AddText(l);
       text->SetText("Hello");
       text->SetFontSize(2.5);
       text->SetColor(3);
     }},
    {"text-two-words.dmp",
     [](IEntityList& l) {
       IEntityText* text = AddText(l);
       text->SetText("two words");
       text->SetFaceName("Arial Narrow");
     }},
    {"text-empty.dmp", [](IEntityList& l) { AddText(l); }},
};

TEST(IDMPExporterExecute, WritesTheHandWrittenFilesByteForByte) {
  for (const GoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.file);
    TProjectPtr project = MakeProject();
    // The temporary list reference lives until the end of this statement, which covers the whole
    // build call.
    c.build(*EntitiesOf(*project).get());
    EXPECT_EQ(ExportToBytes(*project), GoldenBytes(c.file));
  }
}

// -- Records checked line by line --------------------------------------------------------------

// The lines of a DMP file; every line must end in CR LF and no bare CR or LF may occur.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    // With no further line end there is nothing to cut and the start cannot advance, so the loop
    // must stop; the unfinished rest is not added to the lines.
    if (end == std::string::npos) {
      ADD_FAILURE() << "the file does not end with CR LF";
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    // The search above finds only the pair, so a single CR or LF stays inside the cut piece and
    // shows up here.
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos)
        << "a bare line end in line " << lines.size();
    start = end + 2;
  }
  return lines;
}

// The project is freed on return and its list with it, so entity pointers obtained inside the
// build function must not be used afterwards.
std::vector<std::string> ExportLines(const std::function<void(IEntityList&)>& build) {
  TProjectPtr project = MakeProject();
  build(*EntitiesOf(*project).get());
  return Lines(ExportToBytes(*project));
}

// The header's first line is empty and counts too, so index 4 is the first line of the first
// record.
constexpr size_t kHeaderLines = 4;

TEST(IDMPExporterRecords, EntityNumbersSkipNothingAndAPrismTakesThree) {
  const std::vector<std::string> lines = ExportLines([](IEntityList& l) {
    AddNew(l, kEntityLine);                  // 4
    AddNew(l, kEntityVertex);                // 5, no record
    IEntityImp* plain = new IEntityImp();   // 6, a client's entity of no kind: no record
    l.AddEntity(plain, nullptr);
    plain->Release();
    AddNew(l, kEntityExtrudedPolygon);       // 7, 8, 9
    AddNew(l, kEntityCircle);                // 10
    AddNew(l, kEntityText);                  // 11
  });
  std::vector<std::string> numbers;
  for (const std::string& line : lines) {
    if (line.ends_with(" ENT")) numbers.push_back(line);
  }
  // The jump from 4 to 7 shows that the vertex and the plain entity use up 5 and 6 although
  // neither writes a record.
  EXPECT_EQ(numbers,
            (std::vector<std::string>{" 4 ENT", " 7 ENT", " 8 ENT", " 9 ENT", " 10 ENT", " 11 ENT"}));
  EXPECT_EQ(lines.back(), "\\END");
}

TEST(IDMPExporterRecords, ArcAngleIsInDegreesFromThreePointsAndFullForACircle) {
  // The expected values fit the points read as start, end and a point passed on the way. The
  // circle through them has its centre at the origin and radius 1. Going from (1, 0) to (0, 1) by
  // way of (-1, 0) means running through (0, -1) first, which makes 270 degrees and not 90, and
  // turns the second axis to -y.
  const T_POINT3D quarter[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  const std::vector<std::string> lines = ExportLines([&](IEntityList& l) {
    ASSERT_EQ(As<IEntityArc>(AddNew(l, kEntityArc))->From3Pts(quarter), kOk);
    ASSERT_EQ(As<IEntityArc>(AddNew(l, kEntityCircle))->From3Pts(quarter), kOk);
  });
  // An arc record is 35 lines long, so the circle's record starts at index 4 + 35 = 39.
  const size_t arc = kHeaderLines, circle = kHeaderLines + 35;
  EXPECT_EQ(lines[arc + 16], " 1.000000 RAD");
  EXPECT_EQ(lines[arc + 17], " 270.000000 ANG");
  EXPECT_EQ(lines[circle + 17], " 360.000000 ANG");
  EXPECT_EQ(lines[circle + 1], " 5 ENT");
  // Rows u and v of the placement matrix: (1, 0, 0) and (0, -1, 0).
  EXPECT_EQ(lines[arc + 19], " 1.000000");
  EXPECT_EQ(lines[arc + 24], " -1.000000");
}

TEST(IDMPExporterRecords, NumbersOfTwoToThe31AndAboveAreWrittenNegative) {
  const std::vector<std::string> lines = ExportLines([](IEntityList& l) {
    IEntity* line = AddNew(l, kEntityLine);
    line->SetLayer(0x80000000u);
    line->SetColor(0xFFFFFFFFu);
  });
  // The unsigned values are written as signed 32-bit numbers with the same bits: 0x80000000
  // becomes -2147483648 and 0xFFFFFFFF becomes -1.
  EXPECT_EQ(lines[kHeaderLines + 5], " -2147483648 LYR");
  EXPECT_EQ(lines[kHeaderLines + 13], " -1 COLOR");
}

TEST(IDMPExporterRecords, TextsOfAnyLengthAndWithLineEndsKeepOnlyCRLF) {
  const std::string longWord(5000, 'w');
  const std::string longFace(300, 'f');
  const std::vector<std::string> lines = ExportLines([&](IEntityList& l) {
    IEntityText* text = AddText(l);
    // CR LF counts as one break, and the blank, the lone CR and the lone LF as one each, so the
    // text falls into five pieces. The 5000-character word has to come out unbroken.
    text->SetText(("a\r\nb c\rd\n" + longWord).c_str());
    text->SetFaceName(longFace.c_str());
    text->SetAlignment(20, 3);
  });
  const size_t t = kHeaderLines + 36; // the line after " t="
  EXPECT_EQ(lines[t - 1], " t=");
  // The two alignment values, 20 and 3, appear combined in one number.
  EXPECT_EQ(lines[kHeaderLines + 30], " 23");
  EXPECT_EQ((std::vector<std::string>(lines.begin() + t, lines.begin() + t + 5)),
            (std::vector<std::string>{" a", "b", "c", "d", longWord + ";"}));
  EXPECT_EQ(lines[t + 5], " $tf=");
  EXPECT_EQ(lines[t + 6], " " + longFace + ";");
  // Four header lines, 45 for a text record whose text fits on one line, four more for the breaks
  // in this text, and the end line.
  EXPECT_EQ(lines.size(), kHeaderLines + 45 + 4 + 1);
}

TEST(IDMPExporterRecords, TextsAreWrittenInTheWindowsCodePage) {
  const std::vector<std::string> lines = ExportLines([&](IEntityList& l) {
    IEntityText* text = AddText(l);
    // The input is UTF-8. Its two blanks split it into three lines; the accented e becomes the
    // single byte E9, the euro sign 80, and the omega, which Windows-1252 does not have, a
    // question mark.
    text->SetText("Caf\xc3\xa9 \xe2\x82\xac \xce\xa9"); // e acute, euro sign, Greek omega
    text->SetFaceName("\xc3\x9c");                       // U umlaut
  });
  const size_t t = kHeaderLines + 36;
  EXPECT_EQ((std::vector<std::string>(lines.begin() + t, lines.begin() + t + 3)),
            (std::vector<std::string>{" Caf\xe9", "\x80", "?;"}));
  // The text takes three lines from t and the face name's heading one, so the face name itself is
  // at t + 4.
  EXPECT_EQ(lines[t + 4], " \xdc;");
}

TEST(IDMPExporterRecords, PolygonsWithoutVerticesWriteNoPoints) {
  const std::vector<std::string> lines = ExportLines([](IEntityList& l) {
    As<IEntityPolygon>(AddNew(l, kEntityPolygon))->MakeClosed(1);
    AddNew(l, kEntityExtrudedPolygon);
  });
  // A polygon record without points is 18 lines long, so the records start at 4, 22, 40 and 58.
  // The polygon is entity 4 and the prism's bottom, top and solid are 5, 6 and 7. Asking for the
  // empty polygon to be closed must not add a point either.
  const size_t closed = kHeaderLines, bottom = closed + 18, top = bottom + 18, solid = top + 18;
  EXPECT_EQ(lines[closed + 16], " 0 PNUM");
  EXPECT_EQ(lines[closed + 17], "\\ATTR");
  EXPECT_EQ(lines[bottom + 16], " 0 PNUM");
  EXPECT_EQ(lines[top + 16], " 0 PNUM");
  EXPECT_EQ(lines[solid + 1], " 7 ENT");
  EXPECT_EQ(lines.size(), solid + 24 + 1);
}

TEST(IDMPExporterRecords, ASubEntityThatIsNoVertexStandsAtTheOriginWithItsOwnStyle) {
  const std::vector<std::string> lines = ExportLines([](IEntityList& l) {
    IEntity* polygon = AddNew(l, kEntityPolygon);
    const T_POINT3D p{1, 2, 3};
    As<IEntityPolygon>(polygon)->AddVertexPt(&p);
    IEntityList* subs = nullptr;
    polygon->GetSubEntities(&subs);
    // The line goes straight into the polygon's sub-entity list, behind the vertex made by
    // AddVertexPt, and so is written as the second point.
    AddNew(*subs, kEntityLine)->SetColor(7);
    subs->Release();
  });
  EXPECT_EQ(lines[kHeaderLines + 16], " 2 PNUM");
  // The points begin 17 lines into the record and each takes 7 lines, so the second one starts at
  // 4 + 17 + 7 = 28.
  const size_t second = kHeaderLines + 17 + 7;
  EXPECT_EQ(lines[second + 1], " 7 COLOR");
  EXPECT_EQ(lines[second + 4], " 0.000000 X");
  EXPECT_EQ(lines[second + 6], " 0.000000 Z");
}

// -- Execute and the file --------------------------------------------------------------------

TEST(IDMPExporterExecute, RefusesAnEmptyNameOrNoProjectWithoutWritingAFile) {
  OrtivexTest::TTempFolder folder;
  TProjectPtr project = MakeProject();
  TExporterPtr exporter(new IDMPExporterImp());
  exporter->SetProject(project.get());
  EXPECT_EQ(exporter->Execute(), kFailed); // no name
  // A second exporter is used so that this time the project is the one thing not set.
  TExporterPtr unset(new IDMPExporterImp());
  const std::string name = folder.File("x.dmp");
  unset->SetFilename(name.c_str());
  EXPECT_EQ(unset->Execute(), kFailed); // no project
  EXPECT_FALSE(std::filesystem::exists(name));
  // Looking at the whole folder also catches a leftover under some other name.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(IDMPExporterExecute, AFolderThatDoesNotExistAnswersFailed) {
  OrtivexTest::TTempFolder folder;
  TProjectPtr project = MakeProject();
  TExporterPtr exporter(new IDMPExporterImp());
  exporter->SetProject(project.get());
  exporter->SetFilename(folder.File("missing/x.dmp").c_str());
  EXPECT_EQ(exporter->Execute(), kFailed);
}

TEST(IDMPExporterExecute, ReplacesAnEarlierFileOnlyWithACompleteOne) {
  // Declared first and so destroyed last; it disarms the hook even when a fatal assertion leaves
  // the test early.
  Testing::TAllocHookReset reset;
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("keep.dmp");
  OrtivexTest::WriteBytes(name, "earlier export");
  TProjectPtr project = MakeProject();
  AddNew(*EntitiesOf(*project).get(), kEntityLine);
  TExporterPtr exporter(new IDMPExporterImp());
  exporter->SetProject(project.get());
  exporter->SetFilename(name.c_str());

  // Armed only after the project, exporter and name are set up, so that the allocation that fails
  // is one made during Execute.
  Fundal::FailNthAllocation(1); // the text cannot grow
  EXPECT_EQ(exporter->Execute(), kOutOfMemory);
  EXPECT_EQ(OrtivexTest::ReadBytes(name), "earlier export");

  // A target that cannot be replaced (a folder of that name): the rename fails, nothing is left over.
  const std::string folderTarget = folder.File("taken.dmp");
  std::filesystem::create_directory(folderTarget);
  exporter->SetFilename(folderTarget.c_str());
  EXPECT_EQ(exporter->Execute(), kFailed);
  EXPECT_TRUE(std::filesystem::is_directory(folderTarget));

  exporter->SetFilename(name.c_str());
  // The same exporter has failed twice by now and must still be able to export.
  ASSERT_EQ(exporter->Execute(), kOk);
  EXPECT_EQ(OrtivexTest::ReadBytes(name), GoldenBytes("default-line.dmp"));
  // The two entries are the exported file and the folder that stood in the way.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2)
      << "no temporary file stays";
}

TEST(IDMPExporterSteps, WriteIntoACallersTextAndCountAsTheFileDoes) {
  TProjectPtr project = MakeProject();
  const auto list = EntitiesOf(*project);
  IEntity* prism = AddNew(*list.get(), kEntityExtrudedPolygon);
  TExporterPtr exporter(new IDMPExporterImp());
  Toolra::TCrLfText text;
  uint32_t counter = 40;
  EXPECT_EQ(exporter->WriteEntityExtrudedPolygon(text, prism, &counter), kOk);
  // The prism takes 40, 41 and 42. The counter is left at the last number used, not at the next
  // free one, so whoever calls the step has to advance it before the next entity.
  EXPECT_EQ(counter, 42u);
  EXPECT_NE(text.Bytes().find(" 42 ENT"), std::string::npos);
  EXPECT_EQ(exporter->WriteEntityLine(text, prism, &counter), kInvalidArg) << "not a line";
  EXPECT_EQ(exporter->WriteEntityLine(text, nullptr, &counter), kInvalidArg);
  EXPECT_EQ(exporter->WriteEntities(text, nullptr), kInvalidArg);
}

// -- The exporter base ------------------------------------------------------------------------

TEST(IExporterFilename, KeepsNamesUpTo255CharactersAndRefusesLongerOnes) {
  TExporterPtr exporter(new IDMPExporterImp());
  // Starts at a value no empty name has, so the zero below proves that the length was written.
  uint32_t length = 99;
  ASSERT_EQ(exporter->GetFilename(nullptr, &length), kOk);
  EXPECT_EQ(length, 0u);
  const std::string longest(kMaxExportFileNameLength, 'n');
  ASSERT_EQ(exporter->SetFilename(longest.c_str()), kOk);
  EXPECT_EQ(exporter->SetFilename(std::string(256, 'x').c_str()), kInvalidArg);
  EXPECT_EQ(exporter->SetFilename(nullptr), kInvalidArg);
  char buffer[kMaxExportFileNameLength + 1];
  ASSERT_EQ(exporter->GetFilename(buffer, &length), kOk);
  // The two refused calls above must have left the longest name in place.
  EXPECT_EQ(std::string(buffer), longest);
  EXPECT_EQ(length, kMaxExportFileNameLength);
  EXPECT_EQ(exporter->GetFilename(nullptr, nullptr), kInvalidArg);
  ASSERT_EQ(exporter->SetFilename(buffer + 250), kOk); // a name taken from the exporter itself
  exporter->GetFilename(buffer, nullptr);
  // Offset 250 of 255 characters leaves five, and the new terminator has to cut off the rest of
  // the longer name.
  EXPECT_EQ(std::string(buffer), "nnnnn");
}

TEST(IExporterProject, HoldsAReferenceWhileSet) {
  TProjectPtr first = MakeProject();
  TProjectPtr second = MakeProject();
  {
    Fundal::TOwnedPtr<IExporterImp> exporter(new IExporterImp());
    EXPECT_EQ(exporter->Execute(), kNotImplemented);
    // A made-up non-null pointer, never followed, shows that GetProject writes null when no
    // project is set.
    IProject* got = reinterpret_cast<IProject*>(1);
    ASSERT_EQ(exporter->GetProject(&got), kOk);
    EXPECT_EQ(got, nullptr);
    exporter->SetProject(first.get());
    EXPECT_EQ(first->GetRefCount(), 1u);
    exporter->SetProject(second.get());
    // The count of an owned project starts at 0 and reaching 0 again does not free it, which is
    // why it can still be asked here.
    EXPECT_EQ(first->GetRefCount(), 0u);
    ASSERT_EQ(exporter->GetProject(&got), kOk);
    EXPECT_EQ(got, static_cast<IProject*>(second.get()));
    // One reference is the exporter's and one came with the pointer just handed out; the second is
    // released here so that the count can reach 0 once the exporter is gone.
    EXPECT_EQ(second->GetRefCount(), 2u);
    got->Release();
    EXPECT_EQ(exporter->GetProject(nullptr), kInvalidArg);
  }
  EXPECT_EQ(second->GetRefCount(), 0u) << "the exporter let go when it died";
}

TEST(IDMPExporterCastTo, AnswersItselfForItsOwnIdentifierAndTheBaseInterfaceOtherwise) {
  TExporterPtr exporter(new IDMPExporterImp());
  EXPECT_EQ(exporter->CastTo(&IDMPExporterImp::ClassID), static_cast<void*>(exporter.get()));
  // Identifiers are compared by the address of ClassID, not by its text. The expected pointer is
  // converted to IExporter first, because a base reached through virtual inheritance can lie at
  // another address than the whole object.
  EXPECT_EQ(exporter->CastTo(&IExporterImp::ClassID),
            static_cast<void*>(static_cast<IExporter*>(exporter.get())));
  EXPECT_STREQ(IDMPExporterImp::ClassID, "IDMPExporter");
  EXPECT_STREQ(IExporterImp::ClassID, "IExporter");
  EXPECT_EQ(exporter->CastTo(&IEntityImp::ClassID), nullptr);
}

} // namespace
} // namespace Dumpex
