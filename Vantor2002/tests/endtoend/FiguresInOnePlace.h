// What each view of an image's figures says, read on its own, for the tests that edit the figures: the
// window (the grips of its entities), the project as the program holds it and as its saved file reads
// back, the main window's tables and the DXF export. A test asks whether they show one figure in one
// place.
#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>

#include "Fundal/FundalTypes.h"
#include "Fundal/TRefPtr.h"
#include "imagewindows/SelectionCommands.h"

namespace Planora {
class ICADEntity;
}
namespace Vantor {
class TBaseImageForm;
class TRectifiedImageForm;
}
namespace VantorLib {
struct VantorRctfdGCPoint;
struct VantorRctfdMeasure;
}

namespace VantorTesting {

class TDrawingSession;
class TProgramSession;

// The window's entity that stands for `tag` (its kind, application id and application data 0); empty,
// with a failure, when there is none.
Fundal::TRefPtr<Planora::ICADEntity> EntityOf(Vantor::TBaseImageForm& window, const Vantor::TEntityTag& tag);
// The entity's grips, in drawing (image) coordinates and in their order.
std::vector<Fundal::T_POINT2D> GripsOf(Planora::ICADEntity& entity);
// Grip `grip` of the entity that stands for `tag`.
Fundal::T_POINT2D GripOf(Vantor::TBaseImageForm& window, const Vantor::TEntityTag& tag, uint32_t grip);
// What the window's selected entities stand for, in drawing order.
std::vector<Vantor::TEntityTag> SelectedTags(Vantor::TBaseImageForm& window);
// The image point the window's client point `client` shows.
Fundal::T_POINT2D ImageAt(Vantor::TBaseImageForm& window, const QPoint& client);

// The control points and the known measures of the window's rectified image, in their order.
std::vector<VantorLib::VantorRctfdGCPoint> ControlPointsOf(Vantor::TRectifiedImageForm& window);
std::vector<VantorLib::VantorRctfdMeasure> KnownMeasuresOf(Vantor::TRectifiedImageForm& window);

// The window shows what the project holds: every entity's grips are those the drawing loaded anew from
// the project gives it, within `tolerance` image units. The window is left with its drawing loaded
// anew and nothing selected.
void ExpectWindowShowsTheProject(Vantor::TBaseImageForm& window, double tolerance);

// Saves the project as a user does (File > Save) and reads the file back through a project object of
// its own: every vanishing line and control point of source image `srcId` and every control point,
// measure and vector of it and of its rectified image `cmpId`, their image and world points, bit for bit
// as the program holds them.
void ExpectSavedAsHeld(TProgramSession& session, uint32_t srcId, uint32_t cmpId);

// The main window's tables of the session's window: each control point's photo and object point, each
// measure's ends and each vector's length and area as the model gives them from the world points, each
// within the table's four decimals.
void ExpectTablesShowTheModel(TDrawingSession& s);

// The DXF export read back by ezdxf holds every vector of the session's image once, where its world
// points are: lines, polylines (rectangles and polygons closed), circles, arcs, texts and hatches.
void ExpectExportedWhereTheWorldIs(TDrawingSession& s);

} // namespace VantorTesting
