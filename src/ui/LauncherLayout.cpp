// The launcher window's layout: settings, controls in creation order, and the events each
// control is bound to.
#include <array>
#include <functional>
#include <initializer_list>

#include "ui/Launcher.h"
#include "ui/Layout.h"

namespace {

// The background's full width, one pixel more than the About window uses of its own picture.
constexpr int kWidth = 435;
constexpr int kHeight = 299;

constexpr PictureLayout kBackground{.name = "Image1",
                                    .left = 0,
                                    .top = 0,
                                    .width = 435,
                                    .height = 299,
                                    .asset = "launcher-background.jpg"};
constexpr LabelLayout kTitle{.name = "Label1",
                             .left = 18,
                             .top = 14,
                             .width = 199,
                             .height = 22,
                             .caption = "Skarrow WC Launcher",
                             .fontName = "Arial Black",
                             .points = 11,
                             .bold = false,
                             .color = clWhite,
                             .autoSize = true};
// Without an asset, as its glyph is there only while the button is held: BtMinMouseDown shows
// image 1 and BtMinMouseUp clears it. The box ends at 380 + 18 = 398, three pixels short of
// BtClose at 401.
constexpr PictureLayout kMinimizeGlyph{
    .name = "BtMin", .left = 380, .top = 9, .width = 18, .height = 18};
constexpr PictureLayout kCloseGlyph{
    .name = "BtClose", .left = 401, .top = 9, .width = 17, .height = 18};
// The 9 points are the resting size, repeated in Image1MouseMove and in the focus look of
// CreateFocusOrder, which both set 9 again after the 10 of the hover or focus look. Change the
// three together, or the label will not return to the size it started with.
constexpr LabelLayout kQuitLabel{.name = "Config1",
                                 .left = 267,
                                 .top = 263,
                                 .width = 65,
                                 .height = 15,
                                 .caption = "Salir",
                                 .fontName = "Arial",
                                 .points = 9,
                                 .bold = true,
                                 .color = clNavy,
                                 .alignment = taCenter};
// Rests at 9 points under the same rule as Config1. The caption wraps in the narrow box, hence a
// height of 30 against the 15 of the one-line "Salir".
constexpr LabelLayout kAboutLabel{.name = "Acerca",
                                  .left = 379,
                                  .top = 246,
                                  .width = 41,
                                  .height = 30,
                                  .caption = "Acerca de...",
                                  .fontName = "Arial",
                                  .points = 9,
                                  .bold = true,
                                  .color = clNavy,
                                  .autoSize = true,
                                  .wordWrap = true,
                                  .alignment = taCenter};
// One edition's choice: the bar, and its label over it.
struct ChoiceLayout {
  // Wider and taller than the label, so that a ring of it stays under the pointer around the text;
  // moving there puts the label back to its resting size.
  PictureLayout bar;
  // Its points are the resting size that ChoiceMouseMove and the focus look go back to, 14 in
  // both. Label and bar start hidden until ShowChoice shows them, and StartAsked takes a visible
  // label as the sign that detection found the edition.
  LabelLayout label;
};

// Each edition's choice, in the order of the editions table.
constexpr std::array kChoices{
    ChoiceLayout{.bar = {.name = "BSKLatino",
                         .left = 23,
                         .top = 49,
                         .width = 390,
                         .height = 76,
                         .asset = "choice-bar.jpg",
                         .visible = false},
                 .label = {.name = "SKLatino",
                           .left = 88,
                           .top = 76,
                           .width = 257,
                           .height = 29,
                           .caption = "Skarrow WC Latino",
                           .fontName = "Arial",
                           .points = 14,
                           .bold = true,
                           .color = clWhite,
                           .alignment = taCenter,
                           .visible = false}},
    ChoiceLayout{.bar = {.name = "BSKInter",
                         .left = 23,
                         .top = 129,
                         .width = 390,
                         .height = 76,
                         .asset = "choice-bar.jpg",
                         .visible = false},
                 .label = {.name = "SKInter",
                           .left = 93,
                           .top = 155,
                           .width = 249,
                           .height = 29,
                           .caption = "Skarrow WC Inter.",
                           .fontName = "Arial",
                           .points = 14,
                           .bold = true,
                           .color = clWhite,
                           .alignment = taCenter,
                           .visible = false}},
};
// The compiler compares the counts only; the order is up to whoever edits the table. CreateChoices
// pairs kChoices[IndexOf(edition)] with a click that starts that edition, so each entry must sit
// at its edition's index.
static_assert(kChoices.size() == AllEditions.size(), "every edition has one choice, in order");

constexpr PictureLayout kAuthorPicture{.name = "Image2",
                                       .left = 328,
                                       .top = 226,
                                       .width = 39,
                                       .height = 39,
                                       .asset = "author-avatar.bmp",
                                       .stretch = true,
                                       .transparent = true};
// Lies across both choices: it covers 107 to 169 down, while the bars take 49 to 125 and 129 to
// 205. Detect hides it when the search ends, by failure as well, which uncovers them.
constexpr PictureLayout kSearchingBanner{.name = "Versiones",
                                         .left = 93,
                                         .top = 107,
                                         .width = 252,
                                         .height = 62,
                                         .asset = "searching-banner.jpg"};
constexpr LabelLayout kMotto{.name = "Label2",
                             .left = 74,
                             .top = 214,
                             .width = 162,
                             .height = 16,
                             .caption = "A World without You limit",
                             .fontName = "Arial",
                             .points = 10,
                             .bold = true,
                             .color = clWhite,
                             .autoSize = true};
constexpr LabelLayout kAuthorName{.name = "Label3",
                                  .left = 178,
                                  .top = 230,
                                  .width = 85,
                                  .height = 16,
                                  .caption = "By Velkor",
                                  .fontName = "Arial",
                                  .points = 10,
                                  .bold = true,
                                  .color = clWhite,
                                  .autoSize = true};
constexpr LabelLayout kAuthorAddress{.name = "Label4",
                                     .left = 122,
                                     .top = 262,
                                     .width = 125,
                                     .height = 15,
                                     .caption = "velkor@correo.example",
                                     .fontName = "Arial",
                                     .points = 9,
                                     .bold = true,
                                     .color = clBlue,
                                     .autoSize = true};

// How far a long search is, on the banner's paper below its words, in the banner's purple.
constexpr LabelLayout kSearchProgress{.name = "Progreso",
                                      .left = 103,
                                      .top = 146,
                                      .width = 232,
                                      .height = 13,
                                      .fontName = "Arial",
                                      .points = 8,
                                      .bold = true,
                                      .color = ColorFromRgb(0x5A, 0x2A, 0x91),
                                      .alignment = taCenter,
                                      .visible = false};

}  // namespace

