// The orientation and rectification run of a source image (command 902 of its window): the set-up
// dialog, the camera orientation from the vanishing lines, from the control points or as typed, the
// camera-calibration rectifier under the rectification progress window, and the result stored as a
// new rectified image of the source image with its orientation, trapezium, image information and
// transferred control points, opened in a new window of the project window.
//
// A run is modal in effect: the main window is disabled from the progress window's start to its end,
// while the progress window itself (a window of its own) keeps answering, and the user interface
// processes events at every progress step. The run holds the rectification lock (shell/UiGuards.h)
// from the set-up on, so a second run, and closing the source window, the project or the program, are
// refused meanwhile.
//
// The run stores its result through the project window, which lives above the image windows, so the
// source-image window reaches it through its run hooks, which InstallSrcImgRectification sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorCameraJudge.h"
#include "VantorLib/VantorMath.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorRectificationVerdict.h"
#include "dialogs/ExifFocalDistance.h"
#include "dialogs/KnownLengths.h"
#include "dialogs/RectificationFigure.h"

#include <QPoint>

class QWidget;

namespace Pixora {
class IRasterImage;
}
namespace VantorLib {
class IVantorProject;
class IVantorRectifiedImage;
class IVantorSrcImage;
} // namespace VantorLib

namespace Vantor {

// What a run works on: the source window's project, source image (with its identifier) and raster.
// The run holds its own references to the image and the raster while it lasts.
struct TSrcImgRectifySubject {
  VantorLib::IVantorProject* project = nullptr;
  VantorLib::IVantorSrcImage* source = nullptr;
  uint32_t srcId = 0;
  Pixora::IRasterImage* raster = nullptr;
};

// The frame `source`'s camera wrote (ExifCameraFrame) for a photo of width x height pixels, read from
// the EXIF data of its file through the program's image I/O expert; none without them.
std::optional<TCameraFrame> CameraFrameOfFile(VantorLib::IVantorSrcImage& source, uint32_t width, uint32_t height);

// -- Application messages of the run -----------------------------------------------------------------
inline constexpr uint32_t kMsgRctfNoVertical = 6120;      // detail: too few vertical lines
inline constexpr uint32_t kMsgRctfNoHorizontal = 6121;    // detail: too few horizontal lines
inline constexpr uint32_t kMsgRctfFewLines1 = 6122;       // detail: fewer than 4 usable lines (3 lines)
inline constexpr uint32_t kMsgRctfLinesRefused = 6125;    // "%s": the image's file name
inline constexpr uint32_t kMsgRctfLinesReason = 6126;
inline constexpr uint32_t kMsgRctfLinesFailed = 6127;     // "%s", then 6128 to 6132
inline constexpr uint32_t kMsgRctfPointsRefused = 6133;   // "%s", then 6134 to 6136
inline constexpr uint32_t kMsgRctfPointsFailed = 6137;    // "%s", then 6138 to 6142
inline constexpr uint32_t kMsgRctfPhaseOrientation = 6143;
inline constexpr uint32_t kMsgRctfPhaseRectifying = 6144;
inline constexpr uint32_t kMsgRctfPhaseStoring = 6145;
inline constexpr uint32_t kMsgRctfTooManyPoints = 6146;   // "%d": the most points a computation takes
inline constexpr uint32_t kMsgRctfNoMemory = 6147;
inline constexpr uint32_t kMsgRctfPointsMirrored = 6160; // then 6161 and 6162
inline constexpr uint32_t kMsgRctfExifNotUsed = 6185;    // "%s", then 6186 or 6187, then 6188
inline constexpr uint32_t kMsgRctfExifResized = 6186;
inline constexpr uint32_t kMsgRctfExifNoSensor = 6187;
inline constexpr uint32_t kMsgRctfExifTypeIt = 6188;
inline constexpr uint32_t kMsgRctfNoTypedFocal = 6189;   // "%s", then 6190
inline constexpr uint32_t kMsgRctfInPixels = 6191;       // the status line after a control-point rectification
inline constexpr uint32_t kMsgRctfLevel = 6163;            // lines leaving the proportions open, then 6250 to 6260
inline constexpr uint32_t kMsgRctfFocalContradicted = 6166; // "%s", "%.2f", "%.2f": the option, its and the lines' mm
inline constexpr uint32_t kMsgRctfFocalFromExif = 6167;     // the option of the contradicted focal distance
inline constexpr uint32_t kMsgRctfFocalFromInfo = 6168;
inline constexpr uint32_t kMsgRctfNoRealCamera = 6170;      // then 6171
inline constexpr uint32_t kMsgRctfLinesDisagree = 6172;     // then 6129 to 6131
inline constexpr uint32_t kMsgRctfPointsDisagree = 6173;    // then 6139 to 6141
inline constexpr uint32_t kMsgRctfExifNoLens = 6230;        // "%s", "%.0f": the tags and their 35-mm focal length
inline constexpr uint32_t kMsgRctfExifZoomed = 6231;        // "%.2f": the digital zoom ratio
inline constexpr uint32_t kMsgRctfInfoFocalNotUsed = 6232;  // "%s", then a reason and 6234
inline constexpr uint32_t kMsgRctfInfoFocalNoLens = 6233;   // "%.2f", "%s", "%.0f": mm, the dpi, 35-mm terms
inline constexpr uint32_t kMsgRctfCorrectInfoFocal = 6234;  // "%s" x 3: the menu path, the option, its group
inline constexpr uint32_t kMsgRctfInfoFocalContradicted = 6237; // "%s", "%.2f", "%.0f", "%.0f"
inline constexpr uint32_t kMsgRctfSearchParmsRefused = 6238;    // then 6239
inline constexpr uint32_t kMsgRctfRestoreSearchDefaults = 6239; // "%s": the menu path of the run
inline constexpr uint32_t kMsgRctfLengthsDisagree = 6240;       // "%s", then 6241, 6270 and the length's how
inline constexpr uint32_t kMsgRctfLengthsPair = 6241;           // "%s", "%.3f", "%s", "%.3f", "%.3f"
inline constexpr uint32_t kMsgRctfFocalUnderSearch = 6243;      // "%.4f", "%.1f": the focal and the lowest, mm
inline constexpr uint32_t kMsgRctfFocalUsed = 6250;             // "%.2f", "%.0f", "%s": mm, 35-mm terms, its source
inline constexpr uint32_t kMsgRctfFocalFromExifTags = 6251;     // "%s": the tags
inline constexpr uint32_t kMsgRctfFocalFromImageInfo = 6252;    // the image information
inline constexpr uint32_t kMsgRctfFocalFromEquivalent = 6253;   // the 35-mm equivalent as the whole frame's
inline constexpr uint32_t kMsgRctfWhatFixes = 6254;             // then the remedies not yet taken, one a line
inline constexpr uint32_t kMsgRctfLengthBothAxes = 6255;
inline constexpr uint32_t kMsgRctfLengthHorizontalToo = 6256;
inline constexpr uint32_t kMsgRctfLengthVerticalToo = 6257;
inline constexpr uint32_t kMsgRctfMoreLines = 6258;             // "%d", "%d": the lines of each axis
inline constexpr uint32_t kMsgRctfFocalAndMoreLines = 6259;     // "%d", "%d"
inline constexpr uint32_t kMsgRctfGiveFocal = 6260;
inline constexpr uint32_t kMsgRctfShortestEnd = 6261;           // "%.2f", "%.2f": the window, mm
inline constexpr uint32_t kMsgRctfLongestEnd = 6262;            // "%.2f", "%.2f"
inline constexpr uint32_t kMsgRctfLinesCallFor = 6263;          // "%.2f": the lines' estimate, mm
inline constexpr uint32_t kMsgRctfLowerTheEnd = 6264;           // "%s", "%s", "%s": the menu path, button, field
inline constexpr uint32_t kMsgRctfRaiseTheEnd = 6265;           // "%s", "%s", "%s", "%.0f": ... and the largest mm
inline constexpr uint32_t kMsgRctfWindowCannotWiden = 6266;
inline constexpr uint32_t kMsgRctfOrGiveFocal = 6267;
inline constexpr uint32_t kMsgRctfExifContradicted = 6268;      // "%s", "%s", "%s": the tags, the option, its group
inline constexpr uint32_t kMsgRctfPixelsNotTheFrame = 6269;
inline constexpr uint32_t kMsgRctfLengthsResolution = 6270;     // "%s", "%.0f", "%.0f", "%.1f", "%s"
// 6259, 6260, 6266 and 6267 for a photo whose EXIF data give no focal distance: the image information's alone.
inline constexpr uint32_t kMsgRctfInfoFocalAndMoreLines = 6271; // "%d", "%d"
inline constexpr uint32_t kMsgRctfGiveInfoFocal = 6272;
inline constexpr uint32_t kMsgRctfWindowCannotWidenInfo = 6273;
inline constexpr uint32_t kMsgRctfOrGiveInfoFocal = 6274;
// A rectification that ends without an image: the heading, then why.
inline constexpr uint32_t kMsgRctfNotMade = 8300;          // "%s": the image's file name
inline constexpr uint32_t kMsgRctfLengthOffPlane = 8301;   // "%s", "%.4f": the length's name (8304, 8305), metres
inline constexpr uint32_t kMsgRctfLengthNoScale = 8302;    // "%s", "%.4f"
inline constexpr uint32_t kMsgRctfLengthsUnsound = 8303;
inline constexpr uint32_t kMsgRctfTheLine = 8304;          // "%s": the line's code
inline constexpr uint32_t kMsgRctfThePoints = 8305;        // "%s", "%s": the two control points' codes
inline constexpr uint32_t kMsgRctfCorrectTheLength = 8306; // "%s" x 3: the menu path, the group, the choice
inline constexpr uint32_t kMsgRctfCheckThePoints = 8307;   // "%s": the check box leaving a point out
inline constexpr uint32_t kMsgRctfNotEnoughMemory = 8308;
inline constexpr uint32_t kMsgRctfNothingMade = 8309;
inline constexpr uint32_t kMsgRctfNotStored = 8310;        // "%s", "%s": the image's file name, the project's folder
inline constexpr uint32_t kMsgRctfTooManyLengths = 21200;  // "%d", "%d": the lines with a length, the most one fit takes
inline constexpr uint32_t kMsgRctfLeaveOutLengths = 21201; // "%s" x 3: the menu path, the group, the choice
inline constexpr uint32_t kMsgRctfUseControlPoints = 22200; // "%d", "%s", "%s": the points, the method, its group
inline constexpr uint32_t kMsgRctfFocalHeldForPoints = 22129; // "%.2f", "%.0f", "%s", "%s": mm, 35-mm terms, the option, its group
// A focal distance given that the control points contradict: "%s", "%.2f", "%.2f", "%s", "%s": where it
// came from, its and the points' mm, how well each explains them (pixels); then where it came from.
inline constexpr uint32_t kMsgRctfPointsFocalContradicted = 22720;
inline constexpr uint32_t kMsgRctfPointsFocalOutOfRoom = 23200;    // "%s", 2 x "%.2f", 3 x "%s"
inline constexpr uint32_t kMsgRctfExifContradictedByPoints = 22721;      // "%s" x 3: the tags, the option, its group
inline constexpr uint32_t kMsgRctfExifFocalInPhotoMillimetres = 22724; // "%s" dpi, the focal in mm, both in 35-mm terms
inline constexpr uint32_t kMsgRctfInfoFocalContradictedByPoints = 22722; // "%s", "%.2f", "%.0f", "%.0f"

// The fewest control points an orientation takes.
inline constexpr uint32_t kLeastOrientationPoints = 4;
// Above this many usable control points the pairs of the computation (n (n - 1) / 2 of them) would
// take the search too long to be of use; the run refuses them.
inline constexpr uint32_t kMaxOrientationPoints = 1000;

// -- Orientation ----------------------------------------------------------------------------------------

// The photograph as the orientation computations see it: the optical axis (pixels, rows from the
// bottom), the resolution in dots per inch, below 10 taken as 10, and the size in pixels.
struct TPhotoFrame {
  Fundal::T_POINT2D axis{};
  double dpiX = 10;
  double dpiY = 10;
  uint32_t width = 0;
  uint32_t height = 0;
};
TPhotoFrame PhotoFrameOf(VantorLib::IVantorSrcImage& source, Pixora::IRasterImage& raster);
// A pixel point on the image plane in metres from the optical axis.
Fundal::T_POINT2D PhotoPoint(const TPhotoFrame& frame, const Fundal::T_POINT2D& pixel);
// The larger side of a pixel on the image plane, in metres.
double PixelSize(const TPhotoFrame& frame);

// The line records of one computation and the pointer array the computation reads.
class TRctfCalcLines {
public:
  // Room for `capacity` records; false when memory runs out (nothing held then).
  bool Reserve(std::size_t capacity);
  // A record past the room reserved is not added.
  void Add(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, double angle, double weight);
  uint32_t Count() const { return count_; }
  const VantorLib::TVantorMathCadente& operator[](uint32_t index) const { return records_[index]; }
  VantorLib::TVantorMathCadente** Pointers() const { return pointers_.get(); }

private:
  std::unique_ptr<VantorLib::TVantorMathCadente[]> records_;
  std::unique_ptr<VantorLib::TVantorMathCadente*[]> pointers_;
  std::size_t capacity_ = 0;
  uint32_t count_ = 0;
};

// How the vanishing lines of an image count: usable (not both the angle and the length unknown),
// vertical (the angle within 0.0001 of 0), horizontal (within 0.0001 of pi/2) and free (any other known
// angle); a direction has no sense, so a half turn either way is the same (-pi/2 is horizontal).
// A record that cannot be read stops the count and sets `readError`.
struct TCadentiCount {
  uint32_t usable = 0;
  uint32_t vertical = 0;
  uint32_t horizontal = 0;
  uint32_t free = 0;
  bool readError = false;
};
TCadentiCount CountCadenti(VantorLib::IVantorSrcImage& source);
// Whether lines counted as `count` can give an orientation: two vertical and two horizontal ones.
bool CadentiSuffice(const TCadentiCount& count);
// The refusal box's text for lines counted as `count` of the image file `fileName` (no folder), naming
// the control-point method where the photo has `controlPoints` enough for it (22200); empty when the
// lines suffice.
std::string CadentiRefusal(const TCadentiCount& count, const std::string& fileName, uint32_t controlPoints = 0);

// The control points a computation uses (not flagged as left out), counted; a record that cannot be
// read stops the count and sets `readError`. `mirrored`: their object frame is mirrored against the
// photograph (MirroredObjectFrame).
struct TGCPointCount {
  uint32_t usable = 0;
  bool readError = false;
  bool mirrored = false;
};
TGCPointCount CountGCPoints(VantorLib::IVantorSrcImage& source);
// Whether the points' object X and Y go round the other way than their photo points (x right, y up):
// no camera in front of the object sees them so, and the search would only fail to converge. False
// for fewer than three points or points on or near one line (VantorLib::PointsInALineBand), whose
// turning their clicks' noise decides.
bool MirroredObjectFrame(std::span<const VantorLib::VantorSrcGCPoint> points);
// The refusal box's text: fewer than 4 used points, more than kMaxOrientationPoints, or a mirrored
// object frame (messages 6160 to 6162); empty when the points can be used.
std::string GCPointRefusal(const TGCPointCount& count, const std::string& fileName);

// Every vanishing line with a known angle (in index order) as a line record: its end points on the
// image plane, its angle and its weight. kOutOfMemory when the records cannot be made.
int32_t CadentiLines(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, TRctfCalcLines& lines);
// The most pairs of control points the orientation search judges: every pair of up to 54 points; of
// more, the search's time would grow with the square of their count for no better camera, so it takes
// the pairs a scale fit of this many would take (ScaleFitPairs: long ones in every direction over
// every point).
inline constexpr std::size_t kOrientationPairs = 1431;

// One record for each pair i < j of the control points not left out that ScaleFitPairs chooses for
// kOrientationPairs (every pair, in index order, where they fit): the two photo points on the image
// plane, the azimuth from point i's object X, Y to point j's, the mean of the two weights.
// kOutOfMemory when the records cannot be made.
int32_t PairLines(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, TRctfCalcLines& lines);
// The same over the points `used`.
int32_t PairLines(std::span<const VantorLib::VantorSrcGCPoint> used, const TPhotoFrame& frame, TRctfCalcLines& lines);

// The pairs of `points` whose object distances a rectification gives its scale fit, at most `capacity`,
// each as two indices into `points`, the lower first: every pair i < j in index order where all of
// them fit; otherwise pairs of points opposite each other about the points' centre (in the order of
// their bearings from it), the most nearly opposite first, so that the lengths are long and run in
// every direction over the whole set: every point is in one where they take up to 2 x `capacity`
// points; of more, 2 x `capacity` of them, each in one, spread evenly over the bearings.
std::vector<std::pair<std::size_t, std::size_t>> ScaleFitPairs(std::span<const VantorLib::VantorSrcGCPoint> points,
                                                               std::size_t capacity);

// -- Known lengths of the vanishing lines -------------------------------------------------------------

// The vanishing lines of `source` that carry both a direction and a length (in index order), each with
// its line among the records CadentiLines makes.
std::vector<TLengthOnLine> LengthsOnLines(VantorLib::IVantorSrcImage& source);

// -- The focal distance and the boxes of the search's answers -----------------------------------------

// Where a focal distance given to the search came from.
enum class TFocalSource { kNone, kExif, kInfo };
// The focal distance a run fixed the search at (0 and kNone where it was searched) and, from the EXIF
// data, the tags it comes from.
struct TFocalGiven {
  double metres = 0;
  TFocalSource source = TFocalSource::kNone;
  std::string exifTags;
};

// The computation's search fields: the project's search parameters, with the focal distance fixed by
// the set-up's focal option when it yields one (1: the image file's EXIF focal length in the units of
// `frame`, ExifFocalDistance; 2: the image information's focal distance): smallest max(0.0001, f),
// largest f, step (largest - smallest) 0.05. Where the EXIF data leave the focal distance free (option
// 1, or option 2 on an image whose information holds none), a box says why (6185 to 6188) before the
// focal range of the search parameters is taken. The answer is the focal distance fixed, if any.
TFocalGiven InitRctfCalcParms(VantorLib::IVantorProject& project, VantorLib::IVantorSrcImage& source,
                              const TPhotoFrame& frame, int32_t focalOption, VantorLib::TVantorMathRectifCalcParms& calc);

// What the box of a search's answer names: the answer, the focal distance given, the search's window
// and the focal distance of the camera found (metres), the focal distance the lines call for by
// themselves (0 where none), the photograph, the lines of each axis counted once each (a line drawn
// twice is one), the axes that carry a known length, and whether the photo's pixels differ from the
// frame its EXIF tags describe.
struct TSearchAnswer {
  int32_t code = 0;
  bool onWindowEnd = false; // kFailed: the window held the camera at an end (VantorFocalOnWindowEnd)
  TFocalGiven focal;
  double focalMin = 0, focalMax = 0;
  double found = 0;
  double estimate = 0;
  TPhotoFrame frame;
  uint32_t verticalLines = 0, horizontalLines = 0;
  bool verticalLength = false, horizontalLength = false;
  bool frameChanged = false;
  // The photo's EXIF data hold a focal length that gives no focal distance of it (the run's box says
  // why): the remedies offer the image information's alone.
  bool exifNotUsable = false;
  // A focal distance the control points contradict: how well the camera with it and the one with the
  // focal distance they call for explain them (pixels a coordinate); where they agree with it, how far
  // out of proportion over them the image at it lies against the one at theirs and the room their clicks
  // (`roomNoisePx` a coordinate) leave around that one (0: not weighed so).
  double givenNoisePx = 0, calledForNoisePx = 0;
  double imageApart = 0, imageRoom = 0, roomNoisePx = 0;
};
// The text of the box of a failed search from vanishing lines (`fromLines`) or control points, the
// image file `fileName` (no folder). Lines leaving the proportions open: what was used and the remedies
// not yet taken (a length on each axis the lengths lack, more lines where an axis has fewer than four,
// the focal distance where none was given, from the EXIF data only where they give one). A focal
// distance they contradict: both values, where it
// came from, and a resize or crop only where the pixels differ from the frame the tags describe. A
// window holding the camera at an end: the window, that end and how to widen it (or that it cannot
// widen further there).
std::string SearchFailureText(const TSearchAnswer& answer, bool fromLines, const std::string& fileName);

// Fills `cc` for the calculation mode (0 vanishing lines, 1 control points, 2 and 3 the set-up's
// typed orientation); its valid flag tells success. Refusals and failed searches are shown in a box
// (SearchFailureText), so are known lengths that disagree (CheckLengths) and control points whose
// camera is not right (PointsCameraRefusal). Mode 2 without a typed focal distance (0 or less) asks for
// one in a box. `judged`, where given, receives the control points' verdict on the camera made, which
// says what they fix of the image (PointsCameraStatement; none otherwise).
void ComputeRctfParms(const TSrcImgRectifySubject& subject, int32_t mode, VantorLib::TVantorMathCameraCalibration& cc,
                      std::optional<VantorLib::TRectificationVerdict>* judged = nullptr);

// Whether `rectified` carries control points onto its pixels from a rectification by them.
bool CarriesRectifiedPoints(VantorLib::IVantorRectifiedImage& rectified);

// The verdict the rectification by control points that made `rectified` gave, made again by the same
// judge for an image of a project file that kept none: `source`'s control points used, on its photo
// `photo`, with the focal distance searched or, failing that, given as the image's. kVerdictNoFigure
// where the image carries no points of such a rectification, where they are not the ones the source uses
// now, or where the judge does not make the very camera the image was made with: the points (or the
// photo's optical axis) changed since, and what they fix now is not what made the image. Throws
// std::bad_alloc.
VantorLib::TRectificationVerdict RectificationVerdictAgain(VantorLib::IVantorSrcImage& source, Pixora::IRasterImage& photo,
                                                           VantorLib::IVantorRectifiedImage& rectified);

// What the verdict kept with `rectified` says, judged against what `source` holds now (GroundOf): the
// statement of its figure where its ground is as it was, else why it no longer holds; both empty where
// none is kept or it has no figure. In the language in force.
TRectificationFigure RectificationFigureOf(const VantorLib::TRectificationVerdict* kept, VantorLib::IVantorSrcImage& source);

// -- The run ---------------------------------------------------------------------------------------------

// Where the run's progress window stands, away from the middle of the photograph.
inline constexpr QPoint kRectifyWaitPlace{0, 100};

// The rectifier's progress callback: the open rectification progress window shows `percent`, pending
// events are processed, and the answer is 0 once the window's cancel flag is set (or on an exception,
// after its box), else 1; 1 without a window.
int32_t VantorImgRctfrCB(uint32_t zero, uint32_t percent, void* user);

// What a run did: ran (the set-up ended with OK and no other run was in progress), the rectifier's
// or the storing's answer, and the new rectified image with its window. After a rectification from
// control points the main window's status line says that the image is in pixels until georeferenced.
struct TSrcImgRectifyOutcome {
  bool ran = false;
  int32_t result = -1;
  int64_t cmpId = -1;
  QWidget* window = nullptr;
};
TSrcImgRectifyOutcome RunSrcImgRectification(const TSrcImgRectifySubject& subject);

void DoCmd_RectifyImage(const TSrcImgRectifySubject& subject);

// Makes command 902 of every source-image window run DoCmd_RectifyImage on the window's image, and
// the window refuse to close while a run lasts.
void InstallSrcImgRectification();

} // namespace Vantor
