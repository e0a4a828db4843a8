// The keyboard in a form: focus moved among its stops, clicks by Enter and Space, Escape, the
// focus shown only once a key was pressed, and Alt+F4.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"

namespace {

struct KeyStroke {
  HostEventKind kind;
  HostKey key;
  unsigned modifiers;
};

KeyStroke Down(HostKey key, unsigned modifiers = 0) {
  return {HostEventKind::KeyPress, key, modifiers};
}
KeyStroke Up(HostKey key, unsigned modifiers = 0) {
  return {HostEventKind::KeyRelease, key, modifiers};
}

struct FocusCase {
  const char* name;
  bool cHidden;
  std::vector<KeyStroke> keys;
  std::vector<std::string> expected;  // what the stops were told, in order
  const char* focused;                // the focused control afterwards, "" for none
};

void PrintTo(const FocusCase& c, std::ostream* out) {
  *out << c.name;
}

// Form 200 x 100 with the stops A, B, C side by side, in that order, none focused at first.
class KeyboardFocus : public ToolkitTest, public ::testing::WithParamInterface<FocusCase> {
 protected:
  void SetUp() override {
    form = NewForm(200, 100);
    std::vector<TFocusStop> stops;
    for (const char* name : {"A", "B", "C"}) {
      TImage* control = form->CreateControl<TImage>();
      control->Name = name;
      control->SetBounds(10 + 60 * static_cast<int>(stops.size()), 10, 50, 50);
      TFocusStop stop;
      stop.Control = control;
      stop.OnClick = [this, name](TObject* sender) {
        EXPECT_EQ(static_cast<TControl*>(sender)->Name, name);
        log.push_back(std::string("click ") + name);
      };
      stop.OnFocusLook = [this, name](bool on) {
        log.push_back(std::string("look ") + name + (on ? " on" : " off"));
      };
      stop.OnPushLook = [this, name](bool on) {
        log.push_back(std::string("push ") + name + (on ? " on" : " off"));
      };
      stops.push_back(stop);
      controls.push_back(control);
    }
    form->SetFocusStops(stops);
    form->OnCancel = [this](TObject*) { log.push_back("cancel"); };
  }

  std::string FocusedName() const {
    return form->FocusedControl() != nullptr ? form->FocusedControl()->Name : "";
  }

