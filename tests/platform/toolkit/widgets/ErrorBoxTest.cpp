#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/api/Registry.h"
#include "platform/toolkit/ToolkitFixture.h"

namespace {

struct FullStopCase {
  const char* name;
  const char* message;
  const char* shown;
};

void PrintTo(const FullStopCase& c, std::ostream* out) {
  *out << c.name;
}

class ErrorBoxText : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
  EXPECT_EQ(TApplication::ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, ErrorBoxText,
    ::testing::Values(FullStopCase{"RegistryGetMessage", "Failed to get data for 'Location'",
                                   "Failed to get data for 'Location'"},
                      FullStopCase{"RegistryTypeMessage", "Invalid data type for 'Version'",
                                   "Invalid data type for 'Version'"},
                      FullStopCase{"Letter", "Access denied", "Access denied."},
                      FullStopCase{"Empty", "", ""}, FullStopCase{"FullStop", "Done.", "Done."},
                      FullStopCase{"ExclamationMark", "Stop!", "Stop!"},
                      FullStopCase{"Hyphen", "range 1-", "range 1-"},
                      FullStopCase{"Blank", "trailing blank ", "trailing blank "},
                      FullStopCase{"Slash", "C:\\path/", "C:\\path/."},
                      FullStopCase{"Digit", "code 7", "code 7."},
                      FullStopCase{"HighLetter", "Dise\xF1o", "Dise\xF1o."},
                      FullStopCase{"HighLetterAfterLetter", "a\xF1", "a\xF1."},
                      FullStopCase{"QuotationMark", "quoted \"x\"", "quoted \"x\""}),
    [](const ::testing::TestParamInfo<FullStopCase>& param) {
      return std::string(param.param.name);
    });

class ErrorBox : public ToolkitTest {
 protected:
  void SetUp() override {
    app.SetTitle("Duarelle");
    main = NewForm(435, 299);
    failing = main->CreateControl<TImage>();
    failing->SetBounds(0, 0, 50, 50);
    later = main->CreateControl<TImage>();
    later->SetBounds(100, 0, 50, 50);
    later->OnClick = [this](TObject*) { ++laterClicks; };
  }

  void Click(TForm* form, int x, int y) {
    host.Press(form->Handle(), HostButton::Left, x, y);
    host.Release(form->Handle(), HostButton::Left, x, y);
  }

  TForm* main = nullptr;
  TImage* failing = nullptr;
  TImage* later = nullptr;
  int laterClicks = 0;
};

TEST_F(ErrorBox, AFailingHandlerIsShownInTheStandardBoxAndTheLoopGoesOn) {
  bool afterThrow = false;
  failing->OnClick = [&](TObject*) {
    throw ERegistryException("Failed to set data for 'Version'");
    afterThrow = true;
  };
  bool disabledWhileUp = false;
  bool drawnWhileUp = false;
  host.OnMessageBox = [&](const RecordedMessageBox&) {
    disabledWhileUp = !main->Enabled() && !Window(main).InputEnabled();
    drawnWhileUp = Window(main).PresentCount() > 0;
  };
  main->Show();
  Click(main, 10, 10);
  Click(main, 110, 10);
  app.Run();
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  const RecordedMessageBox& box = host.MessageBoxes()[0];
  EXPECT_EQ(box.text, "Failed to set data for 'Version'");
  EXPECT_EQ(box.caption, "Duarelle");
  EXPECT_EQ(box.icon, HostMessageIcon::Stop);
  EXPECT_EQ(box.owner, main->Handle());
  EXPECT_FALSE(afterThrow);
  EXPECT_TRUE(disabledWhileUp);
  EXPECT_TRUE(drawnWhileUp);
  EXPECT_TRUE(main->Enabled());
  EXPECT_EQ(laterClicks, 1) << "the next message is handled";
}

TEST_F(ErrorBox, AFailureOfTheFirstActivationIsShownAndTheProgramRuns) {
  main->OnActivate = [](TObject*) { throw std::runtime_error("no drive"); };
  host.OnIdle = [&] {
    Click(main, 110, 10);
    host.OnIdle = nullptr;
  };
  app.Run();
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].text, "no drive.");
  EXPECT_EQ(laterClicks, 1);
}

TEST_F(ErrorBox, AMessageFromTheFirstActivationIsUpWhileTheWindowIsFirstDrawn) {
  main->SetColor(clBlue);
  main->OnActivate = [this](TObject*) { app.ShowMessage("nothing found"); };
  int presentsWhileUp = 0;
  TColor shownWhileUp = 0;
  host.OnMessageBox = [&](const RecordedMessageBox&) {
    presentsWhileUp = Window(main).PresentCount();
    shownWhileUp = Window(main).PresentedPixel(200, 200);
  };
  app.Run();
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(presentsWhileUp, 1);
  EXPECT_EQ(shownWhileUp, clBlue);
}

