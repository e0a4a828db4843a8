#pragma once

// Everything a window of the program uses of the toolkit.
#include "platform/toolkit/drawing/Bitmap.h"
#include "platform/toolkit/drawing/Font.h"
#include "platform/toolkit/drawing/JpegImage.h"
#include "platform/toolkit/drawing/Picture.h"
#include "platform/toolkit/drawing/Types.h"
#include "platform/toolkit/widgets/Application.h"
#include "platform/toolkit/widgets/Form.h"
#include "platform/toolkit/widgets/Image.h"
#include "platform/toolkit/widgets/ImageList.h"
#include "platform/toolkit/widgets/Label.h"
