// Saves, exports and prints onto file systems that keep no permissions of their own (FAT through FUSE,
// network shares): their refusal to change a file's permissions (ENOSYS, EPERM, EOPNOTSUPP) stops
// nothing, as it stops no copying tool. Any other failure of that change is a failed write: the box
// of the failure, and the last good file kept.
#include "Fundal/testing/FileSystemFaults.h"
#include "PrintTestSupport.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProject.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/TPrintOutput.h"

#include <QPainter>
#include <QPrinter>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using Fundal::Testing::TFileSystemFault;
using Fundal::Testing::TFileSystemFaultScope;
using OrtivexTest::ReadBytes;
using VantorTesting::HiddenFiles;
using VantorTesting::Modified;
using VantorTesting::TProjectWindowRig;

struct TRefusal {
  const char* name;
  int error;
  bool written; // the file system only keeps no permissions
};
const TRefusal kRefusals[] = {{"ENOSYS", ENOSYS, true},
                              {"EPERM", EPERM, true},
                              {"EOPNOTSUPP", EOPNOTSUPP, true},
                              {"EIO", EIO, false}};

TEST(PermissionlessDisk, TheProjectIsSavedAndAnyOtherFailureIsReported) {
  for (const TRefusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    TProjectWindowRig rig;
    const std::string file = rig.PrjFolder() + "site.vpj";
    const std::string before = ReadBytes(file);
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    {
      const TFileSystemFaultScope fault(TFileSystemFault::kPermissionChangesFail, refusal.error);
      if (!refusal.written) rig.dialogs.ExpectMessageBox(Win32::IDOK);
      EXPECT_EQ(rig.Window().SavePrj(false), refusal.written ? 1 : 0);
    }
    EXPECT_EQ(Modified(rig.Project()), !refusal.written);
    EXPECT_EQ(ReadBytes(file) == before, !refusal.written);
    EXPECT_EQ(rig.BoxTexts(), refusal.written ? std::vector<std::string>{}
                                              : std::vector<std::string>{"#4475 site.vpj\n\n#4476\n#4477\n#4478\n#4479"});
    EXPECT_EQ(HiddenFiles(rig.PrjFolder()), std::vector<std::string>{});
    // The next save, the fault gone, writes the project.
    EXPECT_EQ(rig.Window().SavePrj(false), 1);
    EXPECT_FALSE(Modified(rig.Project()));
  }
}

// The selected photo saved as a bitmap (an export of its image file).
TEST(PermissionlessDisk, AnImageIsExportedAndAnyOtherFailureLeavesTheEarlierFile) {
  for (const TRefusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    TProjectWindowRig rig;
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "a.jpg", 24, 16));
    const std::string target = rig.PrjFolder() + "a2.bmp";
    OrtivexTest::WriteBytes(target, "the last good copy");
    rig.Select({1, -1});
    rig.dialogs.ExpectSaveFileName({target, 1});
    if (!refusal.written) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    {
      const TFileSystemFaultScope fault(TFileSystemFault::kPermissionChangesFail, refusal.error);
      rig.Window().ProcessOnClick(/*save a copy as*/ 305);
    }
    EXPECT_EQ(ReadBytes(target) == "the last good copy", !refusal.written);
    EXPECT_EQ(rig.BoxTexts().size(), refusal.written ? 0u : 1u);
    if (refusal.written) {
      EXPECT_EQ(VantorTesting::CommandOutput("identify -format %m '" + target + "'").substr(0, 3), "BMP");
    }
    EXPECT_EQ(HiddenFiles(rig.PrjFolder()), std::vector<std::string>{});
  }
}

TEST(PermissionlessDisk, APrintToAFileIsWrittenAndAnyOtherFailureRefusesIt) {
  for (const TRefusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    OrtivexTest::TTempFolder folder;
    const std::string pdf = folder.File("out.pdf");
    OrtivexTest::WriteBytes(pdf, "the last good copy");
    const std::unique_ptr<QPrinter> printer = VantorTesting::MakePdfPrinter(pdf, 72);
    {
      const TFileSystemFaultScope fault(TFileSystemFault::kPermissionChangesFail, refusal.error);
      TPrintOutput output(*printer);
      ASSERT_EQ(output.Open(QStringLiteral("permissions")), refusal.written);
      if (refusal.written) {
        {
          QPainter painter(&output.Device());
          painter.drawText(100, 100, QStringLiteral("a page"));
        }
        EXPECT_TRUE(output.Commit());
      }
    }
    if (refusal.written) {
      EXPECT_EQ(VantorTesting::PdfPageCount(pdf), 1);
    } else {
      EXPECT_EQ(ReadBytes(pdf), "the last good copy");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  }
}

} // namespace
} // namespace Vantor
