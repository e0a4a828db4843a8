#pragma once

// Everything a window of the program uses of the toolkit.
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/ImageList.h"
#include "platform/toolkit/JpegImage.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Picture.h"
#include "platform/toolkit/Types.h"
