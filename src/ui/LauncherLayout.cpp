// The launcher window's layout: settings, controls in creation order, and the events each
// control is bound to.
#include <functional>
#include <initializer_list>

#include "ui/Launcher.h"
#include "ui/Layout.h"

namespace {

constexpr int kWidth = 435;
constexpr int kHeight = 299;

constexpr PictureLayout kImage1{.name = "Image1",
                                .left = 0,
                                .top = 0,
                                .width = 435,
                                .height = 299,
                                .asset = "launcher-background.jpg"};
constexpr LabelLayout kLabel1{.name = "Label1",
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
constexpr PictureLayout kBtMin{.name = "BtMin", .left = 380, .top = 9, .width = 18, .height = 18};
constexpr PictureLayout kBtClose{
    .name = "BtClose", .left = 401, .top = 9, .width = 17, .height = 18};
constexpr LabelLayout kConfig1{.name = "Config1",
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
constexpr LabelLayout kAcerca{.name = "Acerca",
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
constexpr PictureLayout kBSKLatino{.name = "BSKLatino",
                                   .left = 23,
                                   .top = 49,
                                   .width = 390,
                                   .height = 76,
                                   .asset = "choice-bar.jpg",
                                   .visible = false};
constexpr PictureLayout kBSKInter{.name = "BSKInter",
                                  .left = 23,
                                  .top = 129,
                                  .width = 390,
                                  .height = 76,
                                  .asset = "choice-bar.jpg",
                                  .visible = false};
constexpr LabelLayout kSKLatino{.name = "SKLatino",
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
                                .visible = false};
constexpr LabelLayout kSKInter{.name = "SKInter",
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
                               .visible = false};
constexpr PictureLayout kImage2{.name = "Image2",
                                .left = 328,
                                .top = 226,
                                .width = 39,
                                .height = 39,
                                .asset = "author-avatar.bmp",
                                .stretch = true,
                                .transparent = true};
constexpr PictureLayout kVersiones{.name = "Versiones",
                                   .left = 93,
                                   .top = 107,
                                   .width = 252,
                                   .height = 62,
                                   .asset = "searching-banner.jpg"};
constexpr LabelLayout kLabel2{.name = "Label2",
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
constexpr LabelLayout kLabel3{.name = "Label3",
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
constexpr LabelLayout kLabel4{.name = "Label4",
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
constexpr LabelLayout kProgreso{.name = "Progreso",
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

  Image1 = AddPicture(*this, kImage1);
  Image1->OnMouseMove = std::bind_front(&TLauncher::Image1MouseMove, this);

  Label1 = AddLabel(*this, kLabel1);
  Label1->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);

  BtMin = AddPicture(*this, kBtMin);
  BtMin->OnMouseDown = std::bind_front(&TLauncher::BtMinMouseDown, this);
  BtMin->OnMouseUp = std::bind_front(&TLauncher::BtMinMouseUp, this);

  BtClose = AddPicture(*this, kBtClose);
  BtClose->OnMouseDown = std::bind_front(&TLauncher::BtCloseMouseDown, this);
  BtClose->OnMouseUp = std::bind_front(&TLauncher::BtCloseMouseUp, this);

  Config1 = AddLabel(*this, kConfig1);
  Config1->OnMouseMove = std::bind_front(&TLauncher::Config1MouseMove, this);
  Config1->OnMouseUp = std::bind_front(&TLauncher::BtCloseMouseUp, this);

  Acerca = AddLabel(*this, kAcerca);
  Acerca->OnClick = std::bind_front(&TLauncher::AcercaClick, this);
  Acerca->OnMouseMove = std::bind_front(&TLauncher::AcercaMouseMove, this);

  BSKLatino = AddPicture(*this, kBSKLatino);
  BSKLatino->OnClick = std::bind_front(&TLauncher::SKLatinoClick, this);
  BSKLatino->OnMouseMove = std::bind_front(&TLauncher::BSKLatinoMouseMove, this);

  BSKInter = AddPicture(*this, kBSKInter);
  BSKInter->OnClick = std::bind_front(&TLauncher::SKInterClick, this);
  BSKInter->OnMouseMove = std::bind_front(&TLauncher::BSKInterMouseMove, this);

  SKLatino = AddLabel(*this, kSKLatino);
  SKLatino->OnClick = std::bind_front(&TLauncher::SKLatinoClick, this);
  SKLatino->OnMouseMove = std::bind_front(&TLauncher::SKLatinoMouseMove, this);

  SKInter = AddLabel(*this, kSKInter);
  SKInter->OnClick = std::bind_front(&TLauncher::SKInterClick, this);
  SKInter->OnMouseMove = std::bind_front(&TLauncher::SKInterMouseMove, this);

  Image2 = AddPicture(*this, kImage2);
  Versiones = AddPicture(*this, kVersiones);

  Label2 = AddLabel(*this, kLabel2);
  Label2->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);
  Label3 = AddLabel(*this, kLabel3);
  Label3->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);
  Label4 = AddLabel(*this, kLabel4);
  Label4->OnMouseDown = std::bind_front(&TLauncher::Label1MouseDown, this);

  Progreso = AddLabel(*this, kProgreso);

  // What stands for the window's frame still works while the drive is searched.
  for (TControl* frame :
       std::initializer_list<TControl*>{Label1, Label2, Label3, Label4, BtMin, BtClose}) {
    frame->SetActsWhileBusy(true);
  }

  Images.Add(AssetPicture("pressed-close.png"));
  Images.Add(AssetPicture("pressed-minimize.png"));
}