TEST_F(ErrorBox, APlainMessageHasNoIconAndTheTitleAsCaption) {
  main->Show();
  app.ShowMessage("Error: No se Encontro ninguna version de Skarrow WC");
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption, "Duarelle");
  EXPECT_EQ(host.MessageBoxes()[0].icon, HostMessageIcon::None);
  EXPECT_EQ(host.MessageBoxes()[0].text, "Error: No se Encontro ninguna version de Skarrow WC");
}

TEST_F(ErrorBox, WithoutANativeBoxTheToolkitDrawsAModalOneWithAnOkButton) {
  host.SetNativeMessageBoxes(false);
  int mainActivations = 0;
  main->OnActivate = [&](TObject*) { ++mainActivations; };
  failing->OnClick = [](TObject*) { throw std::runtime_error("Boom"); };
  main->Show();
  Click(main, 10, 10);
  bool seen = false;
  host.OnIdle = [&] {
    if (host.Windows().size() != 2 || seen) {
      return;
    }
    seen = true;
    HeadlessNativeWindow* box = host.Windows().back();
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Params().title, "Duarelle");
    EXPECT_EQ(box->Params().owner, main->Handle());
    EXPECT_FALSE(main->Enabled());
    // The stop icon is red, left of the text.
    bool red = false;
    for (int y = 20; y < box->PresentedHeight(); ++y) {
      for (int x = 0; x < 60; ++x) {
        const TColor c = box->PresentedPixel(x, y);
        red = red || (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 90);
      }
    }
    EXPECT_TRUE(red);
    // The OK button sits centred at the bottom.
    const int x = box->ClientWidth() / 2;
    const int y = box->ClientHeight() - 12 - 11;
    host.Press(box, HostButton::Left, x, y);
    host.Release(box, HostButton::Left, x, y);
    Click(main, 110, 10);
  };
  app.Run();
  EXPECT_TRUE(seen);
  EXPECT_EQ(host.Windows().size(), 1u) << "the box is gone";
  EXPECT_EQ(mainActivations, 1) << "the focus comes back without an activation";
  EXPECT_EQ(host.Focused(), &Window(main));
  EXPECT_TRUE(main->Enabled());
  EXPECT_EQ(laterClicks, 1);
}

// The box the toolkit draws answers the keyboard as the system's boxes do, for the plain message
// and for the standard error box alike.
enum class BoxKind { PlainMessage, ErrorBox };

struct BoxKeyCase {
  const char* name;
  BoxKind box;
  std::vector<HostEvent> keys;  // sent to the box once it is up (window filled in)
  bool closes;
};

void PrintTo(const BoxKeyCase& c, std::ostream* out) {
  *out << c.name;
}

HostEvent KeyEvent(HostEventKind kind, HostKey key) {
  HostEvent event{kind};
  event.key = key;
  return event;
}
HostEvent Down(HostKey key) {
  return KeyEvent(HostEventKind::KeyPress, key);
}
HostEvent Up(HostKey key) {
  return KeyEvent(HostEventKind::KeyRelease, key);
}

class DrawnBoxKeys : public ErrorBox, public ::testing::WithParamInterface<BoxKeyCase> {
 protected:
  void SetUp() override {
    ErrorBox::SetUp();
    host.SetNativeMessageBoxes(false);
    if (GetParam().box == BoxKind::PlainMessage) {
      failing->OnClick = [this](TObject*) {
        app.ShowMessage("Error: No se Encontro ninguna version de Skarrow WC");
      };
    } else {
      failing->OnClick = [](TObject*) { throw std::runtime_error("Boom"); };
    }
  }
};

