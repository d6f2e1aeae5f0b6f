#pragma once
// Everything of the UI model in one include.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"
#include "engine/ui/screen.h"
#include "engine/ui/slider.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