  TForm* form = nullptr;
  std::vector<TControl*> controls;
  std::vector<std::string> log;
};

TEST_P(KeyboardFocus, MovesAndClicksAsInADialog) {
  controls[2]->SetVisible(!GetParam().cHidden);
  form->Show();
  for (const KeyStroke& stroke : GetParam().keys) {
    HostEvent event{stroke.kind, form->Handle()};
    event.key = stroke.key;
    event.modifiers = stroke.modifiers;
    host.Queue(event);
  }
  app.ProcessMessages();
  EXPECT_EQ(log, GetParam().expected);
  EXPECT_EQ(FocusedName(), GetParam().focused);
}

const FocusCase kFocusCases[] = {
    {"NothingIsFocusedAtFirst",
     false,
     {Down(HostKey::Enter), Up(HostKey::Enter), Down(HostKey::Space), Up(HostKey::Space)},
     {},
     ""},
    {"TabGoesToTheFirstAndOnRound",
     false,
     {Down(HostKey::Tab), Down(HostKey::Tab), Down(HostKey::Tab), Down(HostKey::Tab)},
     {"look A on", "look A off", "look B on", "look B off", "look C on", "look C off", "look A on"},
     "A"},
    {"ShiftTabGoesToTheLastAndBack",
     false,
     {Down(HostKey::Tab, kHostShift), Down(HostKey::Tab, kHostShift)},
     {"look C on", "look C off", "look B on"},
     "B"},
    {"ArrowsMoveForwardAndBack",
     false,
     {Down(HostKey::Down), Down(HostKey::Right), Down(HostKey::Up), Down(HostKey::Left)},
     {"look A on", "look A off", "look B on", "look B off", "look A on", "look A off", "look C on"},
     "C"},
    {"HiddenStopsArePassedOver",
     true,
     {Down(HostKey::Tab, kHostShift), Down(HostKey::Tab)},
     {"look B on", "look B off", "look A on"},
     "A"},
    {"EnterClicksTheFocusedOne",
     false,
     {Down(HostKey::Tab), Down(HostKey::Tab), Down(HostKey::Enter), Up(HostKey::Enter)},
     {"look A on", "look A off", "look B on", "click B"},
     "B"},
    {"SpacePushesAndItsReleaseClicks",
     false,
     {Down(HostKey::Tab), Down(HostKey::Space), Down(HostKey::Space), Up(HostKey::Space)},
     {"look A on", "push A on", "push A off", "click A"},
     "A"},
    {"SpaceReleasedAfterTheFocusMovedClicksNothing",
     false,
     {Down(HostKey::Tab), Down(HostKey::Space), Down(HostKey::Tab), Up(HostKey::Space)},
     {"look A on", "push A on", "push A off", "look A off", "look B on"},
     "B"},
    {"SpaceReleasedAloneClicksNothing",
     false,
     {Down(HostKey::Tab), Up(HostKey::Space)},
     {"look A on"},
     "A"},
    {"EscapeCancels", false, {Down(HostKey::Escape)}, {"cancel"}, ""},
    {"WithAltTheKeysDoNothing",
     false,
     {Down(HostKey::Tab, kHostAlt), Down(HostKey::Escape, kHostAlt),
      Down(HostKey::Enter, kHostAlt)},
     {},
     ""},
    {"OtherKeysDoNothing", false, {Down(HostKey::Other), Up(HostKey::Other)}, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Toolkit, KeyboardFocus, ::testing::ValuesIn(kFocusCases),
                         [](const ::testing::TestParamInfo<FocusCase>& param) {
                           return std::string(param.param.name);
                         });

// A stop that is focused from the showing on shows it (its look, the rectangle) only once a key
// was pressed: before that the form is drawn exactly as without stops.
TEST_F(KeyboardFocus, FocusIsShownFromTheFirstKeyOn) {
  TBitmap plain;
  form->PaintTo(plain);
  TFocusStop stop;
  stop.Control = controls[1];
  stop.OnFocusLook = [this](bool on) { log.push_back(on ? "look B on" : "look B off"); };
  form->SetFocusStops({stop}, 0);
  form->Show();
  app.ProcessMessages();
  EXPECT_EQ(FocusedName(), "B");
  EXPECT_FALSE(form->FocusShown());
  TBitmap before;
  form->PaintTo(before);
  EXPECT_EQ(before.Pixels(), plain.Pixels());

  host.Key(form->Handle(), HostKey::Other);
  app.ProcessMessages();
  EXPECT_FALSE(form->FocusShown()) << "a key the form does not answer";
  host.Key(form->Handle(), HostKey::Tab);
  app.ProcessMessages();
  EXPECT_TRUE(form->FocusShown());
  EXPECT_EQ(log, std::vector<std::string>{"look B on"});
  // B's box 70..119 x 10..59: every other pixel of its edge inverted, nothing inside it.
  TBitmap after;
  form->PaintTo(after);
  const TColor ground = plain.Color(70, 10);
  EXPECT_EQ(after.Color(70, 10), ~ground & 0xFFFFFF);
  EXPECT_EQ(after.Color(71, 10), ground);
  EXPECT_EQ(after.Color(119, 59), ~ground & 0xFFFFFF);
  EXPECT_EQ(after.Color(70, 12), ~ground & 0xFFFFFF);
  EXPECT_EQ(after.Color(90, 30), plain.Color(90, 30));
  EXPECT_EQ(after.Color(69, 10), plain.Color(69, 10));
}

// A form shown by a key shows its focus at once, as the system does for a dialog opened from
// the keyboard; shown by a click, not until a key is pressed in it.
TEST_F(KeyboardFocus, AFormShownByAKeyShowsItsFocusAtOnce) {
  TForm* second = NewForm(100, 60);
  TImage* only = second->CreateControl<TImage>();
  only->SetBounds(10, 10, 30, 30);
  TFocusStop stop;
  stop.Control = only;
  second->SetFocusStops({stop}, 0);
  controls[0]->OnClick = [second](TObject*) { second->Show(); };
  TFocusStop opener;
  opener.Control = controls[0];
  opener.OnClick = [second](TObject*) { second->Show(); };
  form->SetFocusStops({opener}, 0);
  form->Show();

  host.Press(form->Handle(), HostButton::Left, 30, 30);
  host.Release(form->Handle(), HostButton::Left, 30, 30);
  app.ProcessMessages();
  ASSERT_TRUE(second->Visible());
  EXPECT_FALSE(second->FocusShown()) << "shown by a click";

  second->Hide();
  form->Show();
  host.KeyPress(form->Handle(), HostKey::Enter);
  app.ProcessMessages();
  ASSERT_TRUE(second->Visible());
  EXPECT_TRUE(second->FocusShown()) << "shown by Enter";
}

// Alt+F4 closes the window that has the keyboard, exactly as the system's close request does.
TEST_F(KeyboardFocus, AltF4ClosesTheMainForm) {
  form->Show();
  host.KeyPress(form->Handle(), HostKey::F4);
  host.KeyRelease(form->Handle(), HostKey::F4);
  app.ProcessMessages();
  EXPECT_FALSE(app.Terminated()) << "F4 alone";
  host.KeyPress(form->Handle(), HostKey::F4, kHostAlt);
  app.ProcessMessages();
  EXPECT_TRUE(app.Terminated());
}

TEST_F(KeyboardFocus, AltF4EndsAModalShowingAndNotTheFormBelowIt) {
  form->Show();
  TForm* modal = NewForm(100, 60);
  TModalResult result = mrNone;
  controls[0]->OnClick = [&](TObject*) { result = modal->ShowModal(); };
  host.Press(form->Handle(), HostButton::Left, 30, 30);
  host.Release(form->Handle(), HostButton::Left, 30, 30);
  host.OnIdle = [&] {
    host.OnIdle = nullptr;
    // The disabled form below takes no close; the modal one does.
    host.KeyPress(form->Handle(), HostKey::F4, kHostAlt);
    host.KeyPress(modal->Handle(), HostKey::F4, kHostAlt);
  };
  app.ProcessMessages();
  EXPECT_EQ(result, mrCancel);
  EXPECT_FALSE(modal->Visible());
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(form->Visible());
}

}  // namespace