TEST_P(DrawnBoxKeys, EnterSpaceAndEscapeCloseTheBox) {
  main->Show();
  Click(main, 10, 10);
  int idles = 0;
  bool stillUp = false;
  host.OnIdle = [&] {
    ++idles;
    if (idles == 1) {
      ASSERT_EQ(host.Windows().size(), 2u);
      HeadlessNativeWindow* box = host.Windows().back();
      for (HostEvent event : GetParam().keys) {
        event.window = box;
        host.Queue(event);
      }
    } else if (idles == 2) {
      stillUp = host.Windows().size() == 2;
      if (stillUp) {
        // Leaves the box by its OK button, so that the run ends.
        HeadlessNativeWindow* box = host.Windows().back();
        host.Press(box, HostButton::Left, box->ClientWidth() / 2, box->ClientHeight() - 23);
        host.Release(box, HostButton::Left, box->ClientWidth() / 2, box->ClientHeight() - 23);
      }
      Click(main, 110, 10);
    }
  };
  app.Run();
  EXPECT_EQ(stillUp, !GetParam().closes);
  EXPECT_EQ(host.Windows().size(), 1u);
  EXPECT_TRUE(main->Enabled());
  EXPECT_EQ(laterClicks, 1) << "the program goes on after the box";
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, DrawnBoxKeys,
    ::testing::Values(
        BoxKeyCase{"MessageEnter", BoxKind::PlainMessage, {Down(HostKey::Enter)}, true},
        BoxKeyCase{"MessageEscape", BoxKind::PlainMessage, {Down(HostKey::Escape)}, true},
        BoxKeyCase{"MessageSpace",
                   BoxKind::PlainMessage,
                   {Down(HostKey::Space), Up(HostKey::Space)},
                   true},
        BoxKeyCase{"ErrorEnter", BoxKind::ErrorBox, {Down(HostKey::Enter)}, true},
        BoxKeyCase{"ErrorEscape", BoxKind::ErrorBox, {Down(HostKey::Escape)}, true},
        BoxKeyCase{
            "ErrorSpace", BoxKind::ErrorBox, {Down(HostKey::Space), Up(HostKey::Space)}, true},
        // Space acts on its release, as a push button does.
        BoxKeyCase{"SpaceHeld", BoxKind::ErrorBox, {Down(HostKey::Space)}, false},
        BoxKeyCase{"SpaceReleasedAlone", BoxKind::ErrorBox, {Up(HostKey::Space)}, false},
        BoxKeyCase{"OtherKeys",
                   BoxKind::PlainMessage,
                   {Down(HostKey::Tab), Up(HostKey::Tab), Down(HostKey::Other), Up(HostKey::Other)},
                   false}),
    [](const ::testing::TestParamInfo<BoxKeyCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(ErrorBox, TheDrawnBoxsOkButtonShowsTheFocusAndSinksWhileSpaceIsHeld) {
  host.SetNativeMessageBoxes(false);
  failing->OnClick = [](TObject*) { throw std::runtime_error("Boom"); };
  main->Show();
  Click(main, 10, 10);
  std::vector<TColor> rest;
  std::vector<TColor> held;
  int idles = 0;
  // The row of the focus rectangle's top edge, across the middle of the 75 x 23 OK button.
  TColor restCorner = 0;
  TColor heldCorner = 0;
  auto corner = [](const HeadlessNativeWindow& box) {
    return box.PresentedPixel((box.ClientWidth() - 75) / 2, box.ClientHeight() - 12 - 23);
  };
  auto focusRow = [](const HeadlessNativeWindow& box) {
    const int buttonLeft = (box.ClientWidth() - 75) / 2;
    const int buttonTop = box.ClientHeight() - 12 - 23;
    std::vector<TColor> row;
    for (int x = buttonLeft + 4; x < buttonLeft + 20; ++x) {
      row.push_back(box.PresentedPixel(x, buttonTop + 4));
    }
    return row;
  };
  host.OnIdle = [&] {
    HeadlessNativeWindow* box = host.Windows().size() == 2 ? host.Windows().back() : nullptr;
    ++idles;
    if (idles == 1 && box != nullptr) {
      rest = focusRow(*box);
      restCorner = corner(*box);
      host.KeyPress(box, HostKey::Space);
    } else if (idles == 2 && box != nullptr) {
      held = focusRow(*box);
      heldCorner = corner(*box);
      host.KeyRelease(box, HostKey::Space);
    }
  };
  app.Run();
  ASSERT_EQ(rest.size(), 16u);
  // Dotted: every other pixel black, the ones between the button face.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    EXPECT_EQ(rest[i], i % 2 == 0 ? clBlack : clBtnFace) << "pixel " << i;
  }
  EXPECT_EQ(held, rest) << "the focus stays shown while the button is pushed";
  EXPECT_EQ(restCorner, clWhite) << "raised: lit from the top left";
  EXPECT_EQ(heldCorner, clBlack) << "pushed: drawn sunken";
  EXPECT_EQ(host.Windows().size(), 1u) << "the release of Space closed the box";
}

TEST_F(ErrorBox, KeysForADisabledWindowAreNotDelivered) {
  int keys = 0;
  main->OnKeyDown = [&](TObject*, unsigned short&, TShiftState) { ++keys; };
  main->Show();
  host.Key(main->Handle(), HostKey::Enter);
  app.ProcessMessages();
  main->SetEnabled(false);
  host.Key(main->Handle(), HostKey::Enter);
  app.ProcessMessages();
  EXPECT_EQ(keys, 1);
}

}  // namespace
