// The project window's way of fetching its texts and showing its boxes: message texts by id, those
// used as formats filled through the checked formatter, and boxes titled with the application's title.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "Toolra/CheckedFormat.h"
#include "Toolra/TCrLfText.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/VantorGlobals.h"

namespace Vantor::ProjectFormText {

inline constexpr char kClassName[] = "TProjectForm";

// The files the project window writes and deletes: copies that took a numbered name (the heading, then
// a line "%s ... %s" for each: the name wanted, the name taken), the files a deletion leaves in other
// folders (the heading, then their paths), and images read from another folder while files of their
// names lie beside the project (the heading, then a line "%s ... %s": the path read, the file beside).
inline constexpr uint32_t kMsgCopiesRenamed = 22980, kMsgCopyRenamed = 22981;
inline constexpr uint32_t kMsgFilesLeftElsewhere = 22983;
inline constexpr uint32_t kMsgReadFromOtherFolder = 22984, kMsgReadFromOtherFolderLine = 22985;
// Whose a file is, by fact. A file the project names that a write the user named would replace ("%s":
// the project's own file, an image's file); a deletion's question naming the files that stay ("%s":
// the file, "%s %s": the file and the other project naming it), and a source image's, where some of
// its computed images' files stay, saying that they are removed and naming each file that goes ("%s");
// after it, the files left because another project names them (heading, then "%s ... %s" lines) and
// those whose deletion failed (heading, then each path and its cause: "%s" the folder, or "%s" the
// system's word).
inline constexpr uint32_t kMsgWriteOverProjectFile = 23000, kMsgWriteOverImageFile = 23001;
// Save image onto the image's own file ("%s"), which already holds it: nothing is written.
inline constexpr uint32_t kMsgImagesOwnFile = 23071;
inline constexpr uint32_t kMsgFileStaysNamedByOther = 23003, kMsgFileStaysElsewhere = 23004;
inline constexpr uint32_t kMsgComputedImagesRemoved = 23060, kMsgFileDeleted = 23061;
inline constexpr uint32_t kMsgFilesLeftNamedByOther = 23005, kMsgFileNamedByOtherLine = 23006;
// A file kept because the project did not make it ("%s": the file), or because nothing can tell that
// no other project names it ("%s": the file, "%s": why, one of the clauses after it: a project beside
// that cannot be read ("%s" it, "%s" the system's cause), one cut in its image lists, a folder that
// cannot be listed ("%s", "%s"), or is gone ("%s"), memory run out). After a deletion, the headings of
// the files kept for either reason, each file then on a line of its own ("%s: %s" for those not known).
inline constexpr uint32_t kMsgFileStaysUsers = 23480, kMsgFileStaysNotKnown = 23481;
inline constexpr uint32_t kMsgProjectUnreadable = 23482, kMsgProjectCut = 23483, kMsgFolderUnlisted = 23484,
                          kMsgFolderGone = 23485, kMsgOwnersNotRead = 23486;
inline constexpr uint32_t kMsgFilesLeftUsers = 23487, kMsgFilesLeftNotKnown = 23488, kMsgFileNotKnownLine = 23489;
// The line under a photo's deletion question where it has no computed images.
inline constexpr uint32_t kMsgPhotoStays = 23490;
// What No to the copies of a save into another folder means ("%s": the original's folder).
inline constexpr uint32_t kMsgNoKeepsOriginalsFiles = 23494;
inline constexpr uint32_t kMsgFilesNotDeleted = 23007, kMsgFolderRefusesDelete = 23008, kMsgDeleteRefused = 23009;
// Copies that could not be made: a path longer than an image record holds ("%s": the folder), the
// heading of the images a save left in their folder and of the photos added from where they lie ("%s":
// the folder copied into), then a line "%s: %s" for each (the file, the cause).
inline constexpr uint32_t kMsgPathTooLong = 23050;
// "%s is not there.": an image's file not at its path.
inline constexpr uint32_t kMsgNotThere = 22625;
inline constexpr uint32_t kMsgCopiesNotMade = 23051, kMsgCopyNotMadeLine = 23052, kMsgPhotoCopiesNotMade = 23053;
// Causes said as they are: a disk that takes no writes ("%s": the folder); "Save image as" to a name no
// image format writes ("%s %s": the name, its extension) and of an image whose file is not there ("%s").
inline constexpr uint32_t kMsgDiskReadOnly = 23400, kMsgNoFormatWritesExtension = 23401, kMsgImageFileGone = 23402;

inline std::string Msg(uint32_t id) { return GetAppMessage(id); }
inline std::string Msg(uint32_t id, std::initializer_list<Toolra::TFormatArg> args) {
  return Toolra::FormatChecked(GetAppMessage(id), args);
}
inline int32_t Box(const std::string& text, uint32_t type) {
  return Win32::MessageBoxA(text.c_str(), AppGlobals != nullptr ? AppGlobals->AppTitle.c_str() : "", type);
}
// A box whose text names part of a long list, the whole of it in `details` (see
// IDialogService::MessageBoxWithDetails).
inline int32_t BoxWithDetails(const std::string& text, const std::string& details, uint32_t type) {
  return Dialogs().MessageBoxWithDetails(text, details, AppGlobals != nullptr ? AppGlobals->AppTitle : std::string(), type);
}

} // namespace Vantor::ProjectFormText

namespace Vantor {

// A distance in metres as a user reads it, in decimals (never an exponent, whatever its size): to the
// millimetre from 1 m up ("2679276307503.940"), to four significant digits below ("0.0003125").
inline std::string DistanceText(double metres) {
  const double size = std::fabs(metres);
  const int decimals = size >= 1 || size == 0 || !std::isfinite(size)
                           ? 3
                           : std::min(3 - static_cast<int>(std::floor(std::log10(size))), 330);
  return Toolra::FixedText(metres, decimals);
}

// The message that names why the library refused a georeference (VantorLib's kRotoTrans... reasons),
// for the georeferencing wizard and the project's opening; 0 for kRotoTransSound or an unknown reason.
inline uint32_t RotoTransFaultMessage(int32_t fault) {
  switch (fault) {
    case VantorLib::kRotoTransNotFinite: return 2310;
    case VantorLib::kRotoTransScaleNotNormal: return 2311;
    case VantorLib::kRotoTransOutOfRange: return 2312;
    case VantorLib::kRotoTransBadInput: return 2313;
    case VantorLib::kRotoTransTooFewPoints: return 8400;
    case VantorLib::kRotoTransNoMeasure: return 8401;
    case VantorLib::kRotoTransOnOneLine: return 8402;
    case VantorLib::kRotoTransMapsDisagree: return 8403;
    case VantorLib::kRotoTransBendNotFixed: return 21302;
    case VantorLib::kRotoTransTooManyPoints: return 21303;
    case VantorLib::kRotoTransPointsDisagree: return 22000;
    case VantorLib::kRotoTransMapLoose: return 22754;
    default: return 0;
  }
}

} // namespace Vantor