void TLauncher::CreateLayout() {
  Name = "Launcher";
  Caption = "Launcher";
  SetClientSize(kWidth, kHeight);
  // The layout's own place; the first showing centres the window instead.
  SetBounds(221, 115);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  OnActivate = std::bind_front(&TLauncher::FormActivate, this);

  Image1 = AddPicture(*this, kBackground);
  Image1->OnMouseMove = std::bind_front(&TLauncher::Image1MouseMove, this);

  Label1 = AddLabel(*this, kTitle);
  Label1->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);

  BtMin = AddPicture(*this, kMinimizeGlyph);
  BtMin->OnMouseDown = std::bind_front(&TLauncher::BtMinMouseDown, this);
  BtMin->OnMouseUp = std::bind_front(&TLauncher::BtMinMouseUp, this);

  BtClose = AddPicture(*this, kCloseGlyph);
  BtClose->OnMouseDown = std::bind_front(&TLauncher::BtCloseMouseDown, this);
  BtClose->OnMouseUp = std::bind_front(&TLauncher::BtCloseMouseUp, this);

  Config1 = AddLabel(*this, kQuitLabel);
  Config1->OnMouseMove = std::bind_front(&TLauncher::Config1MouseMove, this);
  Config1->OnMouseUp = std::bind_front(&TLauncher::BtCloseMouseUp, this);

  Acerca = AddLabel(*this, kAboutLabel);
  Acerca->OnClick = std::bind_front(&TLauncher::AcercaClick, this);
  Acerca->OnMouseMove = std::bind_front(&TLauncher::AcercaMouseMove, this);

  CreateChoices();

  Image2 = AddPicture(*this, kAuthorPicture);
  Versiones = AddPicture(*this, kSearchingBanner);
  // The banner's words, for a screen reader.
  Versiones->SetAccessibleText("Buscando Versiones");

  Label2 = AddLabel(*this, kMotto);
  Label2->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);
  Label3 = AddLabel(*this, kAuthorName);
  Label3->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);
  Label4 = AddLabel(*this, kAuthorAddress);
  Label4->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);

  Progreso = AddLabel(*this, kSearchProgress);

  // What stands for the window's frame still works while the drive is searched.
  for (TControl* frame :
       std::initializer_list<TControl*>{Label1, Label2, Label3, Label4, BtMin, BtClose}) {
    frame->SetActsWhileBusy(true);
  }

  Images.Add(AssetPicture("pressed-close.png"));
  Images.Add(AssetPicture("pressed-minimize.png"));
}

// Goes through the editions twice, so that all bars are made before all labels and each label lies
// above its bar. With the label beneath, the bar would cover the caption and take its pointer
// events.
void TLauncher::CreateChoices() {
  for (Edition edition : AllEditions) {
    TImage* bar = AddPicture(*this, kChoices[IndexOf(edition)].bar);
    // The edition is captured by value because the loop variable is gone by the time a click
    // arrives.
    bar->OnClick = [this, edition](TObject*) { ChoiceClick(edition); };
    // False stands for the bar: the label goes back to 14 points, where the label's own handler
    // below passes true and gets 16.
    bar->OnMouseMove = [this, edition](TObject*, TShiftState, int, int) {
      ChoiceMouseMove(edition, false);
    };
    ChoiceBars[IndexOf(edition)] = bar;
  }
  for (Edition edition : AllEditions) {
    TLabel* label = AddLabel(*this, kChoices[IndexOf(edition)].label);
    label->OnClick = [this, edition](TObject*) { ChoiceClick(edition); };
    label->OnMouseMove = [this, edition](TObject*, TShiftState, int, int) {
      ChoiceMouseMove(edition, true);
    };
    // ShowChoice, StartAsked and CreateFocusOrder find the label by this index, so it has to be
    // filled before any of them runs.
    ChoiceLabels[IndexOf(edition)] = label;
  }
  // Second names for controls already in the arrays, not further controls; a new edition needs no
  // such name for the loops above to work.
  BSKLatino = ChoiceBars[IndexOf(Edition::Latino)];
  BSKInter = ChoiceBars[IndexOf(Edition::Internacional)];
  SKLatino = ChoiceLabels[IndexOf(Edition::Latino)];
  SKInter = ChoiceLabels[IndexOf(Edition::Internacional)];
}
