// The About window's layout: settings, controls in creation order, and the events each control
// is bound to.
#include <functional>

#include "ui/About.h"
#include "ui/Layout.h"

namespace {

// One pixel narrower than the background picture, whose last column is not seen.
constexpr int kWidth = 434;
// The background picture's full height, so the client area cuts off a column of it but no row.
constexpr int kHeight = 299;

// Every label but the title: fixed box, word wrap, "MS Sans Serif" bold 8 pt, white.
constexpr LabelLayout Text(std::string_view name, int left, int top, int width, int height,
                           std::string_view caption) {
  // Designated initializers have to keep the order in which LabelLayout declares its fields.
  // Fields not named here, such as the alignment, keep that type's defaults; kTitle and kQuitLabel
  // are written out because they differ from this pattern.
  return {.name = name,
          .left = left,
          .top = top,
          .width = width,
          .height = height,
          .caption = caption,
          .fontName = "MS Sans Serif",
          .points = 8,
          .bold = true,
          .color = clWhite,
          .wordWrap = true};
}

constexpr PictureLayout kBackground{.name = "Image1",
                                    .left = 0,
                                    .top = 0,
                                    .width = 435,
                                    .height = 299,
                                    .asset = "about-background.jpg"};
// Stretched to this box; the launcher window shows the same asset at 39 by 39.
constexpr PictureLayout kAuthorPicture{.name = "Image2",
                                       .left = 312,
                                       .top = 40,
                                       .width = 105,
                                       .height = 113,
                                       .asset = "author-avatar.bmp",
                                       .stretch = true,
                                       .transparent = true};
constexpr LabelLayout kTitle{.name = "Label1",
                             .left = 20,
                             .top = 15,
                             .width = 200,
                             .height = 22,
                             .caption = "Acerca del Programa",
                             .fontName = "Arial Black",
                             .points = 11,
                             .bold = false,
                             .color = clWhite};
constexpr LabelLayout kThanksHeading = Text("Label2", 24, 149, 257, 17, "Agradecimientos:");
constexpr LabelLayout kThankedSite = Text("Label3", 80, 182, 153, 17, "www.pixeles-libres.example");
constexpr LabelLayout kOtherThankedSite =
    Text("Label5", 80, 198, 161, 17, "www.foro-skarrow.example");
// The literal is split because a hex escape takes in every hex digit that follows: the "ad" of
// "ado" would become part of \xF1. Ending the string there keeps the one byte, ñ in Windows-1252.
// "Caf\xE9 La" below needs no split, as a space ends the escape.
constexpr LabelLayout kCreditsHeading = Text("Label6", 24, 56, 257, 17,
                                             "Dise\xF1"
                                             "ado y Creado por:");
constexpr LabelLayout kAuthorName = Text("Label7", 80, 76, 153, 17, "Velkor");
// The three addresses are one caption parted by spaces, so word wrap can break between them in the
// 145 pixel width. The box ends at 89 + 41 = 130, two pixels above Label10 at 132.
constexpr LabelLayout kAuthorAddresses =
    Text("Label8", 80, 89, 145, 41, "velkor@correo.example vk@buzon.example velkor@wc.example");
// The top row of the three thanked places, though it is made after the other two. Their tops, 166,
// 182 and 198, are 16 apart while each box is 17 high, so neighbouring boxes share one row of
// pixels.
constexpr LabelLayout kThankedPlace =
    Text("Label9", 80, 166, 185, 17, "Caf\xE9 La Red: Centro y Norte");
constexpr LabelLayout kAuthorClan = Text("Label10", 80, 132, 153, 17, "[VK] Los Velkorianos");
// No asset is named: BtCloseMouseDown puts the pressed glyph into this control and BtCloseMouseUp
// clears it again. The box has room for the 16 by 16 glyphs of the launcher's list.
constexpr PictureLayout kCloseGlyph{
    .name = "BtClose", .left = 403, .top = 9, .width = 17, .height = 18};
constexpr LabelLayout kMakerThanks =
    Text("Label11", 78, 225, 219, 17, "Oviamente a Kelvora por la Imagenes");
// Spans 296 to 417 across and 209 to 241 down, which leaves a margin around Label12 (317 to 398,
// 218 to 235). That margin is where BSKLatinoMouseMove can see the pointer leave the text.
constexpr PictureLayout kQuitBar{.name = "BSKLatino",
                                 .left = 296,
                                 .top = 209,
                                 .width = 121,
                                 .height = 32,
                                 .asset = "choice-bar.jpg",
                                 .stretch = true};
constexpr LabelLayout kQuitLabel{.name = "Label12",
                                 .left = 317,
                                 .top = 218,
                                 .width = 81,
                                 .height = 17,
                                 .caption = "Salir",
                                 .fontName = "MS Sans Serif",
                                 .points = 8,
                                 .bold = true,
                                 .color = clWhite,
                                 .wordWrap = true,
                                 .alignment = taCenter};

}  // namespace

// Has to run before CreateFocusOrder, which uses Label12. Later controls lie above earlier ones,
// so the order of the Add calls matters: the background comes first, and BSKLatino comes before
// Label12 so that the bar does not cover the word.
void TAbout::CreateLayout() {
  Name = "About";
  Caption = "About";
  SetClientSize(kWidth, kHeight);
  // The layout's own place; the first showing centres the window instead.
  SetBounds(373, 115);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);

  Image1 = AddPicture(*this, kBackground);
  Image2 = AddPicture(*this, kAuthorPicture);
  Label1 = AddLabel(*this, kTitle);
  Label1->OnMouseDown = std::bind_front(&TAbout::Label1MouseDown, this);
  Label2 = AddLabel(*this, kThanksHeading);
  Label3 = AddLabel(*this, kThankedSite);
  Label5 = AddLabel(*this, kOtherThankedSite);
  Label6 = AddLabel(*this, kCreditsHeading);
  Label7 = AddLabel(*this, kAuthorName);
  Label8 = AddLabel(*this, kAuthorAddresses);
  Label9 = AddLabel(*this, kThankedPlace);
  Label10 = AddLabel(*this, kAuthorClan);
  BtClose = AddPicture(*this, kCloseGlyph);
  BtClose->OnMouseDown = std::bind_front(&TAbout::BtCloseMouseDown, this);
  BtClose->OnMouseUp = std::bind_front(&TAbout::BtCloseMouseUp, this);
  Label11 = AddLabel(*this, kMakerThanks);
  BSKLatino = AddPicture(*this, kQuitBar);
  // Shares the label's handler, so a click on the bar beside the word closes the window too.
  BSKLatino->OnClick = std::bind_front(&TAbout::Label12Click, this);
  BSKLatino->OnMouseMove = std::bind_front(&TAbout::BSKLatinoMouseMove, this);
  Label12 = AddLabel(*this, kQuitLabel);
  Label12->OnClick = std::bind_front(&TAbout::Label12Click, this);
  Label12->OnMouseMove = std::bind_front(&TAbout::Label12MouseMove, this);
}
