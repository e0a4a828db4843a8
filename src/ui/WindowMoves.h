#pragma once

class TForm;
class TImage;
class TImageList;

// Lets the system move `form` with the pointer, as a press on a title bar would; returns when
// the move has ended.
void DragWindow(TForm& form);

// Shows image `index` of `images` in `button`, drawn into a new bitmap of the list's size (on
// the button's screen).
void ShowPressedGlyph(TImage& button, const TImageList& images, int index);
