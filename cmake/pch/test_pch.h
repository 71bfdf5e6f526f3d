// Headers that nearly every test includes, compiled once (see tvk_use_pch).
#pragma once
#include "library_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
