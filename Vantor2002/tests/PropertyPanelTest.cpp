#include "shell/PropertyPanel.h"

#include <cstring>

#include <gtest/gtest.h>

#include "shell/AppMessages.h"
#include "shell/ObjPropsAggregate.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TQvPropertyGrid.h"

namespace {

using namespace Vantor;

TObjPropsAggregate One(void (*add)(TObjPropsAggregate&)) {
  TObjPropsAggregate a;
  a.Clear();
  a.total = 1;
  add(a);
  a.Finish();
  return a;
}

TEST(FormatObjPropValue, TextsFollowTheSlotsType) {
  struct {
    int slot;
    void (*add)(TObjPropsAggregate&);
    std::string text;
  } const cases[] = {
      {2, [](TObjPropsAggregate& a) { a.Add(2, int32_t{0x00FF00}); }, "0X0000FF00"},
      {3, [](TObjPropsAggregate& a) { a.Add(3, std::string("HIDDEN2")); }, "HIDDEN2"},
      {4, [](TObjPropsAggregate& a) { a.Add(4, int32_t{-3}); }, "3"},
      {4, [](TObjPropsAggregate& a) { a.Add(4, int32_t{25}); }, "25"},
      {6, [](TObjPropsAggregate& a) { a.Add(6, 1.23456); }, "1.2346"},
      {40, [](TObjPropsAggregate& a) { a.Add(40, 1.7); }, "100.0"},
      {40, [](TObjPropsAggregate& a) { a.Add(40, 0.255); }, "25.5"},
      {44, [](TObjPropsAggregate& a) { a.Add(44, 3.14159265358979); }, "180.00"},
      {45, [](TObjPropsAggregate& a) { a.Add(45, int32_t{3}); }, "3"},
      {48, [](TObjPropsAggregate& a) { a.Add(48, int32_t{120}); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(FormatObjPropValue(c.slot, One(c.add), true), c.text);
  }
}

TEST(FormatObjPropValue, DifferingValuesAndBadSlotsGiveTheDiffersText) {
  TObjPropsAggregate a;
  a.Clear();
  a.total = 2;
  a.Add(6, 1.0);
  a.Add(6, 2.0);
  a.Finish();
  EXPECT_EQ(FormatObjPropValue(6, a, true), GetAppMessage(15000));
  EXPECT_EQ(FormatObjPropValue(6, a, false), "1.0000") << "the first value";
  EXPECT_EQ(FormatObjPropValue(50, a, false), GetAppMessage(15000));
}

TEST(ObjPropGroupCaption, LiteralCaptions) {
  EXPECT_STREQ(ObjPropGroupCaption(1), "Coodinate");
  EXPECT_STREQ(ObjPropGroupCaption(8), "Coodinate foto P3");
  EXPECT_STREQ(ObjPropGroupCaption(9), "Retino");
  EXPECT_STREQ(ObjPropGroupCaption(10), "(Label)");
}

// The grid over the active window's selection: headers with their members' values, levels, editors.
TEST(PropertyGridGetRowDef, RowsComeFromTheActiveWindowsAggregate) {
  QWidget window;
  TMainFormDataLinker& linker = MainFormDataLinker();
  ASSERT_TRUE(linker.AddForm(&window));
  TMnFormLinkData block;
  block.props.Clear();
  block.props.total = 1;
  block.props.Add(2, int32_t{-1});
  block.props.Add(6, 1.5);
  block.props.Add(7, 2.5);
  block.props.Finish();
  ASSERT_TRUE(linker.SetLinkData(&window, 1, block));
  ASSERT_TRUE(linker.SetCurrentBlock(&window, 1, false));
  ASSERT_TRUE(linker.SetActiveForm(&window, false));
  TQvPropertyGrid grid;
  ConnectPropertyPanel(grid);
  grid.RefreshContents(true, ObjPropRowCount(block.props));
  ASSERT_EQ(grid.RowCount(), 4);
  const TQvPGRowRef& colour = *grid.RowDef(0);
  EXPECT_EQ(colour.editorKind, kPGEditorList);
  EXPECT_EQ(colour.buttonKind, kPGButtonEllipsis);
  EXPECT_EQ(colour.ownerDraw, kPGDrawValue | kPGDrawItems);
  EXPECT_EQ(colour.height, 20);
  const TQvPGRowRef& header = *grid.RowDef(1);
  EXPECT_EQ(header.name, "Coodinate");
  EXPECT_EQ(header.value, "(1.5000,2.5000,0.0000)");
  EXPECT_EQ(header.editorKind, kPGEditorReadOnlyLine);
  EXPECT_EQ(grid.RowDef(2)->level, 1);
  EXPECT_EQ(grid.RowDef(2)->value, "1.5000");
  EXPECT_EQ(grid.RowDef(3)->editorKind, kPGEditorLine);
  EXPECT_TRUE(linker.RemoveForm(&window));
}

} // namespace
