// The georeferencing wizard of a rectified image: framing in real coordinates from the control
// points, scaling from the known measures, or removal of the image's roto-translation. It works on
// the image directly: the constructor takes the image's roto-translation aside (holding a reference)
// and removes it, each computation puts its result into the image, and every way out but Apply and
// Remove (Cancel, Escape, the close box, destruction without a result) puts the one taken aside back.
// Results: 1 applied or removed, 2 cancelled. Pages are the children of the stacked widget
// "MainNotebook"; controls carry their names as object names.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/TModifiedMarks.h"
#include "Fundal/TRefPtr.h"
#include "dialogs/RectificationFigure.h"
#include "dialogs/TVantorDialog.h"

#include <string>
#include <utility>

class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Pictal {
class IGfxRotoTrans;
}
namespace Pixora {
class IRasterImage;
}
namespace VantorLib {
class IVantorRectifiedImage;
}

namespace Vantor {

class TGeoRefWizardDlg : public TVantorDialog {
public:
  // Keeps `image` and `raster` without references; both must outlive the wizard. A framing by points
  // holds over the raster (the image the user works on); without one, over what the image knows.
  TGeoRefWizardDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image, Pixora::IRasterImage* raster);
  ~TGeoRefWizardDlg() override;

  // Ends the run; a result of 2 puts the roto-translation taken aside back into the image.
  void done(int result) override;

  // The name of the page shown.
  QString CurrentPageName() const;

  // What the rectification by control points that made the image stated it fixes, or why that no
  // longer holds, for the page of a framing by the points it carried to state; empty where not known.
  void SetRectificationFigure(TRectificationFigure figure) { rectificationFigure_ = std::move(figure); }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildControls();
  // Whether the image has control points and no known measure: framing from the points is then the
  // operation chosen when the wizard opens, else scaling from the measures.
  bool HasControlPointsOnly() const;
  void SetCaptions();
  void ShowPage(const char* name);
  void MainNotebookPageChanged();
  void UpdateButtons();
  void NextBtnClick();
  void PrevBtnClick();
  // Computes by `method` into the image and shows the result page or the failure page.
  void Compute(uint32_t method, const char* okPage, const char* badPage);
  // Shows on the failure page why the library refused the result, when it says.
  void ShowFailureReason(const char* badPage);
  // Message `message` on the failure page `badPage` as the reason, `detail` on a line below it; none
  // for 0.
  void ShowReason(const char* badPage, uint32_t message, const std::string& detail = {});
  // `note` in `label`, shown where it is not empty.
  void ShowNote(QLabel* label, const std::string& note);
  // One size for every page, kept while the wizard runs: its buttons stay where they are.
  void FitToEveryPage();

  // What the result pages show.
  struct TFramingFigures {
    uint32_t points;
    Fundal::T_POINT2D direct, inverse; // root-mean-square errors
    double rotationRad;             // of the image's x axis in the world, clockwise, within (-pi, pi]
    double pixelWidth, pixelHeight; // the real length of a pixel's sides along the image's x and y
    double deviationRad;            // of the sides' angle apart from a right angle (negative: closer)
    bool mirrored;                  // the map turns the image's axes the other way round
  };
  struct TScalingFigures {
    uint32_t measures;
    double directX, inverseX;
    double pixelWidth, pixelHeight; // the scale of each axis: a pixel's real width and height
  };
  static TFramingFigures FramingFiguresOf(Pictal::IGfxRotoTrans& rotoTrans);
  static TScalingFigures ScalingFiguresOf(Pictal::IGfxRotoTrans& rotoTrans);
  void ShowFramingResults(const TFramingFigures& figures);
  void ShowScalingResults(const TScalingFigures& figures);
  void RestoreSaved();

  VantorLib::IVantorRectifiedImage* image_;
  Pixora::IRasterImage* raster_;
  Fundal::TRefPtr<Pictal::IGfxRotoTrans> saved_;
  // The modified flags of the image and its owners before the wizard took the georeference away.
  Fundal::TModifiedMarks marks_;
  bool finished_ = false;
  TRectificationFigure rectificationFigure_;

  QStackedWidget* notebook_ = nullptr;
  QPushButton* prevBtn_ = nullptr;
  QPushButton* nextBtn_ = nullptr;
  QRadioButton* byPoints_ = nullptr;
  QRadioButton* byMeasures_ = nullptr;
  QRadioButton* remove_ = nullptr;
};

} // namespace Vantor
