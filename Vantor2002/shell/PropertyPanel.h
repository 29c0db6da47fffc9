// The main window's property panel: the rows, editors and painted values of the property grid over
// the selection aggregate of the active image window's current link block. The panel shows; it never
// writes values back (an edit is answered with a beep).
#pragma once

#include <string>
#include <vector>

class QFontMetrics;
class QString;

namespace Vantor {

struct TObjPropsAggregate;
class TQvPropertyGrid;

// The value text of `slot`; with `onlyWhenAllAgree` a slot whose values differ gives message 15000, as
// does a slot number of 50 or more.
std::string FormatObjPropValue(int slot, const TObjPropsAggregate& aggregate, bool onlyWhenAllAgree);

// Groups 1 to kObjPropGroupCaptions have a caption of their own.
inline constexpr int kObjPropGroupCaptions = 10;
// The caption of a group's header row in the current language ("(Label)" for any other group).
std::string ObjPropGroupCaption(int group);

// A group header's value as it is painted in `width` pixels: "(" and the members' values separated by
// ",", then ")"; where they do not all fit, the members that fit whole and ",…)" (a coordinate cut at the
// column's edge would read as another number: "(500000.0418,5000000.01").
QString FittingMembersText(const std::vector<std::string>& members, const QFontMetrics& metrics, int width);

// Connects the grid's row, editor, painting, button and change events to the panel.
void ConnectPropertyPanel(TQvPropertyGrid& grid);

} // namespace Vantor
