/*
 * Checks how the main window takes commands from its controls to the forms that handle them, and
 * how it brings the enabled and ticked states back to the controls. A fake main window and fake
 * MDI children write each offered command into one shared log, which shows who was asked and in
 * which order. A click goes to the active child first and then to the main window, and marks the
 * states dirty when it was handled. The sets are refilled at the next idle moment, or at once
 * through InvalidateCmdStates(true). BeginBusy and EndBusy hold back clicks and the refill, so the
 * tests settle the form before they count or compare.
 */
#include "shell/TDKGUIMainForm.h"

#include "shell/TDKGUIMDIChildForm.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

// A form that handles the ids of `handled`, enables `enabled`, ticks `ticked`, and logs every call
// as "<who>:<operation>:<id>".
struct TFakeRole {
  std::string who;
  std::set<uint16_t> handled, enabled, ticked;
  // Points to the main form's log for parent and child alike, so their calls stay in one order. It
  // must be set before the first command arrives.
  std::vector<std::string>* log = nullptr;

  // Logs before it answers, so an offer that is declined leaves a trace too.
  bool Handle(const char* operation, uint16_t cmdId) const {
    log->push_back(who + ":" + operation + ":" + std::to_string(cmdId));
    return handled.count(cmdId) != 0;
  }
  // Only adds ids. A state that goes away, as when `ticked` is emptied, can therefore show only
  // because the form starts each refill with empty sets.
  void Fill(TDKGUICmdSet& enabledSet, TDKGUICmdSet& tickedSet) const {
    for (uint16_t id : enabled) enabledSet.Add(id);
    for (uint16_t id : ticked) tickedSet.Add(id);
  }
};

class TFakeChild : public TDKGUIMDIChildForm {
public:
  TFakeRole role;
  int idleCalls = 0;

  void UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override { role.Fill(enabled, checked); }
  bool ProcessOnClick(uint16_t cmdId) override { return role.Handle("click", cmdId); }
  bool ProcessOnChange(uint16_t cmdId) override { return role.Handle("change", cmdId); }
  void AppIsIdle(bool&) override { ++idleCalls; }
};

class TFakeMainForm : public TDKGUIMainForm {
public:
  TFakeMainForm() : TDKGUIMainForm(/*mdiFrame=*/true) {
    role.who = "main";
    role.log = &log;
  }
  TFakeRole role;
  std::vector<std::string> log;
  // Counts how often the sets are refilled, which is how the idle tests tell one refresh from
  // many.
  int refills = 0;
  std::function<void(bool&)> idle;

  void EnableCommands(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override {
    ++refills;
    role.Fill(enabled, checked);
    // The base class still does its own part of the refill, so the fake adds to the behaviour
    // under test and does not replace it.
    TDKGUIMainForm::EnableCommands(enabled, checked);
  }
  bool ProcessOnClick(uint16_t cmdId) override { return role.Handle("click", cmdId); }
  bool ProcessOnChange(uint16_t cmdId) override { return role.Handle("change", cmdId); }
  void AppIdle(bool& done) override {
    // The hook runs before the base class, so states it marks dirty can be refreshed within the
    // same idle moment.
    if (idle) idle(done);
    TDKGUIMainForm::AppIdle(done);
  }

  // A child in a sub-window of the MDI area, made the active one.
  TFakeChild* AddChild(std::set<uint16_t> handled) {
    auto* child = new TFakeChild;
    child->role = {"child", std::move(handled), {}, {}, &log};
    // The sub-window takes ownership of the child and the MDI area that of the sub-window, so the
    // pointer returned is valid only as long as these live.
    QMdiSubWindow* sub = MDIClient()->addSubWindow(child);
    sub->show();
    // The child added last becomes the active one, which the tests with two children rely on.
    MDIClient()->setActiveSubWindow(sub);
    return child;
  }
};

QAction* NewAction(QObject* parent, bool checkable = false) {
  auto* action = new QAction("item", parent);
  // No test asks for a checkable action, yet some expect isChecked() to become true. Qt reports
  // that for checkable actions only, so the form has to make the action checkable when it writes a
  // tick.
  action->setCheckable(checkable);
  return action;
}

// Runs the event loop until the form's next idle call (something is posted first, so there is one).
void WaitForIdle(TFakeMainForm& form) {
  QEventLoop loop;
  // The hook refers to the local loop and must not outlive this function, which is why it is reset
  // at the end.
  form.idle = [&loop](bool&) { loop.quit(); };
  // An event loop with nothing to do might never reach another idle moment; this empty timer gives
  // it one event to work off.
  QTimer::singleShot(0, [] {});
  QTimer safety; // a hang fails instead of blocking the test run
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, &loop, [&loop] {
    ADD_FAILURE() << "no idle moment";
    loop.quit();
  });
  safety.start(20000);
  loop.exec();
  form.idle = nullptr;
}

