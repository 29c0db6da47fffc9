// The application messages the program shows, by id, each with the arguments it is filled with. Both
// languages' message files hold every id listed, and a text's conversions take exactly these
// arguments (checked by the tests over the shipped files). A new use of a message adds its row.
#pragma once

#include <cstdint>

namespace Vantor {

inline constexpr uint32_t kMsgStartupWindowHint = 1056; // hint of the start-up window
inline constexpr uint32_t kMsgSelectObjectsFirst = 5378; // an edit of the selection typed with none
inline constexpr uint32_t kMsgGripLeavesNoSize = 7650;   // a grip dropped where its figure loses its size
inline constexpr uint32_t kMsgEditPastLimit = 22500;     // an edit that would take a figure past 1E15
inline constexpr uint32_t kMsgFigurePastLimit = 22501;   // a figure a tool would make past 1E15
inline constexpr uint32_t kMsgSteppedZPastLimit = 23080; // steps of the selection's Z past 1E15: the farthest Z
inline constexpr uint32_t kMsgOffsetLeavesInPlace = 22520; // an offset copy that would lie on its figure
inline constexpr uint32_t kMsgCopyOnItsFigure = 22521;     // a copy whose displacement leaves it on its figure
inline constexpr uint32_t kMsgMoveLeavesInPlace = 23152;   // a move whose displacement leaves the figures in place
// An edit, and a figure a tool would make, with a world point the georeference has no pixel for (beyond
// where a bilinear map is one-to-one).
inline constexpr uint32_t kMsgEditNoPixel = 22832;
inline constexpr uint32_t kMsgFigureNoPixel = 22833;
inline constexpr uint32_t kMsgUnitSquarePixels = 7080;   // the unit of areas in an image's pixels
// A decimal comma, named alike in the dialogs and on the command line: the text to type instead, and
// the text after the number that was not read.
inline constexpr uint32_t kMsgTypePointed = 8203;
inline constexpr uint32_t kMsgCommaNotRead = 8204;
inline constexpr uint32_t kMsgHelpNotOpened = 22400;   // no program opened the help pages: their file
inline constexpr uint32_t kMsgPixelPointOffImage = 22401; // a point typed in pixels far off the image
inline constexpr uint32_t kMsgWorldPointOffImage = 22402; // a point typed in world coordinates far off it
inline constexpr uint32_t kMsgWorldPointPastFold = 22403; // one beyond where the georeference is one-to-one
// A typed command only the other kind of image window offers: its name and the active window's title.
inline constexpr uint32_t kMsgCmdOnRectifiedImages = 22801; // typed in a photograph's window
inline constexpr uint32_t kMsgCmdOnPhotos = 22802;          // typed in a rectified image's window

// `arguments` has one letter per argument in order: 'd' int, 'l' long, 'f' double, 's' text.
struct TAppMessageUse {
  uint32_t id;
  const char* arguments;
};

// The main window's texts besides its localisation table (MainFormTables.h, checked on its own):
// the open dialog's filters and extension, the text toolbar's defaults, the by-layer and by-block
// texts and the line-style names of the object-property lists.
inline constexpr TAppMessageUse kAppMessageUses[] = {
    {kMsgStartupWindowHint, ""},
    // The rectified-image window: units, read-out captions and hints, popup items, caption parts.
    {507, ""}, {5302, ""}, {5303, ""}, {5304, ""}, {5305, ""}, {5306, ""},
    {5307, ""}, {5308, ""}, {5313, ""}, {5314, ""}, {5315, ""}, {5316, ""}, {5317, ""}, {5318, ""}, {5319, ""},
    {5320, ""}, {5321, ""}, {5322, ""}, {5323, ""}, {5324, ""}, {5325, ""}, {5357, ""}, {5358, ""}, {5359, ""},
    // The rectified-image window's offer of the georeferencing to a drawing command without world coordinates.
    {5330, ""}, {5331, ""}, {5332, ""}, {5333, ""},
    // The rectified-image window's hatch refusals: nothing selected, no boundary among the selection.
    {5370, ""}, {5371, ""}, {5372, ""}, {5373, ""}, {5374, ""}, {5375, ""}, {5376, ""}, {5377, ""},
    // An edit of the selection typed while nothing is selected.
    {kMsgSelectObjectsFirst, ""},
    // A text tool's cycle without words.
    {5379, ""},
    // A grip dropped where its figure would lose its size.
    {kMsgGripLeavesNoSize, ""},
    // A point typed in pixels far off the image: the point, how far off, the image's width and height.
    {kMsgPixelPointOffImage, "ssdd"},
    // The same of a point typed in world coordinates, whose pixel lies so far off; one that lies beyond
    // where the image's georeference is one-to-one: the point.
    {kMsgWorldPointOffImage, "ssdd"}, {kMsgWorldPointPastFold, "s"},
    // An edit of the selection refused: it would take a figure past the largest coordinate; a figure a
    // tool would make there.
    {kMsgEditPastLimit, ""}, {kMsgFigurePastLimit, ""},
    // An offset copy not made, and copies not made: they would lie on their figures.
    {kMsgOffsetLeavesInPlace, ""}, {kMsgCopyOnItsFigure, ""}, {kMsgMoveLeavesInPlace, ""},
    // An edit, and a figure a tool would make, refused for a world point without a pixel.
    {kMsgEditNoPixel, ""}, {kMsgFigureNoPixel, ""},
    // The code prefixes of new control points, known and computed measures; of a photograph's new
    // vanishing lines and control points.
    {5501, ""}, {5502, ""}, {5503, ""}, {6500, ""}, {6501, ""},
    // A new computed measure echoed on the command line: its code, length and unit.
    {5504, "sfs"},
    // Quarter turns and crops of an image window's raster.
    {6200, ""}, {6201, ""}, {6202, ""}, {6203, "d"}, {6204, ""}, {6205, ""}, {6206, ""}, {6207, ""},
    {6208, ""}, {6209, ""}, {6211, ""}, {6212, ""}, {6213, "s"},
    {7001, ""}, {7002, ""}, {7006, ""}, {7007, ""}, {7010, ""}, {7011, ""}, {7012, ""}, {7013, ""},
    {1484, ""}, {1485, ""}, {15011, ""}, {15012, ""}, {15013, ""}, {15014, ""}, {15015, ""},
    // The main window's commands and the project window's close question.
    {4463, ""}, {4464, ""}, {7014, ""}, {7015, "s"}, {7016, ""}, {7017, ""}, {7018, ""}, {7019, "s"},
    {7020, ""}, {7021, ""}, {7022, "s"}, {7023, ""}, {7024, ""}, {7025, "s"}, {7026, ""}, {7027, ""},
    {7028, ""}, {7029, "s"}, {7030, ""}, {7035, "s"}, {kMsgHelpNotOpened, "s"},
    // A typed command that cannot run now, and why: its name (and the active window's title).
    {7040, "s"}, {7041, "s"}, {7042, "ss"},
    // Dialog buttons and units shared by the dialogs.
    {500, ""}, {501, ""}, {512, ""}, {601, ""},
    // The range every refusal of a typed number ends with, and the note on numbers too near 0.
    {513, "ss"}, {514, "s"},
    // Why a typed number is refused: not a number, nothing typed, out of range, a decimal comma (the
    // text to type, or what was not read), text after the number.
    {8200, "s"}, {8201, ""}, {8202, "s"}, {8203, "s"}, {8204, "s"}, {8205, "s"},
    // The colour selection dialog.
    {17000, ""}, {17001, ""}, {17002, ""}, {17003, ""}, {17004, ""}, {17005, ""}, {17006, ""}, {17007, ""},
    {17008, ""}, {17009, ""}, {17010, ""}, {17011, ""}, {17012, ""}, {17013, ""}, {17014, ""}, {17015, ""},
    {17016, ""}, {17017, ""}, {17018, ""}, {17019, ""},
    // The layers dialog.
    {8100, ""}, {8103, ""}, {8104, ""}, {8105, ""}, {8108, ""}, {8109, ""}, {8110, ""}, {8111, ""},
    {8112, ""}, {8113, ""}, {8114, ""}, {8115, ""}, {8116, "d"}, {8117, "d"}, {8118, ""}, {8119, "d"},
    {8120, ""}, {8121, ""}, {8122, ""}, {8123, ""}, {8125, ""}, {8126, ""}, {8127, ""}, {8128, ""},
    {8129, ""}, {8131, ""}, {8132, ""}, {8133, ""}, {8134, ""}, {8135, ""}, {8136, ""},
    // The hatch set-up dialog.
    {17100, ""}, {17101, ""}, {17102, ""}, {17103, ""}, {17104, ""}, {17105, ""}, {17106, ""}, {17107, ""},
    {17108, ""}, {17109, ""}, {17110, ""}, {17111, ""}, {17112, ""}, {17113, ""}, {17114, ""}, {17115, ""},
    {17116, ""}, {17117, ""}, {17118, ""}, {17119, ""}, {17120, ""}, {17121, ""}, {17122, ""}, {17123, ""},
    {17128, ""}, {17129, ""}, {17130, ""}, {17131, ""},
    // Its refusal of a scale: the scales the chosen pattern is drawn at and why, or that it is drawn at none.
    {7061, "ss"}, {7062, ""}, {7063, ""},
    // The record dialogs: rectification set-up and parameters, Z and elevation, progress windows,
    // vanishing lines and control points, with the buttons and units they share.
    {511, ""}, {600, ""}, {603, ""}, {605, ""}, {17350, ""}, {17351, ""},
    {17352, ""}, {17353, ""}, {17354, ""}, {17355, ""}, {17356, ""}, {17357, ""}, {17358, ""}, {17359, ""},
    {17360, ""}, {17361, ""}, {17362, ""}, {17367, ""}, {17368, ""}, {17369, ""}, {17373, ""}, {17374, ""},
    {17375, ""}, {17376, ""}, {17377, ""}, {17378, ""}, {17379, ""}, {17380, ""}, {5800, "s"}, {5801, ""},
    {5802, ""}, {5803, ""}, {5804, ""}, {5805, ""}, {5806, ""}, {5807, ""}, {5808, ""}, {5809, ""}, {5810, ""},
    {5812, ""}, {5813, ""}, {5814, ""}, {5815, ""}, {5700, ""}, {5701, ""}, {5702, ""}, {5703, ""}, {5704, ""},
    {5705, ""}, {5706, ""}, {5707, ""}, {5708, ""}, {5709, ""}, {5710, ""}, {5711, ""}, {5712, ""}, {5713, ""},
    {5714, ""}, {5715, ""}, {5716, ""}, {5717, "f"}, {5718, ""}, {5719, "f"}, {5720, ""}, {5721, "ff"},
    {5722, ""}, {5723, "f"}, {5724, ""}, {5725, ""}, {5726, ""}, {5727, ""}, {5728, ""}, {5729, ""}, {1500, ""},
    {1501, ""}, {1502, ""}, {1503, ""}, {1504, ""}, {1505, ""}, {1506, ""}, {1507, ""}, {1508, ""}, {1509, ""},
    {1510, ""}, {1511, ""}, {1512, ""}, {1513, "f"}, {5900, ""}, {5901, ""}, {4400, ""}, {4401, ""}, {1300, ""},
    {1301, ""}, {1302, ""}, {1303, ""}, {1304, ""}, {1305, ""}, {1306, ""}, {1307, ""}, {1308, ""}, {1309, ""},
    {1310, ""}, {1311, ""}, {1312, ""}, {1313, ""}, {1314, ""}, {1315, ""}, {1316, ""}, {1317, ""}, {1318, ""},
    {1319, ""}, {1320, ""}, {1330, ""}, {1331, ""}, {1332, ""}, {1333, ""}, {1334, ""}, {1335, ""}, {1336, ""},
    {1337, ""}, {1338, ""}, {1339, ""}, {1340, ""}, {1341, ""}, {1600, ""}, {1601, ""}, {1602, ""}, {1603, ""},
    {1604, ""}, {1605, ""}, {1606, ""}, {1607, ""}, {1608, ""}, {1609, ""}, {1610, ""}, {1611, ""}, {1612, ""},
    {1613, ""}, {1614, ""}, {1615, ""}, {1616, ""}, {1617, ""}, {1618, ""}, {1619, ""}, {1620, ""}, {1621, ""},
    {1622, ""}, {1623, ""}, {1624, ""}, {5200, ""}, {5201, ""}, {5202, ""}, {5203, ""}, {5204, ""}, {5205, ""},
    {5206, ""}, {5207, ""}, {5208, ""}, {5209, ""}, {5210, ""}, {5211, ""}, {5212, ""}, {5213, ""}, {5214, ""},
    {5215, ""}, {5216, ""}, {5217, ""}, {5218, ""}, {5219, ""}, {5220, ""}, {5221, ""},
    // The project window: tree and caption, adding, removing, scanning and saving images, saving the
    // project.
    {4451, ""}, {4452, ""}, {4456, ""}, {4457, "ss"}, {4458, "s"}, {8404, "ss"}, {8405, "ss"}, {8406, "ss"}, {21500, "ss"}, {21501, "sss"}, {21502, "ss"}, {21503, "s"}, {21504, "ss"}, {21505, "ss"}, {21506, ""}, {21507, "s"}, {21508, "d"}, {21520, "ss"}, {21521, "s"}, {4459, ""}, {4460, ""}, {4453, "dsd"}, {4454, ""}, {4455, "d"}, {4462, ""}, {4465, ""}, {4466, ""},
    {4467, ""}, {4468, ""}, {4469, ""}, {4470, ""}, {4471, "s"}, {4472, "s"}, {4473, ""}, {4474, ""},
    {4475, "s"}, {4476, ""}, {4477, ""}, {4478, ""}, {4479, ""}, {4480, "s"}, {4481, ""}, {4482, ""},
    {4483, ""}, {4484, ""}, {4485, ""}, {4486, ""}, {4487, ""}, {4488, ""}, {4489, ""}, {4490, ""},
    {4491, ""}, {4492, ""}, {4493, ""}, {4494, ""}, {4498, ""}, {4499, ""}, {4500, ""}, {4501, "s"}, {4502, ""}, {4503, "s"}, {4511, ""}, {4512, ""}, {4513, ""},
    // Why a file could not be written: its disk is full; the save's remedy.
    {4515, "s"}, {4516, ""},
    // A project file changed on disk since it was opened or saved: its name and last write, the question;
    // why a backup copy could not be made: no name of its own, its name taken by a folder, a copy that
    // needs room.
    {4600, "ss"}, {4601, ""}, {4602, ""}, {4603, ""}, {4604, ""}, {4605, ""},
    // The vector export; the vectors it left out, each with its reason.
    {4505, ""}, {4506, ""}, {4507, ""}, {4514, ""}, {7050, "d"}, {7051, "ssffs"}, {7052, "d"}, {7053, ""},
    {7054, ""}, {7055, ""}, {7056, ""}, {7057, ""}, {7058, ""}, {7059, ""}, {7060, ""},
    // The remedy of an export that could not write its file: protected, its folder protected, disk full.
    {7064, ""}, {7065, ""}, {7066, ""},
    // The window of a long export: caption, taking in the figures, writing the file (status caption 4524).
    {7077, ""}, {7078, "s"}, {7079, "s"},
    {4550, ""}, {4551, ""}, {4570, ""}, {4571, ""}, {11000, "s"}, {11001, ""}, {11002, ""},
    // A damaged image file, with the size its header declares (the add box, the open box); the window of
    // an image that is long to open: caption, status caption, its phases (reading the file, loading the
    // drawing of its window, showing the window).
    {4521, "dd"}, {4522, "dd"}, {4523, ""}, {4524, ""}, {4525, "s"}, {4526, "s"}, {4527, "s"},
    // The window of an addition of images: caption, reading and copying a file (status caption 4524).
    {8500, ""}, {8501, "sdd"}, {8502, "sdd"},
    // A chosen image file whose header reads but whose data do not (the add box, between 11000 and 11002).
    {21700, ""},
    // The window of a save of the project that takes long: caption, writing the file, the disk taking it,
    // reading the file it replaces to tell whether another program saved over it.
    {21701, ""}, {21702, "s"}, {21703, "s"}, {21710, "s"},
    // The save's backup copy where the disk gives the file no second name (the save's window).
    {22301, "s"},
    // The window of the opening's search for photos moved beside the project: caption, the photo looked for.
    {22302, ""}, {22303, "sdd"},
    // The opening's note: the records it leaves to the box's details, its count by kind (the kinds left
    // out, a kind and its count, the kinds kept with numbers reset), the photos not found (at the path
    // named nor beside the project; where to put them; not looked for; with no folder to look in), and
    // the kinds of record it counts.
    {22300, "d"}, {22620, "s"}, {22621, "sd"}, {22638, "s"}, {22622, "ss"}, {22623, ""}, {22624, "s"},
    {22625, "s"},
    {22631, ""}, {22632, ""}, {22633, ""}, {22634, ""}, {22635, ""}, {22636, ""}, {22637, ""},
    // The box of a photo not found as its window opens: where to put it (its path and the project's
    // folder's file of its name; its path alone).
    {22626, "ss"}, {22627, "s"},
    // A project file to open that is not there: its whole path.
    {22628, "s"},
    // The question before a language switch closes the image windows: the language's name, the windows open.
    {22800, "sd"},
    // A typed command that only the other kind of image window offers: its name, the active window's title.
    {kMsgCmdOnRectifiedImages, "ss"}, {kMsgCmdOnPhotos, "ss"},
    // A georeference the opening leaves out as not the map of its drawing: how far it puts the figures
    // and every control point used (metres); an orientation past 1E15 (the image); a file to read that
    // is no regular file (in the add box between 11000 and 11002; a line of the opening boxes).
    {22830, "s"}, {22831, "ss"}, {22837, "s"}, {22835, ""}, {22836, ""},
    // The opening's note: a scaling left out as not the one its known measures fix (how far it and they
    // measure them), a framing whose control points fix no map and lie farther than they lie apart; settings given their defaults (the search parameters' fields by their dialog's labels,
    // a layer's line-style value, an acquisition profile's values); a file cut short in its
    // thumbnails (heading, made again, not made); the kinds of those lines; a refused project's backup.
    {22960, "ss"}, {22961, "s"}, {22962, "ss"}, {22963, "ss"}, {22964, ""}, {22965, "d"}, {22966, "d"},
    {22967, ""}, {22968, ""}, {22969, ""}, {22970, "s"}, {22971, "ss"},
    // The opening's note: a record kept with numbers reset (image, code, [kind,] the numbers), an
    // orientation's numbers reset (image, the numbers); the names of those numbers; the remedies of
    // numbers reset and of records left out (the backup that keeps them); a file cut in its end record.
    {23100, "sss"}, {23101, "sss"}, {23102, "ssss"}, {23103, "sss"}, {23104, "ss"}, {23105, "ss"},
    {23106, ""}, {23107, ""}, {23108, ""}, {23109, ""}, {23110, ""}, {23111, ""}, {23112, ""},
    {23113, ""}, {23114, ""}, {23115, ""}, {23116, ""}, {23117, ""}, {23118, ""}, {23119, ""},
    {23120, ""}, {23121, "s"}, {23122, ""}, {23123, ""}, {23124, ""},
    // A control point's X and Y typed far from where the georeference puts its pixel: how far, that
    // place, the image's size.
    {22834, "sss"},
    // Why the command line refused a typed number (the number), or a line too long (its length, the most).
    {4517, "s"}, {4518, "s"}, {4519, "s"}, {4520, "dd"},
    // The EXIF tree of the image information dialog.
    {3200, ""}, {3201, ""}, {3202, ""}, {3203, ""}, {3204, ""}, {3205, ""}, {3206, ""}, {3300, ""}, {3301, ""},
    {3302, ""}, {3303, ""}, {3304, ""}, {3305, ""}, {3306, ""}, {3307, ""}, {3308, ""}, {3309, ""}, {3310, ""},
    {3311, ""}, {3312, ""}, {3313, ""}, {3314, ""}, {3315, ""}, {3316, ""}, {3317, ""}, {3318, ""}, {3319, ""},
    {3320, ""}, {3321, ""}, {3322, ""}, {3323, ""}, {3324, ""}, {3325, ""}, {3326, ""}, {3327, ""}, {3328, ""},
    {3329, ""}, {3330, ""}, {3331, ""}, {3332, ""}, {3333, ""}, {3334, ""}, {3335, ""}, {3336, ""}, {3337, ""},
    {3338, ""}, {3339, ""}, {3340, ""}, {3341, ""}, {3342, ""}, {3343, ""}, {3344, ""}, {3345, ""}, {3346, ""},
    {3347, ""}, {3348, ""}, {3349, ""}, {3350, ""}, {3351, ""}, {3352, ""}, {3353, ""}, {3354, ""}, {3355, ""},
    {3356, "l"}, {3357, ""}, {3358, ""}, {3359, ""}, {3360, ""}, {3361, ""}, {3362, ""}, {3363, ""}, {3364, ""},
    {3365, ""}, {3366, ""}, {3367, ""}, {3368, ""}, {3369, ""}, {3370, ""}, {3371, ""}, {3372, ""}, {3373, ""},
    {3374, ""}, {3375, ""}, {3376, ""}, {3377, ""}, {3378, ""}, {3379, ""}, {3380, ""}, {3381, ""}, {3382, ""},
    {3383, ""}, {3384, ""}, {3385, ""}, {3386, ""}, {3387, ""}, {3388, ""}, {3389, ""}, {3390, ""}, {3391, ""},
    {3392, ""}, {3393, ""}, {3394, ""}, {3395, ""}, {3396, ""}, {3397, ""}, {3398, ""}, {3399, ""}, {3400, ""},
    {3401, ""}, {3402, ""}, {3403, ""}, {3404, ""}, {3405, ""}, {3406, ""}, {3407, ""}, {3408, ""}, {3409, ""},
    {3410, ""}, {3411, ""}, {3412, ""}, {3413, ""}, {3414, ""}, {3415, ""}, {3416, ""}, {3417, ""}, {3418, ""},
    {3419, ""}, {3420, ""}, {3421, ""}, {3422, ""}, {3423, ""}, {3424, ""}, {3425, ""}, {3426, ""}, {3427, ""},
    {3428, ""}, {3429, ""}, {3430, ""}, {3431, ""}, {3432, ""}, {3433, ""}, {3434, ""}, {3435, ""}, {3436, ""},
    {3437, ""}, {3438, ""}, {3439, ""}, {3440, ""}, {3441, ""}, {3442, ""}, {3443, ""}, {3444, ""}, {3445, ""},
    {3446, ""}, {3447, ""}, {3448, ""}, {3449, ""}, {3450, ""}, {3451, ""}, {3452, ""}, {3453, ""}, {3454, ""},
    {3455, ""}, {3456, ""}, {3457, ""}, {3458, ""}, {3459, ""}, {3460, ""}, {3461, ""}, {3462, ""}, {3463, ""},
    {3464, ""}, {3465, ""}, {3466, ""}, {3467, ""}, {3468, ""}, {3469, ""}, {3470, ""}, {3471, ""}, {3472, ""},
    {3473, "l"}, {3474, ""}, {3475, ""}, {3476, ""}, {3477, ""}, {3478, ""}, {3479, ""}, {3480, ""}, {3481, ""},
    {3482, ""}, {3483, ""}, {3484, ""}, {3485, ""}, {3486, ""}, {3487, ""}, {3888, ""}, {3489, ""}, {3490, ""},
    {3491, ""}, {3492, ""}, {3493, ""}, {3494, ""}, {3495, ""}, {3496, ""}, {3497, ""}, {3498, ""}, {3499, ""},
    {3500, ""}, {3501, ""}, {3502, ""}, {3503, ""}, {3504, ""}, {3505, ""}, {3506, ""}, {3507, ""}, {3508, ""},
    {3509, ""}, {3510, ""}, {3511, ""}, {3512, ""}, {3513, ""}, {3514, ""}, {3515, ""}, {3516, ""}, {3517, ""},
    {3518, ""}, {3519, ""}, {3520, ""}, {3521, ""}, {3522, ""}, {3523, ""}, {3524, ""}, {3525, ""}, {3526, ""},
    {3527, ""}, {3528, ""}, {3529, ""}, {3530, ""}, {3531, ""}, {3532, ""}, {3533, ""}, {3534, ""}, {3535, ""},
    {3536, ""}, {3537, ""}, {3538, ""}, {3539, ""}, {3540, "l"}, {3541, ""}, {3542, ""}, {3543, "l"},
    // The image information dialog.
    {508, ""}, {509, ""}, {608, ""}, {3000, ""}, {3001, ""}, {3002, ""}, {3003, ""},
    {3004, ""}, {3005, ""}, {3006, ""}, {3007, ""}, {3020, ""}, {3021, ""}, {3022, ""}, {3023, ""}, {3024, ""},
    {3025, ""}, {3026, ""}, {3027, ""}, {3028, ""}, {3029, ""}, {3030, ""}, {3031, ""}, {3032, ""}, {3033, ""},
    {3034, ""}, {3040, ""}, {3041, ""}, {3042, ""}, {3043, ""}, {3044, ""}, {3045, ""}, {3046, ""},
    {3047, "ll"}, {3048, "ll"}, {3049, "sl"}, {3050, "sl"}, {3051, ""}, {3060, ""}, {3080, ""}, {3081, ""},
    {3082, ""}, {3083, ""}, {3084, ""}, {3085, "f"}, {3086, "f"}, {3087, "f"}, {3088, "f"}, {3089, ""},
    // The measure dialogs.
    {5100, ""}, {5101, ""}, {5102, ""}, {5103, ""}, {5104, ""}, {5105, ""}, {5106, ""}, {5107, ""},
    {5108, ""}, {5109, ""}, {5110, ""}, {5111, ""}, {5112, ""}, {5113, ""}, {5114, ""}, {5115, ""}, {5116, ""},
    {5117, ""}, {5118, ""}, {5119, ""}, {5120, ""}, {5600, ""}, {5601, ""}, {5602, ""}, {5603, ""}, {5604, ""},
    {5605, ""}, {5606, ""}, {5607, ""}, {5608, ""}, {5609, ""}, {5610, ""}, {5611, ""}, {5612, ""}, {5613, ""},
    {5614, ""}, {5615, ""}, {5616, ""}, {5617, ""}, {5618, ""}, {5619, ""}, {5620, ""}, {5621, ""}, {5622, ""},
    {5623, ""}, {5624, ""},
    // The print dialog and the refusal of a print at a scale.
    {10000, ""}, {10001, ""}, {10002, ""}, {10003, ""}, {10004, ""}, {10005, ""}, {10006, ""}, {10007, ""},
    {10008, ""}, {10009, ""}, {10010, ""}, {10011, ""}, {10012, ""}, {10013, ""}, {10014, ""}, {10015, ""},
    {10016, ""}, {10017, ""}, {10150, ""}, {10151, ""}, {10152, ""}, {10153, ""},
    // A print of many pages asked about; its progress window; a print that could not be written.
    {7600, "ddd"}, {7601, "s"}, {7602, ""}, {7603, ""}, {7604, ""}, {7605, "dd"}, {7606, ""}, {7607, "s"},
    {7608, ""}, {7609, ""}, {7610, ""}, {7611, ""},
    // A print scale refused for what it gives on paper.
    {7612, "s"}, {7613, "sss"}, {7614, "sssss"}, {7615, "ss"}, {7616, ""},
    // The print dialog's printer field: a print to a file, no printer.
    {7617, "s"}, {7618, ""},
    // The georeferencing wizard.
    {502, ""}, {503, ""}, {504, ""}, {505, ""}, {602, ""}, {604, ""}, {1700, ""}, {1701, ""}, {1702, ""},
    {1703, ""}, {1704, ""}, {1705, ""}, {1707, ""}, {1708, ""}, {1709, ""}, {1710, ""}, {1711, ""}, {1713, ""},
    {1714, ""}, {1800, ""}, {1801, ""}, {1802, ""}, {1803, ""}, {1804, ""}, {1805, ""}, {1806, ""}, {1807, ""},
    {1808, ""}, {1809, ""}, {1810, ""}, {1900, ""}, {1901, ""}, {1902, ""}, {1903, ""}, {1904, ""}, {1905, ""},
    {1906, ""}, {1907, ""}, {1908, ""}, {1909, ""}, {1910, ""}, {1911, ""}, {1912, ""}, {1913, ""}, {1914, ""},
    {1915, ""}, {1916, ""}, {2000, ""}, {2001, ""}, {2002, ""}, {2003, ""}, {2004, ""}, {2005, ""}, {2006, ""},
    {2100, ""}, {2101, ""}, {2102, ""}, {2103, ""}, {2104, ""}, {2105, ""}, {2106, ""}, {2107, ""}, {2108, ""},
    {2109, ""}, {2110, ""}, {2111, ""}, {2112, ""}, {2200, ""}, {2201, ""}, {2202, ""}, {2203, ""}, {2204, ""},
    {2205, ""}, {2206, ""}, {2207, ""}, {2300, ""}, {2301, ""}, {2302, ""}, {2303, ""}, {2304, ""}, {2305, ""},
    {2306, ""}, {2307, ""}, {2308, ""}, {2309, ""}, {2310, ""}, {2311, ""}, {2312, ""}, {2313, ""},
    {8400, ""}, {8401, ""}, {8402, ""}, {8403, ""}, {2700, ""}, {2701, ""}, {2702, ""}, {2703, ""}, {2704, ""},
    {2705, ""}, {2706, ""},
    // The mosaic set-up wizard and the mosaic command.
    {510, ""}, {4100, ""}, {4150, ""}, {4151, ""}, {4152, ""}, {4153, ""}, {4154, ""}, {4155, ""}, {4156, ""},
    {4157, ""}, {4158, ""}, {4159, ""}, {4160, ""}, {4161, ""}, {4162, ""}, {4163, ""}, {4164, ""}, {4165, ""},
    {4166, ""}, {4167, ""}, {4168, ""}, {4200, ""}, {4201, ""}, {4202, ""}, {4203, ""}, {4204, ""}, {4205, ""},
    {4206, ""}, {4207, ""}, {4208, ""}, {4209, ""}, {4210, ""}, {4211, ""}, {4212, ""}, {4213, ""}, {4214, ""},
    {4215, ""}, {4216, ""}, {4217, ""}, {4250, ""}, {4251, ""}, {4252, ""}, {4253, ""}, {4254, ""}, {4255, ""},
    {4256, ""}, {4257, ""}, {4258, ""}, {4259, ""}, {4300, ""}, {4301, ""}, {4302, ""}, {4303, ""}, {4304, ""},
    {4305, ""}, {4306, ""}, {4307, ""}, {4308, ""}, {4309, ""}, {4310, ""}, {4311, ""}, {4312, ""}, {4313, ""},
    {4314, ""}, {4315, ""}, {4316, ""}, {4317, ""}, {4318, ""}, {4319, ""}, {4320, ""}, {4321, ""}, {4322, ""},
    {4323, ""}, {4324, ""}, {4325, ""}, {4326, ""}, {4327, ""}, {4328, ""}, {4329, ""}, {4330, ""}, {4332, ""},
    {4333, ""}, {4334, ""}, {4335, ""}, {4350, ""}, {4351, ""}, {4352, ""}, {4353, ""}, {4354, ""}, {4355, "d"},
    {4356, ""}, {4357, "d"}, {4358, ""}, {4359, ""}, {4360, ""}, {4361, ""}, {4362, ""}, {4363, ""}, {4495, ""},
    {4496, ""}, {4497, ""},
    // The mosaic wizard's transparency row and the hints of its buttons between the lists.
    {8800, ""}, {8801, ""}, {8802, ""}, {8803, ""}, {8804, ""}, {8805, ""}, {8806, ""},
    // The scanner's options dialog: the options' names and the usual scan modes.
    {8807, ""}, {8808, ""}, {8809, ""}, {8810, ""}, {8811, ""}, {8812, ""}, {8813, ""}, {8814, ""}, {8815, ""},
    {8816, ""},
    // The rectification run: an EXIF focal length not used, typed framing without a focal distance, the
    // image in pixels after a control-point rectification.
    {6185, "s"}, {6186, ""}, {6187, ""}, {6188, ""}, {6189, "s"}, {6190, ""}, {6191, ""},
    // The orientation and rectification run of a source image.
    {6120, ""}, {6121, ""}, {6122, ""}, {6123, ""}, {6124, ""}, {6125, "s"}, {6126, ""}, {6127, "s"},
    {6128, ""}, {6129, ""}, {6130, ""}, {6131, ""}, {6132, ""}, {6133, "s"}, {6134, ""}, {6135, ""},
    {6136, ""}, {6137, "s"}, {6138, ""}, {6139, ""}, {6140, ""}, {6141, ""}, {6142, ""}, {6143, ""},
    {6144, ""}, {6145, ""}, {6146, "d"}, {6147, ""}, {6160, ""}, {6161, ""},
    {6162, ""},
    {6163, ""}, {6166, "sff"}, {6167, ""}, {6168, ""}, {6170, ""},
    {6171, ""}, {6172, ""}, {6173, ""},
    // The focal distance a run takes from the image, refused with its reason; a line's real length and
    // where a known measure goes; the search parameters the search refuses; disagreeing known lengths.
    {6230, "sf"}, {6231, "f"}, {6232, "s"}, {6233, "fsf"}, {6234, "sss"}, {6235, "sss"}, {6236, "s"},
    {6237, "sfff"}, {6238, ""}, {6239, "sss"}, {6240, "s"}, {6241, "sfsff"}, {6243, "ff"},
    // The image information's focal distance: its unit, its 35-mm equivalent and its hint.
    {6244, "s"}, {6245, "f"}, {6246, ""},
    // The boxes of the search's answers: the focal distance used and where it came from, the remedies
    // not yet taken, the window's end and how to widen it, a contradicted EXIF focal distance, a photo
    // whose pixels are not its tags' frame, and how far apart lengths on lines this short can be told.
    {6250, "ffs"}, {6251, "s"}, {6252, ""}, {6253, ""}, {6254, ""}, {6255, ""}, {6256, ""}, {6257, ""},
    {6258, "dd"}, {6259, "dd"}, {6260, ""}, {6261, "ff"}, {6262, "ff"}, {6263, "f"}, {6264, "sss"},
    {6265, "sssf"}, {6266, ""}, {6267, ""}, {6268, "sss"}, {6269, ""}, {6270, "sfffs"},
    // The remedies offering the image information's focal distance alone, where the EXIF data give none.
    {6271, "dd"}, {6272, ""}, {6273, ""}, {6274, ""},
    // Commands and runs that end without doing what was asked: a rectification, its known length and
    // the remedy, storing it; the mosaic's images that cannot be joined and its other failures; a pixel
    // that holds a control point; known measures that contradict each other; a photo not found.
    {8300, "s"}, {8301, "sf"}, {8302, "sf"}, {8303, ""}, {8304, "s"}, {8305, "ss"}, {8306, "sss"}, {8307, "s"},
    {8308, ""}, {8309, ""}, {8310, "ss"}, {8311, "s"}, {8312, "s"}, {8320, ""}, {8321, "d"}, {8322, "sds"}, {8323, ""}, {8324, "d"},
    {8325, ""}, {8326, ""}, {8327, ""}, {8328, "s"}, {8330, "ffs"}, {8341, "s"}, {8350, "s"},
    {8360, ""}, {8361, ""}, {8362, "s"},
    // Points that do not fix a framing or a mosaic's placement: points that fix none, a bilinear bend
    // left free, too many points; shared codes of two images on a line and the remedy, a pair whose
    // shared points fix no placement.
    {21301, "s"}, {21302, ""}, {21303, ""}, {21304, "sss"}, {21305, ""}, {21306, ""},
    // A framing's points: they disagree, one point's residuals, the largest residuals' heading, few
    // checks and how far a click carries, the points used and how far a click carries, a lone point off
    // the line of the others, a mirrored map.
    {22000, ""}, {22001, "sss"}, {22002, ""}, {22003, "ds"}, {22004, "sss"}, {22005, "ss"}, {22006, ""},
    // How far a click carries a framing with checks to spare; the scale each axis gets from known measures.
    {22007, "s"}, {22008, "sss"},
    // Points in part of the image that fix a framing only near them: the reason, the points used with how
    // far it could lie off (pixels, per cent, the most per cent taken); accepted, how far it may lie off.
    {22754, ""}, {22755, "ssss"}, {22756, "ss"},
    // A framing by points a rectification carried (their noise and reach over their region, the
    // rectification's figure, no check of their own); a loose framing's reach over the points and the
    // remedies; points past the table left out; a point slipped within the noise allowed, and its figures.
    {23250, "sss"}, {23251, "s"}, {23252, "d"}, {23253, "ssss"}, {23254, "ddds"}, {23255, ""}, {23256, "sss"},
    // The end of a list of points left out past the table that the page has no room to name whole.
    {23260, "d"},
    // The rectification's figure no longer holds: a point it used moved, given other coordinates, deleted
    // or left out; the photo's optical axis or focal distance changed.
    {23270, "s"}, {23271, "s"}, {23272, "s"}, {23273, ""},
    // A mosaic's images placed by one scale where their shared codes fix no more: shared codes too close
    // together even for one scale and the remedy, how each image is placed (two scales, one where the
    // codes fix no more, one as chosen, not joined) under its heading, and the component's refusal.
    {22100, "sss"}, {22101, ""}, {22102, "ss"}, {22103, "ss"}, {22104, "ss"}, {22105, "s"}, {22106, ""}, {22107, ""},
    // What a mosaic's links leave: the remedy where the overlap could hold codes fixing two scales, and
    // where it is too narrow; the miss of one scale on tiles of unequal scales; one code's residuals on
    // either image, and the remedy for codes that disagree.
    {22120, ""}, {22121, ""}, {22122, "ss"}, {22126, "sss"}, {22127, ""},
    // A pair whose shared codes fix its placement only near them (the images, the codes, how far it could
    // lie off in pixels and per cent, the most per cent taken, the images again) and the remedy; how far
    // an image may lie off at its far corners (pixels, per cent); few checks; shared codes that disagree
    // beyond the clicks on two images (the images, the codes, the images again); a code among them that
    // the others tell slipped (the images, the codes, the code, the others' least noise, the images again).
    {22750, "ssssssss"}, {22751, ""}, {22752, "ss"}, {22753, "d"}, {22757, "sssss"}, {22758, "ss"}, {22759, "sssss"},
    {22810, "sssssss"},
    // An image placed by one scale, two asked, whose codes would fix two but show no second scale (the
    // image, the one it is placed on); a pair whose codes show two scales but do not fix them (the
    // images, the codes).
    {22820, "ss"}, {22821, "sss"},
    // Three shared codes that by one scale lie beyond the clicks, which they cannot tell a difference of
    // scales from a slip by (the images, the codes), and the remedy; an image placed by one scale on such
    // codes (the image, the one it is placed on); a reach that counts scales its codes cannot show, up to
    // the per cent given.
    {23300, "sss"}, {23301, ""}, {23302, "ss"}, {23303, "s"},
    // Shared codes of which one alone turns and scales one image on the other, the others too close
    // together to check it (the images, the codes, that code).
    {23310, "ssss"},
    // Control points that do not fix the camera of a rectification by control points: those on a line
    // and the one alone off it, or all of them on or near a line; the remedies for a lone point and for
    // a crowd; all of them crowded; the remedy for all on a line. Points no camera explains: the noise
    // allowed, the heading of the points that disagree most, a crop's optical axis (the command, the menu
    // path), the focal distance held.
    {22110, "ss"}, {22111, "s"}, {22114, ""}, {22115, ""}, {22116, "s"}, {22117, ""},
    {22118, "s"}, {22119, ""}, {22128, "ss"}, {22129, "ffss"},
    // A slip and a swapped pair among the control points, with the heading of the points' distances from
    // the camera of the others; two cameras and where one more point decides, in the nine parts of the
    // photo; a camera that cannot be judged; an image a click moves too far over the points and what to
    // do; the share of the photo crowded points span; what an image made fixes; a focal distance given
    // that the points contradict, where it came from (EXIF tags, the image information); two points too
    // close together to count as two.
    {22700, "ss"}, {22701, "sss"}, {22702, ""}, {22703, "s"}, {22704, "ss"}, {22705, ""}, {22706, ""}, {22707, ""},
    {22708, ""}, {22709, ""}, {22710, ""}, {22711, ""}, {22712, ""}, {22713, ""}, {22714, ""}, {22715, "ssss"},
    {22716, ""}, {22717, "s"}, {22718, "sss"}, {22720, "sffss"}, {22721, "sss"}, {22722, "sfff"},
    {22723, "sss"}, {22724, "sfff"},
    // A focal distance given whose image lies out of the room the points' clicks leave around theirs; an
    // image loose where leaving out one point the others suspect moves it, or where the focal distance
    // given moves it; what an image made with the focal distance given fixes.
    {23200, "sffsss"}, {23201, "ss"}, {23202, "s"}, {23203, "ssss"},
    // The scaling's note on known measures that disagree with the others: its heading for several and
    // for one, a measure's line, the count of those not listed, the scale's source, what to do with one.
    {21400, ""}, {21401, "sss"}, {21402, "d"}, {21403, ""}, {21404, ""}, {21405, "s"},
    // A rectification given more known lengths than its scale fit holds, and which to leave out.
    {21200, "dd"}, {21201, "sss"},
    // Vanishing lines that do not suffice on a photograph with control points: the control-point method.
    {22200, "dss"},
    // The data tables: headings, units and the kinds of the project's own entities.
    {1461, ""}, {1462, ""}, {1463, ""}, {1464, ""}, {1465, ""}, {1466, ""}, {1467, ""}, {1468, ""}, {1469, ""},
    {1470, ""}, {1471, ""}, {1472, ""}, {1474, ""}, {1475, ""}, {1476, ""}, {1477, ""}, {1486, ""}, {1487, ""},
    {1488, ""}, {607, ""}, {kMsgUnitSquarePixels, ""}, {6617, ""}, {6618, ""}, {6619, ""}, {6620, ""}, {6621, ""}, {6622, ""},
    // The property panel: the name of every property, the text of differing values, the count's format,
    // the fill modes and the counts under the grid.
    {11100, ""}, {11101, ""}, {11102, ""}, {11103, ""}, {11104, ""}, {11105, ""}, {11106, ""}, {11107, ""},
    {11108, ""}, {11109, ""}, {11110, ""}, {11111, ""}, {11112, ""}, {11113, ""}, {11114, ""}, {11115, ""},
    {11116, ""}, {11117, ""}, {11118, ""}, {11119, ""}, {11120, ""}, {11121, ""}, {11122, ""}, {11123, ""},
    {11124, ""}, {11125, ""}, {11126, ""}, {11127, ""}, {11128, ""}, {11129, ""}, {11130, ""}, {11131, ""},
    {11132, ""}, {11133, ""}, {11134, ""}, {11135, ""}, {11136, ""}, {11137, ""}, {11138, ""}, {11139, ""},
    {11140, ""}, {11141, ""}, {11142, ""}, {11143, ""}, {11144, ""}, {11145, ""}, {11146, ""}, {11147, ""},
    {11148, ""}, {11149, ""}, {11150, ""}, {15000, ""}, {15001, "d"}, {15002, ""}, {15003, ""}, {15004, ""},
    {15005, ""}, {15006, ""}, {15007, ""}, {15008, ""}, {16000, "ddd"}, {1479, ""},
    // The captions of its groups: coordinates, photo coordinates, hatch and font.
    {7067, ""}, {7068, ""}, {7069, ""}, {7070, ""}, {7071, ""}, {7072, ""}, {7073, ""}, {7074, ""},
    {7075, ""}, {7076, ""},
    // The files the project window writes and deletes: copies renamed, a name the project holds, files
    // left where they are, images read from another folder.
    {22980, ""}, {22981, "ss"}, {22982, "s"}, {22983, ""}, {22984, ""}, {22985, "ss"},
    // Whose a file is: a write refused over the project's files, what a deletion leaves or could not
    // delete and why, a turn or crop written to a new file.
    {23000, "s"}, {23001, "s"}, {23003, "ss"}, {23004, "s"}, {23005, ""}, {23006, "ss"},
    {23007, ""}, {23008, "s"}, {23009, "s"}, {23010, "sss"},
    // Copies and claims that failed: a path too long, the images a save could not copy, the photos added
    // from where they lie, and the line of each.
    {23050, "s"}, {23051, "s"}, {23052, "ss"}, {23053, "s"}, {23054, ""}, {23055, ""}, {23056, ""},
    // A source image's deletion where some of its computed images' files stay: they are removed, and
    // each file that goes; a text size refused.
    {23060, ""}, {23061, "s"}, {23062, ""},
    // A turn or crop refused for a file that is the user's; Save image onto the image's own file.
    {23070, "s"}, {23071, "s"},
    // Steps of the selection's Z that would carry a figure past what a project holds.
    {23080, "s"},
    // A text size typed finer than a tenth of a point.
    {23090, "s"},
    // Causes said as they are: a read-only disk, a name no image format writes, an image whose file is
    // gone; the rewrite a turn or crop makes, its camera data kept.
    {23400, "s"}, {23401, "ss"}, {23402, "s"}, {23404, "s"},
    // Whose a file is where the answer keeps it (the user's, not known) in the questions and boxes of a
    // deletion, a turn or crop; a photo without computed images; No to a save's copies; a Windows path.
    {23480, "s"}, {23481, "ss"}, {23482, "ss"}, {23483, "s"}, {23484, "ss"}, {23485, "s"}, {23486, ""},
    {23487, ""}, {23488, ""}, {23489, "ss"}, {23490, ""}, {23491, "ss"}, {23492, "sss"}, {23493, "s"},
    {23494, "s"}, {23495, "ss"},
};

} // namespace Vantor
