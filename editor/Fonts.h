#pragma once

// The interface fonts moved to the shared looks; this header stays for existing includes.
#include "ui/Fonts.h"