// Idle moments until the window system's own events (activation) have settled and the states are
// clean; busy forms keep them dirty, so the caller is not busy.
void SettleStates(TFakeMainForm& form) {
  // Waits at least once, even if the states look clean, because activation events may still be
  // queued. After 20 rounds it gives up.
  for (int round = 0; round < 20 && (round == 0 || form.StatesDirty()); ++round) WaitForIdle(form);
  // A fatal failure leaves only this helper. The calling test goes on and reports its own failures
  // as well.
  ASSERT_FALSE(form.StatesDirty());
}

// The main window is asked only if the child declines. The states become dirty only when someone
// handled the id: with nobody handling 42, both are asked and nothing is marked.
TEST(TDKGUIMainFormClick, RunsTheIdThroughTheActiveChildThenTheMainWindow) {
  struct Case {
    const char* name;
    bool withChild;
    std::set<uint16_t> childHandles, mainHandles;
    std::vector<std::string> log;
    bool dirty;
  };
  const Case cases[] = {
      {"ChildHandles", true, {42}, {42}, {"child:click:42"}, true},
      {"MainHandles", true, {}, {42}, {"child:click:42", "main:click:42"}, true},
      {"NobodyHandles", true, {}, {}, {"child:click:42", "main:click:42"}, false},
      {"NoChild", false, {}, {42}, {"main:click:42"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeMainForm form;
    form.show();
    if (c.withChild) form.AddChild(c.childHandles);
    form.role.handled = c.mainHandles;
    QAction* action = NewAction(&form);
    form.RegisterCmd(action, 42, &form);
    // Showing the form and activating a child dirty the states and may log calls. They have to be
    // clean here, or the dirty check below would prove nothing about the click.
    SettleStates(form);
    ASSERT_FALSE(form.IsCmdEnabled(42)); // a click does not look at the enabled set
    form.log.clear();
    emit action->triggered(); // the click signal itself: Qt sends none for a disabled action
    EXPECT_EQ(form.log, c.log);
    EXPECT_EQ(form.StatesDirty(), c.dirty); // the controls change at the next idle moment only
  }
}

TEST(TDKGUIMainFormClick, ChangesRouteLikeClicks) {
  TFakeMainForm form;
  form.show();
  form.AddChild({});
  form.role.handled = {1610};
  auto* edit = new QLineEdit(&form);
  form.RegisterCmd(edit, 1610, &form);
  SettleStates(form);
  form.log.clear();
  // QLineEdit sends textEdited only for input by the user, not for setText, so the signal is
  // emitted by hand.
  emit edit->textEdited("x");
  EXPECT_EQ(form.log, (std::vector<std::string>{"child:change:1610", "main:change:1610"}));
  EXPECT_TRUE(form.StatesDirty());
}

TEST(TDKGUIMainFormClick, EachKindOfControlReachesTheFramework) {
  TFakeMainForm form;
  auto* button = new QPushButton(&form);
  auto* combo = new QComboBox(&form);
  combo->addItems({"a", "b"});
  QAction* action = NewAction(&form);
  form.RegisterCmd(action, 1, &form);
  form.RegisterCmd(button, 2, &form);
  form.RegisterCmd(combo, 3, &form);
  // No event loop has run, so the controls are still enabled as they were created. trigger() and
  // click() would do nothing on a disabled control.
  action->trigger();
  button->click();
  emit combo->activated(1);
  combo->setCurrentIndex(0); // a programmatic change is no click
  EXPECT_EQ(form.log, (std::vector<std::string>{"main:click:1", "main:click:2", "main:click:3"}));
}

// Busy is a counter: each call returns the new depth, and the form is free again only at 0. Clicks
// made meanwhile are lost and not queued, so of three triggers the log shows just the last.
TEST(TDKGUIMainFormClick, IsDroppedWhileBusyAndRunsAfterEndBusy) {
  TFakeMainForm form;
  form.role.handled = {7};
  QAction* action = NewAction(&form);
  form.RegisterCmd(action, 7, &form);
  EXPECT_EQ(form.BeginBusy(), 1);
  EXPECT_EQ(form.BeginBusy(), 2);
  action->trigger();
  EXPECT_EQ(form.EndBusy(), 1);
  EXPECT_TRUE(form.IsBusy());
  action->trigger();
  EXPECT_TRUE(form.log.empty());
  EXPECT_EQ(form.EndBusy(), 0);
  EXPECT_FALSE(form.IsBusy());
  action->trigger();
  EXPECT_EQ(form.log, std::vector<std::string>{"main:click:7"});
}

TEST(TDKGUIMainFormClick, UnregisteredControlsAreIgnored) {
  TFakeMainForm form;
  QAction* kept = NewAction(&form);
  QAction* dropped = NewAction(&form);
  form.RegisterCmd(kept, 1, &form);
  form.RegisterCmd(dropped, 2, &form);
  form.UnregisterCmd(dropped);
  dropped->trigger();
  kept->trigger();
  EXPECT_EQ(form.log, std::vector<std::string>{"main:click:1"});
}

TEST(TDKGUIMainFormRegisterCmd, AControlRegisteredTwiceRunsItsFirstIdAndShowsItsLastState) {
  // The states are written in the order of registration, so the later id has the last word. With
  // only 10 enabled, id 10 switches the action on and id 20 switches it off again. A click goes
  // the other way and uses the first registration.
  struct Case { const char* name; std::set<uint16_t> enabled, ticked; bool shownEnabled, shownTicked; };
  const Case cases[] = {
      {"OnlyTheFirstEnabled", {10}, {10}, false, false},
      {"OnlyTheLastEnabled", {20}, {20}, true, true},
      {"Both", {10, 20}, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeMainForm form;
    QAction* action = NewAction(&form);
    form.RegisterCmd(action, 10, &form);
    form.RegisterCmd(action, 20, &form);
    form.role.enabled = c.enabled;
    form.role.ticked = c.ticked;
    // With true the sets are refilled and written to the controls before the call returns, so no
    // idle moment is needed.
    form.InvalidateCmdStates(true);
    EXPECT_EQ(action->isEnabled(), c.shownEnabled);
    EXPECT_EQ(action->isChecked(), c.shownTicked);
    form.log.clear();
    emit action->triggered(); // also where the action is shown disabled
    EXPECT_EQ(form.log, std::vector<std::string>{"main:click:10"}); // once, the first id
  }
}

TEST(TDKGUIMainFormUnregisterCmds, RemovesByOwnerKeepingTheOrderAndNullRemovesAll) {
  TFakeMainForm form;
  // An owner is only an address to compare with, so plain ints will do.
  int ownerA = 0, ownerB = 0;
  QAction* a1 = NewAction(&form);
  QAction* b1 = NewAction(&form);
  QAction* n1 = NewAction(&form);
  QAction* a2 = NewAction(&form);
  QAction* b2 = NewAction(&form);
  form.RegisterCmd(a1, 1, &ownerA);
  form.RegisterCmd(b1, 2, &ownerB);
  // A registration without an owner survives the removal of another owner's. Passing null later
  // does not select it alone but empties the whole list.
  form.RegisterCmd(n1, 3, nullptr);
  form.RegisterCmd(a2, 4, &ownerA);
  form.RegisterCmd(b2, 5, &ownerB);
  auto ids = [&form] {
    std::vector<uint16_t> out;
    for (const TDKGUICmdControl& r : form.Registrations()) out.push_back(r.cmdId);
    return out;
  };
  form.UnregisterCmds(&ownerA);
  EXPECT_EQ(ids(), (std::vector<uint16_t>{2, 3, 5}));
  form.UnregisterCmds(nullptr);
  EXPECT_TRUE(ids().empty());
}

TEST(TDKGUIMainFormExecuteCmd, RefusesIdsNotEnabledAndWhileBusy) {
  struct Case { const char* name; bool enabled; bool busy; bool answer; std::vector<std::string> log; };
  const Case cases[] = {
      {"Enabled", true, false, true, {"child:click:9", "main:click:9"}},
      {"NotEnabled", false, false, false, {}},
      {"Busy", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeMainForm form;
    form.show();
    form.AddChild({});
    form.role.handled = {9};
    if (c.enabled) form.role.enabled = {9};
    // Done before busy begins, so that id 9 is in the enabled set and the refusal in the "Busy"
    // row can come from busy alone.
    form.InvalidateCmdStates(true);
    if (c.busy) form.BeginBusy();
    // A busy form puts off its refresh and would stay dirty, so waiting for clean states would
    // fail there.
    if (!c.busy) SettleStates(form);
    form.log.clear();
    EXPECT_EQ(form.ExecuteCmd(9), c.answer);
    EXPECT_EQ(form.log, c.log);
    EXPECT_FALSE(!c.busy && form.StatesDirty()); // running a command does not mark the states
  }
}

// A child's own ExecuteCmd consults the main window's enabled set but offers the id to that child
// alone: neither the active child nor the main window appears in the log. A refused id is not
// offered at all.
TEST(TDKGUIMDIChildFormExecuteCmd, OffersTheIdToItselfEvenInactiveAndIgnoresBusy) {
  TFakeMainForm form;
  form.show();
  TFakeChild* inactive = form.AddChild({});
  // The two children would otherwise log under the same name.
  inactive->role.who = "inactive";
  inactive->role.handled = {9};
  form.AddChild({}); // now the active one
  form.role.enabled = {9};
  form.InvalidateCmdStates(true);
  form.BeginBusy();
  form.log.clear();
  EXPECT_TRUE(inactive->ExecuteCmd(9));
  EXPECT_EQ(form.log, std::vector<std::string>{"inactive:click:9"});
  form.log.clear();
  EXPECT_FALSE(inactive->ExecuteCmd(8)); // not enabled
  EXPECT_TRUE(form.log.empty());
  EXPECT_FALSE(form.ExecuteCmd(9)); // the main window's looks at busy
  form.EndBusy();
}

// Both ids are handled, so a click that got through while the states are written would appear in
// the log. Enabled and ticked are independent: id 6 is ticked but not enabled, and its button ends
// up checked and disabled.
TEST(TDKGUIMainFormApplyCmdStates, WritesEnabledAndTickedAndDropsClicksTheWritesCause) {
  TFakeMainForm form;
  form.role.handled = {5, 6};
  form.role.enabled = {5};
  form.role.ticked = {5, 6};
  QAction* menuItem = NewAction(&form);
  auto* button = new QPushButton(&form);
  button->setCheckable(true);
  form.RegisterCmd(menuItem, 5, &form);
  form.RegisterCmd(button, 6, &form);
  // Every write of the item's state makes it fire a click, as some controls do.
  QObject::connect(menuItem, &QAction::changed, menuItem, [menuItem] { emit menuItem->triggered(); });
  QObject::connect(button, &QPushButton::toggled, button, [button] { emit button->clicked(); });
  form.InvalidateCmdStates(true);
  EXPECT_TRUE(form.log.empty());
  EXPECT_TRUE(menuItem->isEnabled());
  EXPECT_TRUE(menuItem->isChecked());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(button->isChecked());
  // The second round takes the ticks away, so writes in the other direction must be silent too.
  form.role.ticked = {};
  form.InvalidateCmdStates(true);
  EXPECT_FALSE(menuItem->isChecked());
  EXPECT_FALSE(button->isChecked());
  EXPECT_TRUE(form.log.empty());
}

TEST(TDKGUIMainFormApplyCmdStates, AClickDoesNotTickAControlByItself) {
  TFakeMainForm form;
  form.role.handled = {5};
  form.role.enabled = {5};
  form.role.ticked = {5};
  QAction* action = NewAction(&form);
  form.RegisterCmd(action, 5, &form);
  form.InvalidateCmdStates(true);
  ASSERT_TRUE(action->isChecked());
  action->trigger(); // Qt would untick it
  // The tick is back as soon as trigger() returns, without an idle moment in between. The set of
  // ticked ids decides what a control shows, not the click.
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(form.log, std::vector<std::string>{"main:click:5"});
}

// The idle refresh runs once per dirtying, not per event: 1,000 mouse moves, every tenth step marks
// the states dirty, and the sets are refilled exactly 100 times.
TEST(TDKGUIMainFormIdle, RefreshesOncePerDirtyingOverAThousandMouseMoves) {
  TFakeMainForm form;
  QWidget target;
  SettleStates(form);
  form.refills = 0;
  int moves = 0, dirtyings = 0;
  QEventLoop loop;
  form.idle = [&](bool&) {
    // Tested before the next move is posted, so the refresh for the thousandth move is already
    // done when the loop ends.
    if (moves == 1000) {
      loop.quit();
      return;
    }
    ++moves;
    // Each idle moment posts one move, which leads to the next idle moment, so the loop keeps
    // itself going. The event queue takes ownership of the event.
    QCoreApplication::postEvent(&target, new QMouseEvent(QEvent::MouseMove, QPointF(moves % 50, 3),
                                                         QPointF(moves % 50, 3), Qt::NoButton,
                                                         Qt::NoButton, Qt::NoModifier));
    if (moves % 10 == 0) {
      // With false the states are only marked, and the refill is left to the idle handling. 1000
      // moves with a mark at every tenth make 100.
      form.InvalidateCmdStates(false);
      ++dirtyings;
    }
  };
  QTimer::singleShot(0, [] {});
  loop.exec();
  form.idle = nullptr;
  EXPECT_EQ(moves, 1000);
  EXPECT_EQ(dirtyings, 100);
  EXPECT_EQ(form.refills, 100);
}

TEST(TDKGUIMainFormIdle, IsPutOffWhileBusyAndForwardedToTheActiveChild) {
  TFakeMainForm form;
  form.show();
  TFakeChild* child = form.AddChild({});
  SettleStates(form);
  form.refills = 0;
  // Settling has already sent idle calls to the child, so only the increase counts.
  const int childIdle = child->idleCalls;
  form.BeginBusy();
  form.InvalidateCmdStates(false);
  WaitForIdle(form);
  EXPECT_EQ(form.refills, 0);
  EXPECT_TRUE(form.StatesDirty());
  // Busy holds back the refill only; the active child still gets its idle calls.
  EXPECT_GT(child->idleCalls, childIdle);
  form.EndBusy();
  // The mark set during busy is kept, so the first idle moment afterwards makes up for the
  // refresh, and does so once.
  WaitForIdle(form);
  EXPECT_EQ(form.refills, 1);
  EXPECT_FALSE(form.StatesDirty());
}

} // namespace
} // namespace Vantor
